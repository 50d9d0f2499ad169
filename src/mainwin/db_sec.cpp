#include "mainwin/db_sec.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"

namespace {

QString changeQuestion(const QString& what, const QString& keptAs)
{
    return QStringLiteral("You have changed the Security ") + what + QStringLiteral(". This ")
        + QStringLiteral("will change it for all Securities in all Taxpayer ") + QStringLiteral("Files.")
        + QLatin1Char('\n') + QStringLiteral("If you want to do this click YES, ")
        + QStringLiteral("otherwise click NO and the ") + keptAs + QStringLiteral(" will be left ")
        + QStringLiteral("as it was.");
}

void securityNotFound()
{
    MsgBox(QStringLiteral("The Security you have specified can't be found. You may ")
               + QStringLiteral("need to Add it again."),
           vbOKOnly + vbInformation, QStringLiteral("Security not found"));
}

// A field of the central file's securities that the security panel edits, with its texts.
struct CentralField
{
    QString field;
    QString control; // the main window's box that shows it
    QString changedTitle;
    QString changedQuestion;
    QString helpBar;
    QString inUseTitle;
    QString inUseQuestion;
};

// Writes a value the user typed, as typed, into the symbol's central row, for every taxpayer, after
// asking. No puts the shown value back into the box; a value another security has already is asked
// about. shown is the panel's record of the value, updated once written.
void changeCentralSecurity(const CentralField& f, const QString& sSymbol, const QString& typed,
                           QString& shown)
{
    if (typed == shown) {
        return;
    }
    if (MsgBox(f.changedQuestion, vbYesNo + vbExclamation, f.changedTitle) != vbYes) {
        frmMain().SetControlCaption(f.control, shown);
        return;
    }
    HourglassGuard hourglass;
    const HelpBarText helpBar(f.helpBar);
    Recordset rs = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenDynaset);
    rs.FindFirst(f.field, typed);
    if (!rs.NoMatch() && rs[CentralFile::Field::SecSymbol].toStringOrEmpty() != sSymbol
        && MsgBox(f.inUseQuestion, vbOKCancel + vbQuestion, f.inUseTitle) == vbCancel) {
        return;
    }
    rs.FindFirst(CentralFile::Field::SecSymbol, sSymbol);
    if (rs.NoMatch()) {
        securityNotFound();
        return;
    }
    rs.Edit();
    rs[f.field] = typed;
    rs.Update();
    shown = typed;
}

} // namespace

QString StoredCusip(const QString& sCusip)
{
    return sCusip.isEmpty() ? QString::fromLatin1(NO_CUSIP) : sCusip;
}

namespace {

// A security to add to a portfolio, and to the central file when it is new there.
struct NewSecurity
{
    QString sPortName;
    QString sSymbol;
    QString s2ndLine;
    QString sSecName;
    QString sCusip; // as stored
    bool toCentral = false;
};

// How one attempt of the addition ended.
enum class AddSecStep
{
    Added, // the portfolio's row and the method written, and committed
    AlreadyHeld, // the portfolio holds the symbol: the central row alone committed
    Failed, // the method's row or the central file refused, nothing written
};

struct AddSecAttempt
{
    AddSecStep step = AddSecStep::Failed;
    std::optional<LqError> centralRefusal; // what the central file refused the symbol's row with
    std::optional<LqError> methodRefusal; // what the taxpayer file refused the method's row with
};

// One attempt under the taxpayer file's write lock, which comes first so that no other program adds
// the symbol to the portfolio between the duplicate check and the row: the central row, the
// portfolio's row and the symbol's method in one post. It shows nothing: what refused a row comes
// back, to be told once the lock is let go.
AddSecAttempt attemptAddSec(WriteTransaction& post, const NewSecurity& sec)
{
    AddSecAttempt attempt;
    // Whether or not the central file takes the symbol, the portfolio does: the security panel then
    // finds it missing there and offers to enter it again.
    if (sec.toCentral) {
        attempt.centralRefusal = AddSecRowToCDB(sec.sSecName, sec.sSymbol, sec.sCusip);
        // A central file that another program removed or replaced takes nothing, and the portfolio
        // takes nothing either: the user starts the program again and adds the security then.
        if (attempt.centralRefusal && attempt.centralRefusal->isFileReplaced()) {
            return attempt;
        }
    }

    QueryDef secsInPort = gdbClient.QueryDefs(QStringLiteral("Secs In Port"));
    secsInPort.setParameter(QStringLiteral("sPortName"), sec.sPortName);
    Recordset held = secsInPort.OpenRecordset(dbOpenSnapshot);
    held.FindFirst(ClientFile::Field::SecSymbol, sec.sSymbol);
    if (!held.NoMatch()) {
        held.Close();
        post.Commit(); // a symbol the central file took stays there
        attempt.step = AddSecStep::AlreadyHeld;
        return attempt;
    }
    held.Close();

    Recordset rs = gdbClient.OpenRecordset(ClientFile::Table::Security, dbOpenTable);
    rs.AddNew();
    rs[ClientFile::Field::SecSymbol] = sec.sSymbol;
    rs[ClientFile::Field::PortName] = sec.sPortName;
    rs[ClientFile::Field::SecondLine] = storedOptionalLine(sec.s2ndLine);
    rs.Update();
    rs.Close();
    try {
        AddSellMethodRow(sec.sSymbol, SELL_NOT_SELECTED);
    } catch (const LqError& e) {
        attempt.methodRefusal = e;
        return attempt;
    }
    post.Commit();
    attempt.step = AddSecStep::Added;
    return attempt;
}

} // namespace

