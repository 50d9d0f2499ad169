/*
 * Shows, checks and stores a change to the transaction selected in the main window's list, and
 * deletes such a transaction with any block it leaves empty. modeOf turns the list's transaction
 * text into a Mode. ShowModifyTrans uses that Mode to pick the table, read the stored row into the
 * boxes and set the dialog's caption. After that, the caption is the only record of the mode:
 * isMode compares against it in each check and in ModifyTrans_OK, which runs the four checks, asks
 * about zeros, then calls one Modify function. DeleteTransaction finds the row again inside a
 * locked post before deleting it.
 */
#include "lots/f_mtrns.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/db_trans.h"
#include "lots/dlgmodifytransform.h"
#include "lots/entryvalues.h"
#include "lots/lotsdialogs.h"
#include "lots/remblocks.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <cmath>
#include <optional>

namespace {

using namespace dlgModifyTransForm;
namespace F = ClientFile::Field;
namespace T = ClientFile::Table;

// What a transaction text of the main window's list stands for.
struct Mode
{
    // The table whose rows the text lists; it is used to find the row, read it, delete it and name
    // it in block checks.
    QLatin1StringView table;
    // Becomes the dialog's caption, which isMode later compares against to choose rules and the
    // Modify call.
    const char* caption;
    bool cost; // the cost (or sale price) box shows
    // The Fee box shows and is filled from the stored Fee; only Buy, Reinvestment and Sell set it.
    bool fee;
    bool typeUnreadable = false; // a row listed for its Type, which no kind of the table holds
};

// The first four texts whole, the two Split texts and those of a Type that cannot be read by their
// beginning.
std::optional<Mode> modeOf(const QString& transaction)
{
    // The unreadable-Type prefixes are tested before the plain texts. Such a Buy-table row opens
    // as a Buy, whether it was bought or reinvested, with typeUnreadable set so that
    // requireKnownType reads its Type first.
    if (transaction.startsWith(QLatin1String(UNREADABLE_TYPE_PURCHASE))) {
        return Mode { T::Buy, MODIFY_BUY, true, true, true };
    }
    if (transaction.startsWith(QLatin1String(UNREADABLE_TYPE_SPLIT))) {
        return Mode { T::Split, MODIFY_SPLIT, false, false, true };
    }
    if (transaction == QLatin1String("Buy")) {
        return Mode { T::Buy, MODIFY_BUY, true, true };
    }
    if (transaction == QLatin1String("Reinvestment")) {
        return Mode { T::Buy, MODIFY_REINVESTMENT, true, true };
    }
    if (transaction == QLatin1String("Sell")) {
        return Mode { T::Sell, MODIFY_SELL, true, true };
    }
    if (transaction == QLatin1String("Adjustment")) {
        return Mode { T::Adjust, MODIFY_ADJUSTMENT, true, false };
    }
    // Split and dividend texts match by their beginning, so whatever the list adds after these
    // words is ignored.
    if (transaction.startsWith(QLatin1String("Stock Split"))) {
        return Mode { T::Split, MODIFY_SPLIT, false, false };
    }
    if (transaction.startsWith(QLatin1String("Stock Div."))) {
        return Mode { T::Split, MODIFY_DIVIDEND, false, false };
    }
    // Any other text, an empty one included, gives no mode; both callers report it as a caption or
    // type error.
    return std::nullopt;
}

bool isMode(const char* caption)
{
    // Each call reads the caption again, so the answer follows whatever ShowModifyTrans set. For
    // example, a Sell row gives the caption MODIFY_SELL, and then isMode(MODIFY_SELL) is true.
    return Forms::Caption(form) == QLatin1String(caption);
}

bool buyOrReinvestment()
{
    // The two captions share the same rules and the same store call, ModifyBuy.
    return isMode(MODIFY_BUY) || isMode(MODIFY_REINVESTMENT);
}

void refuse(const Forms::TextBox& box, const QString& text, const char* title)
{
    // Every refusal in this file uses an OK-only exclamation box; the title names the field.
    RefuseBoxValue(box, text, vbOKOnly + vbExclamation, QLatin1String(title));
}

std::optional<Currency> moneyIn(const Forms::TextBox& box)
{
    // Empty when the box's text cannot be read as money. The checks refuse that case, while
    // ModifyTrans_OK, running after them, falls back to zero.
    return ReadMoney(Forms::Text(box));
}

// A stored value as its box shows it; a box stays empty for a value that cannot be read, or a count
// no number holds, which the user enters anew.
QString stored(Recordset& rs, QLatin1StringView field, bool money)
{
    const FieldRef v = rs.Fields(field);
    try {
        if (money) {
            return MoneyText(v.toCurrency());
        }
        const double shares = v.toDouble();
        // A count that is infinite or not a number leaves the box empty rather than showing a
        // figure no check would accept.
        return std::isfinite(shares) ? SharesText(shares) : QString();
    } catch (const LqError& e) {
        // Only an unreadable-row error is absorbed here. Any other LqError goes up to
        // ShowModifyTrans, which unloads the form.
        if (!e.isUnreadableRow()) {
            throw;
        }
        return {};
    }
}

QString storedDate(Recordset& rs)
{
    const FieldRef date = rs.Fields(F::Date);
    try {
        // Shown as a US-formatted date; a stored date that cannot be read leaves the box empty.
        return formatUsDate(date.toDate());
    } catch (const LqError& e) {
        if (!e.isUnreadableRow()) {
            throw;
        }
        return {};
    }
}

// A row listed for a Type that no kind of its table holds cannot be modified as any kind: reading
// its Type names it, and the way out.
void requireKnownType(Recordset& rs, const Mode& mode)
{
    // Rows listed by a readable kind skip the read of Type altogether.
    if (!mode.typeUnreadable) {
        return;
    }
    const FieldRef type = rs.Fields(F::Type);
    // The Type is read as a whole number and looked up among the kinds of the mode's table. The
    // thrown error reaches ShowModifyTrans's handler, which unloads the form, so such a row never
    // opens in the dialog.
    if (!KnownTransType(TransTableNamed(mode.table), type.toWholeInteger())) {
        throw type.unreadable(Err::TypeMismatch, QStringLiteral("No kind of transaction has this Type."));
    }
}

bool askZero(const QString& what)
{
    // The caller's sentence comes first. Only Yes lets OK go on; No returns before anything is
    // stored.
    return MsgBox(what + QStringLiteral("Do you still want to add this modification?"), vbYesNo + vbQuestion,
                  QStringLiteral("Modify Transaction?"))
        == vbYes;
}

} // namespace

