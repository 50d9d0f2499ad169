#include "lots/f_rollbk.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/db_trans.h"
#include "lots/dlgrollbackform.h"
#include "lots/lotsdialogs.h"
#include "lots/remblocks.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"
#include "sales/f_selspc.h"

namespace {

using namespace dlgRollbackForm;

// The kinds in the order a block's rows are rolled back.
struct Kind
{
    Forms::CheckBox box;
    const char* table;
    std::int16_t type;
};

const Kind Kinds[] = {
    { chkBuys, "Buy", TYPE_BUY },
    { chkReinvests, "Buy", TYPE_REINVEST },
    { chkSells, "Sell", TYPE_ANY },
    { chkSplits, "Split", TYPE_SPLIT },
    { chkDividends, "Split", TYPE_DIVIDEND },
    { chkAdjusts, "Adjust", TYPE_ANY },
};

constexpr int OnlyThisBlock = 0;
constexpr int AllBlocks = 1;

// The blocks of the scope among those the file holds: every block, or the selected one while the
// file still holds it.
QList<BlockBalance> inScope(const QList<BlockBalance>& blocks, int scope,
                            std::optional<std::int32_t> selected)
{
    QList<BlockBalance> chosen;
    for (const BlockBalance& block : blocks) {
        if (scope == AllBlocks || block.BlockNo == selected) {
            chosen << block;
        }
    }
    return chosen;
}

// The selected block of the main window's grid, if any.
std::optional<std::int32_t> selectedBlock()
{
    return dcBlocks().hasCurrent() ? std::optional<std::int32_t>(SelectedBlockNo()) : std::nullopt;
}

// What the rollback would delete from the blocks: the rows of the kinds checked whose day comes after
// the date. Each row's date is read, so that one that cannot be read, which might fall either side,
// stops the rollback with the row named before anything is deleted.
BlockChanges rollbackRemoval(const QList<BlockBalance>& blocks, const QList<bool>& checked,
                             const QDate& dtDate)
{
    BlockChanges changes;
    for (const BlockBalance& block : blocks) {
        for (int k = 0; k < 6; ++k) {
            if (!checked[k]) {
                continue;
            }
            const QLatin1StringView table(Kinds[k].table);
            Recordset rs = gdbClient.OpenRecordset(Query_RollBackRows(table, Kinds[k].type, block.BlockNo),
                                                   dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::int32_t uniqueID = rs.Fields(0).toWholeLong();
                if (rs.Fields(1).toDate() > dtDate) {
                    changes[block.BlockNo].removed
                        << DatedShares { QDate(), 0, 0, TransTableNamed(table), uniqueID };
                }
            }
        }
    }
    return changes;
}

// The rows the removal takes out, which are read whatever their counts.
QSet<quint64> takenOut(const BlockChanges& removal)
{
    QSet<quint64> keys;
    for (const BlockChange& change : removal) {
        keys.unite(TransRowKeys(change.removed));
    }
    return keys;
}

// Deletes the blocks that hold no transaction any more, in the open database transaction, and names
// them in the removed blocks list, in the blocks' order.
void removeEmpty(const QList<BlockBalance>& blocks)
{
    gsRemovedBlocks.clear();
    for (const BlockBalance& block : blocks) {
        if (DeleteBlockIfEmpty(block.BlockNo)) {
            gsRemovedBlocks << block.BlockID;
        }
    }
    frmMain().GaugePercent(100);
}

// Once the removal is stored: nothing to show when no block went, else the security shown again (or
// hidden, without blocks) and the removed blocks named. sDone says what was stored, for the message
// of a row the display cannot read. True when the security was shown again, its total with it.
bool showRemoval(const QString& sDone = QString())
{
    DoEvents();
    if (gsRemovedBlocks.isEmpty()) {
        return false;
    }
    dcBlocks().Refresh();
    const bool shown = dcBlocks().RecordCount() > 0;
    if (shown) {
        ShowSecDisplay(dcSecList().Columns(0).toStringOrEmpty(), sDone);
    } else {
        HideSecDisplay();
    }
    ShowRemovedBlocks();
    return shown;
}

// What a stored rollback did, told before a row its display cannot read.
QString rollbackDone(qsizetype removed, const QDate& dtDate)
{
    const QString count = removed == 0 ? QStringLiteral("no transaction")
        : removed == 1                 ? QStringLiteral("1 transaction")
                                       : QStringLiteral("%1 transactions").arg(removed);
    QString done
        = QStringLiteral("The rollback was done: %1 after %2 %3 removed from the file")
              .arg(count, formatUsDate(dtDate), removed > 1 ? QStringLiteral("were") : QStringLiteral("was"));
    if (!gsRemovedBlocks.isEmpty()) {
        done += QStringLiteral(", and so were the blocks left without transactions: ")
            + gsRemovedBlocks.join(QStringLiteral(", "));
    }
    return done + QLatin1Char('.');
}

// The blocks of the scope, read under the write lock, that hold no transaction go.
void removeEmptyBlocks(std::int32_t lSecID, int scope, std::optional<std::int32_t> selected)
{
    {
        WriteTransaction trans(*gwsMain, gdbClient);
        removeEmpty(inScope(ReadBlocks(lSecID, QDate(), QSet<std::int32_t>()), scope, selected));
        trans.Commit();
    }
    showRemoval();
}

// How a rollback ended, for the dialog to know what comes next.
enum class RollbackEnd
{
    Done,
    Removed, // what it was about went: the dialog is closed and the user was told
    Refused, // the block's rules refused it and said why
    NotDone, // an error reported, or no scope chosen
};

struct RollbackResult
{
    RollbackEnd end = RollbackEnd::NotDone;
    QString done {}; // once Done: what was stored (rollbackDone)
    bool totalShown = false; // once Done: the security was shown again, its total with it
};

RollbackResult rollBack(const QDate& dtDate);

} // namespace

