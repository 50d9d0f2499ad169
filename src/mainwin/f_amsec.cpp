/*
 * Runs dlgAddModSec in four modes, each chosen by the caption an opener sets, and handles its
 * buttons. Every opener goes through openDialog, which under an hourglass limits the box lengths,
 * sets the caption and runs the mode's own setup, then shows the dialog until it is done;
 * UnloadOnExit unloads the form on every way out. AddModSec_Ok reads the caption back to pick the
 * store to call and shows the dialog again when the store refuses. The find mode of the symbols
 * dialog hands values back through three globals: AddModSec_Find clears them, runs
 * ShowFindSecSymbol and copies them into the boxes, and SecSymbol_Select fills them from the
 * current row. An LqError in any routine goes to ErrorExit with that routine's name.
 */
#include "mainwin/f_amsec.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/modaldialog.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datasource.h"
#include "mainwin/db_sec.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/sec_sym.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <functional>

// Written only by SecSymbol_Select and read by AddModSec_Find once ShowFindSecSymbol returns;
// AddModSec_Find empties them first, so a close without selecting leaves all three empty.
QString gsFindSecSymbol;
QString gsFindSecName;
QString gsFindCusip;

namespace {

using namespace dlgAddModSecForm;

// What the main window's optional line box takes.
constexpr int MaxOptionalLine = 49;

// The caption doubles as the mode, which is how the handlers know which opener set the dialog up.
QString mode()
{
    return Forms::Caption(form);
}

bool isMode(const char* caption)
{
    // An exact, case-sensitive match, so the caption has to equal one of the four constants
    // character for character.
    return mode() == QLatin1String(caption);
}

// The dialog goes on every way out, the error exit included.
struct UnloadOnExit
{
    // Locals of a try block are destroyed before its catch runs, so the form is unloaded before
    // ErrorExit is called as well as on a normal return.
    ~UnloadOnExit() { Forms::Unload(form); }
};

// The boxes take no more than the files hold.
void limitLengths()
{
    auto width = [](QLatin1StringView field) {
        // The width is the defined size of the field in the central file's Securities table; e.g.
        // a symbol field sized 12 caps the symbol box at 12 characters.
        return gdbCentral.FieldDefOf(CentralFile::Table::Securities, field).size;
    };
    Forms::SetMaxLength(txtSymbol, width(CentralFile::Field::SecSymbol));
    Forms::SetMaxLength(txtSecName, width(CentralFile::Field::SecName));
    // The second line has no central field, so its limit is the fixed width the main window's box
    // takes.
    Forms::SetMaxLength(txt2ndLine, MaxOptionalLine);
}

void hidePortfolioControls()
{
    // These controls serve only the portfolio mode; the SSF modes work on the central file alone,
    // so they hide the portfolio, its second line and the Find button.
    for (const Forms::ControlName& c : std::initializer_list<Forms::ControlName> {
             lblPortfolio, pnlPortfolio, lbl2ndLine, txt2ndLine, btnFind }) {
        Forms::SetVisible(c, false);
    }
}

void fixSymbol()
{
    // In the modify and re-enter modes the symbol is the key being worked on, so it is locked and
    // skipped by Tab; AddModSec_SymbolWarn tells the user why in exactly these two modes.
    Forms::SetReadOnly(txtSymbol, true);
    Forms::SetTabStop(txtSymbol, false);
}

// Creates the dialog in a mode, shows it until it is closed, and releases it. A refused store
// shows it again, with the entries as they were.
void openDialog(const char* caption, const std::function<void()>& setUp, const char* location)
{
    try {
        UnloadOnExit unload;
        {
            // The hourglass lasts only while the dialog is filled; its scope ends before
            // showUntilDone, so the user works with the normal pointer.
            HourglassGuard hourglass;
            limitLengths();
            Forms::SetCaption(form, QString::fromLatin1(caption));
            // setUp runs after the lengths and the caption are set, so any mode-specific setting
            // it makes comes last.
            setUp();
        }
        showUntilDone(form);
    } catch (const LqError& e) {
        ErrorExit(e, location);
    }
}

} // namespace

