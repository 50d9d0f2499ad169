/*
 * Builds the scratch tables of a Basis Analysis or Schedule D report and then runs the report
 * layouts over them. RunBasisSchedDReport checks the year end and the scope, then
 * CalcBasisSchedDRpt drives one BasisRun: ReadSources lists the scope's symbols, OpenReport
 * empties and seeds the report file, and inside one workspace transaction CalcSecurities walks
 * symbols, portfolios, blocks and transactions, replaying each block under the symbol's sell
 * method and appending BA and Schedule D rows. The average methods hold their rows in pools until
 * every portfolio of the symbol is done, and CalcAvgBlock replays them. Errors are gathered in the
 * FillReport and shown only after the transaction has ended.
 */
#include "reports/rpt_basd.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/seclist.h"
#include "platform/db/appender.h"
#include "platform/db/lqerror.h"
#include "platform/db/querydef.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "reports/basiscalc.h"
#include "reports/c_rnrpt.h"
#include "reports/db_rprt.h"
#include "reports/dlgbasisreportoptform.h"
#include "reports/dlgscheddoptform.h"
#include "reports/exportschd.h"
#include "reports/reportfill.h"
#include "sales/db_meth.h"
#include "sales/f_sell2.h"
#include "sales/sellmeth.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace {

namespace C = ClientFile;
namespace R = ReportFile;

// The portfolio name of the average-cost pools, which sorts after every real one.
const QString PoolPortName = QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ");
// Passed by patternOf whenever a name is unset, so a stored query returns every portfolio or
// symbol.
const QString AllPattern = QStringLiteral("*");

// What a run covers: one portfolio or one symbol, or all of them. The names are matched exactly,
// whatever characters they hold.
struct RunScope
{
    // Set only for the portfolio scope; unset means every portfolio.
    std::optional<QString> PortName;
    // Set only for the security scope; unset means every symbol.
    std::optional<QString> Symbol;
    QString Type; // "Taxpayer", "Portfolio" or "Security"
};

// The taxpayer scope leaves both names unset. The portfolio scope takes the current portfolio's
// name from the main window. Any other value, the security scope included, takes the open symbol
// gsCurrSecSymbol.
RunScope scopeOf(std::int16_t iScope)
{
    switch (iScope) {
    case BASIS_SCOPE_TAXPAYER:
        return { std::nullopt, std::nullopt, QStringLiteral("Taxpayer") };
    case BASIS_SCOPE_PORTFOLIO:
        return { frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), std::nullopt,
                 QStringLiteral("Portfolio") };
    default:
        return { std::nullopt, gsCurrSecSymbol, QStringLiteral("Security") };
    }
}

// A stored query's pattern parameter takes "*" for every row; a name that is itself "*" is kept
// apart from the others by matching the rows against it afterwards.
QString patternOf(const std::optional<QString>& name)
{
    return name ? *name : AllPattern;
}

bool matches(const std::optional<QString>& name, const QString& value)
{
    // An unset name keeps every row. A set name is compared without regard to case, so a scope of
    // "abc" also keeps a row holding "ABC".
    return !name || name->compare(value, Qt::CaseInsensitive) == 0;
}

// Ends the sentence "There are no Securities in this Client File to run a ...", which is used when
// the scope lists no symbol at all.
QString noSecuritiesText(std::int16_t iReportType)
{
    switch (iReportType) {
    case SCHEDD_REPORT:
        return QStringLiteral("Schedule D Report for.");
    case BASIS_REPORT:
        return QStringLiteral("Basis Report for.");
    default:
        return QStringLiteral("Basis or Schedule D report for.");
    }
}

// Ends "There are no ...", which is used when every listed symbol was skipped for having no sell
// method.
QString noSecuritiesLeftText(std::int16_t iReportType)
{
    switch (iReportType) {
    case SCHEDD_REPORT:
        return QStringLiteral("securities, that have Sales, to run a Schedule D Report for.");
    case BASIS_REPORT:
        return QStringLiteral("securities to run a Basis Report for.");
    default:
        return QStringLiteral("securities to run a Basis or Schedule D report for.");
    }
}

void noSecurities(FillReport& report, const QString& text)
{
    report.Notice(text, vbOKOnly + vbInformation, QStringLiteral("No Securities"));
}

// Finds a field by a case-insensitive linear scan of the recordset's names. A name that isn't
// there raises ItemNotFound, which the callers' catch blocks pass to the report.
int columnOf(Recordset& rs, QLatin1StringView name)
{
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (rs.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
}

// A transaction of the run's scope, with its block, and where it was read: its Unique ID in the
// statement of its table.
struct SecTrans
{
    // The client file's block number; loadScope groups and orders m_trans by it.
    std::int32_t BlockNo;
    BlockTrans Trans;
    // Lets ofRow find this row again in its statement when a figure from it overflows.
    std::int32_t UniqueID = 0;
    // Index into m_transSources, and into loadScope's table list, of the statement this row came
    // from.
    qsizetype Source = 0;
};

// A block of the run's scope.
struct BlockRow
{
    std::int32_t BlockNo;
    QString BlockID;
    QDate Date;
};

// Where the rows of one key start and end in a list ordered by that key.
using Runs = QHash<std::int32_t, std::pair<size_t, size_t>>;

// The rows must already be grouped by key. Each start of a new key opens a run and every row
// pushes its end forward. For keys 5, 5, 7 the runs are 5 → [0, 2) and 7 → [2, 3). A key that came
// back after another key's run would have its earlier run replaced.
template <typename Row, typename Key> Runs runsOf(const std::vector<Row>& rows, Key key)
{
    Runs runs;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t k = key(rows[i]);
        if (i == 0 || key(rows[i - 1]) != k) {
            runs.insert(k, { i, i });
        }
        runs[k].second = i + 1;
    }
    return runs;
}

template <typename Row>
std::span<const Row> rowsOf(const std::vector<Row>& rows, const Runs& runs, std::int32_t key)
{
    // A key without a run gets the default pair {0, 0} from QHash::value, so the span comes back
    // empty rather than failing.
    const auto [first, last] = runs.value(key);
    return std::span<const Row>(rows).subspan(first, last - first);
}

