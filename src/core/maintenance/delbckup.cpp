/*
 * Deletes the backup copies left beside the data files, and shows the dialog that asks for this.
 * DelBackups_Delete first lists the central file's backup and its kept damaged copies in the
 * security symbols folder, then every .bak in the taxpayer folder. It deletes each listed name
 * through filesMatching and deleteFile. The globals gsCentralName, gsSSFPath and gsTaxpayerPath
 * give the names and folders. Each entry point catches LqError and passes it to ErrorExit with its
 * own name.
 */
#include "core/maintenance/delbckup.h"

#include "core/aux1.h"
#include "core/errhndlr.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "core/mainwindow.h"
#include "core/modaldialog.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QDir>
#include <QFile>

namespace {

// The one dialog that every function here works on.
constexpr Forms::Form Dialog = dlgDelBackupsForm::form;

// The ordinary files of a folder whose names match the pattern, letter case aside; no hidden files,
// links or devices.
QStringList filesMatching(const QString& folder, const QString& pattern)
{
    // One pattern, blanks and all: a name filter given as text would split at its blanks.
    QDir dir(folder, QString(), QDir::Name | QDir::IgnoreCase, QDir::Files | QDir::NoSymLinks);
    dir.setNameFilters({ pattern });
    // entryList gives bare names without the folder, so callers must join each name to its folder
    // themselves.
    return dir.entryList();
}

void deleteFile(const QString& folder, const QString& name)
{
    // The folder is joined without a separator, so it must already end with one: "/data" and
    // "x.bak" would give "/datax.bak".
    QFile file(folder + name);
    // A failed removal is raised as Err::PathFileAccess, with the full path and QFile's own
    // reason.
    if (!file.remove()) {
        throwError(Err::PathFileAccess,
                   QStringLiteral("Path/File access error: '%1' could not be deleted (%2).")
                       .arg(file.fileName(), file.errorString()));
    }
}

} // namespace

void ShowDelBackups()
{
    try {
        Forms::ShowModal(Dialog);
        Forms::Unload(Dialog);
    } catch (const LqError& e) {
        // The form is unloaded on both paths, so an error during the modal run does not leave it
        // loaded.
        Forms::Unload(Dialog);
        ErrorExit(e, "ShowDelBackups");
    }
}

void DelBackups_Delete()
{
    // Set as soon as any file is gone; it alone chooses between the two closing messages.
    bool deleted = false;
    try {
        {
            HourglassGuard hourglass;
            // chopped(4) drops the last four characters, the extension with its dot: "NAME.abc"
            // gives "NAME", so the patterns become "NAME.bak" and "NAME damaged *.bak".
            const QString centralStem = gsCentralName.chopped(4);
            // The backup, then the damaged files that repairs kept.
            for (const QString& pattern :
                 { centralStem + QStringLiteral(".bak"), centralStem + QStringLiteral(" damaged *.bak") }) {
                // Each pattern's list is read in full before its files are deleted.
                for (const QString& name : filesMatching(gsSSFPath, pattern)) {
                    frmMain().SetHelpBar(QStringLiteral("Deleting Security Symbols File"));
                    deleteFile(gsSSFPath, name);
                    deleted = true;
                }
            }
            for (const QString& name : filesMatching(gsTaxpayerPath, QStringLiteral("*.bak"))) {
                frmMain().SetHelpBar(QStringLiteral("Deleting ") + name);
                deleteFile(gsTaxpayerPath, name);
                deleted = true;
            }
        }
        // The dialog closes only after a deletion; with nothing found it stays open behind the
        // message.
        if (deleted) {
            frmMain().SetHelpBar(QStringLiteral("Backups deleted successfully"));
            MsgBox(QStringLiteral("Backup Files were deleted successfully"), vbOKOnly + vbInformation,
                   QStringLiteral("Backups Deleted"));
            closeDialog(Dialog);
        } else {
            frmMain().SetHelpBar(QStringLiteral("There are no backup files to delete"));
            MsgBox(QStringLiteral("There are no Backup Files to delete"), vbOKOnly + vbInformation,
                   QStringLiteral("No Backups"));
        }
    } catch (const LqError& e) {
        ErrorExit(e, "DelBackups_Delete");
    }
}

void DelBackups_Notes()
{
    try {
        MsgBox(QStringLiteral(
                   "     Because there is always the possibility of files being damaged and lost, it is "
                   "important to keep 'backup' copies of important files. Often this is done by backing "
                   "up the entire hard disk or simply by copying files to floppy disks. Either way you "
                   "are protecting your information and work time.")
                   + CRLF
                   + QStringLiteral(
                       "     When the Quillon Compresses or Repairs files it creates backups of the files "
                       "in case the process damages the files (this is unlikely, but possible.) In the "
                       "event that this does occur, the backups can be copied over the damaged files "
                       "to restore them.")
                   + CRLF
                   + QStringLiteral(
                       "     Because the Quillon Taxpayer Files can get very large, these backup files "
                       "can consume large amounts of Hard Drive space. To get this space back, these "
                       "files can be deleted. ")
                   + CRLF + CRLF + QStringLiteral("For more information on this, please see the manual"),
               vbOKOnly + vbInformation, QStringLiteral("Delete Backups Notes"));
    } catch (const LqError& e) {
        ErrorExit(e, "DelBackups_Notes");
    }
}
