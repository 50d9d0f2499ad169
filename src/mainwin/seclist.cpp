/*
 * Keeps the security list grid bound to the open portfolio's securities and turns its current row
 * into the security the panel shows. Column 0 of a row is read as the symbol and column 2 as the
 * Sec ID. Selecting first checks that the row's Sec ID is still stored. It then records the symbol
 * in gsCurrSecSymbol, fills the panel through ShowSecDisplay and moves the state to SECOPEN. A
 * vanished security instead clears the choice, hides the panel, reads the list again and returns
 * the state to PORTOPEN. Deleting asks first and then does the same reread and hide.
 */
#include "mainwin/seclist.h"

#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datasource.h"
#include "mainwin/db_sec.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

// RefreshSecList restores a row only while this is non-empty, so clearing it before a reread means
// no row is restored.
QString gsCurrSecSymbol;

namespace {

const QString SecListGrid = QStringLiteral("SSdgSecList");

QString currentPortfolio()
{
    return frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"));
}

// The list always reads the portfolio under the name it has now, so that a portfolio renamed
// since the list was built still lists its securities.
void bindToOpenPortfolio(DataSource& list)
{
    // The database is set again on every bind, before the record source, so the list always reads
    // the client file.
    list.setDatabase(&gdbClient);
    list.setRecordSource(Query_SecsInPort(currentPortfolio()));
}

// True when the portfolio still holds the security of that Sec ID.
bool securityStored(const Value& secID)
{
    // The query only asks whether a row with that Sec ID exists; an empty snapshot gives false.
    return !gdbClient
                .OpenRecordset(SqlStatement(QStringLiteral("SELECT 1 FROM [Security] WHERE [Sec ID] = :id"),
                                            { { QStringLiteral("id"), secID } }),
                               dbOpenSnapshot)
                .Eof();
}

// A security another program deleted after the list was read: none is shown, and the list is read
// again.
void securityDeletedElsewhere(const QString& symbol)
{
    MsgBox(QStringLiteral("The security ") + symbol
               + QStringLiteral(" was deleted from this portfolio by another program after this program ")
               + QStringLiteral("listed it. The list of securities has been read again."),
           vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM));
    dcSecList().setCurrentChosen(false);
    HideSecDisplay();
    // The symbol is cleared before RefreshSecList, so the reread does not look for the deleted
    // security's row.
    gsCurrSecSymbol.clear();
    RefreshSecList();
    State(PORTOPEN);
}

} // namespace

void ShowSecList()
{
    PointerSaver pointer;
    try {
        ui().setMousePointer(MousePointer::Hourglass);
        DataSource& list = dcSecList();
        // No security is shown until the user chooses one.
        list.setCurrentChosen(false);
        bindToOpenPortfolio(list);
        // DoEvents runs between binding and Refresh, so pending window events are handled before
        // the grid reads again.
        DoEvents();
        list.Refresh();
        frmMain().SetControlVisible(SecListGrid, true);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowSecList");
    }
}

void HideSecList()
{
    try {
        frmMain().SetControlVisible(SecListGrid, false);
        gsCurrSecSymbol.clear();
    } catch (const LqError& e) {
        ErrorExit(e, "HideSecList");
    }
}

void SecList_Select(const QString& sDone)
{
    try {
        DataSource& list = dcSecList();
        // On an empty list only the message shows; the state, the panel and gsCurrSecSymbol stay
        // as they were.
        if (list.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to display. To Add a security ")
                       + QStringLiteral("to this portfolio, click on the 'Security' menu ")
                       + QStringLiteral(", then the 'Add a Security' menu item."),
                   vbOKOnly + vbInformation, QStringLiteral("No Securities!"));
            return;
        }
        // With no current row the first row is taken, so a Select on a freshly read list shows the
        // first security.
        if (!list.hasCurrent()) {
            list.MoveFirst();
        }
        // The row's Sec ID is checked against the database before anything is shown, because the
        // list may be older than another program's delete.
        if (!securityStored(list.Columns(2))) {
            securityDeletedElsewhere(list.Columns(0).toStringOrEmpty());
            return;
        }
        gsCurrSecSymbol = list.Columns(0).toStringOrEmpty();
        list.setCurrentChosen(true);
        ShowSecDisplay(gsCurrSecSymbol, sDone);
        State(SECOPEN);
    } catch (const LqError& e) {
        ErrorExit(e, "SecList_Select");
    }
}

void SecList_Delete()
{
    try {
        if (dcSecList().RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to delete in this Portfolio. ")
                       + QStringLiteral("If you want to create a new Security, click on the ")
                       + QStringLiteral("Security menu, and then click on the Add ")
                       + QStringLiteral("Security menu item."),
                   vbOKOnly + vbInformation, QStringLiteral("Can't delete"));
            return;
        }
        PointerSaver pointer;
        ui().setMousePointer(MousePointer::Hourglass);
        // The symbol to delete comes from gsCurrSecSymbol, the security the panel shows, and the
        // name in the question comes from the panel's name box.
        const QString symbol = gsCurrSecSymbol;
        const QString name = Forms::Caption(mainWindowControl(QStringLiteral("txtSecName")));
        const int answer
            = MsgBox(QStringLiteral("You are about to delete Security: ") + name
                         + QStringLiteral(". The Security will be removed from the Portfolio and all blocks ")
                         + QStringLiteral("in it will be deleted. Are you sure you want to do this?"),
                     vbYesNo + vbExclamation, QStringLiteral("Delete Security?"));
        if (answer != vbYes) {
            return;
        }
        const HelpBarText helpBar(QStringLiteral("Deleting Security"));
        // Only a true result from DelSec rereads the list and hides the panel; when it returns
        // false, everything stays as it was.
        if (DelSec(currentPortfolio(), symbol)) {
            DoEvents();
            RefreshSecList();
            HideSecDisplay();
            DoEvents();
            State(PORTOPEN);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SecList_Delete");
    }
}

// No try block is used here: a database error reaches the caller, which reports it.
void RefreshSecList()
{
    DataSource& list = dcSecList();
    // A row is restored only when there is a current row and a security is selected.
    const bool shown = list.hasCurrent() && !gsCurrSecSymbol.isEmpty();
    const Value shownID = shown ? list.Columns(2) : Value();
    bindToOpenPortfolio(list);
    list.Refresh();
    if (!shown) {
        return;
    }
    // The search is by Sec ID, not by row position. For example, if the shown security moves from
    // row 3 to row 5 after the reread, row 5 becomes current. When no row matches, the current row
    // stays where Refresh left it.
    for (int row = 0; row < list.RecordCount(); ++row) {
        if (list.cell(row, 2) == shownID) {
            list.setCurrentRow(row);
            return;
        }
    }
}