// The module state of one run: the scratch report file and its tables, the taxpayer file's
// queries, the method chosen for every symbol without one, and the pools of the symbol in hand.
class BasisRun
{
public:
    BasisRun(const QDate& yearEnd, std::int16_t reportType)
        : m_yearEnd(yearEnd)
        , m_reportType(reportType)
    {
    }
    // Closing here as well means any early return or exception still releases the report file and
    // the recordsets.
    ~BasisRun() { CloseBasisRptObjects(); }
    BasisRun(const BasisRun&) = delete;
    BasisRun& operator=(const BasisRun&) = delete;

    // Lists the symbols of the scope and reads what the run needs of the central file, before any
    // transaction: a file another program holds fails the run once, instead of every symbol waiting
    // for it inside the transaction. False when something could not be read.
    bool ReadSources(const RunScope& scope);
    // Opens the scratch report file, empties the basis tables and, after sources that could be
    // read, writes the Usage and BA Info rows.
    void OpenReport(const RunScope& scope, bool sourcesRead);
    // Computes every symbol of the scope and writes its BASecs row. It must follow ReadSources and
    // a successful OpenReport, because the symbols and the table appenders are set up there. False
    // stops the run, and the caller rolls its transaction back.
    bool CalcSecurities(const RunScope& scope, const QDate& taxYearStart);
    void CloseBasisRptObjects();
    FillReport& Report() { return m_report; }

private:
    bool CalcPortfolios(const RunScope& scope, const QString& symbol, std::int16_t method, float securityStep,
                        TotalsRec& totals, bool& found);
    bool CalcBlocks(const QString& symbol, const QString& portName, std::int32_t secID, std::int16_t method,
                    TotalsRec& totals, float portfolioStep);
    bool CalcTransactions(std::int16_t method, const QString& symbol, std::int32_t baBlockNo,
                          const BlockInfo& block, std::span<const SecTrans> transactions, TotalsRec& results);
    bool ComputeTrans_FIFO_SpecID(const QString& symbol, std::int32_t baBlockNo, const SecTrans& entry,
                                  const BlockInfo& block, BlockState& state);
    bool ComputeTrans_Avg_Sng(std::int32_t baBlockNo, const SecTrans& entry, const BlockInfo& block,
                              BlockState& state);
    bool ComputeTrans_Avg_Dbl(std::int32_t baBlockNo, const SecTrans& entry, const BlockInfo& block,
                              BlockState& state);
    bool GetCreateBlockNum(const QString& symbol, Pool pool, std::int32_t& blockNo);
    bool CalcAvgBlock(const QString& symbol, Pool pool, TotalsRec& totals);

    std::int16_t resolveMethod(const QString& symbol, std::int16_t stored);
    void loadScope(const RunScope& scope);
    // Position of an entry in m_trans, found by pointer difference, so the entry must be an
    // element of m_trans. Pool rows keep it as Origin so CalcAvgBlock can trace a failing pool row
    // back to its transaction.
    std::size_t originOf(const SecTrans& entry) const { return std::size_t(&entry - m_trans.data()); }
    LqError ofRow(const LqError& error, const SecTrans& entry);
    bool writeRow(std::int32_t baBlockNo, const BATransRow& row);
    bool writeSale(const QString& symbol, const SchedDRow& line);
    // Indexes the three pools by the Pool value.
    std::vector<PoolRow>& pool(Pool p) { return m_pools[size_t(p)]; }
    void advanceGauge(float step);
    void invalidMethod(std::int16_t method);
    void yieldToWindows();

    const QDate m_yearEnd;
    const std::int16_t m_reportType;
    QDate m_taxYearStart;

    // The scratch report database at gsReportFile; the layouts run in RunBasisSchedDReport read it
    // after the fill.
    Database mdbReport;
    FillReport m_report;
    // These tables get their appenders in OpenReport; until then they have none.
    ReportTable mrsBASecs { {}, &m_report };
    ReportTable mrsBABlocks { {}, &m_report };
    ReportTable mrsBATrans { {}, &m_report };
    ReportTable mrsSchedD { {}, &m_report };

    // Reused for both stored queries, "Distinct Secs" and "Get Ports For Sec".
    QueryDef mqdClient;
    Recordset mrsSecs;
    Recordset mrsPorts;
    Recordset mrsBlocks;
    Recordset mrsTrans;

    // The method picked with "Use for all Securities without Sells" ticked. It then stands for
    // every later symbol that has no method.
    std::int16_t miNoSellsMethod = SELL_NOT_SELECTED;
    // The BA block numbers of the current symbol's pools. GetCreateBlockNum sets them before the
    // symbol's portfolios are computed, and CalcAvgBlock writes the pool rows under them.
    std::int32_t mlAvgBlockNo = 0;
    std::int32_t mlSTBlockNo = 0;
    std::int32_t mlLTBlockNo = 0;
    // The pools' rows wait here for the pool replay, which writes each of them once, with its cost
    // and totals, instead of writing them bare and rewriting them.
    std::array<std::vector<PoolRow>, 3> m_pools;
    // The key is the symbol and the pool name joined by a newline, so one symbol's three pools get
    // separate blocks.
    QHash<QString, std::int32_t> m_poolBlocks; // symbol and pool name: the pool's block number

    // Collects fractional steps until they make up a part the main gauge can take.
    GaugeSteps m_gauge;
    // Invalid until the first yield, so that first call yields at once.
    QElapsedTimer m_sinceYield;

    // The scope's symbols with their stored methods, and what the central file holds for the run.
    std::vector<std::pair<QString, std::int16_t>> m_symbols;
    // The security name of each symbol, read from the central file and written into the BASecs
    // rows.
    QHash<QString, QString> m_secNames;
    // Read from the central file in ReadSources and written as the Usage row in OpenReport.
    std::int32_t m_usageCount = 0;