void ShowModifyTrans()
{
    try {
        const DataSource& transactions = dcTransactions();
        // With an empty list no row is read and the dialog is never shown.
        if (transactions.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no transactions to modify. To Buy shares ")
                       + QStringLiteral("click on the 'Buy' button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Transactions"));
            return;
        }
        {
            // The inner block ends the hourglass before ShowAndRelease, so the cursor is back to
            // normal while the dialog waits.
            HourglassGuard hourglass;
            const QString transaction = transactions.Columns(1).toStringOrEmpty();
            const std::optional<Mode> mode = modeOf(transaction);
            if (!mode) {
                MsgBox(QStringLiteral("Error in caption on dlgModifyTrans in ShowModifyTrans"));
                return;
            }
            // Column 7 is what OneTransaction uses to find the row's Unique ID in the mode's
            // table.
            const Value listed = transactions.Columns(7);
            const std::optional<std::int32_t> found = OneTransaction(mode->table, listed);
            if (!found) {
                // The message names the listed value when it is an integer, and 0 otherwise.
                TransactionNotFound(listed.kind() == Value::Kind::Integer ? std::int32_t(listed.toInt64())
                                                                          : 0);
                return;
            }
            const std::int32_t uniqueID = *found;
            // The stored row, not the list's rounded text, so that an unchanged OK changes nothing.
            Recordset rs
                = gdbClient.OpenRecordset(Query_GetTransaction(mode->table, Value(uniqueID)), dbOpenSnapshot);
            // The row can go between the lookup and this read; an empty snapshot is reported the
            // same way as a missing ID.
            if (rs.Eof()) {
                TransactionNotFound(uniqueID);
                return;
            }
            requireKnownType(rs, *mode);
            Forms::SetCaption(pnlSecurity, SelectedSecName());
            Forms::SetCaption(pnlBlock, SelectedBlockID());
            Forms::SetCaption(lblUniqueID, QString::number(uniqueID));
            Forms::SetText(dtDate, storedDate(rs));
            // Sell rows keep their amount in SalePrice, all others in Cost.
            const bool sale = mode->table == T::Sell;
            // A hidden cost box holds the zero amount's text, so reading it later gives zero, not
            // an unreadable value.
            Forms::SetText(CurrCostOfShares,
                           mode->cost ? stored(rs, sale ? F::SalePrice : F::Cost, true)
                                      : MoneyText(Currency()));
            Forms::SetText(DblNumShares, stored(rs, F::Shares, false));
            Forms::SetText(CurrFee, mode->fee ? stored(rs, F::Fee, true) : MoneyText(Currency()));
            Forms::SetText(txtNotes, rs.Fields(F::Notes).toStringOrEmpty());
            // The caption is set only after every box is filled, because the checks take the mode
            // from it.
            Forms::SetCaption(form, QLatin1String(mode->caption));
            if (sale) {
                Forms::SetCaption(lblCostOfShares, QStringLiteral("Sale Price:"));
            }
            Forms::SetVisible(lblCostOfShares, mode->cost);
            Forms::SetVisible(CurrCostOfShares, mode->cost);
            Forms::SetVisible(lblFee, mode->fee);
            Forms::SetVisible(CurrFee, mode->fee);
        }
        // Also inside the try, so a failure while showing unloads the form too.
        ShowAndRelease(form);
    } catch (const LqError& e) {
        Forms::Unload(form);
        ErrorExit(e, "ShowModifyTrans");
    }
}

