/*
 * Implements the sale form's logic through the Forms control names. It opens the form for a new
 * sale, or for replacing every sell of one security on one date, and checks each field as it is
 * left. On OK it posts the sale. Opening loads the form, fills the method list, sets the caption
 * that marks the mode and sets up the controls for the stored method, then shows the form modally
 * and unloads it afterward. SellShares_OK checks every field again, builds a SaleEntry and hands
 * it to postSale. postSale runs AttemptSale under RunLockedPost and, from how the post ended,
 * either refocuses the field to mend or reloads what another program changed. The block lists
 * gaSharesSold and gaSharesLeft, their empty flags and the modify target are shared globals.
 */
#include "sales/f_sell1.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/db_trans.h"
#include "lots/entryvalues.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell2.h"
#include "sales/f_selspc.h"

#include <QMetaObject>
#include <QScopedValueRollback>

#include <optional>

// Set by ShowModEntireSell. When OK posts in modify mode, gdtModSellDate becomes the date of the
// sale being replaced.
std::int32_t glModSellSecID = 0;
QDate gdtModSellDate;

namespace {

using namespace dlgSellSharesForm;

// True while OK posts: a second OK, or a Cancel, waits until it is done.
bool postRunning = false;

// The total is read from the two boxes as shown, e.g. price 1,000.00 and fee 9.95 give 990.05. It
// is recomputed after any refusal has reset a box to zero.
void showTotalSale()
{
    Forms::SetText(
        CurrTotalSale,
        SaleMoneyText(ReadSaleMoney(Forms::Text(CurrSalePrice)) - ReadSaleMoney(Forms::Text(CurrFee))));
}

// The three amounts' refusals of a negative value (and of an amount or a count out of range); the
// field is set to 0.
bool refuseNegativeShares()
{
    const QString shown = Forms::Text(DblNumShares);
    // Picked by hand, the box shows the picks' total, which no row stores: each block's row is
    // bounded by the post.
    const std::optional<QString> beyond = SharesShownRangeRefusal(shown, QStringLiteral("Number of Shares"));
    if (beyond && !PicksByHand(GetSellMethod(Forms::Caption(SScboSellMethod)))) {
        RefuseBoxValue(DblNumShares, *beyond, vbOKOnly + vbExclamation, QStringLiteral("Warning"));
        Forms::SetText(DblNumShares, SaleSharesText(0));
        return true;
    }
    // Reached when the range check passed, or when it was skipped for a hand-picked method. A
    // negative count such as -5 is refused here, and the box becomes 0.
    if (ReadSaleShares(shown) >= 0) {
        return false;
    }
    RefuseBoxValue(DblNumShares,
                   QStringLiteral("The Number Of Shares can not be less than zero. ")
                       + QStringLiteral("Please re-enter the Number of Shares"),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    Forms::SetText(DblNumShares, SaleSharesText(0));
    return true;
}

// An amount beyond what the program adds up safely is refused; the field is set to 0.
bool refuseOutOfRange(const Forms::TextBox& box, const QString& name)
{
    // MoneyRangeRefusal returns the message to show, or nothing when the amount is acceptable.
    const std::optional<QString> refusal = MoneyRangeRefusal(Forms::Text(box), name);
    if (!refusal) {
        return false;
    }
    RefuseBoxValue(box, *refusal, vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    Forms::SetText(box, SaleMoneyText(Currency()));
    return true;
}

// The range check runs first, so the negative comparison only sees an amount that can be read
// safely. Zero passes here; CheckSalePriceSS and OK warn about it separately.
bool refuseNegativeSalePrice()
{
    if (refuseOutOfRange(CurrSalePrice, QStringLiteral("Sale Price"))) {
        return true;
    }
    if (ReadSaleMoney(Forms::Text(CurrSalePrice)) >= Currency()) {
        return false;
    }
    RefuseBoxValue(CurrSalePrice,
                   QStringLiteral("The Sale Price can not be less than zero. ")
                       + QStringLiteral("Please re-enter the Sale Price"),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    Forms::SetText(CurrSalePrice, SaleMoneyText(Currency()));
    return true;
}

// Same order as the sale price, but a zero fee is never questioned.
bool refuseNegativeFee()
{
    if (refuseOutOfRange(CurrFee, QStringLiteral("Fee"))) {
        return true;
    }
    if (ReadSaleMoney(Forms::Text(CurrFee)) >= Currency()) {
        return false;
    }
    RefuseBoxValue(CurrFee,
                   QStringLiteral("The Fee can not be less than zero. ")
                       + QStringLiteral("Please re-enter the Fee"),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    Forms::SetText(CurrFee, SaleMoneyText(Currency()));
    return true;
}

// The main window's transaction list shows what the file holds once the post's transaction is over:
// after a post that was undone, the list the post refreshed may show the old sale's rows deleted.
struct RefreshTransactions
{
    // Cleared by every path that reloads the data or closes the form itself.
    bool needed = true;
    // The destructor runs on every exit from postSale, including the LqError return. Errors are
    // swallowed here because an exception leaving a destructor during unwinding would terminate
    // the program.
    ~RefreshTransactions()
    {
        if (!needed || ProcessEnded()) {
            return;
        }
        try {
            UpdateTransInBlock(DisplayTransIndex());
        } catch (const LqError&) {
            // The list reports its own errors; there is nothing more to show.
        }
    }
};

// Clears both block lists first so no stale picks survive into the next sale. It unloads the pick
// dialog before hiding and unloading the sale form, then runs pending events.
void closeSale()
{
    EraseBlockShares(gaSharesLeft, gbSharesLeftEmpty);
    EraseBlockShares(gaSharesSold, gbSharesSoldEmpty);
    if (Forms::IsLoaded(dlgSellSpecificForm::form)) {
        Forms::Unload(dlgSellSpecificForm::form);
    }
    Forms::SetVisible(form, false);
    Forms::Unload(form);
    DoEvents();
}

// Shown when the user declined or the post stopped for a reason the form cannot mend by itself.
void saleNotCompleted()
{
    MsgBox(QStringLiteral("The Sale of Shares was not completed. If there was an error ")
               + QStringLiteral("message you should correct that problem first, ")
               + QStringLiteral("if possible. You will need to add this Sale again by ")
               + QStringLiteral("clicking the OK button."),
           vbOKOnly + vbCritical, QStringLiteral("Sale not completed!"));
}

// What a stored sale did, told before a row the display after it cannot read.
QString saleStored(const SaleEntry& sale)
{
    // e.g. 100 shares gives "The Sell of 100 shares on " followed by the US-formatted date. In
    // modify mode the old date is named first as the one replaced.
    const QString sold
        = formatGeneralNumber(sale.shares) + QStringLiteral(" shares on ") + formatUsDate(sale.date);
    if (sale.replacing) {
        return QStringLiteral("The Sell of ") + formatUsDate(*sale.replacing)
            + QStringLiteral(" was replaced in the file by a Sell of ") + sold + QLatin1Char('.');
    }
    return QStringLiteral("The Sell of ") + sold + QStringLiteral(" was stored in the file.");
}

// The main window and the pick read the blocks again after another program removed one.
void blocksReadAgain()
{
    // The picks may name the removed block, so both lists are dropped. For a hand-picked method
    // the shown count was the picks' total, so it goes back to 0.
    EraseBlockShares(gaSharesSold, gbSharesSoldEmpty);
    EraseBlockShares(gaSharesLeft, gbSharesLeftEmpty);
    if (PicksByHand(GetSellMethod(Forms::Caption(SScboSellMethod)))) {
        Forms::SetText(DblNumShares, SaleSharesText(0));
    }
    dcBlocks().Refresh();
    UpdateTransInBlock(DisplayTransIndex());
    UpdateSharesInSec();
    // Queued, so the focus moves only after the current event and any message box have finished.
    QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus", Qt::QueuedConnection);
}

// The sale window closes on a security another program removed, and the main window lists what the
// portfolio holds now.
void securityReadAgain()
{
    closeSale();
    RefreshSecList();
    HideSecDisplay();
    State(PORTOPEN);
}

// Posts the sale under the write lock (core/lockedpost.h) and tells the user what stopped it, with
// the focus where the user mends it. True when it was posted.
bool postSale(const SaleEntry& sale)
{
    // Declared first so its destructor runs after everything else in postSale.
    RefreshTransactions refresh;
    SaleAttempt last;
    PostEnd end = PostEnd::Ran;
    try {
        // last keeps the attempt's outcome, which the switch below reads to choose what the user
        // mends. The box it returns is handed back to RunLockedPost.
        end = RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers& yes) {
            last = AttemptSale(post, yes, sale);
            return last.box;
        });
    } catch (const LqError& e) {
        // Shown with the attempt rolled back and the lock let go.
        if (ErrorExit(e, "SellShares_OK")) {
            saleNotCompleted();
        }
        return false;
    }
    if (end == PostEnd::Ran) {
        // The main window remembers the method only when it differs from the one already stored.
        if (sale.storeMethod) {
            SetStoredSellMethod(sale.method);
        }
        return true;
    }
    if (end == PostEnd::Declined) {
        saleNotCompleted();
        return false;
    }
    if (end == PostEnd::FileReplaced) {
        refresh.needed = false; // nothing was written, and the file can no longer be read
        return false; // the refusal told the user to open the taxpayer again
    }
    // Only the remaining ends reach here, and the step of the last attempt tells why the sale did
    // not go through.
    switch (last.step) {
    case SaleStep::SharesShort:
        BoxValueAccepted(DblNumShares, false);
        break;
    case SaleStep::BlockGone:
        refresh.needed = false;
        blocksReadAgain();
        break;
    case SaleStep::SecurityGone:
        refresh.needed = false;
        securityReadAgain();
        break;
    case SaleStep::SaleGone:
        refresh.needed = false;
        closeSale();
        ShowWhatTheFileHolds();
        break;
    case SaleStep::Posted:
    case SaleStep::Stopped:
        saleNotCompleted();
        // What the user mends next: the shares picked, or the count.
        if (PicksByHand(sale.method)) {
            QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus", Qt::QueuedConnection);
        } else {
            BoxValueAccepted(DblNumShares, false);
        }
        break;
    }
    return false;
}

// Callers return at once on true, before the form is loaded.
bool noBlocks(const QString& text)
{
    if (dcBlocks().RecordCount() != 0) {
        return false;
    }
    MsgBox(text, vbOKOnly + vbInformation, QStringLiteral("No Blocks"));
    return true;
}

// Fills the method box with the four names, at the index of their codes.
void fillMethods()
{
    // The loop relies on the method codes running consecutively from SELL_SPECIFIC_ID to
    // SELL_AVERAGE_DOUBLE, so each name's position follows its code's order.
    QStringList names;
    for (std::int16_t code = SELL_SPECIFIC_ID; code <= SELL_AVERAGE_DOUBLE; ++code) {
        names << GetSellName(code);
    }
    Forms::SetProperty(SScboSellMethod, "items", names);
}

void showModally()
{
    // OK and Cancel already unload the form, so it is unloaded here only if it is still loaded.
    Forms::ShowModal(form);
    if (Forms::IsLoaded(form)) {
        Forms::Unload(form);
    }
}

} // namespace

// The method is kept as a number in the caption of the main window's lblSellMethod. A caption that
// does not parse as a whole number means no method is stored.
std::int16_t StoredSellMethod()
{
    bool ok = false;
    const int code = Forms::Caption(mainWindowControl(QStringLiteral("lblSellMethod"))).toInt(&ok);
    return ok ? std::int16_t(code) : SELL_NOT_SELECTED;
}

void SetStoredSellMethod(std::int16_t iMethod)
{
    frmMain().SetControlCaption(QStringLiteral("lblSellMethod"), QString::number(iMethod));
}

// An unknown code returns before any control changes. Hand-picked methods enable Select and make
// the count read-only. Tab stops change only for the two average methods and FIFO; the others
// leave them as they were.
void SetUpSellMethod(std::int16_t iMethod)
{
    switch (iMethod) {
    case SELL_NOT_SELECTED:
    case SELL_SPECIFIC_ID:
    case SELL_FIFO:
    case SELL_AVERAGE_SINGLE:
    case SELL_AVERAGE_DOUBLE:
        break;
    default:
        return;
    }
    Forms::SetCaption(SScboSellMethod, GetSellName(iMethod));
    const bool byHand = PicksByHand(iMethod);
    Forms::SetEnabled(btnSelect, byHand);
    Forms::SetReadOnly(DblNumShares, byHand);
    if (iMethod == SELL_AVERAGE_DOUBLE) {
        Forms::SetTabStop(DblNumShares, false);
    } else if (iMethod == SELL_FIFO || iMethod == SELL_AVERAGE_SINGLE) {
        Forms::SetTabStop(DblNumShares, true);
    }
}

void ShowSellShares()
{
    try {
        if (noBlocks(QStringLiteral("There are no Blocks to Sell shares from. To ")
                     + QStringLiteral("enter a purchase of Shares click on the Buy ")
                     + QStringLiteral("button."))) {
            return;
        }
        {
            // The hourglass scope ends before showModally, so the wait cursor is gone while the
            // form is open.
            HourglassGuard hourglass;
            Forms::Load(form);
            fillMethods();
            Forms::SetCaption(form, QLatin1String(SELL_SHARES));
            Forms::SetCaption(pnlSecurity, Forms::Caption(mainWindowControl(QStringLiteral("txtSecName"))));
            SetUpSellMethod(StoredSellMethod());
            // Both lists start empty, so a new sale never sees picks left from before.
            gbSharesSoldEmpty = true;
            gbSharesLeftEmpty = true;
        }
        showModally();
    } catch (const LqError& e) {
        ErrorExit(e, "ShowSellShares");
    }
}

void ShowModEntireSell(std::int32_t lSecID, const QDate& dtDate)
{
    try {
        if (noBlocks(QStringLiteral("There are no Blocks in this Security. To ")
                     + QStringLiteral("enter a purchase of Shares click on the Buy ")
                     + QStringLiteral("button."))) {
            return;
        }
        // Answering No leaves before any global is set.
        if (MsgBox(QStringLiteral("In-order for the program to modify an entire sell it must assume ")
                       + QStringLiteral("that any sell transaction in the security with the same date ")
                       + QStringLiteral("is part of the original sell on that date. Therefore, if you ")
                       + QStringLiteral("entered two separate sells that were on the same date as the ")
                       + QStringLiteral("sell you are modifying, it will consider them to be one sell. ")
                       + QStringLiteral("If this is the case, you will need to adjust each sell ")
                       + QStringLiteral("transaction separately.") + QStringLiteral("\n\n")
                       + QStringLiteral("Do you want to continue?"),
                   vbYesNo + vbQuestion, QStringLiteral("Modify Entire Sell?"))
            == vbNo) {
            return;
        }
        {
            HourglassGuard hourglass;
            // Recorded before the query so that OK later replaces exactly this security and date.
            glModSellSecID = lSecID;
            gdtModSellDate = dtDate;
            const std::int16_t method = StoredSellMethod();

            QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Get Entire Sell"));
            qd.setParameter(QStringLiteral("lSecID"), Value(lSecID));
            qd.setParameter(QStringLiteral("dtDate"), Value(dtDate));
            Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
            // A sell row stores its shares as a negative count, so each is negated and summed;
            // rows of -40 and -60 give 100. Proceeds and fees are summed too, and the notes come
            // from the last row read.
            EraseBlockShares(gaSharesSold, gbSharesSoldEmpty);
            Currency proceeds;
            Currency fee;
            double shares = 0;
            QString notes;
            for (; !rs.Eof(); rs.MoveNext()) {
                proceeds += rs[ClientFile::Field::SalePrice].toCurrency();
                fee += rs[ClientFile::Field::Fee].toCurrency();
                const double sold = -rs[ClientFile::Field::Shares].toShareCount();
                shares += sold;
                notes = rs[ClientFile::Field::Notes].toStringOrEmpty();
                // A row of no shares has nothing to pick again; its money stays in the totals.
                if (PicksByHand(method) && RoundDouble(sold, 5) != 0) {
                    AppendBlockShares(gaSharesSold, gbSharesSoldEmpty,
                                      BlockShares { rs[ClientFile::Field::BlockID].toStringOrEmpty(),
                                                    rs[ClientFile::Field::BlockNo].toWholeLong(),
                                                    RoundDouble(sold, 5) });
                }
            }
            rs.Close();
            qd.Close();
            BuildSharesLeftList(dtDate);

            Forms::Load(form);
            fillMethods();
            Forms::SetText(dlgSellSharesForm::dtDate, formatUsDate(dtDate));
            // The shown count is the rounded total, which matches the rounded picks above.
            Forms::SetText(DblNumShares, SaleSharesText(RoundDouble(shares, 5)));
            Forms::SetText(CurrSalePrice, SaleMoneyText(proceeds));
            Forms::SetText(CurrFee, SaleMoneyText(fee));
            Forms::SetText(CurrTotalSale, SaleMoneyText(proceeds - fee));
            Forms::SetText(txtNotes, notes);
            Forms::SetCaption(form, QLatin1String(MODIFY_ENTIRE_SELL));
            Forms::SetCaption(pnlSecurity, Forms::Caption(mainWindowControl(QStringLiteral("txtSecName"))));
            SetUpSellMethod(method);
            PrepareSellSpecific(Forms::Caption(pnlSecurity));
        }
        showModally();
    } catch (const LqError& e) {
        ErrorExit(e, "ShowModEntireSell");
    }
}

void CheckDateSS()
{
    try {
        const QString shown = Forms::Text(dtDate);
        QDate date;
        // DateValid fills date only when it returns true.
        const bool valid = DateValid(shown, QStringLiteral("Date"), date);
        // An empty box is asked for once.
        if (valid || !NoDateTyped(shown)) {
            ChkTransDate(shown);
        }
        BoxValueAccepted(dtDate, valid);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckDateSS");
    }
}

void CheckFeeSS()
{
    try {
        // The total is refreshed even after a refusal, since the fee box is then 0.
        refuseNegativeFee();
        showTotalSale();
    } catch (const LqError& e) {
        ErrorExit(e, "CheckFeeSS");
    }
}

void CheckSalePriceSS()
{
    try {
        // An amount out of range is reset to 0 and already explained, so the zero warning below is
        // skipped.
        if (refuseOutOfRange(CurrSalePrice, QStringLiteral("Sale Price"))) {
            showTotalSale();
            return;
        }
        // A zero price is only questioned, not refused; the negative check still follows.
        if (ReadSaleMoney(Forms::Text(CurrSalePrice)) == Currency()) {
            MsgBox(QStringLiteral("The Sale Price entered is zero. This is probably a ")
                       + QStringLiteral("mistake."),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning!"));
        }
        refuseNegativeSalePrice();
        showTotalSale();
    } catch (const LqError& e) {
        ErrorExit(e, "CheckSalePriceSS");
    }
}

void CheckNumSharesSS()
{
    try {
        const std::int16_t method = GetSellMethod(Forms::Caption(SScboSellMethod));
        const QString shown = Forms::Text(DblNumShares);
        // No zero warning when the text is beyond the bound, since the refusal below explains it,
        // nor for a hand-picked method, whose count comes from the picks.
        if (!SharesTextBeyondBound(shown) && ReadSaleShares(shown) == 0 && !PicksByHand(method)) {
            MsgBox(QStringLiteral("The Number of Shares entered is zero. This is probably a ")
                       + QStringLiteral("mistake."),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning!"));
        }
        refuseNegativeShares();
        if (PicksByHand(method)) {
            // For a hand-picked method the count box is read-only, so the focus goes to Select.
            QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus");
        }
    } catch (const LqError& e) {
        ErrorExit(e, "CheckNumSharesSS");
    }
}

void NumSharesSS_Click()
{
    try {
        const QString method = Forms::Caption(SScboSellMethod);
        // The same two names that allow picking by hand; for any other method a click on the count
        // does nothing.
        if (method == QLatin1String("Average Cost - Double Cat.")
            || method == QLatin1String("Specific Identification")) {
            ShowSellSpecific();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "NumSharesSS_Click");
    }
}

void SellShares_OK(bool bModify)
{
    // A second OK during a post returns at once. The rollback clears the flag on every exit,
    // including exceptions.
    if (postRunning) {
        return;
    }
    const QScopedValueRollback<bool> posting(postRunning, true);
    try {
        QString done;
        {
            HourglassGuard hourglass;
            QDate date;
            // The date is checked first; an invalid date returns with nothing posted.
            if (!BoxDateValid(dtDate, QStringLiteral("Date"), date)) {
                return;
            }
            // Every field is checked again: OK may come without leaving the field last typed in.
            if (refuseNegativeShares() || refuseNegativeSalePrice() || refuseNegativeFee()) {
                showTotalSale();
                return;
            }
            const double shares = ReadSaleShares(Forms::Text(DblNumShares));
            const Currency salePrice = ReadSaleMoney(Forms::Text(CurrSalePrice));
            const Currency fee = ReadSaleMoney(Forms::Text(CurrFee));
            const QString notes = Forms::Text(txtNotes);
            const std::int16_t method = GetSellMethod(Forms::Caption(SScboSellMethod));

            // The checks run in order: method, count, then price. Each failure returns with the
            // form still open.
            if (method == SELL_NOT_SELECTED) {
                MsgBox(QStringLiteral("You must specify a Sell Method to use when selling shares ")
                           + QStringLiteral("from this security. Please select one."),
                       vbOKOnly + vbInformation, QStringLiteral("No Sell Method"));
                QMetaObject::invokeMethod(Forms::Find(SScboSellMethod), "setFocus", Qt::QueuedConnection);
                return;
            }
            if (shares == 0) {
                const QString text = QStringLiteral("The Number of Shares is equal to zero. To make a sale ")
                    + QStringLiteral("you must have shares to sell. ");
                if (PicksByHand(method)) {
                    // The box only shows the shares picked.
                    MsgBox(text + QStringLiteral("To select shares click on the 'Select' button."),
                           vbOKOnly + vbExclamation, QStringLiteral("No Shares"));
                    QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus", Qt::QueuedConnection);
                } else {
                    RefuseBoxValue(DblNumShares, text, vbOKOnly + vbExclamation, QStringLiteral("No Shares"));
                }
                return;
            }
            // Only a Yes continues with a zero price.
            if (salePrice == Currency()
                && MsgBox(QStringLiteral("The Sale Price is equal to zero, this is probably a mistake. ")
                              + QLatin1Char('\n') + QStringLiteral("Do still want to enter this sale?"),
                          vbYesNo + vbQuestion, QStringLiteral("Sale Price is zero"))
                    == vbNo) {
                return;
            }

            // SecID and symbol come from columns 2 and 0 of the security list's current row. Picks
            // are sent only for a hand-picked method with a non-empty list, and the replaced date
            // only in modify mode.
            const SaleEntry sale { .SecID = std::int32_t(dcSecList().Columns(2).toLong()),
                                   .symbol = dcSecList().Columns(0).toString(),
                                   .security = Forms::Caption(pnlSecurity),
                                   .date = date,
                                   .shares = shares,
                                   .salePrice = salePrice,
                                   .fee = fee,
                                   .notes = notes,
                                   .method = method,
                                   .storeMethod = StoredSellMethod() != method,
                                   .picks = PicksByHand(method) && !gbSharesSoldEmpty ? gaSharesSold
                                                                                      : QList<BlockShares>(),
                                   .replacing = bModify ? std::optional(gdtModSellDate) : std::nullopt };
            // On failure postSale has already told the user, and the form stays open or was closed
            // by postSale itself.
            if (!postSale(sale)) {
                return;
            }
            // The message is built while the sale is still in scope. It is shown through
            // UpdateSharesInSec after the hourglass ends.
            done = saleStored(sale);
        }
        UpdateSharesInSec(done);
        closeSale();
    } catch (const LqError& e) {
        ErrorExit(e, "SellShares_OK");
    }
}

void SellShares_Cancel()
{
    // Cancel is ignored while a post runs. Otherwise it hides and unloads the form.
    if (postRunning) {
        return;
    }
    try {
        Forms::SetVisible(form, false);
        Forms::Unload(form);
    } catch (const LqError& e) {
        ErrorExit(e, "SellShares_Cancel");
    }
}
