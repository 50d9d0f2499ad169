/*
 * Builds the taxpayer listing. CreateClientReportTables walks the central file's taxpayers in the
 * chosen order and reads each taxpayer's own file whole through readTaxpayerFile. It writes one
 * Client Report row per taxpayer and one Portfolio Report row per portfolio, all committed
 * together by the ReportFill at the end. A missing file, or one that fails to open or read, still
 * gets a row whose File Name column says why. Only an unreadable row inside a file stops the whole
 * fill. RunClientReport runs the fill first, and only after it succeeds unloads the option dialog
 * and runs TAXPAYER.RPT on the scratch report file.
 */
#include "reports/rpt_clnt.h"

#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "reports/c_rnrpt.h"
#include "reports/dlgclientreportoptform.h"
#include "reports/reportfill.h"

#include <optional>

namespace {

namespace RF = ReportFile::Field;

// A taxpayer file whose Version row holds any other text is still listed from its own values, but
// its File Name gets the older-version note.
const QString CurrentVersion = QStringLiteral("LQ2005.20");

// One portfolio as the listing shows it. Its values stay raw field values, so a null stays null
// until lineWithBlank turns it into text.
struct PortfolioLine
{
    Value name;
    Value line;
};

// What one taxpayer's own file holds, read whole before anything is written for it.
struct TaxpayerRead
{
    Value name;
    Value sortName;
    Value code;
    Value line;
    Value yearEnd;
    QList<PortfolioLine> portfolios;
    QString version;
};

// Opens the taxpayer's own file and reads, in order, its one taxpayer row by code, its portfolios
// through the dlgOpenDelPort query, and its version. A missing taxpayer row is raised as
// NoCurrentRecord so that unreadable reports it as not found. Any other error from reading reaches
// the caller unchanged.
TaxpayerRead readTaxpayerFile(const QString& path, const QString& clientCode)
{
    TaxpayerRead read;
    Database db = gwsMain->OpenDatabase(path);
    try {
        Recordset client = db.OpenRecordset(Query_GetClient(clientCode), dbOpenSnapshot);
        if (client.Eof()) {
            throwError(Err::NoCurrentRecord, QStringLiteral("No taxpayer row of this code."));
        }
        namespace CF = ClientFile::Field;
        read.name = client.Fields(CF::ClientName);
        read.sortName = client.Fields(CF::SortName);
        read.code = client.Fields(CF::ClientCode);
        read.line = client.Fields(CF::SecondLine);
        // A taxpayer may have no year end yet; anything else there must read as a date, as the
        // taxpayer's opening reads it.
        const FieldRef yearEnd = client.Fields(CF::YearEnd);
        read.yearEnd = yearEnd.isNull() ? Value() : Value(yearEnd.toDate());
        client.Close();
        Recordset ports = db.QueryDefs(QStringLiteral("dlgOpenDelPort")).OpenRecordset(dbOpenSnapshot);
        for (; !ports.Eof(); ports.MoveNext()) {
            read.portfolios.push_back({ ports.Fields(CF::PortName), ports.Fields(CF::SecondLine) });
        }
        ports.Close();
        Recordset version = db.OpenRecordset(ClientFile::Table::Version, dbOpenSnapshot);
        // A Version table without rows yields an empty version, which differs from CurrentVersion,
        // so such a file is listed with the older-version note.
        read.version = version.Eof() ? QString() : version.Fields(CF::Version).toStringOrEmpty();
        version.Close();
    } catch (...) {
        // The file is closed before rethrowing, so a failure inside the try, including the
        // NoCurrentRecord raised above, does not leave it open.
        db.Close();
        throw;
    }
    db.Close();
    return read;
}

// How a taxpayer file that cannot be listed shows in the File Name column.
QString unreadable(const QString& fileName, const LqError& e)
{
    // Turns the error number into a note after the file name: not found, damaged, in use for any
    // of three numbers, and otherwise the error's own text in parentheses.
    if (e.number() == Err::NoCurrentRecord) {
        return fileName + QStringLiteral(" - Taxpayer Not Found In This File");
    }
    if (e.number() == Err::UnrecognizedFormat) {
        return fileName + QStringLiteral(" - Taxpayer File Damaged");
    }
    if (e.number() == Err::ReservedError || e.number() == Err::PermissionDenied
        || e.number() == Err::CannotOpen) {
        return fileName + QStringLiteral(" - Taxpayer File In Use");
    }
    return fileName + QStringLiteral(" - Taxpayer File Cannot Be Read (") + e.text() + QLatin1Char(')');
}

// Appends one space to the text, so a null or empty second line is written as a single blank
// rather than as null.
Value lineWithBlank(const Value& line)
{
    return Value(line.toStringOrEmpty() + QLatin1Char(' '));
}

} // namespace

