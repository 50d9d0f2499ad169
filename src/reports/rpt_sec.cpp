/*
 * Builds the security listing. CreateSecReportTables reads the open taxpayer's securities (scope
 * 0) or the open portfolio's (scope 1) and looks up each symbol's name and CUSIP in the central
 * file. It writes one Sec List Report row per security plus a single Client Report row naming the
 * taxpayer, committed together by the ReportFill. RunSecReport refuses scope 1 when only a
 * taxpayer is open and then runs the fill. Only after the fill succeeds does it unload the option
 * dialog and run SECLIST1.RPT for order 0, or SECLIST2.RPT for any other order.
 */
#include "reports/rpt_sec.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "reports/c_rnrpt.h"
#include "reports/dlgsecreportoptform.h"
#include "reports/reportfill.h"
#include "sales/f_sell2.h"

#include <optional>

namespace {

namespace RF = ReportFile::Field;

// Scope 0 reads the All Secs query. Any other value reads Secs In Port for the portfolio the main
// window has open.
Recordset openSource(std::int16_t iScope)
{
    if (iScope == 0) {
        return gdbClient.QueryDefs(QStringLiteral("All Secs")).OpenRecordset(dbOpenSnapshot);
    }
    QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Secs In Port"));
    qd.setParameter(QStringLiteral("sPortName"), frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")));
    return qd.OpenRecordset(dbOpenSnapshot);
}

} // namespace

bool CreateSecReportTables(std::int16_t iScope)
{
    try {
        ReportFill fill(true);
        Database& dbReport = fill.file();
        ClearReportTables(
            dbReport,
            { ReportFile::Table::SecListReport, ReportFile::Table::ClientReport, ReportFile::Table::Usage });
        // Any scope other than 0 or 1 gets a message and false. The tables emptied above stay
        // empty and no transaction has begun.
        if (iScope != 0 && iScope != 1) {
            MsgBox(QStringLiteral("Error in CSOptListFrom.listindex in CreateSecReportTables"));
            return false;
        }
        Recordset source = openSource(iScope);
        FillGauge gauge;
        fill.begin();
        AddUsageRow(dbReport);
        Recordset client = dbReport.OpenRecordset(ReportFile::Table::ClientReport, dbOpenTable);
        // The single Client Report row holds only the open taxpayer's name and code, taken from
        // the main window rather than from the source rows.
        client.AddNew();
        client[RF::ClientName] = Value(frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")));
        client[RF::ClientCode] = Value(frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]")));
        client.Update();
        client.Close();
        Recordset list = dbReport.OpenRecordset(ReportFile::Table::SecListReport, dbOpenTable);
        frmMain().GaugePercent(5);
        const long n = source.RecordCount();
        long i = 1;
        namespace CF = ClientFile::Field;
        for (; !source.Eof(); source.MoveNext()) {
            const QString symbol = source.Fields(CF::SecSymbol).toStringOrEmpty();
            list.AddNew();
            list[RF::PortName] = source.Fields(CF::PortName);
            list[RF::SecSymbol] = Value(symbol);
            list[RF::SecName] = Value(GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]")));
            list[RF::Cusip] = Value(GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP")));
            // The trailing space keeps a null or empty second line from being written as null.
            list[RF::SecondLine] = Value(source.Fields(CF::SecondLine).toStringOrEmpty() + QLatin1Char(' '));
            list[RF::SellMethod] = Value(GetSellName(source.Fields(CF::SellMethod).toInteger()));
            list.Update();
            // Progress runs from 5 to 100. With n = 5 each security adds 19, so the second one
            // sets 43.
            frmMain().GaugePercent(n == 0 ? 100.0f : float(5.0 + 95.0 * double(i) / double(n)));
            ++i;
        }
        list.Close();
        source.Close();
        fill.commit();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CreateSecReportTables");
        return false;
    }
}

void RunSecReport(std::int16_t iDestination, std::int16_t iScope, std::int16_t iOrder)
{
    // This is the only refusal done here, and it happens before the pointer changes or any table
    // is emptied.
    if (State(STATE_QUERY) == CLIENTOPEN && iScope == 1) {
        MsgBox(QStringLiteral("You must have a Portfolio open to view or print a report ")
                   + QStringLiteral("from a Portfolio. Either select 'this Taxpayer' or ")
                   + QStringLiteral("open a Portfolio first."),
               vbOKOnly + vbInformation, QStringLiteral("No Portfolio open"));
        return;
    }
    PointerSaver pointer;
    try {
        ui().setMousePointer(MousePointer::Hourglass);
        DoEvents();
        if (!CreateSecReportTables(iScope)) {
            if (ProcessEnded()) {
                return;
            }
            ShowCantCreateReport();
            return;
        }
        const HelpBarText helpBar(QStringLiteral("Preparing Security Listing Report, Please wait..."));
        // The dialog is unloaded only once the fill has committed, so a failed fill leaves it open
        // as the user left it.
        Forms::Unload(dlgSecReportOptForm::form);
        RunReport(ReportDefinitionPath(iOrder == 0 ? QStringLiteral("SECLIST1.RPT")
                                                   : QStringLiteral("SECLIST2.RPT")),
                  gsReportFile, iDestination, QStringLiteral("Security Listing Report"));
    } catch (const LqError& e) {
        ErrorExit(e, "RunSecReport");
    }
}
