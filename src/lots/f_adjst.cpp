#include "lots/f_adjst.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/db_trans.h"
#include "lots/dlgadjustblockform.h"
#include "lots/entryvalues.h"
#include "lots/lotsdialogs.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"
#include "sales/f_selspc.h"

namespace {

using namespace dlgAdjustBlockForm;

// The date of the block's first transaction of any kind, whatever the main window lists, as read so
// that a row that cannot be read is named; none when the reading does not hold the block.
QDate firstTransactionDate(const BlockReading& reading, std::int32_t lBlockNo)
{
    for (qsizetype i = 0; i < reading.blocks.size(); ++i) {
        if (reading.blocks[i].BlockNo == lBlockNo && !reading.transactions[i].isEmpty()) {
            return reading.transactions[i].first().Date;
        }
    }
    return QDate();
}

const QString BeforePurchaseText = QStringLiteral("You can't enter an Adjustment that is before the ")
    + QStringLiteral("original purchase of this block of shares. Please ")
    + QStringLiteral("correct the date, and make sure you are adding this ")
    + QStringLiteral("to the correct block.");
const QString BeforePurchaseTitle = QStringLiteral("Incorrect Date");

// A box whose text is no number, or an amount or a count out of range, is refused, and the user corrects it.
bool readOrRefuse(const Forms::TextBox& box, const char* what, bool money)
{
    const QString text = Forms::Text(box);
    if (money ? ReadMoney(text).has_value() : ReadShares(text).has_value()) {
        return true;
    }
    const std::optional<QString> beyond = money ? MoneyRangeRefusal(text, QLatin1String(what))
                                                : SharesRangeRefusal(text, QLatin1String(what));
    RefuseBoxValue(box,
                   beyond.value_or(QStringLiteral("The ") + QLatin1String(what)
                                   + QStringLiteral(" entered is not a number. Please ")
                                   + QStringLiteral("correct it.")),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    return false;
}

} // namespace

void ShowAdjustBlock()
{
    try {
        if (dcBlocks().RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Blocks to make an Adjustment to. To ")
                       + QStringLiteral("enter a purchase of Shares click on the Buy ")
                       + QStringLiteral("button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Blocks to add to"));
            return;
        }
        {
            HourglassGuard hourglass;
            Forms::SetCaption(pnlSecurity, SelectedSecName());
            Forms::SetCaption(pnlBlock, SelectedBlockID());
        }
        ShowAndRelease(form);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowAdjustBlock");
    }
}

void AdjustBlock_OK()
{
    try {
        QDate date;
        if (!BoxDateValid(dtDate, QStringLiteral("date"), date)) {
            return;
        }
        const std::int32_t blockNo = SelectedBlockNo();
        const std::int32_t secID = SelectedSecID();
        // Told at once, with the focus back on the date; the post checks it again under its lock.
        // Only this block's rows are read: one of another block that cannot be read keeps no adjustment
        // of this one from its way.
        const QDate first
            = firstTransactionDate(ReadBlockTransactions(secID, QDate(), {}, QSet { blockNo }), blockNo);
        if (first.isValid() && first > date) {
            RefuseBoxValue(dtDate, BeforePurchaseText, vbOKOnly + vbExclamation, BeforePurchaseTitle);
            return;
        }
        if (!readOrRefuse(DblNumShares, "Adjustment to Shares", false)
            || !readOrRefuse(CurrCostBasis, "Adjustment to Cost Basis", true)) {
            return;
        }
        HourglassGuard hourglass;
        const double shares = ReadShares(Forms::Text(DblNumShares)).value_or(0);
        const Currency cost = ReadMoney(Forms::Text(CurrCostBasis)).value_or(Currency());
        const QString notes = Forms::Text(txtNotes);
        const QString blockID = SelectedBlockID();
        bool added = false;
        bool removed = false;
        bool beforePurchase = false;
        // The block is read and checked under the write lock, so that it holds what it was checked for,
        // and again after a Yes.
        const PostEnd end = RunLockedPost(
            *gwsMain, gdbClient,
            [&](WriteTransaction& post, const PostAnswers& yes) -> std::optional<PostBox> {
                const BlockReading reading = ReadBlockTransactions(secID, QDate(), {}, QSet { blockNo });
                removed = !BlockHeld(reading, blockNo);
                if (removed) {
                    return BlockRemovedByOtherProgram(blockID);
                }
                const QDate firstNow = firstTransactionDate(reading, blockNo);
                beforePurchase = firstNow.isValid() && firstNow > date;
                if (beforePurchase) {
                    return PostBox { BeforePurchaseText, vbOKOnly + vbExclamation, BeforePurchaseTitle,
                                     QString() };
                }
                const BlockChange change {
                    {}, { DatedShares { date, shares, PREC_ADJUST, TransTable::Adjust, NewRowID } }
                };
                if (const std::optional<BlockRefusal> refusal
                    = BlockChangesRefusal(QStringLiteral("adjustment"), reading, { { blockNo, change } })) {
                    return BlockRefusalBox(*refusal);
                }
                if (std::optional<PostBox> question
                    = SameDateQuestion(SameDateRow::Adjustment, blockNo, date, yes)) {
                    return question;
                }
                AddAdjust(blockNo, date, shares, cost, notes);
                post.Commit();
                added = true;
                return std::nullopt;
            });
        if (removed) {
            CloseAndRelease(form);
            ShowWhatTheFileHolds();
            return;
        }
        if (beforePurchase) {
            BoxValueAccepted(dtDate, false);
            return;
        }
        if (end == PostEnd::FileReplaced) {
            return;
        }
        if (end == PostEnd::Refused) {
            // Only a count can break the block's rules here: an adjustment of no shares changes no
            // closing and no split's count.
            BoxValueAccepted(DblNumShares, false);
            return;
        }
        if (!added) {
            MsgBox(QStringLiteral("The Adjustment was not added. If an error message was ")
                       + QStringLiteral("displayed you should try to correc the error ")
                       + QStringLiteral("first. You will need to add this Adjustment again."),
                   vbOKOnly + vbCritical, QStringLiteral("Error!"));
            return;
        }
        UpdateTransInBlock(DisplayTransIndex());
        UpdateSharesInSec(QStringLiteral("The Adjustment on %1 was stored in the file, in Block %2.")
                              .arg(formatUsDate(date), blockID));
        CloseAndRelease(form);
    } catch (const LqError& e) {
        ErrorExit(e, "AdjustBlock_OK");
    }
}
