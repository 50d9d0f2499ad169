/*
 * Builds the refusal boxes for a write on a file another program removed or replaced, and drives a
 * post's attempts, each under a write lock of its own. RunLockedPost loops over attemptLocked,
 * which opens a WriteTransaction, runs the attempt and turns a replaced-file failure into a value,
 * not an exception. A box without a Yes button ends the post as a refusal. A question is shown
 * only once attemptLocked has returned, and a Yes adds its key to the answers and runs the post
 * again from the start.
 */
#include "core/lockedpost.h"

#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <algorithm>

int ShowPostBox(const PostBox& box)
{
    return MsgBox(box.text, box.style, box.title);
}

PostBox FileReplacedRefusal(const QString& path)
{
    return { QStringLiteral("The file of this taxpayer, ") + path
                 + QStringLiteral(", was removed or replaced by another program; close the taxpayer and ")
                 + QStringLiteral("open it again. Nothing was written."),
             vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM), QString() };
}

PostBox CentralFileReplacedRefusal(const QString& path)
{
    return { QStringLiteral("The Security Symbols File, ") + path
                 + QStringLiteral(", was removed or replaced by another program; close the program and ")
                 + QStringLiteral("start it again. Nothing was written."),
             vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM), QString() };
}

PostBox ReplacedFileRefusal(const LqError& error)
{
    const QString& path = error.replacedPath();
    // With no path in the error, the central file counts only when it reads as replaced itself;
    // with a path, only an exact match with the central file's name does.
    const bool central
        = gdbCentral.isOpen() && (path.isEmpty() ? gdbCentral.isReplaced() : path == gdbCentral.Name());
    if (central) {
        return CentralFileReplacedRefusal(gdbCentral.Name());
    }
    // An empty path falls back to the open taxpayer file's name; with none open it stays empty.
    return FileReplacedRefusal(path.isEmpty() && gdbClient.isOpen() ? gdbClient.Name() : path);
}

namespace {

struct Attempted
{
    std::optional<LqError> replaced; // the attempt did not run, or failed, on a file no longer the one opened
    std::optional<PostBox> box;
};

// One attempt under a new write lock on the file, which is let go before this returns or raises.
Attempted attemptLocked(Workspace& ws, Database& file, const PostAttempt& attempt, const PostAnswers& yes)
{
    try {
        WriteTransaction post(ws, file);
        // The box is returned from inside the try block, so the WriteTransaction goes out of scope
        // before RunLockedPost shows anything.
        return { std::nullopt, attempt(post, yes) };
    } catch (const LqError& e) {
        if (e.isFileReplaced()) {
            return { e, std::nullopt };
        }
        // A file replaced while the attempt ran refuses its write, whatever failed first.
        if (!file.isReplaced()) {
            // Any other error, on a file that is still the one opened, reaches RunLockedPost's
            // caller unchanged.
            throw;
        }
    }
    // Reached only after an ordinary error on a file that now reads as replaced; the file's name
    // lets ReplacedFileRefusal tell central from taxpayer.
    return { LqError::fileReplaced(file.Name(), QString()), std::nullopt };
}

} // namespace

PostEnd RunLockedPost(Workspace& ws, Database& file, const PostAttempt& attempt)
{
    if (ws.transactionLevel() != 0) {
        throw LqError(Err::InvalidProcedureCall,
                      QStringLiteral("A post was started inside an open database transaction, where its "
                                     "messages would wait while the file stays locked. Nothing was "
                                     "written."));
    }
    PostAnswers yes;
    for (;;) {
        const Attempted attempted = attemptLocked(ws, file, attempt, yes);
        if (attempted.replaced) {
            ShowPostBox(ReplacedFileRefusal(*attempted.replaced));
            return PostEnd::FileReplaced;
        }
        const std::optional<PostBox>& box = attempted.box;
        if (!box) {
            return PostEnd::Ran;
        }
        // vbOKOnly + vbExclamation has no Yes, so it is shown and ends as Refused; vbYesNo goes on
        // to be asked.
        const std::vector<int> buttons = msgBoxButtons(box->style);
        if (std::find(buttons.begin(), buttons.end(), vbYes) == buttons.end()) {
            ShowPostBox(*box);
            return PostEnd::Refused;
        }
        // A question asked again after its Yes would never end.
        Q_ASSERT(!yes.contains(box->key));
        if (yes.contains(box->key) || ShowPostBox(*box) != vbYes) {
            return PostEnd::Declined;
        }
        // For example, the first attempt asks key "A"; Yes makes the answers {A}, and the second
        // attempt runs with them and may ask "B".
        yes.insert(box->key);
    }
}