    // The scope's blocks by security and their transactions by block, read once for the run: a
    // query for every security and every block would cost more than the run's own work.
    std::vector<BlockRow> m_blocks;
    // SecID to the range of m_blocks holding that security's blocks.
    Runs m_secBlocks;
    std::vector<SecTrans> m_trans;
    // Block number to the range of m_trans holding that block's transactions, which are in replay
    // order.
    Runs m_blockTrans;
    // Kept after loading so ofRow can re-run a statement to find an overflowing row.
    QList<SqlStatement> m_transSources;
};

bool BasisRun::ReadSources(const RunScope& scope)
{
    try {
        // Only symbols whose text matches the scope are kept, so a symbol that is itself "*" does
        // not bring in every other symbol.
        mqdClient = gdbClient.QueryDefs(QStringLiteral("Distinct Secs"));
        mqdClient.setParameter(QStringLiteral("sSymbol"), patternOf(scope.Symbol));
        mrsSecs = mqdClient.OpenRecordset(dbOpenSnapshot);
        for (; !mrsSecs.Eof(); mrsSecs.MoveNext()) {
            const QString symbol = mrsSecs[C::Field::SecSymbol].toString();
            if (matches(scope.Symbol, symbol)) {
                m_symbols.emplace_back(symbol, mrsSecs[C::Field::SellMethod].toInteger());
            }
        }
        mrsSecs.Close();
        // The usage count and the names are read here, outside the computation's transaction, so a
        // locked central file fails the run once.
        m_usageCount = ReadUsageCount();
        for (const auto& entry : m_symbols) {
            m_secNames.insert(entry.first, ReadSecInfoFromCDB(entry.first, QStringLiteral("[Sec Name]")));
        }
        return true;
    } catch (const LqError& e) {
        // Error records the exception in the report; what it returns becomes the result the caller
        // uses to decide whether to compute.
        return m_report.Error(e, "CalcBasisSchedDRpt");
    }
}

void BasisRun::OpenReport(const RunScope& scope, bool sourcesRead)
{
    mdbReport = gwsMain->OpenDatabase(gsReportFile, true, false);
    // The run writes all its rows in one transaction. A page cache that holds them keeps SQLite from
    // spilling them to the file before the commit, with a sync of the journal at each spill.
    mdbReport.Execute(SqlStatement(QStringLiteral("PRAGMA cache_size = -65536;")));
    mdbReport.LeaveDeletedContent();
    // These stay whatever becomes of the computation; they go in together, in a transaction of their
    // own, so that no table is left half emptied.
    Transaction prepare(*gwsMain);
    ClearReportTables(mdbReport,
                      { R::Table::BATrans, R::Table::BABlocks, R::Table::SchedD, R::Table::BASecs,
                        R::Table::BAInfo, R::Table::Usage });
    // The report tables are emptied and committed even when the sources could not be read, so no
    // earlier run's rows stay behind. In that case no appender or info row is set up.
    if (!sourcesRead) {
        prepare.Commit();
        return;
    }
    AddUsageRow(mdbReport, m_usageCount);
    // The appenders are created only after the sources were read, so CalcSecurities must not run
    // otherwise.
    mrsBASecs.Rows = TableAppender(mdbReport, R::Table::BASecs,
                                   { R::Field::SecSymbol, R::Field::SecName, R::Field::SellName,
                                     R::Field::TotalShares, R::Field::TotalCost, R::Field::BasisPerShare });
    mrsBABlocks.Rows = TableAppender(mdbReport, R::Table::BABlocks, BABlockFields());
    mrsBATrans.Rows = TableAppender(mdbReport, R::Table::BATrans, BATransFields());
    mrsSchedD.Rows = TableAppender(mdbReport, R::Table::SchedD, SchedDFields());

    // One BAInfo row carries the client, the year end and the scope's type name for the layouts.
    Recordset info = mdbReport.OpenRecordset(R::Table::BAInfo, dbOpenTable);
    info.AddNew();
    info[R::Field::ClientName] = frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]"));
    info[R::Field::ClientCode] = frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]"));
    info[R::Field::SecondLine] = frmMain().GetCurrClientInfo(QStringLiteral("[2nd Line]")) + QLatin1Char(' ');
    info[R::Field::YearEnd] = m_yearEnd;
    info[R::Field::Type] = scope.Type;
    info.Update();
    info.Close();
    prepare.Commit();
}

void BasisRun::invalidMethod(std::int16_t method)
{
    m_report.Notice(QStringLiteral("Invalid Sell Method(") + QString::number(method)
                        + QStringLiteral(") in CalcTransactions"),
                    vbOKOnly + vbCritical, QStringLiteral("Error!"));
}

// m_gauge.Add takes the fractional step and returns the part ready to show; only a positive part
// moves the main gauge.
void BasisRun::advanceGauge(float step)
{
    if (const float whole = m_gauge.Add(step); whole > 0) {
        frmMain().GaugePercentAdd(whole);
    }
}

// The windows repaint and their timers run a few times a second while the run goes on; user input
// waits for its end.
void BasisRun::yieldToWindows()
{
    // Yields at most once every 25 milliseconds, so a run over thousands of blocks doesn't spend
    // its time in the event loop.
    constexpr int Interval = 25; // milliseconds
    if (!m_sinceYield.isValid() || m_sinceYield.hasExpired(Interval)) {
        DoEvents();
        m_sinceYield.start();
    }
}

// Called by CalcBasisSchedDRpt before the report's messages are shown, and again by the
// destructor.
void BasisRun::CloseBasisRptObjects()
{
    mqdClient.Close();
    mrsSecs.Close();
    mrsPorts.Close();
    mrsBlocks.Close();
    mrsTrans.Close();
    mrsBASecs.Close();
    mrsBABlocks.Close();
    mrsBATrans.Close();
    mrsSchedD.Close();
    mdbReport.Close();
}