bool AddSec(const QString& sPortName, const QString& sSymbol, const QString& s2ndLine,
            const QString& sSecName, const QString& sCusip)
{
    HourglassGuard hourglass;
    try {
        Recordset central
            = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenSnapshot);
        central.FindFirst(CentralFile::Field::SecSymbol, sSymbol);
        const bool inCentral = !central.NoMatch();
        central.Close();
        // The central file's questions come first, while no file is held.
        const NewSecurity sec { .sPortName = sPortName,
                                .sSymbol = sSymbol,
                                .s2ndLine = s2ndLine,
                                .sSecName = sSecName,
                                .sCusip = StoredCusip(sCusip),
                                .toCentral
                                = !inCentral && CheckSecForCDB(sSecName, sSymbol, StoredCusip(sCusip)) };
        if (ProcessEnded()) {
            return false;
        }
        AddSecAttempt last;
        const PostEnd end
            = RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers&) {
                  last = attemptAddSec(post, sec);
                  return std::optional<PostBox>();
              });
        if (end == PostEnd::FileReplaced) {
            return false;
        }
        if (last.centralRefusal) {
            ShowSecRowRefusal(*last.centralRefusal, sSymbol);
            if (ProcessEnded()) {
                return false;
            }
        }
        if (last.methodRefusal) {
            ErrorExit(*last.methodRefusal, "AddSellMethod");
            return false;
        }
        if (last.step == AddSecStep::Failed) {
            return false;
        }
        if (last.step == AddSecStep::AlreadyHeld) {
            MsgBox(QStringLiteral("The Security you wish to add already exists in this Portfolio, ")
                       + QStringLiteral("therefore it can not be added again. ")
                       + QStringLiteral("If you wish to purchase Shares for this Security, ")
                       + QStringLiteral("click on the icon for the Security and click the 'Buy' ")
                       + QStringLiteral("button."),
                   vbOKOnly + vbInformation, QStringLiteral("Security Already Exists!"));
            return false;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AddSec");
        return false;
    }
}

bool DelSec(const QString& sPortName, const QString& sSymbol)
{
    HourglassGuard hourglass;
    try {
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Delete Security"));
        qd.setParameter(QStringLiteral("sPortName"), sPortName);
        qd.setParameter(QStringLiteral("sSecSymbol"), sSymbol);
        qd.Execute();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "DelSec");
        return false;
    }
}

void UpdateSec2ndLine(const QString& sPortName, const QString& sSymbol, const QString& s2ndLine)
{
    HourglassGuard hourglass;
    try {
        const HelpBarText helpBar(QStringLiteral("Updating Optional Line"));
        // The file's lock first: the row read is then the one written, in the taxpayer's own file.
        WriteTransaction change(*gwsMain, gdbClient);
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Get a Security"));
        qd.setParameter(QStringLiteral("sPortName"), sPortName);
        qd.setParameter(QStringLiteral("sSecSymbol"), sSymbol);
        Recordset rs = qd.OpenRecordset(dbOpenDynaset);
        rs.Edit();
        rs[ClientFile::Field::SecondLine] = storedOptionalLine(s2ndLine);
        rs.Update();
        change.Commit();
        gsSecDisp2ndLine = s2ndLine;
    } catch (const LqError& e) {
        if (ErrorExit(e, "UpdateSec2ndLine")) {
            // Refused: the box shows again what the file holds.
            frmMain().SetControlCaption(QStringLiteral("txt2ndLine"), gsSecDisp2ndLine);
        }
    }
}

void UpdateSecCusip(const QString& sSymbol, const QString& sCusip)
{
    try {
        const CentralField cusipField {
            .field = CentralFile::Field::Cusip,
            .control = QStringLiteral("txtSecCusip"),
            .changedTitle = QStringLiteral("CUSIP has been changed!"),
            .changedQuestion = changeQuestion(QStringLiteral("CUSIP"), QStringLiteral("CUSIP")),
            .helpBar = QStringLiteral("Updating Cusip"),
            .inUseTitle = QStringLiteral("CUSIP already exists"),
            .inUseQuestion = QStringLiteral("The CUSIP you entered already exists in another ")
                + QStringLiteral("Security. If you still want to use this CUSIP ")
                + QStringLiteral("click OK, otherwise click Cancel."),
        };
        changeCentralSecurity(cusipField, sSymbol, sCusip, gsSecDispCusip);
    } catch (const LqError& e) {
        if (ErrorExit(e, "UpdateSecCusip")) {
            frmMain().SetControlCaption(QStringLiteral("txtSecCusip"), gsSecDispCusip);
        }
    }
}

void UpdateSecName(const QString& sSymbol, const QString& sSecName)
{
    try {
        const CentralField nameField {
            .field = CentralFile::Field::SecName,
            .control = QStringLiteral("txtSecName"),
            .changedTitle = QStringLiteral("Name has been changed!"),
            .changedQuestion = changeQuestion(QStringLiteral("Name"), QStringLiteral("Name")),
            .helpBar = QStringLiteral("Updating Security Name"),
            .inUseTitle = QStringLiteral("Name already exists"),
            .inUseQuestion = QStringLiteral("The Security Name you entered already exists in another ")
                + QStringLiteral("Security. If you still want to use this name ")
                + QStringLiteral("click OK, otherwise click Cancel."),
        };
        changeCentralSecurity(nameField, sSymbol, sSecName, gsSecDispName);
    } catch (const LqError& e) {
        if (ErrorExit(e, "UpdateSecName")) {
            frmMain().SetControlCaption(QStringLiteral("txtSecName"), gsSecDispName);
        }
    }
}
