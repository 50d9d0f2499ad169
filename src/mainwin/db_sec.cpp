#include "mainwin/db_sec.h"

#include "core/db_cent.h"
#include "core/errhndlr.h"
#include "core/lq1.h"
#include "core/mainwindow.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"

namespace {

// Trailing blanks go and one blank is appended, so an empty line is stored as one blank.
QString storedLine(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return line.left(end) + QLatin1Char(' ');
}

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

} // namespace

QString StoredCusip(const QString& sCusip)
{
    return sCusip.isEmpty() ? QString::fromLatin1(NO_CUSIP) : sCusip;
}

bool AddSec(const QString& sPortName, const QString& sSymbol, const QString& s2ndLine,
            const QString& sSecName, const QString& sCusip)
{
    HourglassGuard hourglass;
    try {
        Recordset central
            = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenSnapshot);
        central.FindFirst(QStringLiteral("Sec Symbol"), sSymbol);
        const bool inCentral = !central.NoMatch();
        central.Close();
        // A security the central file did not take would show as deleted from it at once: the
        // portfolio does not take it either.
        if (!inCentral && !AddSecToCDB(sSecName, sSymbol, StoredCusip(sCusip))) {
            return false;
        }

        QueryDef secsInPort = gdbClient.QueryDefs(QStringLiteral("Secs In Port"));
        secsInPort.setParameter(QStringLiteral("sPortName"), sPortName);
        Recordset held = secsInPort.OpenRecordset(dbOpenSnapshot);
        held.FindFirst(QStringLiteral("Sec Symbol"), sSymbol);
        if (!held.NoMatch()) {
            MsgBox(QStringLiteral("The Security you wish to add already exists in this Portfolio, ")
                       + QStringLiteral("therefore it can not be added again. ")
                       + QStringLiteral("If you wish to purchase Shares for this Security, ")
                       + QStringLiteral("click on the icon for the Security and click the 'Buy' ")
                       + QStringLiteral("button."),
                   vbOKOnly + vbInformation, QStringLiteral("Security Already Exists!"));
            return false;
        }
        held.Close();

        Recordset rs = gdbClient.OpenRecordset(QStringLiteral("Security"), dbOpenTable);
        rs.AddNew();
        rs[QStringLiteral("Sec Symbol")] = sSymbol;
        rs[QStringLiteral("Port Name")] = sPortName;
        rs[QStringLiteral("2nd Line")] = storedLine(s2ndLine);
        rs.Update();
        rs.Close();
        AddSellMethod(sSymbol, SELL_NOT_SELECTED);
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
        frmMain().SetHelpBar(QStringLiteral("Updating Optional Line"));
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Get a Security"));
        qd.setParameter(QStringLiteral("sPortName"), sPortName);
        qd.setParameter(QStringLiteral("sSecSymbol"), sSymbol);
        Recordset rs = qd.OpenRecordset(dbOpenDynaset);
        rs.Edit();
        rs[QStringLiteral("2nd Line")] = storedLine(s2ndLine);
        rs.Update();
        gsSecDisp2ndLine = s2ndLine;
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateSec2ndLine");
    }
}

void UpdateSecCusip(const QString& sSymbol, const QString& sCusip)
{
    try {
        if (sCusip == gsSecDispCusip) {
            return;
        }
        if (MsgBox(changeQuestion(QStringLiteral("CUSIP"), QStringLiteral("CUSIP")), vbYesNo + vbExclamation,
                   QStringLiteral("CUSIP has been changed!"))
            != vbYes) {
            frmMain().SetControlCaption(QStringLiteral("txtSecCusip"), gsSecDispCusip);
            return;
        }
        HourglassGuard hourglass;
        frmMain().SetHelpBar(QStringLiteral("Updating Cusip"));
        const QString cusip = StoredCusip(sCusip);
        Recordset rs = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenDynaset);
        // Any number of securities share "NO CUSIP", as the central file's own checks allow.
        if (cusip != QLatin1String(NO_CUSIP)) {
            rs.FindFirst(QStringLiteral("Cusip"), cusip);
            if (!rs.NoMatch() && rs[QStringLiteral("Sec Symbol")].toStringOrEmpty() != sSymbol
                && MsgBox(QStringLiteral("The CUSIP you entered already exists in another ")
                              + QStringLiteral("Security. If you still want to use this CUSIP ")
                              + QStringLiteral("click OK, otherwise click Cancel."),
                          vbOKCancel + vbQuestion, QStringLiteral("CUSIP already exists"))
                    == vbCancel) {
                return;
            }
        }
        rs.FindFirst(QStringLiteral("Sec Symbol"), sSymbol);
        if (rs.NoMatch()) {
            securityNotFound();
            return;
        }
        rs.Edit();
        rs[QStringLiteral("CUSIP")] = cusip;
        rs.Update();
        gsSecDispCusip = cusip;
        if (cusip != sCusip) {
            frmMain().SetControlCaption(QStringLiteral("txtSecCusip"), cusip);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateSecCusip");
    }
}

void UpdateSecName(const QString& sSymbol, const QString& sSecName)
{
    try {
        if (sSecName == gsSecDispName) {
            return;
        }
        if (MsgBox(changeQuestion(QStringLiteral("Name"), QStringLiteral("Name")), vbYesNo + vbExclamation,
                   QStringLiteral("Name has been changed!"))
            != vbYes) {
            frmMain().SetControlCaption(QStringLiteral("txtSecName"), gsSecDispName);
            return;
        }
        HourglassGuard hourglass;
        frmMain().SetHelpBar(QStringLiteral("Updating Security Name"));
        Recordset rs = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenDynaset);
        rs.FindFirst(QStringLiteral("Sec Name"), sSecName);
        if (!rs.NoMatch() && rs[QStringLiteral("Sec Symbol")].toStringOrEmpty() != sSymbol
            && MsgBox(QStringLiteral("The Security Name you entered already exists in another ")
                          + QStringLiteral("Security. If you still want to use this name ")
                          + QStringLiteral("click OK, otherwise click Cancel."),
                      vbOKCancel + vbQuestion, QStringLiteral("Name already exists"))
                == vbCancel) {
            return;
        }
        rs.FindFirst(QStringLiteral("Sec Symbol"), sSymbol);
        if (rs.NoMatch()) {
            securityNotFound();
            return;
        }
        rs.Edit();
        rs[QStringLiteral("Sec Name")] = sSecName;
        rs.Update();
        gsSecDispName = sSecName;
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateSecName");
    }
}