// The order is the stored method first. For a Schedule D report, a symbol without a method is
// skipped, since it has no sales. Otherwise the remembered choice is used, and failing that the
// user is asked, with FIFO offered first. For example, a basis report with two symbols lacking
// methods asks once if the first answer had "Use for all" ticked.
std::int16_t BasisRun::resolveMethod(const QString& symbol, std::int16_t stored)
{
    if (stored != SELL_NOT_SELECTED) {
        return stored;
    }
    // A symbol without a method has no sales.
    if (m_reportType == SCHEDD_REPORT) {
        return SELL_NOT_SELECTED;
    }
    if (miNoSellsMethod != SELL_NOT_SELECTED) {
        return miNoSellsMethod;
    }
    int ticked = 0;
    const std::int16_t answer
        = RetrieveSellMethod(SELL_FIFO, QStringLiteral("Security: ") + symbol,
                             QStringLiteral("Use for all Securities without Sells"), ticked);
    // A nonzero tick means the answer holds for every later symbol without a method, so it is
    // stored in miNoSellsMethod.
    if (ticked != 0) {
        miNoSellsMethod = answer;
    }
    return answer;
}

bool BasisRun::CalcSecurities(const RunScope& scope, const QDate& taxYearStart)
{
    try {
        m_taxYearStart = taxYearStart;
        const std::vector<std::pair<QString, std::int16_t>>& symbols = m_symbols;
        if (symbols.empty()) {
            noSecurities(m_report,
                         QStringLiteral("There are no Securities in this Client File to run a ")
                             + noSecuritiesText(m_reportType));
            return false;
        }

        // Blocks and transactions of the whole scope are read once here, before the per-symbol
        // loop.
        loadScope(scope);
        // n starts at the symbol count and loses one for each symbol skipped for having no method.
        // For three symbols under Schedule D with two lacking methods, n ends at 1. A symbol with
        // no holdings in scope still counts.
        int n = int(symbols.size());
        // The step comes from the full symbol count, so skipped symbols leave their share of the
        // gauge unused.
        const float securityStep = SecurityStep(n);
        for (const auto& [symbol, stored] : symbols) {
            const std::int16_t method = resolveMethod(symbol, stored);
            if (method == SELL_NOT_SELECTED) {
                --n;
                continue;
            }
            if (!IsSellMethod(method)) {
                // A code no method has stops the run, blocks or none, before anything is told
                // while the transaction is open.
                invalidMethod(method);
                return false;
            }
            // The pools hold one symbol's rows only, so they are emptied before each symbol.
            for (std::vector<PoolRow>& rows : m_pools) {
                rows.clear();
            }
            // The pool blocks are created before the portfolios' blocks, so their numbers exist
            // when CalcAvgBlock later writes the pooled rows.
            if (method == SELL_AVERAGE_SINGLE) {
                if (!GetCreateBlockNum(symbol, Pool::Average, mlAvgBlockNo)) {
                    return false;
                }
            } else if (method == SELL_AVERAGE_DOUBLE) {
                if (!GetCreateBlockNum(symbol, Pool::ShortTerm, mlSTBlockNo)
                    || !GetCreateBlockNum(symbol, Pool::LongTerm, mlLTBlockNo)) {
                    return false;
                }
            }

            TotalsRec totals;
            bool found = false;
            if (!CalcPortfolios(scope, symbol, method, securityStep, totals, found)) {
                return false;
            }
            // A symbol with no holdings in the scope gets no BASecs row.
            if (!found) {
                continue;
            }
            // Zero shares gives a basis of 0 instead of dividing by zero. For example, 100 shares
            // costing 1500 give 15.
            totals.BasisPerShare = totals.Shares != 0 ? totals.Cost.toDouble() / totals.Shares : 0;
            if (method == SELL_AVERAGE_SINGLE) {
                // For the average methods, CalcAvgBlock replaces the totals summed from the blocks
                // with the pool replay's totals.
                if (!CalcAvgBlock(symbol, Pool::Average, totals)) {
                    return false;
                }
            } else if (method == SELL_AVERAGE_DOUBLE) {
                // The short-term pool is replayed first, because its arrivals are appended to the
                // long-term pool, which is replayed next.
                TotalsRec longTerm;
                if (!CalcAvgBlock(symbol, Pool::ShortTerm, totals)
                    || !CalcAvgBlock(symbol, Pool::LongTerm, longTerm)) {
                    return false;
                }
                // The two pools are summed and the basis recomputed from the sum. For example,
                // short-term 40 shares at 400 plus long-term 60 at 900 gives 100 shares at 1300, a
                // basis of 13.
                totals.Shares += longTerm.Shares;
                totals.Cost += longTerm.Cost;
                totals.BasisPerShare = totals.Shares != 0 ? totals.Cost.toDouble() / totals.Shares : 0;
            }
            mrsBASecs.Rows.AddRow({ symbol, m_secNames.value(symbol), GetSellName(method), totals.Shares,
                                    totals.Cost, totals.BasisPerShare });
        }
        if (n == 0) {
            noSecurities(m_report, QStringLiteral("There are no ") + noSecuritiesLeftText(m_reportType));
            return false;
        }
        return true;
    } catch (const LqError& e) {
        return m_report.Error(e, "CalcSecurities");
    }
}

bool BasisRun::CalcPortfolios(const RunScope& scope, const QString& symbol, std::int16_t method,
                              float securityStep, TotalsRec& totals, bool& found)
{
    try {
        mqdClient = gdbClient.QueryDefs(QStringLiteral("Get Ports For Sec"));
        mqdClient.setParameter(QStringLiteral("sSecSymbol"), symbol);
        // As with symbols, the query takes a pattern and the rows are matched against the exact
        // portfolio name afterwards.
        mqdClient.setParameter(QStringLiteral("sPortName"), patternOf(scope.PortName));
        mrsPorts = mqdClient.OpenRecordset(dbOpenSnapshot);
        std::vector<std::pair<QString, std::int32_t>> holdings;
        for (; !mrsPorts.Eof(); mrsPorts.MoveNext()) {
            const QString portName = mrsPorts[C::Field::PortName].toString();
            if (matches(scope.PortName, portName)) {
                holdings.emplace_back(portName, mrsPorts[C::Field::SecID].toLong());
            }
        }
        mrsPorts.Close();
        // Tells CalcSecurities whether the symbol is held anywhere in scope, even if none of its
        // blocks fall before the year end.
        found = !holdings.empty();
        // Each portfolio gets an equal share of the symbol's gauge step.
        const float portfolioStep = PortfolioStep(securityStep, int(holdings.size()));
        for (const auto& [portName, secID] : holdings) {
            TotalsRec held;
            if (!CalcBlocks(symbol, portName, secID, method, held, portfolioStep)) {
                return false;
            }
            totals.Shares += held.Shares;
            totals.Cost += held.Cost;
        }
        return true;
    } catch (const LqError& e) {
        return m_report.Error(e, "CalcPortfolios");
    }
}