void ShowAddSec()
{
    openDialog(
        ADD_SEC,
        [] { Forms::SetCaption(pnlPortfolio, frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"))); },
        "ShowAddSec");
}

void ShowAddSecToCDB(const QString& sSymbol)
{
    openDialog(
        ADD_SEC_SSF,
        [&] {
            hidePortfolioControls();
            Forms::SetText(txtSymbol, sSymbol);
        },
        "ShowAddSecToCDB");
}

void ShowModSecInCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    openDialog(
        MOD_SEC_SSF,
        [&] {
            hidePortfolioControls();
            Forms::SetText(txtSymbol, sSymbol);
            Forms::SetText(txtSecName, sSecName);
            Forms::SetText(txtCusip, sCusip);
            fixSymbol();
        },
        "ShowModSecInCDB");
}

void ShowReplaceSecInCDB(const QString& sSymbol)
{
    openDialog(
        REENTER_SEC_SSF,
        [&] {
            hidePortfolioControls();
            Forms::SetText(txtSymbol, sSymbol);
            fixSymbol();
        },
        "ShowReplaceSecInCDB");
}

void AddModSec_Ok()
{
    try {
        if (!VerifyAddModSec()) {
            return;
        }
        // All entries and the mode are read before the form is hidden, and are what every store
        // below works from.
        const QString name = Forms::Text(txtSecName);
        const QString symbol = Forms::Text(txtSymbol);
        const QString cusip = StoredCusip(Forms::Text(txtCusip));
        const QString line = Forms::Text(txt2ndLine);
        const QString caption = mode();
        // The dialog stays hidden while storing; on a refusal showAgain brings it back with the
        // entries as typed.
        Forms::SetVisible(form, false);

        const HelpBarText helpBar;
        bool result = false;
        // Adding and re-entering call the same central-file store; they differ only in the help
        // bar text and in how their openers set the dialog up.
        if (caption == QLatin1String(ADD_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Security"));
            result = AddSecToCDB(name, symbol, cusip);
        } else if (caption == QLatin1String(REENTER_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Replacing Security"));
            result = AddSecToCDB(name, symbol, cusip);
        } else if (caption == QLatin1String(MOD_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Modifying Security"));
            result = ModSecInCDB(name, symbol, cusip);
            // The display is updated only once the central file has accepted the change.
            if (result) {
                ModifySecDisplay(symbol, name, cusip);
            }
        } else if (caption == QLatin1String(ADD_SEC)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Security"));
            const QString portfolio = frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"));
            // The security first goes into the portfolio; only then are the central file's name
            // and CUSIP compared with what was typed.
            if (AddSec(portfolio, symbol, line, name, cusip)) {
                const QString centralName = GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]"));
                const QString centralCusip = GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP"));
                // The user is asked when either value differs or either central value is empty;
                // e.g. a typed name "X Corp" against a central "X Corporation" asks, and so does
                // an empty central CUSIP even if the typed one is empty too.
                if (centralCusip != cusip || centralName != name || centralName.isEmpty()
                    || centralCusip.isEmpty()) {
                    const int answer = MsgBox(
                        QStringLiteral("You have changed either the Security Name or CUSIP. This ")
                            + QStringLiteral("will change it for all Securities in all Taxpayer ")
                            + QStringLiteral("Files.") + QLatin1Char('\n')
                            + QStringLiteral("If you want to do this click YES, ")
                            + QStringLiteral("otherwise click NO and the Name and CUSIP will be left ")
                            + QStringLiteral("as they were."),
                        vbYesNo + vbExclamation, QStringLiteral("Information has been changed!"));
                    if (answer == vbYes) {
                        // Only a Yes answer changes the central file's name and CUSIP; No leaves
                        // them as they were while the portfolio entry stays added.
                        ModSecInCDB(name, symbol, cusip);
                    }
                }
                // The state is raised to SECOPEN only when a query shows it is not that already.
                if (State(STATE_QUERY) != SECOPEN) {
                    State(SECOPEN);
                }
                // Pending events run before and after the list is rebuilt, so the window updates
                // around the refresh.
                DoEvents();
                RefreshSecList();
                DoEvents();
                DisplaySecurity(symbol,
                                QStringLiteral("The security ") + symbol
                                    + QStringLiteral(" was added to the portfolio ") + portfolio
                                    + QLatin1Char('.'));
                result = true;
            }
        } else {
            // An unknown caption is reported and treated as done, so the dialog is not shown
            // again.
            MsgBox(QStringLiteral("Incorrect .caption on dlgAddModSec"), vbOKOnly + vbExclamation,
                   QStringLiteral("Warning"));
            result = true;
        }
        // A refused store, or a refused portfolio add in the add mode, brings the hidden dialog
        // back for another try.
        if (!result) {
            showAgain(form);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_Ok");
    }
}

bool VerifyAddModSec()
{
    try {
        // The symbol is the only required entry; with it empty the user is told and nothing is
        // stored.
        if (Forms::Text(txtSymbol).isEmpty()) {
            MsgBox(QStringLiteral("A symbol is required to create a security. Please enter one."),
                   vbOKOnly + vbInformation, QStringLiteral("Symbol Missing!"));
            return false;
        }
        // A missing name or CUSIP only asks; e.g. an empty CUSIP and a click on No returns false,
        // and AddModSec_Ok stops while the dialog is still shown.
        if (Forms::Text(txtCusip).isEmpty() || Forms::Text(txtSecName).isEmpty()) {
            return MsgBox(QStringLiteral("It is a good idea to enter both a Security Name and a ")
                              + QStringLiteral("CUSIP; however, these are not required.") + QLatin1Char('\n')
                              + QStringLiteral("Click YES if you want to add this security as is, or ")
                              + QStringLiteral("click NO if you want to add one of these items."),
                          vbYesNo + vbQuestion, QStringLiteral("Item not entered"))
                == vbYes;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "VerifyAddModSec");
        // After an error the check fails, so the caller stores nothing.
        return false;
    }
}

void FillInNameCusip()
{
    // The guard is outside the try, so the pointer is restored only after any ErrorExit has run.
    HourglassGuard hourglass;
    try {
        const QString symbol = Forms::Text(txtSymbol);
        const QString name = GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]"));
        const QString cusip = GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP"));
        // The add-to-central mode never fills in, and a symbol the central file lacks comes back
        // as SYMBOL_NOT_IN_SSF, so in both cases the boxes keep what was typed.
        if (!isMode(ADD_SEC_SSF) && name != QLatin1String(SYMBOL_NOT_IN_SSF)) {
            Forms::SetText(txtSecName, name);
            Forms::SetText(txtCusip, cusip);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "FillInNameCusip");
    }
}

void AddModSec_Find()
{
    try {
        // Emptied first, so closing the find dialog without selecting empties the three boxes
        // below.
        gsFindSecSymbol.clear();
        gsFindSecName.clear();
        gsFindCusip.clear();
        ShowFindSecSymbol();
        Forms::SetText(txtSymbol, gsFindSecSymbol);
        Forms::SetText(txtSecName, gsFindSecName);
        Forms::SetText(txtCusip, gsFindCusip);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_Find");
    }
}

void AddModSec_SymbolWarn()
{
    try {
        if (isMode(MOD_SEC_SSF) || isMode(REENTER_SEC_SSF)) {
            MsgBox(QStringLiteral("The Security Symbol can not be modified. If you wish to ")
                       + QStringLiteral("change to a different security you must add a new ")
                       + QStringLiteral("security using the Security menu."),
                   vbOKOnly + vbInformation, QStringLiteral("Can't modify Symbol!"));
        }
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_SymbolWarn");
    }
}

void SecSymbol_Select()
{
    try {
        DataSource& securities = dcSecurities();
        // With no securities the user is told and the globals are left as they were, with the
        // dialog still up.
        if (securities.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to select. Please click on ")
                       + QStringLiteral("the Cancel button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Securities to Modify"));
            return;
        }
        // With no current row the first is taken; e.g. Select pressed before clicking any row
        // hands back the first security.
        if (!securities.hasCurrent()) {
            securities.MoveFirst();
        }
        // The source's columns run name, symbol, CUSIP, matching the order the grid fits its
        // columns in.
        gsFindSecSymbol = securities.Columns(1).toStringOrEmpty();
        gsFindSecName = securities.Columns(0).toStringOrEmpty();
        gsFindCusip = securities.Columns(2).toStringOrEmpty();
        // Hiding the symbols dialog ends the selection; the globals are already set by then.
        Forms::SetVisible(dlgSecSymbolForm::form, false);
    } catch (const LqError& e) {
        ErrorExit(e, "SecSymbol_Select");
    }
}
