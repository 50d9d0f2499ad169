/*
 * Registers a factory for each of the three core windows with Forms, then the maintenance windows.
 */
#include "core/shell/coreforms.h"

#include "core/maintenance/maintenanceforms.h"
#include "core/shell/dlgchkfiles.h"
#include "core/shell/dlgchkfilesform.h"
#include "core/shell/dlgfileloc.h"
#include "core/shell/dlgfilelocform.h"
#include "core/shell/frmsplash2.h"
#include "core/shell/frmsplash2form.h"
#include "platform/ui/forms.h"

void registerCoreForms()
{
    Forms::Register(dlgChkFilesForm::form, [] { return std::make_unique<DlgChkFiles>(); });
    Forms::Register(dlgFileLocForm::form, [] { return std::make_unique<DlgFileLoc>(); });
    Forms::Register(frmSplash2Form::form, [] { return std::make_unique<FrmSplash2>(); });
    registerMaintenanceForms();
}
