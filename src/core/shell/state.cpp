/*
 * Keeps the main window's navigation state and sets the window to match it. State is the one entry
 * point: it records the code in a file-local variable and calls the matching StateTo function.
 * Each StateTo function sets the panel captions, the security list and display, and which menus
 * and buttons show or take input, giving every control it touches an explicit value. Calling a
 * StateTo function directly changes the window but not the recorded code. An LqError raised inside
 * any of them goes to ErrorExit with that function's name.
 */
#include "core/shell/state.h"

#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QStringList>

namespace {

// The recorded state. Only codes 0 to 4 change it; STATE_QUERY and unknown codes leave it as it
// was.
std::int16_t currentState = 0;

// Shows or hides each named main-window control; setEnabled below does the same for whether each
// control takes input.
void setVisible(const QStringList& names, bool visible)
{
    for (const QString& n : names) {
        frmMain().SetControlVisible(n, visible);
    }
}

void setEnabled(const QStringList& names, bool enabled)
{
    for (const QString& n : names) {
        frmMain().SetControlEnabled(n, enabled);
    }
}

// The report commands, enabled in every state except CLIENTCLOSED.
const QStringList reportItems = { QStringLiteral("mnuTransListing"), QStringLiteral("mnuBasisAnalysis"),
                                  QStringLiteral("mnuScheduleD"), QStringLiteral("mnuSecListing") };
// The commands on a block's transactions, enabled only in SECOPEN.
const QStringList transactionItems = { QStringLiteral("mnuDeleteBlock"), QStringLiteral("mnuModifyTrans"),
                                       QStringLiteral("mnuDeleteTrans") };

// Both name panels show the names as stored: the panels show plain text.
void showClientCaption()
{
    frmMain().SetControlCaption(QStringLiteral("pnlClient"),
                                frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")));
}

void showPortCaption()
{
    frmMain().SetControlCaption(QStringLiteral("pnlPortfolio"),
                                frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")));
}

} // namespace

// Example: after State(PORTOPEN), State(STATE_QUERY) returns 3 without touching the window.
// State(7) shows the usage message and also returns 3. State(0) records 0 and leaves the window as
// it is.
std::int16_t State(std::int16_t code)
{
    PointerSaver pointer;
    try {
        ui().setMousePointer(MousePointer::Hourglass);
        frmMain(); // referring to the main window makes it
        // The main window exists by this point, so every branch below can reach it.
        switch (code) {
        case 0:
            currentState = 0;
            break;
        case CLIENTCLOSED:
            currentState = code;
            StateToCLIENTCLOSED();
            break;
        case CLIENTOPEN:
            currentState = code;
            StateToCLIENTOPEN();
            break;
        case PORTOPEN:
            currentState = code;
            StateToPORTOPEN();
            break;
        case SECOPEN:
            currentState = code;
            StateToSECOPEN();
            break;
        case STATE_QUERY:
            break;
        default:
            // An unknown code changes nothing; the caller still receives the state as it stood.
            MsgBox(QStringLiteral("Incorrect usage of function State"), vbOKOnly + vbExclamation,
                   QStringLiteral("Incorrect Usage!"));
            break;
        }
        return currentState;
    } catch (const LqError& e) {
        ErrorExit(e, "State");
        return 0;
    }
}

void StateToCLIENTCLOSED()
{
    try {
        // Both captions are blanked first, so no name is left showing for a taxpayer that is now
        // closed.
        frmMain().SetControlCaption(QStringLiteral("pnlClient"), QString());
        frmMain().SetControlCaption(QStringLiteral("pnlPortfolio"), QString());
        try {
            frmMain().CloseDataSources();
        } catch (const LqError& e) {
            // Only ObjectInvalid from closing the data sources is passed over, so the rest of the
            // window is still set to the closed state. Any other error goes on to ErrorExit.
            if (e.number() != Err::ObjectInvalid) {
                throw;
            }
        }
        frmMain().HideSecList();
        frmMain().HideSecDisplay();
        // With no taxpayer open, only the File menu's own items are left, and modifying or closing
        // a taxpayer is disabled.
        setVisible(
            { QStringLiteral("mnuPortfolio"), QStringLiteral("mnuSecurity"), QStringLiteral("mnuActions") },
            false);
        setEnabled({ QStringLiteral("mnuFileModifyClient"), QStringLiteral("mnuFileCloseClient") }, false);
        setEnabled(transactionItems, false);
        setEnabled(reportItems, false);
        setVisible({ QStringLiteral("NewPort"), QStringLiteral("OpenPort"), QStringLiteral("AddSec") },
                   false);
    } catch (const LqError& e) {
        ErrorExit(e, "StateToCLIENTCLOSED");
    }
}

void StateToCLIENTOPEN()
{
    try {
        showClientCaption();
        // A taxpayer is open but no portfolio is, so the portfolio caption is blanked and the
        // security list and display are hidden.
        frmMain().SetControlCaption(QStringLiteral("pnlPortfolio"), QString());
        frmMain().HideSecList();
        frmMain().HideSecDisplay();
        setVisible({ QStringLiteral("mnuPortfolio") }, true);
        setVisible({ QStringLiteral("mnuSecurity"), QStringLiteral("mnuActions") }, false);
        setEnabled({ QStringLiteral("mnuFileModifyClient"), QStringLiteral("mnuFileCloseClient") }, true);
        // The Portfolio menu shows so that a portfolio can be made or opened, but closing or
        // modifying one is disabled because none is open.
        setEnabled({ QStringLiteral("mnuPortfolioClose"), QStringLiteral("mnuPortfolioModify") }, false);
        setEnabled(transactionItems, false);
        setEnabled(reportItems, true);
        setVisible({ QStringLiteral("NewPort"), QStringLiteral("OpenPort") }, true);
        setVisible({ QStringLiteral("AddSec") }, false);
    } catch (const LqError& e) {
        ErrorExit(e, "StateToCLIENTOPEN");
    }
}

void StateToPORTOPEN()
{
    try {
        showClientCaption();
        showPortCaption();
        // PORTOPEN is the only state that shows the security list. StateToSECOPEN leaves the list
        // and the display as they already are.
        frmMain().ShowSecList();
        frmMain().HideSecDisplay();
        setVisible({ QStringLiteral("mnuPortfolio"), QStringLiteral("mnuSecurity") }, true);
        setVisible({ QStringLiteral("mnuActions") }, false);
        setEnabled({ QStringLiteral("mnuFileModifyClient"), QStringLiteral("mnuFileCloseClient"),
                     QStringLiteral("mnuPortfolioClose"), QStringLiteral("mnuPortfolioModify") },
                   true);
        // Deleting a security and changing its method stay disabled until a security is open.
        setEnabled({ QStringLiteral("mnuSecurityDelete"), QStringLiteral("mnuChangeMethod") }, false);
        setEnabled(transactionItems, false);
        setEnabled(reportItems, true);
        setVisible({ QStringLiteral("NewPort"), QStringLiteral("OpenPort"), QStringLiteral("AddSec") }, true);
    } catch (const LqError& e) {
        ErrorExit(e, "StateToPORTOPEN");
    }
}

void StateToSECOPEN()
{
    try {
        showClientCaption();
        showPortCaption();
        // Every menu and button is shown or enabled here, including the transaction commands.
        setVisible(
            { QStringLiteral("mnuPortfolio"), QStringLiteral("mnuSecurity"), QStringLiteral("mnuActions") },
            true);
        setEnabled({ QStringLiteral("mnuFileModifyClient"), QStringLiteral("mnuFileCloseClient"),
                     QStringLiteral("mnuPortfolioModify"), QStringLiteral("mnuPortfolioClose"),
                     QStringLiteral("mnuSecurityDelete"), QStringLiteral("mnuChangeMethod") },
                   true);
        setEnabled(transactionItems, true);
        setEnabled(reportItems, true);
        setVisible({ QStringLiteral("NewPort"), QStringLiteral("OpenPort"), QStringLiteral("AddSec") }, true);
    } catch (const LqError& e) {
        ErrorExit(e, "StateToSECOPEN");
    }
}
