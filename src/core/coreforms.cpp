/*
 * Registers the core dialogs and splash form under their names, each with a factory making a fresh
 * instance, then lets the maintenance forms register theirs.
 */
#include "core/coreforms.h"

#include "core/dlgchkfiles.h"
#include "core/dlgfileloc.h"
#include "core/frmsplash2.h"
#include "core/maintenanceforms.h"
#include "platform/ui/forms.h"

void registerCoreForms()
{
    Forms::Register(QStringLiteral("dlgChkFiles"), [] { return std::make_unique<DlgChkFiles>(); });
    Forms::Register(QStringLiteral("dlgFileLoc"), [] { return std::make_unique<DlgFileLoc>(); });
    Forms::Register(QStringLiteral("frmSplash2"), [] { return std::make_unique<FrmSplash2>(); });
    registerMaintenanceForms();
}