// The three tables are emptied before fill.begin(), and rows are added only after it. On any
// LqError, ErrorExit reports it and false is returned without commit.
bool CreateClientReportTables(std::int16_t iOrder)
{
    FillGauge gauge;
    try {
        ReportFill fill(false);
        Database& dbReport = fill.file();
        ClearReportTables(dbReport,
                          { ReportFile::Table::ClientReport, ReportFile::Table::PortfolioReport,
                            ReportFile::Table::Usage });
        fill.begin();
        AddUsageRow(dbReport);
        Recordset clients = dbReport.OpenRecordset(ReportFile::Table::ClientReport, dbOpenTable);
        Recordset portfolios = dbReport.OpenRecordset(ReportFile::Table::PortfolioReport, dbOpenTable);
        frmMain().GaugePercent(7);
        Recordset central = gdbCentral.OpenRecordset(Query_GetClientsCDB(iOrder), dbOpenSnapshot);
        frmMain().GaugePercent(10);
        // n sizes the progress steps. The loop itself is driven by Eof, not by n.
        const long n = central.RecordCount();
        long i = 1;
        namespace CF = CentralFile::Field;
        for (; !central.Eof(); central.MoveNext()) {
            const QString fileName = central.Fields(CF::FileName).toStringOrEmpty();
            const Value centralName = central.Fields(CF::ClientName);
            const Value centralSort = central.Fields(CF::SortName);
            const Value centralCode = central.Fields(CF::ClientCode);
            const QString path = gsTaxpayerPath + fileName;
            clients.AddNew();
            // A file name that is not plain, or that does not exist under the taxpayer path, is
            // listed from the central file's values with NoFile false. No portfolio rows are
            // written for it.
            if (!IsPlainFileName(fileName) || !goFileUtil->FileExists(path)) {
                clients[RF::ClientName] = centralName;
                clients[RF::SortName] = centralSort;
                clients[RF::ClientCode] = centralCode;
                clients[RF::SecondLine] = Value(QStringLiteral(" "));
                clients[RF::FileName] = Value(QStringLiteral("Taxpayer File Missing"));
                clients[RF::NoFile] = Value(false);
                clients.Update();
            } else {
                // read stays empty when the file exists but cannot be opened or read. The row then
                // falls back to the central name, sort name and code, with an empty second line
                // and year end.
                std::optional<TaxpayerRead> read;
                QString shownName = fileName;
                try {
                    read = readTaxpayerFile(path, centralCode.toStringOrEmpty());
                    if (read->version != CurrentVersion) {
                        shownName += QStringLiteral(" (older version ") + read->version
                            + QStringLiteral(", listed as it is)");
                    }
                } catch (const LqError& e) {
                    // A row that cannot be read is named and the listing refused, as every reader
                    // refuses it; a file that cannot be read at all is listed as such.
                    if (e.isUnreadableRow()) {
                        // The rethrown error reaches the outer catch, so nothing of this fill is
                        // committed.
                        throw;
                    }
                    shownName = unreadable(fileName, e);
                }
                // A value the file lacks prints empty; nothing carries over from another taxpayer.
                clients[RF::ClientName] = read ? read->name : centralName;
                clients[RF::SortName] = read ? read->sortName : centralSort;
                clients[RF::ClientCode] = read ? read->code : centralCode;
                clients[RF::SecondLine] = lineWithBlank(read ? read->line : Value());
                clients[RF::YearEnd] = read ? read->yearEnd : Value();
                clients[RF::FileName] = Value(shownName);
                // NoFile is true for every taxpayer whose file exists, whether or not it could be
                // read.
                clients[RF::NoFile] = Value(true);
                clients.Update();
                if (read) {
                    // Each portfolio row carries the code read from the taxpayer's own file, the
                    // same value just written to its Client Report row.
                    for (const PortfolioLine& p : read->portfolios) {
                        portfolios.AddNew();
                        portfolios[RF::PortName] = p.name;
                        portfolios[RF::SecondLine] = lineWithBlank(p.line);
                        portfolios[RF::ClientCode] = read->code;
                        portfolios.Update();
                    }
                }
            }
            // Progress runs from 10 to 100 over the taxpayers. With n = 4 the first row sets 32.5
            // and the fourth 100. An n of zero yields 100 instead of a division by zero.
            frmMain().GaugePercent(n == 0 ? 100.0f : float(10.0 + 90.0 * double(i) / double(n)));
            ++i;
        }
        central.Close();
        clients.Close();
        portfolios.Close();
        fill.commit();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CreateClientReportTables");
        return false;
    }
}

// The fill runs under an hourglass pointer that PointerSaver restores on every return. If the fill
// fails, the option dialog stays open, and the can't-create notice is skipped when ProcessEnded
// returns true.
void RunClientReport(std::int16_t iDestination, std::int16_t iOrder)
{
    PointerSaver pointer;
    try {
        ui().setMousePointer(MousePointer::Hourglass);
        DoEvents();
        if (!CreateClientReportTables(iOrder)) {
            if (ProcessEnded()) {
                return;
            }
            ShowCantCreateReport(
                QStringLiteral("Can't Create Report"),
                QStringLiteral("The report can't be generated. If an error was reported you ")
                    + QStringLiteral("should try to correct it first and then try the report ")
                    + QStringLiteral("again."));
            return;
        }
        const HelpBarText helpBar(QStringLiteral("Preparing Taxpayer Report, Please Wait..."));
        // The dialog is unloaded only after a successful fill, so a failure leaves the user's
        // choices in place.
        Forms::Unload(dlgClientReportOptForm::form);
        RunReport(ReportDefinitionPath(QStringLiteral("TAXPAYER.RPT")), gsReportFile, iDestination,
                  QStringLiteral("Taxpayer Listing Report"));
    } catch (const LqError& e) {
        ErrorExit(e, "RunClientReport");
    }
}
