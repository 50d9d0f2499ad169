/*
 * Creates, renames, deletes and opens portfolios in the client file for the main window's current
 * client, and moves the window's state to match. Each public function shows the hourglass, hands a
 * database error to ErrorExit and returns false; a duplicate portfolio name is instead told to the
 * user in a message. Renaming runs inside a write transaction, so the check for the row and its
 * update act on the same data. Opening checks that the portfolio still exists before the window
 * switches to it.
 */
#include "mainwin/db_port.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/dlgnewmodportform.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

void portNameInUse(const QString& name)
{
    MsgBox(QStringLiteral("The Portfolio Name: ") + name + QStringLiteral(" is already ")
               + QStringLiteral("in use. Please enter a new Portfolio Name."),
           vbOKOnly + vbInformation, QStringLiteral("Portfolio Name in use!"));
}

// A portfolio another program deleted after this program read it.
void portfolioDeletedElsewhere(const QString& name, const QString& outcome)
{
    MsgBox(QStringLiteral("The portfolio ") + name
               + QStringLiteral(" was deleted by another program after this program listed it, so ") + outcome
               + QLatin1Char('.'),
           vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM));
}

QString currentClientCode()
{
    return frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]"));
}

} // namespace

bool NewPort(const QString& sPortName, const QString& s2ndLine)
{
    HourglassGuard hourglass;
    try {
        {
            // The inner block ends the recordset's scope before the window is updated.
            Recordset rs = gdbClient.OpenRecordset(ClientFile::Table::Portfolio, dbOpenTable);
            rs.AddNew();
            rs[ClientFile::Field::PortName] = sPortName;
            rs[ClientFile::Field::SecondLine] = storedOptionalLine(s2ndLine);
            rs[ClientFile::Field::ClientCode] = currentClientCode();
            try {
                rs.Update();
            } catch (const LqError& e) {
                // Only a duplicate key is the user's to mend: the pending new row is cancelled and
                // the name reported; any other error goes to the outer handler.
                if (e.number() != Err::DuplicateKey) {
                    throw;
                }
                rs.CancelUpdate();
                portNameInUse(sPortName);
                return false;
            }
        }
        // Reached only once the row is stored; the window then shows the new portfolio and the
        // state becomes PORTOPEN.
        frmMain().UpdateCurrPort(sPortName);
        State(PORTOPEN);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "NewPort");
        return false;
    }
}

bool ModPort(const QString& sPortName, const QString& s2ndLine)
{
    HourglassGuard hourglass;
    try {
        // The row is found by the name the window shows now, before it is changed.
        const QString current = frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"));
        try {
            // The file's lock first: the row read is then the one written, in the taxpayer's own file.
            WriteTransaction both(*gwsMain, gdbClient);
            Recordset rs = gdbClient.OpenRecordset(Query_GetPort(current), dbOpenDynaset);
            // No row means another program removed the portfolio since it was listed; the
            // transaction is rolled back and nothing is written.
            if (rs.Eof()) {
                both.Rollback();
                portfolioDeletedElsewhere(current, QStringLiteral("nothing was changed"));
                return false;
            }
            rs.MoveFirst();
            rs.Edit();
            rs[ClientFile::Field::PortName] = sPortName;
            rs[ClientFile::Field::SecondLine] = storedOptionalLine(s2ndLine);
            rs[ClientFile::Field::ClientCode] = currentClientCode();
            rs.Update();
            // The relation carries a new name to the securities only when it compares unequal to the
            // old one; a change of letter case alone has to be carried by hand.
            gdbClient.Execute(SqlStatement(
                QStringLiteral(
                    "UPDATE [Security] SET [Port Name] = :sPortName WHERE [Port Name] = :sPortName"),
                { { QStringLiteral("sPortName"), sPortName } }));
            both.Commit();
        } catch (const LqError& e) {
            // A new name that another portfolio already has raises a duplicate key: the user is
            // told, and the window keeps the old name.
            if (e.number() != Err::DuplicateKey) {
                throw;
            }
            portNameInUse(sPortName);
            return false;
        }
        frmMain().UpdateCurrPort(sPortName);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "ModPort");
        return false;
    }
}

bool DelPort(const QString& sPortName)
{
    HourglassGuard hourglass;
    try {
        // The stored query DelPortfolio does the deletion with the name as its parameter; the
        // window's state is left as it is.
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("DelPortfolio"));
        qd.setParameter(QStringLiteral("sPortName"), sPortName);
        qd.Execute();
        qd.Close();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "DelPort");
        return false;
    }
}

bool OpenPort(const QString& sPortName)
{
    HourglassGuard hourglass;
    try {
        // The snapshot only tests that the row still exists.
        if (gdbClient.OpenRecordset(Query_GetPort(sPortName), dbOpenSnapshot).Eof()) {
            portfolioDeletedElsewhere(sPortName, QStringLiteral("it was not opened"));
            return false;
        }
        frmMain().UpdateCurrPort(sPortName);
        State(PORTOPEN);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "OpenPort");
        return false;
    }
}

void ClosePort()
{
    try {
        // Closing a portfolio is only the move back to the client-open state.
        State(CLIENTOPEN);
    } catch (const LqError& e) {
        ErrorExit(e, "ClosePort");
    }
}

bool VerifyNewModPort()
{
    try {
        // Only an empty name is refused here; a name already in use is caught when the row is
        // written.
        const QString name = Forms::Text(dlgNewModPortForm::txtPortName);
        if (name.isEmpty()) {
            MsgBox(QStringLiteral("A Portfolio Name must be provided to create a new Portfolio. ")
                       + QStringLiteral("Please enter a Portfolio Name."),
                   vbOKOnly + vbInformation, QStringLiteral("Information Missing!"));
            return false;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "VerifyNewModPort");
        return false;
    }
}