bool CheckDateMT()
{
    try {
        const QString shown = Forms::Text(dtDate);
        // Any date that reads is accepted; its range is left to the store's Modify functions.
        if (readDate(shown)) {
            return true;
        }
        // When no date was typed, the user is asked for one, and the result of BoxValueAccepted
        // decides.
        if (NoDateTyped(shown)) {
            AskForDate();
            return BoxValueAccepted(dtDate, false);
        }
        refuse(dtDate,
               QStringLiteral("The date you have entered is invalid. ")
                   + QStringLiteral("Please correct the date. If you are cancelling, ")
                   + QStringLiteral("click on OK, and then click on Cancel again."),
               "Warning");
    } catch (const LqError& e) {
        ErrorExit(e, "CheckDateMT");
    }
    // An invalid date and a reported error both end here as false.
    return false;
}

bool CheckNumSharesMT()
{
    try {
        const std::optional<double> shares = ReadShares(Forms::Text(DblNumShares));
        const char* title = "Invalid Number of Shares";
        // An unreadable text gets the range message when SharesRangeRefusal has one, otherwise the
        // generic one.
        if (!shares) {
            refuse(DblNumShares,
                   SharesRangeRefusal(Forms::Text(DblNumShares), QStringLiteral("Number of Shares"))
                       .value_or(QStringLiteral(
                           "The Number of Shares entered is not a number. Please correct this.")),
                   title);
            return false;
        }
        // A Buy or Reinvestment needs a positive count: 0 and -5 are refused, 10 passes.
        if (buyOrReinvestment() && *shares <= 0) {
            refuse(DblNumShares,
                   QStringLiteral("The Number of Shares can not be less than or equal ")
                       + QStringLiteral("to zero. Please correct this."),
                   title);
            return false;
        }
        // A Sell needs a count of zero or less: 100 is refused, -100 passes. A zero count passes
        // every check and is asked about on OK. Adjustment, Split and Dividend accept any sign.
        if (isMode(MODIFY_SELL) && *shares > 0) {
            refuse(DblNumShares,
                   QStringLiteral("The Number of Shares can not be greater than zero. ")
                       + QStringLiteral("Because this is a sale, the shares sold should ")
                       + QStringLiteral("be listed as a negative amount. (if 100 shares ")
                       + QStringLiteral("were sold then enter -100.) ") + QLatin1Char('\n')
                       + QStringLiteral("Please correct this."),
                   title);
            return false;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CheckNumSharesMT");
    }
    return false;
}

bool CheckCostOfSharesMT()
{
    try {
        // These modes hide the cost box, so it is not read.
        if (isMode(MODIFY_SPLIT) || isMode(MODIFY_DIVIDEND)) {
            return true;
        }
        const bool sale = isMode(MODIFY_SELL);
        const char* title = sale ? "Invalid Sale Price" : "Invalid Cost of Shares";
        const std::optional<Currency> cost = moneyIn(CurrCostOfShares);
        if (!cost) {
            const QString name = sale ? QStringLiteral("Sale Price") : QStringLiteral("Cost of Shares");
            refuse(CurrCostOfShares,
                   MoneyRangeRefusal(Forms::Text(CurrCostOfShares), name)
                       .value_or(QStringLiteral("The ") + name
                                 + QStringLiteral(" entered is not an amount. Please correct this.")),
                   title);
            return false;
        }
        // Sell, Buy and Reinvestment refuse a negative amount, while an Adjustment may hold one:
        // -50.00 passes there.
        if ((sale || buyOrReinvestment()) && *cost < Currency()) {
            refuse(CurrCostOfShares,
                   (sale ? QStringLiteral("The Sale Price can not be less than zero. ")
                         : QStringLiteral("The Cost of Shares can not be less than zero. "))
                       + QStringLiteral("Please correct this."),
                   title);
            return false;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CheckCostOfSharesMT");
    }
    return false;
}

bool CheckFeeMT()
{
    try {
        // Only the modes that show the Fee box read it; the others accept without looking.
        if (!buyOrReinvestment() && !isMode(MODIFY_SELL)) {
            return true;
        }
        const std::optional<Currency> fee = moneyIn(CurrFee);
        if (!fee) {
            refuse(CurrFee,
                   MoneyRangeRefusal(Forms::Text(CurrFee), QStringLiteral("Fee"))
                       .value_or(QStringLiteral("The Fee entered is not an amount. Please correct this.")),
                   "Invalid Fee");
            return false;
        }
        // A zero fee passes, and OK asks nothing about it.
        if (*fee < Currency()) {
            refuse(CurrFee,
                   QStringLiteral("The Fee can not be less than zero. ")
                       + QStringLiteral("Please correct this."),
                   "Invalid Fee");
            return false;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CheckFeeMT");
    }
    return false;
}

void ModifyTrans_OK()
{
    try {
        // The checks run in order and stop at the first that fails, so only one message shows.
        if (!CheckDateMT() || !CheckNumSharesMT() || !CheckCostOfSharesMT() || !CheckFeeMT()) {
            return;
        }
        // Each fallback here only covers a box its check did not read; for a Split or Dividend the
        // hidden cost gives zero.
        const double shares = ReadShares(Forms::Text(DblNumShares)).value_or(0);
        const Currency cost = moneyIn(CurrCostOfShares).value_or(Currency());
        const Currency fee = moneyIn(CurrFee).value_or(Currency());
        const bool splitOrDividend = isMode(MODIFY_SPLIT) || isMode(MODIFY_DIVIDEND);
        // A zero count is questioned in every mode.
        if (shares == 0
            && !askZero(QStringLiteral("The Number of Shares is zero. This is could be a mistake. "))) {
            return;
        }
        // A zero amount is questioned for every mode except Split and Dividend, whose cost box is
        // hidden.
        if (!splitOrDividend && cost == Currency()
            && !askZero((isMode(MODIFY_SELL) ? QStringLiteral("The Sale Price ")
                                             : QStringLiteral("The Cost of Shares "))
                        + QStringLiteral("is zero. This could be a mistake. "))) {
            return;
        }
        HourglassGuard hourglass;
        const QString portName = frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"));
        const std::int32_t secID = SelectedSecID();
        // The Unique ID is taken from the label set when the dialog was shown; it is not looked up
        // again.
        const std::int32_t uniqueID = Forms::Caption(lblUniqueID).toInt();
        const QDate date = readDate(Forms::Text(dtDate)).value_or(QDate());
        const QString notes = Forms::Text(txtNotes);

        // Stays NotModified only when no branch runs, and that case returns before it is checked.
        ModifyEnd end = ModifyEnd::NotModified;
        if (isMode(MODIFY_ADJUSTMENT)) {
            end = ModifyAdjust(portName, secID, uniqueID, date, cost, shares, notes);
        } else if (buyOrReinvestment()) {
            end = ModifyBuy(portName, secID, uniqueID, date, cost, fee, shares, notes);
        } else if (isMode(MODIFY_SELL)) {
            end = ModifySell(portName, secID, uniqueID, date, cost, fee, shares, notes);
        } else if (splitOrDividend) {
            end = ModifySplit(portName, secID, uniqueID, date, shares, notes);
        } else {
            MsgBox(QStringLiteral("Error in caption on dlgModifyTrans in ModifyTrans_OK"),
                   vbOKOnly + vbCritical, QStringLiteral("Error!"));
            return;
        }
        // A refusal said what is wrong; the focus goes where the user mends it, so that a second Enter
        // does not send the same modification again: the new date, else the count.
        if (end == ModifyEnd::RefusedNewDate) {
            BoxValueAccepted(dtDate, false);
            return;
        }
        if (end == ModifyEnd::Refused) {
            BoxValueAccepted(DblNumShares, false);
            return;
        }
        // A replaced file ends OK with no message of its own.
        if (end == ModifyEnd::FileReplaced) {
            return;
        }
        // Every other end that is not Modified tells the user to enter the change again; the
        // dialog stays open.
        if (end != ModifyEnd::Modified) {
            MsgBox(QStringLiteral("The modification was not completed successfully. If an error ")
                       + QStringLiteral("message was displayed you should try to correct the ")
                       + QStringLiteral("error first. You will need to enter this modification ")
                       + QStringLiteral("again."),
                   vbOKOnly + vbCritical, QStringLiteral("Error!"));
            return;
        }
        DoEvents();
        // The block's list is reloaded at its current index before the dialog closes.
        UpdateTransInBlock(DisplayTransIndex());
        CloseAndRelease(form);
        // The security's share totals are recomputed and shown with the stored message.
        UpdateSharesInSec(QLatin1String(MODIFICATION_STORED));
    } catch (const LqError& e) {
        ErrorExit(e, "ModifyTrans_OK");
    }
}

void DeleteTransaction()
{
    try {
        DataSource& transactions = dcTransactions();
        if (transactions.RecordCount() == 0) {
            MsgBox(QStringLiteral("There is no Transaction to delete. To show All transactions ")
                       + QStringLiteral("for this Block click on the '...' button and select ")
                       + QStringLiteral("All."),
                   vbOKOnly + vbInformation, QStringLiteral("No Transactions!"));
            return;
        }
        const QString transaction = transactions.Columns(1).toStringOrEmpty();
        const QString blockID = SelectedBlockID();
        // Column 0 gives the listed date, used both in the question and in every later message.
        const QString listedDate = DataSource::formatted(transactions.Columns(0), DataSource::Format::Date);
        // Any answer but Yes cancels before the hourglass shows and before anything is read.
        if (MsgBox(QStringLiteral("You are about to delete the ") + transaction + QStringLiteral(" on ")
                       + listedDate + QStringLiteral(" from Block ") + blockID
                       + QStringLiteral(". Are you sure you want to do this? "),
                   vbYesNo + vbQuestion, QStringLiteral("Delete Transaction?"))
            != vbYes) {
            return;
        }
        HourglassGuard hourglass;
        // The mode is only found after the user confirms, so an unknown text is reported after the
        // question.
        const std::optional<Mode> mode = modeOf(transaction);
        if (!mode) {
            MsgBox(QStringLiteral("Error in transaction type on SSdgTransactions in DeleteTransaction"),
                   vbOKOnly + vbCritical, QStringLiteral("Error!"));
            return;
        }
        const Value listed = transactions.Columns(7);
        const std::int32_t blockNo = SelectedBlockNo();
        const std::int32_t secID = SelectedSecID();
        // Both flags are set inside the post's callback and read after RunLockedPost returns.
        bool blockRemoved = false;
        bool gone = false;
        // The row and the block it leaves empty go together.
        const PostEnd end = RunLockedPost(
            *gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers&) -> std::optional<PostBox> {
                // The Unique ID names this row alone, or nothing is deleted in its place.
                const std::optional<std::int32_t> uniqueID = OneTransaction(mode->table, listed);
                // With no ID found, the callback's box says another program removed the row, and
                // the main window is shown as the file now is.
                gone = !uniqueID;
                if (gone) {
                    return RemovedByOtherProgram(QStringLiteral("The ") + transaction + QStringLiteral(" on ")
                                                     + listedDate + QStringLiteral(" from Block ") + blockID,
                                                 QStringLiteral("transactions"));
                }
                // Date and counts are left empty: only the table and Unique ID name the row that
                // goes.
                const DatedShares row { QDate(), 0, 0, TransTableNamed(mode->table), *uniqueID };
                if (const std::optional<BlockRefusal> refusal
                    = StoredBlockChangeRefusal(QStringLiteral("deletion"), secID, blockNo, { { row }, {} })) {
                    return BlockRefusalBox(*refusal);
                }
                gdbClient.Execute(Query_DeleteTrans(mode->table, *uniqueID));
                // The block is removed in the same database transaction as its last row, and the
                // commit covers both.
                blockRemoved = DeleteBlockIfEmpty(blockNo);
                post.Commit();
                return std::nullopt;
            });
        if (gone) {
            ShowWhatTheFileHolds();
            return;
        }
        // Refused or replaced: the post wrote nothing, and the lists are left as they are.
        if (end == PostEnd::Refused || end == PostEnd::FileReplaced) {
            return;
        }
        // Only this block is named as removed, after the blocks grid is reloaded without it.
        if (blockRemoved) {
            DoEvents();
            dcBlocks().Refresh();
            gsRemovedBlocks = QStringList { blockID };
        }
        UpdateTransInBlock(DisplayTransIndex());
        UpdateSharesInSec(QStringLiteral("The ") + transaction + QStringLiteral(" on ") + listedDate
                          + QStringLiteral(" was deleted from Block ") + blockID
                          + (blockRemoved
                                 ? QStringLiteral(", and the block, left without transactions, with it.")
                                 : QStringLiteral(".")));
        // The list of removed blocks shows over the panel as it now is.
        if (blockRemoved) {
            // DoEvents lets the refreshed panel draw before the removed-blocks list opens over it.
            DoEvents();
            ShowRemovedBlocks();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "DeleteTransaction");
    }
}
