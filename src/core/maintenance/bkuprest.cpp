/*
 * Shows the dialog that stands in for backup and restore. The form is loaded, the two data folders
 * and the notice text are put into its labels and text box, and it is shown modally, then
 * unloaded. Restore shows the same dialog.
 */
#include "core/maintenance/bkuprest.h"

#include "core/errhndlr.h"
#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"

namespace {

QString notice()
{
    // The notice's four paragraphs are joined by these CRLF pairs, which the text box shows as
    // blank lines.
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    return QStringLiteral(
               "As of version LQ2000.20, this program does not have a backup or restore function. "
               "Your Linux desktop has a backup and restore function that is better designed than this "
               "program's old backup and restore function. The folders that this program saves data "
               "in are listed above.")
        + paragraphBreak
        + QStringLiteral("If you are unfamiliar with the desktop's backup and restore routines, open your "
                         "desktop's Help;  - search for the keyword 'backup'.")
        + paragraphBreak
        + QStringLiteral(
               "Furthermore, if you feel that you have very important data on your system, consider "
               "professional backup software like Backup Executive or Arcserve.")
        + paragraphBreak
        + QStringLiteral(
               "If you want to restore a pre LQ2000.20 file, it is simply stored as an ordinary file. "
               "Simply use the file manager to copy the file from the disk or folder where you keep it "
               "to one of the above indicated folders. If that old file has an extension of .BAK "
               "change that extension .MDB.");
}

} // namespace

void BackupToDisk()
{
    try {
        using namespace dlgBackupRestoreForm;
        Forms::Load(form);
        Forms::SetCaption(lblSSFfolder, gsSSFPath);
        Forms::SetCaption(lblTaxpayerFolder, gsTaxpayerPath);
        Forms::SetCaption(txtBakInfo, notice());
        Forms::ShowModal(form);
        Forms::Unload(form);
    } catch (const LqError& e) {
        // The form is unloaded here as well, so a failure partway through does not leave it loaded
        // when ErrorExit may end the program.
        Forms::Unload(dlgBackupRestoreForm::form);
        ErrorExit(e, "BackupToDisk");
    }
}

void RestoreFromDisk()
{
    BackupToDisk(); // reports its own errors
}