void ShowRollBack()
{
    try {
        // The list may be one a read of a file no longer the taxpayer's left empty.
        gdbClient.ConfirmOpened();
        if (dcTransactions().RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no transactions to rollback. To buy shares ")
                       + QStringLiteral("click on the 'Buy' button."),
                   vbOKOnly + vbInformation, QStringLiteral("No transactions"));
            return;
        }
        if (MsgBox(QStringLiteral("When transactions are rolled back, they are removed from ")
                       + QStringLiteral("the file. Also, any blocks that have no transactions ")
                       + QStringLiteral("after a rollback will be removed from the file. ")
                       + QStringLiteral("For this reason, it is recommended that you ")
                       + QStringLiteral("backup your files before doing a rollback. By making ")
                       + QStringLiteral("a backup, you will be able to retrieve your original ")
                       + QStringLiteral("file if you rollback the wrong, or too many, transactions."),
                   vbOKCancel + vbExclamation, QStringLiteral("Warning!"))
            == vbCancel) {
            return;
        }
        {
            HourglassGuard hourglass;
            Forms::SetCaption(pnlSecurity, SelectedSecName());
            Forms::SetCaption(pnlBlock, SelectedBlockID());
        }
        ShowAndRelease(form);
    } catch (const LqError& e) {
        Forms::Unload(form);
        ErrorExit(e, "ShowRollBack");
    }
}

bool TransForRollBack()
{
    try {
        for (const Kind& kind : Kinds) {
            if (Forms::IsChecked(kind.box)) {
                return true;
            }
        }
    } catch (const LqError& e) {
        ErrorExit(e, "TransForRollBack");
    }
    return false;
}

void CheckdateRB()
{
    try {
        QDate date;
        BoxDateValid(dtDate, QStringLiteral("date"), date);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckdateRB");
    }
}

void RollBack_OK()
{
    try {
        QDate date;
        if (!BoxDateValid(dtDate, QStringLiteral("date"), date)) {
            return;
        }
        if (!TransForRollBack()) {
            MsgBox(QStringLiteral("You must select the transaction types you would like to ")
                       + QStringLiteral("Rollback. To do this, click on the box next to the ")
                       + QStringLiteral("type of transaction so that an X appears in it."),
                   vbOKOnly + vbInformation, QStringLiteral("No Transactions selected"));
            return;
        }
        if (Forms::Value(CSoptBlocks) == AllBlocks
            && MsgBox(QStringLiteral("You are about to Rollback transactions in all blocks ")
                          + QStringLiteral("in this security! Are you sure you want to do this?"),
                      vbYesNo + vbQuestion, QStringLiteral("Are you sure?"))
                != vbYes) {
            return;
        }
        HourglassGuard hourglass;
        const HelpBarText helpBar(QStringLiteral("Rolling Back Transactions"));
        const RollbackResult result = rollBack(date);
        const RollbackEnd end = result.end;
        if (end == RollbackEnd::Removed) {
            return;
        }
        if (end == RollbackEnd::Refused) {
            // The refusal said what is wrong; with the focus on the date, a second Enter does not
            // send the same rollback again.
            BoxValueAccepted(dtDate, false);
            return;
        }
        if (end != RollbackEnd::Done) {
            MsgBox(QStringLiteral("The RollBack was not completed. If an error message was ")
                       + QStringLiteral("displayed you will need to correct that first. Please ")
                       + QStringLiteral("do the RollBack again."),
                   vbOKOnly + vbExclamation, QStringLiteral("Rollback not completed"));
            return;
        }
        if (!result.totalShown) {
            UpdateSharesInSec(result.done);
        }
        CloseAndRelease(form);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "RollBack_OK");
    }
}