void BasisRun::loadScope(const RunScope& scope)
{
    // An unset name goes to the query builders as a default Value.
    const Value portName = scope.PortName ? Value(*scope.PortName) : Value();
    const Value symbol = scope.Symbol ? Value(*scope.Symbol) : Value();

    // Rows are taken to their blocks by number: one that names no block would count nowhere.
    RequireRowsInBlocks();
    mrsBlocks = gdbClient.OpenRecordset(Query_BlocksInScope(portName, symbol), dbOpenSnapshot);
    // The columns are looked up by name once, outside the row loop.
    const int secIDColumn = columnOf(mrsBlocks, C::Field::SecID);
    const int blockNoColumn = columnOf(mrsBlocks, C::Field::BlockNo);
    const int blockIDColumn = columnOf(mrsBlocks, C::Field::BlockID);
    const int dateColumn = columnOf(mrsBlocks, C::Field::Date);
    std::vector<std::int32_t> secIDs;
    for (; !mrsBlocks.Eof(); mrsBlocks.MoveNext()) {
        // secIDs runs parallel to m_blocks, so the runs built from it index m_blocks. This relies
        // on the blocks coming back grouped by SecID.
        secIDs.push_back(mrsBlocks.Fields(secIDColumn).toWholeLong());
        m_blocks.push_back({ mrsBlocks.Fields(blockNoColumn).toWholeLong(),
                             mrsBlocks.Fields(blockIDColumn).toString(),
                             mrsBlocks.Fields(dateColumn).toDate() });
    }
    mrsBlocks.Close();
    m_secBlocks = runsOf(secIDs, [](std::int32_t id) { return id; });

    // A block's transactions replay in their one order. The keys are sorted apart from the rows,
    // which are large.
    struct Order
    {
        std::int32_t BlockNo;
        BlockRowOrder Key;
        size_t Row;
    };
    // Each entry holds the sort key and the row's index in m_trans, so only these small records
    // are sorted.
    std::vector<Order> order;
    // The tables in the order of the scope's statements.
    constexpr TransTable tables[]
        = { TransTable::Buy, TransTable::Sell, TransTable::Split, TransTable::Adjust };
    QSet<std::int32_t> purchased;
    m_transSources = Query_TransInScope(portName, symbol);
    for (qsizetype source = 0; source < m_transSources.size(); ++source) {
        mrsTrans = gdbClient.OpenRecordset(m_transSources[source], dbOpenSnapshot);
        const TransRowReader reader(mrsTrans, tables[source]);
        // The transaction text is read from the statement's "Transaction" column, beside the
        // reader's values.
        const int text = columnOf(mrsTrans, QLatin1StringView("Transaction"));
        // Reserved from the record count so that pushing rows doesn't reallocate the large
        // SecTrans rows.
        const size_t rows = m_trans.size() + size_t(mrsTrans.RecordCount());
        m_trans.reserve(rows);
        order.reserve(rows);
        for (; !mrsTrans.Eof(); mrsTrans.MoveNext()) {
            const TransRowValues row = reader.read();
            SecTrans t;
            t.BlockNo = row.BlockNo;
            t.Trans.Transaction = mrsTrans.Fields(text).toString();
            t.Trans.PrecSort = row.Order.PrecSort;
            t.Trans.Date = row.Date;
            t.Trans.Shares = row.Shares;
            t.Trans.Cost = row.Cost;
            t.Trans.SalePrice = row.SalePrice;
            t.Trans.Fee = row.Fee;
            t.UniqueID = row.Order.UniqueID;
            t.Source = source;
            // The index is taken before the push, so it is the position the row is about to get.
            order.push_back({ t.BlockNo, row.Order, m_trans.size() });
            // Only rows from the Buy statement count as a block's purchase.
            if (tables[source] == TransTable::Buy) {
                purchased.insert(t.BlockNo);
            }
            m_trans.push_back(std::move(t));
        }
        mrsTrans.Close();
    }
    // Sorts by block number, then by the row order key within a block.
    std::sort(order.begin(), order.end(), [](const Order& x, const Order& y) {
        return std::tie(x.BlockNo, x.Key) < std::tie(y.BlockNo, y.Key);
    });
    // The rows are moved into sorted order, which gives m_trans the grouping by block that runsOf
    // requires.
    std::vector<SecTrans> ordered;
    ordered.reserve(order.size());
    for (const Order& o : order) {
        ordered.push_back(std::move(m_trans[o.Row]));
    }
    m_trans = std::move(ordered);
    m_blockTrans = runsOf(m_trans, [](const SecTrans& t) { return t.BlockNo; });
    // Without its purchase a block's rows have no cost or date to count from.
    for (const BlockRow& block : m_blocks) {
        if (m_blockTrans.contains(block.BlockNo) && !purchased.contains(block.BlockNo)) {
            FailBlockWithoutPurchase(block.BlockNo);
        }
    }
}

