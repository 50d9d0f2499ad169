#include "core/maintenance/maintenanceforms.h"

#include "core/maintenance/dlgbackuprestore.h"
#include "core/maintenance/dlgcompressrepair.h"
#include "core/maintenance/dlgcr_report.h"
#include "core/maintenance/dlgdelbackups.h"
#include "platform/ui/forms.h"

void registerMaintenanceForms()
{
    Forms::Register(QStringLiteral("dlgCompressRepair"),
                    [] { return std::make_unique<DlgCompressRepair>(); });
    Forms::Register(QStringLiteral("dlgCR_Report"), [] { return std::make_unique<DlgCR_Report>(); });
    Forms::Register(QStringLiteral("dlgDelBackups"), [] { return std::make_unique<DlgDelBackups>(); });
    Forms::Register(QStringLiteral("dlgBackupRestore"), [] { return std::make_unique<DlgBackupRestore>(); });
}
