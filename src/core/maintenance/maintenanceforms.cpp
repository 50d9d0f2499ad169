/*
 * Makes each maintenance window known to Forms by its form name. Each factory builds a new dialog
 * with no parent, handed over as a unique_ptr, every time the form is asked for.
 */
#include "core/maintenance/maintenanceforms.h"

#include "core/maintenance/dlgbackuprestore.h"
#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/maintenance/dlgcompressrepair.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_report.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/maintenance/dlgdelbackups.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "platform/ui/forms.h"

void registerMaintenanceForms()
{
    Forms::Register(dlgCompressRepairForm::form, [] { return std::make_unique<DlgCompressRepair>(); });
    Forms::Register(dlgCR_ReportForm::form, [] { return std::make_unique<DlgCR_Report>(); });
    Forms::Register(dlgDelBackupsForm::form, [] { return std::make_unique<DlgDelBackups>(); });
    Forms::Register(dlgBackupRestoreForm::form, [] { return std::make_unique<DlgBackupRestore>(); });
}