// Walks one holding's blocks and adds each block's remaining shares and cost into totals.
bool BasisRun::CalcBlocks(const QString& symbol, const QString& portName, std::int32_t secID,
                          std::int16_t method, TotalsRec& totals, float portfolioStep)
{
    try {
        const std::span<const BlockRow> blocks = rowsOf(m_blocks, m_secBlocks, secID);
        // A holding without blocks still advances the gauge by its whole share.
        if (blocks.empty()) {
            advanceGauge(portfolioStep);
            return true;
        }
        const float blockStep = BlockStep(portfolioStep, int(blocks.size()));
        for (const BlockRow& row : blocks) {
            // A block acquired after the year end gets no BA row, but it still counts toward the
            // gauge.
            if (row.Date <= m_yearEnd) {
                if (!AddBABlock(mrsBABlocks, symbol, portName, row.BlockID, row.Date)) {
                    return false;
                }
                // The key of the new BABlocks row; the block's BA transaction rows are written
                // under it.
                const auto baBlockNo = std::int32_t(mrsBABlocks.Rows.LastModified());
                // Carries the block's ID, its acquisition date, the date it turns long-term, and
                // the tax year's start into each replay step.
                const BlockInfo block { row.BlockID, row.Date, LongTermDate(row.Date), m_taxYearStart };
                TotalsRec results;
                if (!CalcTransactions(method, symbol, baBlockNo, block,
                                      rowsOf(m_trans, m_blockTrans, row.BlockNo), results)) {
                    return false;
                }
                totals.Shares += results.Shares;
                totals.Cost += results.Cost;
            }
            yieldToWindows();
            advanceGauge(blockStep);
        }
        return true;
    } catch (const LqError& e) {
        return m_report.Error(e, "CalcBlocks");
    }
}

// Replays one block's transactions in order through the method's step function, which shares one
// BlockState, and returns what the block still holds.
bool BasisRun::CalcTransactions(std::int16_t method, const QString& symbol, std::int32_t baBlockNo,
                                const BlockInfo& block, std::span<const SecTrans> transactions,
                                TotalsRec& results)
{
    try {
        BlockState state;
        const SecTrans* last = nullptr;
        for (const SecTrans& entry : transactions) {
            // A transaction after the year end is skipped rather than ending the loop, because the
            // rows follow the order key and not only their dates.
            if (entry.Trans.Date > m_yearEnd) {
                continue;
            }
            bool done = false;
            switch (method) {
            case SELL_SPECIFIC_ID:
            case SELL_FIFO:
                done = ComputeTrans_FIFO_SpecID(symbol, baBlockNo, entry, block, state);
                break;
            case SELL_AVERAGE_SINGLE:
                done = ComputeTrans_Avg_Sng(baBlockNo, entry, block, state);
                break;
            case SELL_AVERAGE_DOUBLE:
                done = ComputeTrans_Avg_Dbl(baBlockNo, entry, block, state);
                break;
            default:
                invalidMethod(method);
                return false;
            }
            if (!done) {
                return false;
            }
            // Counter advances only for replayed transactions.
            ++state.Counter;
            last = &entry;
        }
        if (method == SELL_AVERAGE_DOUBLE) {
            // Under average double, a block's remaining shares may still move to long-term at the
            // block's end. The move goes into the short-term pool, whose replay passes it on.
            if (std::optional<PoolRow> move = EndOfBlockMove(block, state, m_yearEnd)) {
                // Moved with the shares the block's transactions left it, the last of them names it.
                move->Origin = originOf(*last);
                pool(Pool::ShortTerm).push_back(std::move(*move));
            }
        }
        results.Shares = state.Running.Shares;
        results.Cost = state.Running.Cost;
        return true;
    } catch (const LqError& e) {
        return m_report.Error(e, "CalcTransactions");
    }
}

bool BasisRun::writeRow(std::int32_t baBlockNo, const BATransRow& row)
{
    return AddBATrans(mrsBATrans, baBlockNo, row.TransNo, row.Transaction, row.Date, row.DateAcqrd,
                      row.Shares, row.TotalShares, row.SalePrice, row.Cost, row.TotalCost, row.Fee,
                      row.BasisPerShare);
}

bool BasisRun::writeSale(const QString& symbol, const SchedDRow& line)
{
    return AddSchedD(mrsSchedD, line.DateAcqrd, line.DateSold, line.Shares, symbol, line.SalePrice, line.Cost,
                     line.GainLoss, line.LongTerm);
}

// Money figured from a transaction that Currency cannot hold is its row's: the Overflow names the
// row's share count, as a read names a value it cannot convert. Any other error stays as it is.
LqError BasisRun::ofRow(const LqError& error, const SecTrans& entry)
{
    // An error that already names a row, or one that is not an Overflow, passes through unchanged.
    if (error.number() != Err::Overflow || error.isUnreadableRow()) {
        return error;
    }
    // The entry's own statement is run again and its row is found by UniqueID, so the error can
    // name that row.
    Recordset rs = gdbClient.OpenRecordset(m_transSources.value(entry.Source), dbOpenSnapshot);
    rs.FindFirst(C::Field::UniqueID, Value(entry.UniqueID));
    if (rs.NoMatch()) {
        return error;
    }
    return rs.Fields(columnOf(rs, C::Field::Shares)).unreadable(error.number(), error.text());
}

// FIFO and Specific ID share one replay step. Each transaction writes its BA row, and a sale also
// writes a Schedule D line. The && skips the sale once the row's write has failed.
bool BasisRun::ComputeTrans_FIFO_SpecID(const QString& symbol, std::int32_t baBlockNo, const SecTrans& entry,
                                        const BlockInfo& block, BlockState& state)
{
    try {
        const FifoStep step = ReplayFifoSpecID(entry.Trans, block, state);
        return writeRow(baBlockNo, step.Row) && (!step.Sale || writeSale(symbol, *step.Sale));
    } catch (const LqError& e) {
        return m_report.Error(ofRow(e, entry), "ComputeTrans_FIFO_SpecID");
    }
}

// Under average single, every transaction also joins the Average pool, tagged with its origin.
// Only the block's own row, and any move-out row, are written now; the pool rows wait for
// CalcAvgBlock.
bool BasisRun::ComputeTrans_Avg_Sng(std::int32_t baBlockNo, const SecTrans& entry, const BlockInfo& block,
                                    BlockState& state)
{
    try {
        AvgStep step = ReplayAverage(entry.Trans, block, state, false);
        step.PoolEntry.Origin = originOf(entry);
        pool(Pool::Average).push_back(std::move(step.PoolEntry));
        return writeRow(baBlockNo, step.BlockRow) && (!step.MoveOut || writeRow(baBlockNo, *step.MoveOut));
    } catch (const LqError& e) {
        return m_report.Error(ofRow(e, entry), "ComputeTrans_Avg_Sng");
    }
}