bool RollBackTrans(const QDate& dtDate)
{
    return rollBack(dtDate).end == RollbackEnd::Done;
}

namespace {

RollbackResult rollBack(const QDate& dtDate)
{
    try {
        GaugeGuard gauge;
        const int scope = Forms::Value(CSoptBlocks);
        if (scope != OnlyThisBlock && scope != AllBlocks) {
            MsgBox(QStringLiteral("You need to select either All Blocks, or the Current ")
                       + QStringLiteral("Block to rollback. "),
                   vbOKOnly + vbInformation, QStringLiteral("No blocks selected"));
            return {};
        }
        QList<bool> checked;
        for (const Kind& kind : Kinds) {
            checked << Forms::IsChecked(kind.box);
        }
        const std::int32_t secID = SelectedSecID();
        const std::optional<std::int32_t> selected = selectedBlock();
        const QString selectedID = selected ? SelectedBlockID() : QString();
        bool removed = false;
        qsizetype rowsRemoved = 0;
        const PostEnd end = RunLockedPost(
            *gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers&) -> std::optional<PostBox> {
                // The blocks as the file holds them now, whatever the main window's grid has loaded.
                // Rows go by their dates: a date that cannot be read stops the rollback, named,
                // before anything is deleted.
                if (!SecurityHeld(secID)) {
                    removed = true;
                    return SecurityRemovedByOtherProgram();
                }
                // Their dates play no part: a block whose date cannot be read keeps no other from a
                // rollback.
                const QList<BlockBalance> blocks
                    = inScope(ReadBlocks(secID, QDate(), QSet<std::int32_t>()), scope, selected);
                const BlockChanges removal = rollbackRemoval(blocks, checked, dtDate);
                const auto taken = takenOut(removal);
                const BlockReading stored = ReadBlockTransactions(
                    secID, QDate(), taken, QSet<std::int32_t>(removal.keyBegin(), removal.keyEnd()));
                if (scope == OnlyThisBlock && selected && !BlockHeld(stored, *selected)) {
                    removed = true;
                    return BlockRemovedByOtherProgram(selectedID);
                }
                if (scope == AllBlocks) {
                    frmMain().GaugePercent(6);
                }
                if (const std::optional<BlockRefusal> refusal = removal.isEmpty()
                        ? std::nullopt
                        : BlockChangesRefusal(QStringLiteral("rollback"), stored, removal)) {
                    return BlockRefusalBox(*refusal);
                }
                if (scope == AllBlocks) {
                    frmMain().GaugePercent(10);
                }
                const auto n = blocks.size();
                for (qsizetype i = 0; i < n; ++i) {
                    for (int k = 0; k < 6; ++k) {
                        if (checked[k]) {
                            RollBackTable(QLatin1String(Kinds[k].table), Kinds[k].type, blocks[i].BlockNo,
                                          dtDate);
                        }
                        if (scope == OnlyThisBlock) {
                            frmMain().GaugePercent(float(20 + 10 * k));
                        }
                    }
                    if (scope == AllBlocks) {
                        frmMain().GaugePercent(n > 1 ? float(i) / float(n - 1) * 60 + 10 : 100);
                    }
                }
                removeEmpty(blocks);
                post.Commit();
                rowsRemoved = taken.size();
                return std::nullopt;
            });
        if (removed) {
            // Nothing is left to roll back: the dialog goes with its OK unanswered.
            if (Forms::IsLoaded(form)) {
                CloseAndRelease(form);
            }
            ShowWhatTheFileHolds();
            return { RollbackEnd::Removed };
        }
        if (end == PostEnd::Refused || end == PostEnd::FileReplaced) {
            return { RollbackEnd::Refused }; // nothing was written, nor is anything to be
        }
        const QString done = rollbackDone(rowsRemoved, dtDate);
        bool totalShown = false;
        try {
            totalShown = showRemoval(done);
            UpdateTransInBlock(DisplayTransIndex());
        } catch (const LqError& e) {
            // Stored all the same: no message may send the user to roll back again.
            ErrorExitAfterPost(e, "RollBackTrans", done);
        }
        return { RollbackEnd::Done, done, totalShown };
    } catch (const LqError& e) {
        ErrorExit(e, "RollBackTrans");
    }
    return {};
}

} // namespace

void RemoveEmptyBlocks()
{
    try {
        removeEmptyBlocks(SelectedSecID(), Forms::Value(CSoptBlocks), selectedBlock());
    } catch (const LqError& e) {
        ErrorExit(e, "RemoveEmptyBlocks");
    }
}
