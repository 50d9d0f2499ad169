/*
 * Runs two taxpayer dialogs: the record dialog dlgNewModClient in new or modify mode, and the list
 * dlgOpenClient for opening or deleting. The openers set the caption as the mode and, under an
 * hourglass, fill the fields or bind the list; then they show the form modally and unload it, and
 * also unload it before ErrorExit when an LqError occurs. NewModClient_OK reads the caption back
 * to choose NewClient or ModClientInfo and closes the dialog only on success. OpenClient_OK and
 * DelTaxpayer act on the list's current row of dcClients; opening a taxpayer may go straight into
 * its one portfolio.
 */
#include "mainwin/f_client.h"

#include "core/aux1.h"
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/dlgnewmodclientform.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/modaldialog.h"
#include "core/shell/lq1.h"
#include "mainwin/datasource.h"
#include "mainwin/db_port.h"
#include "mainwin/dlgopenclientform.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

namespace Record = dlgNewModClientForm;
namespace List = dlgOpenClientForm;
// NewModClient_OK compares the record dialog's caption with these exact texts, and ShowOpenClient
// compares the list's mode with DeleteMode.
const QString NewMode = QStringLiteral("New Taxpayer");
const QString ModifyMode = QStringLiteral("Modify Taxpayer");
const QString OpenMode = QStringLiteral("Open Taxpayer File");
const QString DeleteMode = QStringLiteral("Select Taxpayer to Delete");
// The year end a new taxpayer starts with, and the one a year end that is no date becomes.
const QString DesignYearEnd = QStringLiteral("01/01/1990");

DataSource& clients()
{
    // The list form's taxpayer source, reached through its control name.
    return Forms::Get(List::dcClients);
}

void showRecordDialog(const QString& mode)
{
    {
        // The hourglass covers only the filling; it ends before the modal show.
        HourglassGuard hourglass;
        Forms::SetCaption(Record::form, mode);
        // Only the modify mode is filled from the current taxpayer; the new mode keeps the fields
        // as the form loads them.
        if (mode == ModifyMode) {
            const MainWindow& w = frmMain();
            Forms::SetText(Record::txtClientName, w.GetCurrClientInfo(QStringLiteral("[Client Name]")));
            Forms::SetText(Record::txtSortName, w.GetCurrClientInfo(QStringLiteral("[Sort Name]")));
            Forms::SetText(Record::txtClientCode, w.GetCurrClientInfo(QStringLiteral("[Client Code]")));
            Forms::SetText(Record::txtOptLine, w.GetCurrClientInfo(QStringLiteral("[2nd Line]")));
            Forms::SetText(Record::dtYearEnd, w.GetCurrClientInfo(QStringLiteral("[Year End]")));
        }
    }
    // ShowModal returns when the dialog closes; unloading after it makes the next opening start
    // from a fresh form.
    Forms::ShowModal(Record::form);
    Forms::Unload(Record::form);
}

// The taxpayer just opened goes straight into its portfolio when it has only the one.
void openOnlyPortfolio()
{
    // The step runs only while the main window's mnuOpenOnlyPort option is marked.
    if (!frmMain().OptionMark(QStringLiteral("mnuOpenOnlyPort"))) {
        return;
    }
    QString only;
    {
        // The recordset lives in an inner scope, so it is gone before OpenPort works on the file.
        Recordset rs = gdbClient.QueryDefs(QStringLiteral("dlgOpenDelPort")).OpenRecordset(dbOpenSnapshot);
        // Exactly one portfolio is needed; e.g. zero or two rows leave the user at the taxpayer
        // level.
        if (rs.RecordCount() != 1) {
            return;
        }
        rs.MoveFirst();
        only = rs[ClientFile::Field::PortName].toStringOrEmpty();
    }
    OpenPort(only);
}

