/*
 * Runs the Buy Shares and Reinvestment dialog. The Show functions set the caption, which is the
 * mode, and the security name, then show the form. The Check functions run per box as the user
 * leaves it. BuyReinvest_OK checks every box again, asks about zero values, takes the transaction
 * type from the caption, stores the purchase through AddBuy and updates the main window. Each
 * amount box is described by an Amount, so one set of routines reads, refuses and resets the cost,
 * the fee and the share count. Each entry point hands an LqError to ErrorExit under its own name.
 */
#include "lots/f_buyrnv.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lots/dlgbuyreinvestform.h"
#include "lots/entryvalues.h"
#include "lots/lotsdialogs.h"
#include "lots/missingsplits.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <optional>

namespace {

using namespace dlgBuyReinvestForm;

// What a box of the dialog is, with its warnings.
struct Amount
{
    Forms::TextBox box;
    const char* name;
    bool money;
    // The Fee has none, so a fee of 0 passes without a warning.
    const char* zero; // the warning about 0, or none
    const char* negative; // the refusal of a value below 0, which sets the box to 0
    const char* notNumber; // the refusal of a text that is no number
};

const Amount Cost { CurrCostOfShares,
                    "Cost of Shares",
                    true,
                    "The Cost of Shares entered is zero. This is probably a mistake.",
                    "The Cost Of Shares can not be less than zero. Please re-enter the Cost of Shares",
                    "The Cost of Shares entered is not an amount. Please re-enter the Cost of Shares" };
const Amount Fee { CurrFee,
                   "Fee",
                   true,
                   nullptr,
                   "The Fee can not be less than zero. Please re-enter the Fee",
                   "The Fee entered is not an amount. Please re-enter the Fee" };
const Amount Shares { DblNumShares,
                      "Number of Shares",
                      false,
                      "The Number of Shares entered is zero. This is probably a mistake.",
                      "The Number Of Shares can not be less than zero. Please re-enter the Number of Shares",
                      "The Number of Shares entered is not a number. Please re-enter the Number of Shares" };

// The box's value, or none for a text that is no number.
std::optional<double> valueOf(const Amount& a)
{
    const QString text = Forms::Text(a.box);
    if (a.money) {
        const std::optional<Currency> money = ReadMoney(text);
        // The double is used only for checks against 0; the stored cost and fee are read again as
        // Currency through money.
        return money ? std::optional<double>(money->toDouble()) : std::nullopt;
    }
    return ReadShares(text);
}

void resetToZero(const Amount& a)
{
    Forms::SetText(a.box, a.money ? MoneyText(Currency()) : SharesText(0));
}

// Refuses a value below 0, an amount or a count out of range or no number at all, with its warning, and sets
// the box to 0.
bool acceptable(const Amount& a)
{
    const std::optional<double> value = valueOf(a);
    // Zero is accepted here; zero warnings come from checkLeaving and askZero.
    if (value && *value >= 0) {
        return true;
    }
    // A range refusal comes first. Otherwise a value that reads is negative and gets its negative
    // message, and one that does not read gets notNumber.
    const std::optional<QString> beyond = a.money
        ? MoneyRangeRefusal(Forms::Text(a.box), QLatin1String(a.name))
        : SharesRangeRefusal(Forms::Text(a.box), QLatin1String(a.name));
    RefuseBoxValue(a.box, beyond ? *beyond : QLatin1String(value ? a.negative : a.notNumber),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
    // The box is set to 0 whatever the cause, so a refused entry leaves a value that reads.
    resetToZero(a);
    return false;
}

void checkLeaving(const Amount& a)
{
    const std::optional<double> value = valueOf(a);
    // Only an exact 0 in a box that has a zero warning is warned about; acceptable still runs, and
    // 0 passes it.
    if (a.zero && value && *value == 0) {
        MsgBox(QLatin1String(a.zero), vbOKOnly + vbExclamation, QStringLiteral("Warning!"));
    }
    acceptable(a);
}

Currency money(const Amount& a)
{
    // Text that does not read counts as 0. The OK path has already refused such text, but the
    // total shown on leaving a box sums money as it stands.
    return ReadMoney(Forms::Text(a.box)).value_or(Currency());
}

bool askZero(const char* what)
{
    // what ends with ". " so that the question follows it as a new sentence.
    return MsgBox(QLatin1String(what)
                      + QStringLiteral("This is probably a mistake. Do you still want to add this ")
                      + QStringLiteral("transaction?"),
                  vbYesNo + vbQuestion, QStringLiteral("Warning!"))
        == vbYes;
}

void notAdded()
{
    MsgBox(QStringLiteral("This transaction was not added. If an error message was ")
               + QStringLiteral("displayed you should try to correct the error first. ")
               + QStringLiteral("you will need to add this transaction again."),
           vbOKOnly + vbCritical, QStringLiteral("Error!"));
}

void openDialog(const char* caption, const char* location)
{
    // The inner braces end the hourglass guard before the dialog is shown.
    try {
        {
            HourglassGuard hourglass;
            Forms::SetCaption(form, QLatin1String(caption));
            Forms::SetCaption(pnlSecurity, SelectedSecName());
        }
        ShowAndRelease(form);
    } catch (const LqError& e) {
        ErrorExit(e, location);
    }
}

// Used by Next: it empties the date and notes, sets the amounts and the total to 0 and puts the
// focus back on the date.
void clearFields()
{
    Forms::SetText(dtDate, QString());
    for (const Amount* a : { &Cost, &Shares, &Fee }) {
        resetToZero(*a);
    }
    Forms::SetText(CurrTotalCost, MoneyText(Currency()));
    Forms::SetText(txtNotes, QString());
    SetFocusTo(dtDate);
}

} // namespace

void ShowBuyShares()
{
    openDialog(BUY_SHARES, "ShowBuyShares");
}

void ShowReinvest()
{
    try {
        // A reinvestment is refused when the security has no blocks, before the dialog opens.
        if (dcBlocks().RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Blocks to enter a Reinvestment into. To ")
                       + QStringLiteral("enter a purchase of Shares click on the Buy ")
                       + QStringLiteral("button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Blocks to add to"));
            return;
        }
    } catch (const LqError& e) {
        ErrorExit(e, "ShowReinvest");
        // If ErrorExit returns, the dialog is still not opened.
        return;
    }
    openDialog(REINVESTMENT, "ShowReinvest");
}

