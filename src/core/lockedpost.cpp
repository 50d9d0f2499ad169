#include "core/lockedpost.h"

#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <algorithm>

int ShowPostBox(const PostBox& box)
{
    return MsgBox(box.text, box.style, box.title);
}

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
        std::optional<PostBox> box;
        {
            WriteTransaction post(ws, file);
            box = attempt(post, yes);
        }
        if (!box) {
            return PostEnd::Ran;
        }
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
        yes.insert(box->key);
    }
}