// The replay picks which pool the entry joins. A move to long-term enters the short-term pool
// ahead of the entry, so the short-term replay meets it first.
bool BasisRun::ComputeTrans_Avg_Dbl(std::int32_t baBlockNo, const SecTrans& entry, const BlockInfo& block,
                                    BlockState& state)
{
    try {
        AvgStep step = ReplayAverage(entry.Trans, block, state, true);
        step.PoolEntry.Origin = originOf(entry);
        if (step.MoveToLongTerm) {
            step.MoveToLongTerm->Origin = originOf(entry);
            pool(Pool::ShortTerm).push_back(std::move(*step.MoveToLongTerm));
        }
        pool(step.Target).push_back(std::move(step.PoolEntry));
        return writeRow(baBlockNo, step.BlockRow) && (!step.MoveOut || writeRow(baBlockNo, *step.MoveOut));
    } catch (const LqError& e) {
        return m_report.Error(ofRow(e, entry), "ComputeTrans_Avg_Dbl");
    }
}

// The first call for a symbol and pool adds a BA block under PoolPortName, named after the pool
// and dated PoolDateAcqrd. Later calls with the same key get the same block number back.
bool BasisRun::GetCreateBlockNum(const QString& symbol, Pool p, std::int32_t& blockNo)
{
    try {
        const QString key = symbol + QLatin1Char('\n') + PoolName(p);
        if (const auto found = m_poolBlocks.constFind(key); found != m_poolBlocks.cend()) {
            blockNo = *found;
            return true;
        }
        if (!AddBABlock(mrsBABlocks, symbol, PoolPortName, PoolName(p), PoolDateAcqrd(p))) {
            return false;
        }
        blockNo = std::int32_t(mrsBABlocks.Rows.LastModified());
        m_poolBlocks.insert(key, blockNo);
        return true;
    } catch (const LqError& e) {
        return m_report.Error(e, "GetCreateBlockNum");
    }
}

bool BasisRun::CalcAvgBlock(const QString& symbol, Pool p, TotalsRec& totals)
{
    std::vector<PoolRow>& rows = pool(p);
    // at tracks the pool row in hand. ReplayPool moves it through the pointer, and after the
    // replay it is set to the end, so a failed write is not blamed on a row.
    std::size_t at = rows.size();
    try {
        const std::int32_t blockNo = p == Pool::Average ? mlAvgBlockNo
            : p == Pool::ShortTerm                      ? mlSTBlockNo
                                                        : mlLTBlockNo;
        // The flag marks the short-term replay.
        PoolResult result = ReplayPool(rows, p == Pool::ShortTerm, m_taxYearStart, &at);
        at = rows.size();
        for (const PoolRow& row : rows) {
            if (!writeRow(blockNo, row.Row)) {
                return false;
            }
        }
        for (const SchedDRow& line : result.Sales) {
            if (!writeSale(symbol, line)) {
                return false;
            }
        }
        // The pool is emptied before the arrivals are appended. When p is LongTerm, rows is the
        // long-term pool itself, so the new arrivals survive.
        rows.clear();
        std::vector<PoolRow>& longTerm = pool(Pool::LongTerm);
        longTerm.insert(longTerm.end(), std::make_move_iterator(result.Arrivals.begin()),
                        std::make_move_iterator(result.Arrivals.end()));
        totals = result.Totals;
        return true;
    } catch (const LqError& e) {
        // An error raised during the replay is traced through the row's Origin to its transaction,
        // so ofRow can name the row.
        return m_report.Error(at < rows.size() ? ofRow(e, m_trans[rows[at].Origin]) : e, "CalcAvgBlock");
    }
}

} // namespace

// Fills the report file for one scope, year end and report type. True only when every symbol
// computed and the transaction committed.
bool CalcBasisSchedDRpt(std::int16_t iScope, const QDate& dtYearEnd, std::int16_t iReportType)
{
    BasisRun run(dtYearEnd, iReportType);
    bool done = false;
    std::optional<FillGauge> gauge;
    try {
        frmMain().SetHelpBar(QStringLiteral("Preparing to calculate..."));
        const RunScope scope = scopeOf(iScope);
        // The sources are read before the report file is opened and before any transaction begins.
        const bool sourcesRead = run.ReadSources(scope);
        // Runs whether or not the sources were read, so the report tables are always emptied.
        run.OpenReport(scope, sourcesRead);
        if (sourcesRead) {
            const QDate taxYearStart = TaxYearStart(dtYearEnd);
            gauge.emplace();
            // Every computed row is written in this one transaction, and any false from
            // CalcSecurities rolls all of them back.
            Transaction trans(*gwsMain);
            if (run.CalcSecurities(scope, taxYearStart)) {
                trans.Commit();
                done = true;
            } else {
                trans.Rollback();
            }
        }
    } catch (const LqError& e) {
        // Catches what escapes the steps above, such as an error opening the report file.
        run.Report().Error(e, "CalcBasisSchedDRpt");
    }
    // The gauge shows 100 only after a committed run.
    if (done) {
        frmMain().GaugePercent(100);
        DoEvents();
    }
    // Everything is closed and the gauge removed before the gathered messages appear.
    run.CloseBasisRptObjects();
    gauge.reset();
    // What the run met is told only now, with its transaction ended.
    run.Report().Show();
    if (done) {
        frmMain().SetHelpBar(QStringLiteral("please wait..."));
    }
    return done;
}

