/*
 * Runs the file-locations dialog, and provides the folder picker and the save step that its
 * buttons call. RunDlgFileLoc loads the form, fills the explanations and the boxes from gsSSFPath
 * and gsTaxpayerPath, and shows it modally. SetFileLoc copies the boxes back into those globals,
 * saves them to the per-user settings, tells the user and ends the process. Any LqError in these
 * steps goes to ErrorExit with the function's name.
 */
#include "core/shell/f_fileloc.h"

#include "core/errhndlr.h"
#include "core/shell/dlgfilelocform.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/settings/usersettings.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

using namespace dlgFileLocForm;

namespace {

// The store and section that hold both paths, under the keys "SSF Path" and "Taxpayer Path".
const QString UserStore = QStringLiteral("Orvalle Tax\\LQ");
const QString FileOptions = QStringLiteral("File Options");

QString centralExplanation()
{
    return QStringLiteral("The Central or Security Symbol File contains ")
        + QStringLiteral("the security names associated with the ")
        + QStringLiteral("security symbols. This file also contains ")
        + QStringLiteral("an index of what data files go with what clients. ")
        + QStringLiteral("Changing the location where the program looks for ")
        + QStringLiteral("this file without moving ")
        + QStringLiteral("the file will usually result in the loss of data. ")
        + QStringLiteral("If you have not entered data yet, there is no harm ")
        + QStringLiteral("in changing the location. For networks, one ")
        + QStringLiteral("usually locates this file on the server.");
}

QString taxpayerExplanation()
{
    return QStringLiteral("The taxpayer files contain ") + QStringLiteral("the taxpayers' transactions. ")
        + QStringLiteral("Changing the location where the program looks for ")
        + QStringLiteral("these files without moving ")
        + QStringLiteral("the files will usually result in the loss of data. ")
        + QStringLiteral("If you have not entered data yet, there is no harm ")
        + QStringLiteral("in changing the location. For networks, one ")
        + QStringLiteral("usually locates these files on the server.");
}

// The dialog goes on every way out, the error exit included.
struct UnloadOnExit
{
    // Unloads the form when the guard's scope ends.
    ~UnloadOnExit() { Forms::Unload(form); }
};

} // namespace

void RunDlgFileLoc()
{
    try {
        Forms::Load(form);
        // The guard comes after Load, so it unloads only a loaded form. Its scope ends before the
        // catch clause runs, so the dialog is already gone when ErrorExit is reached.
        UnloadOnExit unload;
        Forms::SetCaption(lblSSF, centralExplanation());
        Forms::SetText(txtSSF, gsSSFPath);
        Forms::SetCaption(lblClient, taxpayerExplanation());
        Forms::SetText(txtClient, gsTaxpayerPath);
        // The dialog's OK ends the process inside this call, so only Cancel or closing the window
        // returns here.
        Forms::ShowModal(form);
    } catch (const LqError& e) {
        ErrorExit(e, "RunDlgFileLoc");
    }
}

QString GetFileLoc(const QString& path)
{
    QString result = path;
    try {
        const std::optional<QString> folder
            = ui().pickFolder(QStringLiteral("Designate Folder For Data"), path);
        // A cancel, which gives no value or an empty one, keeps the path as passed in.
        if (folder && !folder->isEmpty()) {
            result = *folder;
            // "C:/Data" becomes "C:/Data/", while "C:/" stays as it is.
            if (!result.endsWith(QLatin1Char('/'))) {
                result += QLatin1Char('/');
            }
        }
    } catch (const LqError& e) {
        ErrorExit(e, "GetFileLoc");
    }
    return result;
}

void SetFileLoc()
{
    try {
        // Each path is saved right after it is read, so an error in the second save leaves the
        // first one already stored.
        gsSSFPath = Forms::Text(txtSSF);
        SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), gsSSFPath);
        gsTaxpayerPath = Forms::Text(txtClient);
        SaveSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path"), gsTaxpayerPath);
        // The message comes before EndProcess, while the settings are already stored.
        MsgBox(QStringLiteral("The program will now close down so the ")
                   + QStringLiteral("changes can be registered by the system."),
               vbOKOnly + vbInformation, QStringLiteral("Notice"));
        EndProcess(0);
    } catch (const LqError& e) {
        ErrorExit(e, "SetFileLoc");
    }
}