void BuyReinvest_OK(bool bNext)
{
    try {
        QDate date;
        if (!BoxDateValid(dtDate, QStringLiteral("date"), date)) {
            return;
        }
        // Whether or not a box was left since it was typed in, nothing below 0 is stored.
        for (const Amount* a : { &Cost, &Fee, &Shares }) {
            if (!acceptable(*a)) {
                return;
            }
        }
        HourglassGuard hourglass;
        const HelpBarText helpBar(QStringLiteral("Verifying Information"));
        const std::int32_t secID = SelectedSecID();
        const Currency cost = money(Cost);
        const double shares = valueOf(Shares).value_or(0);
        const Currency fee = money(Fee);
        const QString notes = Forms::Text(txtNotes);
        // Zero cost or zero shares is stored only after a Yes. A No leaves the dialog open with
        // what was typed.
        if (cost == Currency() && !askZero("The Cost of Shares entered is zero. ")) {
            return;
        }
        if (shares == 0 && !askZero("The Number of Shares entered is zero. ")) {
            return;
        }
        // The caption decides the type, and a caption that is neither mode stores nothing.
        const QString caption = Forms::Caption(form);
        std::int16_t type = 0;
        if (caption == QLatin1String(BUY_SHARES)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Buy"));
            type = TYPE_BUY;
        } else if (caption == QLatin1String(REINVESTMENT)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Reinvestment"));
            type = TYPE_REINVEST;
        } else {
            MsgBox(QStringLiteral("Incorrect caption on dlgBuyReinvest"), vbOKOnly + vbExclamation,
                   QStringLiteral("Error"));
            notAdded();
            return;
        }
        QString blockID;
        // On success AddBuy sets blockID to the new block. On failure the dialog closes if the
        // security is no longer chosen, says nothing if the file was replaced, and otherwise
        // reports that nothing was added.
        if (!AddBuy(secID, blockID, type, date, cost, shares, fee, notes)) {
            if (!dcSecList().isCurrentChosen()) {
                // Another program removed the security: the user was told, and nothing is left to buy.
                CloseAndRelease(form);
                return;
            }
            // A file another program removed or replaced was named by the post's refusal.
            if (!gdbClient.isReplaced()) {
                notAdded();
            }
            return;
        }
        // Stored: a row the display cannot read is told after what was stored.
        const QString done
            = QStringLiteral("The %1 of %2 shares on %3 was stored in the file as Block %4.")
                  .arg(type == TYPE_BUY ? QStringLiteral("Buy") : QStringLiteral("Reinvestment"),
                       formatGeneralNumber(shares), formatUsDate(date), blockID);
        DisplayBlock(blockID);
        UpdateSharesInSec(done);
        NoticeMissingSplitDivs(secID, blockID, done);
        // Next keeps the dialog open and cleared for another entry. OK closes it and lets pending
        // events run.
        if (bNext) {
            clearFields();
        } else {
            CloseAndRelease(form);
            DoEvents();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "BuyReinvest_OK");
    }
}

void CheckCostSharesBR()
{
    try {
        checkLeaving(Cost);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckCostSharesBR");
    }
}

void CheckFeeBR()
{
    try {
        checkLeaving(Fee);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckFeeBR");
    }
}

void CheckNumSharesBR()
{
    try {
        checkLeaving(Shares);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckNumSharesBR");
    }
}

void CheckDateBR()
{
    try {
        const QString shown = Forms::Text(dtDate);
        QDate date;
        // An empty box: ChkTransDate, run first, has asked for a date.
        BoxValueAccepted(dtDate, !NoDateTyped(shown) && DateValid(shown, QStringLiteral("date"), date));
    } catch (const LqError& e) {
        ErrorExit(e, "CheckDateBR");
    }
}

void ShowTotalCostBR()
{
    try {
        // For example, a cost of "100" and a fee of "9.95" show "109.95"; a box that does not read
        // counts as 0.
        Forms::SetText(CurrTotalCost, MoneyText(money(Cost) + money(Fee)));
    } catch (const LqError& e) {
        ErrorExit(e, "ShowTotalCostBR");
    }
}