namespace {

// The two dialogs a run can start from; showOptionsAgain and the unload after a successful fill
// both go through this list.
const Forms::Form OptionDialogs[] = { dlgBasisReportOptForm::form, dlgSchedDOptForm::form };

void invalidInput(const QString& text)
{
    MsgBox(text, vbOKOnly + vbInformation, QStringLiteral("Invalid Input"));
}

// The scope needs the taxpayer, the portfolio or the security it covers to be open.
bool scopeAllowed(std::int16_t iReportOn)
{
    const std::int16_t state = State(STATE_QUERY);
    if (state < CLIENTOPEN) {
        invalidInput(QStringLiteral("You must have a taxpayer open to do a Basis Analysis or ")
                     + QStringLiteral("Schedule D attachment."));
        return false;
    }
    if (iReportOn == BASIS_SCOPE_SECURITY && state < SECOPEN) {
        invalidInput(QStringLiteral("You must have a security open to do a Basis Analysis or ")
                     + QStringLiteral("Schedule D attachment on one."));
        return false;
    }
    if (iReportOn == BASIS_SCOPE_PORTFOLIO) {
        if (state < PORTOPEN) {
            invalidInput(QStringLiteral("You must have a portfolio open that has at least one security ")
                         + QStringLiteral("in it to do a Basis Analysis or Schedule D attachment on it."));
            return false;
        }
        const QString warning
            = QStringLiteral("Basis for a security, for U.S. tax purposes, should be determined ")
            + QStringLiteral("without regard to portfolio.  If a security is held in more ")
            + QStringLiteral("than one portfolio, we recommend that you use the Taxpayer ")
            + QStringLiteral("or Security option instead of the Portfolio option. ") + QStringLiteral("\n\n")
            + QStringLiteral("Click CANCEL to cancel the report") + QStringLiteral("\n")
            + QStringLiteral("Click OK to proceed, knowing that if one security is owned ")
            + QStringLiteral("in more than one portfolio (for a Taxpayer) the report might ")
            + QStringLiteral("not be correct for tax purposes.");
        // Cancel on the warning ends the run without a message.
        if (MsgBox(warning, vbOKCancel + vbInformation, QStringLiteral("Warning!")) == vbCancel) {
            return false;
        }
    }
    return true;
}

// After a failed fill the dialog the user ran it from is there again, as the user left it; the
// method prompt may have hidden it.
void showOptionsAgain()
{
    for (const Forms::Form& form : OptionDialogs) {
        // Only a dialog that is still loaded is made visible again.
        if (Forms::IsLoaded(form)) {
            Forms::SetVisible(form, true);
        }
    }
}

} // namespace

// REPORT_DETAIL picks SCHED_D1.RPT; any other type picks SCHED_D2.RPT.
QString SchedDReportFile(std::int16_t iReportType)
{
    return iReportType == REPORT_DETAIL ? QStringLiteral("SCHED_D1.RPT") : QStringLiteral("SCHED_D2.RPT");
}

// For example, detail with bRemove0Sec gives BASIS_DT_No0.RPT, and summary without it gives
// BASIS_SM.RPT.
QString BasisReportFile(std::int16_t iReportType, bool bRemove0Sec)
{
    const QString file
        = iReportType == REPORT_DETAIL ? QStringLiteral("BASIS_DT") : QStringLiteral("BASIS_SM");
    return file + (bRemove0Sec ? QStringLiteral("_No0.RPT") : QStringLiteral(".RPT"));
}

// Checks the year-end text in the dialog the kind belongs to, checks the scope, fills the report
// file, then runs the Schedule D layout and its export, or the basis layout, or both for
// BASIS_AND_SCHEDD_REPORT.
void RunBasisSchedDReport(std::int16_t iReportKind, std::int16_t iReportType, std::int16_t iReportOn,
                          const QString& sYearEnd, std::int16_t iDestination)
{
    PointerSaver pointer;
    const HelpBarText helpBar;
    try {
        QDate dtYearEnd;
        // The date is checked in the box of the dialog the kind came from, so BoxValueAccepted can
        // point the user at the right field.
        const Forms::TextBox yearEndBox
            = iReportKind == SCHEDD_REPORT ? dlgSchedDOptForm::dtYearEnd : dlgBasisReportOptForm::dtYearEnd;
        if (!BoxValueAccepted(yearEndBox, DateValid(sYearEnd, QStringLiteral("Year End Date"), dtYearEnd))
            || !scopeAllowed(iReportOn)) {
            return;
        }
        ui().setMousePointer(MousePointer::Hourglass);
        if (!CalcBasisSchedDRpt(iReportOn, dtYearEnd, iReportKind)) {
            // When ProcessEnded reports true, the failed fill ends with no further message or
            // dialog.
            if (ProcessEnded()) {
                return;
            }
            ShowCantCreateReport();
            showOptionsAgain();
            return;
        }
        frmMain().SetHelpBar(QStringLiteral("Preparing report, Please wait..."));
        // The option dialogs are unloaded only after a successful fill; a failed one shows them
        // again instead.
        for (const Forms::Form& form : OptionDialogs) {
            Forms::Unload(form);
        }
        DoEvents();
        // The Schedule D attachment and its export file come before the basis report when both are
        // asked for.
        if (iReportKind == SCHEDD_REPORT || iReportKind == BASIS_AND_SCHEDD_REPORT) {
            {
                // The wait is the laying out's: the export's questions come after it.
                const HelpBarText wait(QStringLiteral("Preparing Schedule D attachment, please wait..."));
                RunReport(ReportDefinitionPath(SchedDReportFile(iReportType)), gsReportFile, iDestination,
                          QStringLiteral("Schedule D Attachment"));
            }
            if (ProcessEnded()) {
                return;
            }
            CreateSchDExportFile();
            if (ProcessEnded()) {
                return;
            }
            // The hourglass is set again after the export, whose questions may have changed the
            // pointer.
            ui().setMousePointer(MousePointer::Hourglass);
            DoEvents();
        }
        if (iReportKind == BASIS_REPORT || iReportKind == BASIS_AND_SCHEDD_REPORT) {
            frmMain().SetHelpBar(QStringLiteral("Preparing Basis Analysis, please wait..."));
            // gbRemove0Sec chooses the layout that leaves out the zero-share securities.
            RunReport(ReportDefinitionPath(BasisReportFile(iReportType, gbRemove0Sec)), gsReportFile,
                      iDestination, QStringLiteral("Basis Analysis Report"));
            ui().setMousePointer(MousePointer::Hourglass);
        }
    } catch (const LqError& e) {
        // The pointer saved on entry is restored before the error is reported.
        ui().setMousePointer(pointer.saved());
        ErrorExit(e, "RunBasisSchedDReport");
    }
}
