#include "core/shell/coreforms.h"

#include "core/maintenance/maintenanceforms.h"
#include "core/shell/dlgchkfiles.h"
#include "core/shell/dlgfileloc.h"
#include "core/shell/frmsplash2.h"
#include "platform/ui/forms.h"

void registerCoreForms()
{
    Forms::Register(QStringLiteral("dlgChkFiles"), [] { return std::make_unique<DlgChkFiles>(); });
    Forms::Register(QStringLiteral("dlgFileLoc"), [] { return std::make_unique<DlgFileLoc>(); });
    Forms::Register(QStringLiteral("frmSplash2"), [] { return std::make_unique<FrmSplash2>(); });
    registerMaintenanceForms();
}
