/*
 * Deletes the block selected in the main window, together with its transactions, after the user
 * confirms. The Block No and label are read from the list first. The deletion then runs under the
 * write lock through RunLockedPost, which first checks that the block is still stored. Afterwards
 * the window is brought back in line with the file: the whole list is read again if another
 * program removed the block, and otherwise the block list, transactions and share total are
 * refreshed.
 */
#include "lots/blocks.h"

#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lots/lotsdialogs.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

void DeleteBlock()
{
    try {
        // An empty block list leaves nothing to select or delete.
        if (dcBlocks().RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no blocks to delete. To add a block you need ")
                       + QStringLiteral("to enter a Buy or Reinvestment."),
                   vbOKOnly + vbInformation, QStringLiteral("No Blocks"));
            return;
        }
        if (MsgBox(QStringLiteral("You are about to delete Block: ") + SelectedBlockID()
                       + QStringLiteral(". This will also delete all transactions in this block. ")
                       + QStringLiteral("Are you sure you want to do this?"),
                   vbYesNo + vbQuestion, QStringLiteral("Delete Block?"))
            != vbYes) {
            return;
        }
        HourglassGuard hourglass;
        // Column 1 of the block list holds the Block No. It is read here, before the post, so the
        // post deletes the block the user confirmed.
        const Value blockNo = dcBlocks().Columns(1);
        const QString blockID = SelectedBlockID();
        bool gone = false;
        const PostEnd end
            = RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers&) {
                  // If another program removed the block after it was listed, a box is shown and
                  // nothing is written. The list is read again once the lock is let go.
                  gone = !BlockStored(blockNo.toLong());
                  if (gone) {
                      return std::optional<PostBox>(BlockRemovedByOtherProgram(blockID));
                  }
                  // One statement: the block's transactions go with it through the file's relations.
                  gdbClient.Execute(Query_DeleteBlock(blockNo));
                  post.Commit();
                  return std::optional<PostBox>();
              });
        if (gone) {
            ShowWhatTheFileHolds();
            return;
        }
        // If the file was replaced, there is nothing in this window's lists to refresh.
        if (end == PostEnd::FileReplaced) {
            return;
        }
        // Pending events run before the block list is read again, and the share total is then
        // shown with the deletion's message.
        DoEvents();
        dcBlocks().Refresh();
        UpdateTransInBlock(DisplayTransIndex());
        UpdateSharesInSec(QStringLiteral("Block ") + blockID
                          + QStringLiteral(" was deleted from the file, with all its transactions."));
    } catch (const LqError& e) {
        ErrorExit(e, "DeleteBlock");
    }
}
