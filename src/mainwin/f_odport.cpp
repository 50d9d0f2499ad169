/*
 * Runs the portfolio list dlgOpenDelPort in Open or Delete mode. show sets the caption, hides the
 * other mode's button, binds dcPortfolios to the open client file's dlgOpenDelPort query,
 * refreshes it, and shows the list until it is done. OpenDelPort_Open opens the current row's
 * portfolio, unloading the list on success or refreshing it and showing it again on failure.
 * OpenDelPort_Delete asks first, deletes, refreshes the list, and lowers the state to CLIENTOPEN
 * when the deleted portfolio was the open one.
 */
#include "mainwin/f_odport.h"

#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/modaldialog.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datasource.h"
#include "mainwin/db_port.h"
#include "mainwin/dlgopendelportform.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

using namespace dlgOpenDelPortForm;
const QString OpenMode = QStringLiteral("Open Portfolio");
const QString DeleteMode = QStringLiteral("Delete Portfolio");

DataSource& portfolios()
{
    return Forms::Get(dcPortfolios);
}

void show(const QString& mode)
{
    {
        HourglassGuard hourglass;
        Forms::SetCaption(form, mode);
        // Each mode keeps only its own action button: Open hides Delete, and Delete hides Open.
        Forms::SetVisible(mode == OpenMode ? btnDelete : btnOpen, false);
        DataSource& dc = portfolios();
        // The open file, which every writer writes: also when another program has taken the file
        // at its path away since, when the list shows what the writers refuse.
        dc.setDatabase(&gdbClient);
        dc.setRecordSource(QStringLiteral("dlgOpenDelPort"));
        // DoEvents lets the window update before the refresh loads the rows.
        DoEvents();
        dc.Refresh();
    }
    showUntilDone(form);
}

} // namespace

void ShowOpenPort()
{
    try {
        show(OpenMode);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowOpenPort");
    }
}

void ShowDelPort()
{
    try {
        show(DeleteMode);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowDelPort");
    }
}

void OpenDelPort_Open()
{
    try {
        DataSource& dc = portfolios();
        // An empty list only shows a message; the list stays up.
        if (dc.rowCount() == 0) {
            MsgBox(QStringLiteral("There are no Portfolios to Open. If you would like to create ")
                       + QStringLiteral("a Portfolio, click on the Portfolio menu, and then ")
                       + QStringLiteral("the New Portfolio menu item."),
                   vbOKOnly + vbInformation, QStringLiteral("Can't Open a Portfolio"));
            return;
        }
        PointerSaver pointer;
        ui().setMousePointer(MousePointer::Hourglass);
        const HelpBarText helpBar(QStringLiteral("Opening Portfolio"));
        // The list is hidden while the portfolio opens and unloaded once it has opened.
        Forms::SetVisible(form, false);
        if (OpenPort(dc.Fields(ClientFile::Field::PortName).toStringOrEmpty())) {
            Forms::Unload(form);
            return;
        }
        // A portfolio another program deleted leaves the list.
        dc.Refresh();
        // The pointer returns to the arrow before the list reappears for another choice.
        ui().setMousePointer(MousePointer::Arrow);
        showAgain(form);
    } catch (const LqError& e) {
        ErrorExit(e, "OpenDelPort_Open");
    }
}

void OpenDelPort_Delete()
{
    try {
        DataSource& dc = portfolios();
        if (dc.rowCount() == 0) {
            MsgBox(QStringLiteral("Sorry, there are no Portfolios to Delete."), vbOKOnly + vbInformation,
                   QStringLiteral("Can't Delete a Portfolio"));
            return;
        }
        PointerSaver pointer;
        ui().setMousePointer(MousePointer::Hourglass);
        const HelpBarText helpBar(QStringLiteral("Deleting Portfolio"));
        const QString name = dc.Fields(ClientFile::Field::PortName).toStringOrEmpty();
        // Worked through before anything is deleted: the state must be at least PORTOPEN and the
        // open portfolio's name must equal the row's name.
        const bool isOpen = State(STATE_QUERY) >= PORTOPEN
            && frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")) == name;
        if (MsgBox(QStringLiteral("You are about to delete Portfolio: ") + name + QStringLiteral(". ")
                       + QStringLiteral("Deleting it will remove the Portfolio and all the ")
                       + QStringLiteral("securities in it. Are you sure you want to do this?"),
                   vbYesNo + vbQuestion, QStringLiteral("Delete Portfolio?"))
            != vbYes) {
            return;
        }
        // A refused delete leaves the list and the state untouched.
        if (DelPort(name)) {
            DoEvents();
            dc.Refresh();
            if (isOpen) {
                // When the deleted portfolio was the open one, the state drops back to the
                // taxpayer level.
                State(CLIENTOPEN);
            }
        }
    } catch (const LqError& e) {
        ErrorExit(e, "OpenDelPort_Delete");
    }
}