long clientRowsWithCode(const QString& code)
{
    // Counts the central rows carrying the code; both the recordset and the query are closed
    // before the count is returned.
    QueryDef qd = gdbCentral.QueryDefs(QStringLiteral("Get a Client"));
    qd.setParameter(QStringLiteral("sClientCode"), code);
    Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
    const long count = rs.RecordCount();
    rs.Close();
    qd.Close();
    return count;
}

} // namespace

void ShowNewClient()
{
    try {
        showRecordDialog(NewMode);
    } catch (const LqError& e) {
        Forms::Unload(Record::form);
        ErrorExit(e, "ShowNewClient");
    }
}

void ShowModifyClient()
{
    try {
        showRecordDialog(ModifyMode);
    } catch (const LqError& e) {
        Forms::Unload(Record::form);
        ErrorExit(e, "ShowModifyClient");
    }
}

void ShowOpenClient(const QString& sMode)
{
    try {
        {
            HourglassGuard hourglass;
            Forms::SetCaption(List::form, sMode);
            // In delete mode Open becomes Delete and Cancel becomes Close, since the list stays up
            // for further deletions.
            if (sMode == DeleteMode) {
                Forms::SetCaption(List::btnOpen, QStringLiteral("Delete"));
                Forms::SetCaption(List::btnCancel, QStringLiteral("Close"));
            }
            DataSource& dc = clients();
            // The open central file, as every writer of it: a file another program took away from
            // its path is no reason to end the program.
            dc.setDatabase(&gdbCentral);
            // The list reads the dlgOpenClient query; DoEvents lets the window update before the
            // refresh loads the rows.
            dc.setRecordSource(QStringLiteral("dlgOpenClient"));
            DoEvents();
            dc.Refresh();
        }
        Forms::ShowModal(List::form);
        Forms::Unload(List::form);
    } catch (const LqError& e) {
        Forms::Unload(List::form);
        ErrorExit(e, "ShowOpenClient");
    }
}

bool VerifyNewModClient()
{
    try {
        bool complete = true;
        QString message = QStringLiteral("The following items:") + CRLF;
        // Name and code are required; each missing one adds a line to the message.
        if (Forms::Text(Record::txtClientName).isEmpty()) {
            message += QStringLiteral(" - Taxpayer Name") + CRLF;
            complete = false;
        }
        if (Forms::Text(Record::txtSortName).isEmpty()) {
            // An empty sort name is computed from the taxpayer name; this happens even when the
            // entries are incomplete.
            Forms::SetText(Record::txtSortName, CalcSortName(Forms::Text(Record::txtClientName)));
        }
        if (Forms::Text(Record::txtClientCode).isEmpty()) {
            message += QStringLiteral(" - Taxpayer Code") + CRLF;
            complete = false;
        }
        // A year end that does not read as a date is replaced by DesignYearEnd rather than
        // reported.
        if (!readDate(Forms::Text(Record::dtYearEnd))) {
            Forms::SetText(Record::dtYearEnd, DesignYearEnd);
        }
        // Worked example: an empty name with code "A1" gives a message listing only " - Taxpayer
        // Name" and returns false.
        if (!complete) {
            message += QStringLiteral("need to be completed before continuing.");
            MsgBox(message, vbOKOnly + vbInformation, QStringLiteral("Incomplete Entries!"));
        }
        return complete;
    } catch (const LqError& e) {
        ErrorExit(e, "VerifyNewModClient");
        return false;
    }
}

void NewModClient_OK()
{
    try {
        HourglassGuard hourglass;
        const HelpBarText helpBar;
        const QString mode = Forms::Caption(Record::form);
        const QString name = Forms::Text(Record::txtClientName);
        const QString sortName = Forms::Text(Record::txtSortName);
        const QString code = Forms::Text(Record::txtClientCode);
        const QString line = Forms::Text(Record::txtOptLine);
        // A year end that is no date becomes a null QDate here.
        const QDate yearEnd = readDate(Forms::Text(Record::dtYearEnd)).value_or(QDate());
        bool saved = false;
        if (mode == NewMode) {
            frmMain().SetHelpBar(QStringLiteral("Creating new Client"));
            saved = NewClient(name, sortName, code, line, yearEnd);
        } else if (mode == ModifyMode) {
            frmMain().SetHelpBar(QStringLiteral("Saving modifications to Client"));
            saved = ModClientInfo(name, sortName, code, line, yearEnd);
        } else {
            MsgBox(QStringLiteral("dlgNewModClient has incorrect caption!"), vbOKOnly + vbCritical,
                   QStringLiteral("Error"));
            closeDialog(Record::form);
            return;
        }
        // On a refused save the dialog stays open with what the user typed.
        if (saved) {
            closeDialog(Record::form);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "NewModClient_OK");
    }
}

void OpenClient_OK()
{
    try {
        DataSource& dc = clients();
        // An empty list only shows a message; the dialog stays open.
        if (dc.rowCount() == 0) {
            MsgBox(QStringLiteral("There are no Taxpayer Files to open. To create a New Taxpayer ")
                       + QStringLiteral("click on the Cancel button, and then click on the Taxpayer ")
                       + QStringLiteral("menu, followed by the New Taxpayer File... menu item."),
                   vbOKOnly + vbInformation, QStringLiteral("No Taxpayer Files"));
            return;
        }
        PointerSaver pointer;
        ui().setMousePointer(MousePointer::Hourglass);
        const HelpBarText helpBar(QStringLiteral("Opening Taxpayer"));
        // The code is read from the current row before the list is closed.
        const QString code = dc.Fields(CentralFile::Field::ClientCode).toStringOrEmpty();
        closeDialog(List::form);
        // The only-portfolio step runs only when OpenClient succeeds.
        if (OpenClient(code)) {
            openOnlyPortfolio();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "OpenClient_OK");
    }
}

void DelTaxpayer(const QString& sClientCode)
{
    try {
        // Anything but Yes leaves everything as it was.
        if (MsgBox(QStringLiteral("Are you sure you want to delete all ")
                       + QStringLiteral("transactions, files and references ")
                       + QStringLiteral("within this system to ")
                       + QStringLiteral("the taxpayer that has a taxpayer code of ") + sClientCode
                       + QStringLiteral("?"),
                   vbYesNo + vbExclamation, QStringLiteral("Warning"))
            != vbYes) {
            return;
        }
        // The open taxpayer file is closed before anything is counted or removed; if ProcessEnded
        // then reports true, nothing further runs.
        CloseClientFile();
        if (ProcessEnded()) {
            return;
        }
        // Nothing goes unless exactly one taxpayer has the code: the file and its central row go
        // together or not at all.
        const long count = clientRowsWithCode(sClientCode);
        // Worked example: no row, or two rows with the same code, show that count and remove
        // nothing.
        if (count != 1) {
            MsgBox(QStringLiteral("One and only one record should be ")
                       + QStringLiteral("found with this taxpayer code. ") + QString::number(count)
                       + QStringLiteral(" records were found. Could not remove from central file."),
                   vbOKOnly + vbExclamation, QStringLiteral("Warning"));
            return;
        }
        DataSource& dc = clients();
        // The file name comes from the list's current row, so the caller has to pass the code of
        // that same row.
        if (RemoveClient(sClientCode, dc.Fields(CentralFile::Field::FileName).toStringOrEmpty())
            == ClientRemoval::FileInUse) {
            MsgBox(QStringLiteral("The file of the taxpayer ")
                       + dc.Fields(CentralFile::Field::ClientName).toStringOrEmpty()
                       + QStringLiteral(" (taxpayer code ") + sClientCode
                       + QStringLiteral(") is open in another program, so nothing was deleted. Close the ")
                       + QStringLiteral("taxpayer in the other program, then delete it again."),
                   vbOKOnly + vbExclamation, QStringLiteral("Taxpayer in use"));
            return;
        }
        // Any other outcome refreshes the list, which drops a taxpayer that was removed.
        dc.Refresh();
    } catch (const LqError& e) {
        ErrorExit(e, "DelTaxpayer");
    }
}
