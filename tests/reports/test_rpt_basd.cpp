/*
 * Runs the basis analysis and Schedule D report from start to end. Each test fills a BasisWorld
 * with portfolios, securities, buys and sells, then calls run with a scope, a year end and a
 * report kind. It then reads the report tables back with SQL as rows joined by '|'. Message boxes
 * and method prompts are scripted before the run, and script.mismatches() must come back empty.
 * Failure tests damage the taxpayer file with SQL, then expect one warning naming the row, empty
 * report tables and an unchanged file. worldFor lets the data rows of one test share a world, so
 * each row's run follows the runs of the rows before it.
 */
#include "basisworld.h"

#include "core/shell/lq1.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/report/report.h"
#include "reports/db_rprt.h"
#include "reports/rpt_basd.h"
#include "support/holdings.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Port Name of the average-cost pool blocks in [BA Blocks]; averageCostPools compares it verbatim
// and uses it to pick the pools' transactions out of [BA Trans].
const QString Pools = QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ");

// One row per security in the order written. symbolsOf picks columns 0, 3 and 4 of it, so moving
// these columns changes what every symbolsOf comparison sees.
const QString SecsQuery
    = QStringLiteral("SELECT [Sec Symbol], [Sec Name], [Sell Name], [Total Shares], [Total Cost], "
                     "[Basis Per Share] FROM [BA Secs] ORDER BY rowid");
// Ordered by Block No, so expected lists follow the order in which the run wrote the blocks.
const QString BlocksQuery
    = QStringLiteral("SELECT [Sec Symbol], [Port Name], [Block ID], [Date Acqrd] FROM [BA Blocks] "
                     "ORDER BY [Block No]");
// Sale Price holds the proceeds of the whole sale, and Cost includes the sale's fee. In
// buyAndSell, 4 shares sold for 50 with a 0.5 fee give Cost 40.4 + 0.5 = 40.9 and GainLoss 50 -
// 40.9 = 9.1.
const QString SchedDQuery
    = QStringLiteral("SELECT [Date Acqrd], [Date Sold], Shares, [Sec Symbol], [Sale Price], Cost, "
                     "GainLoss, [Long Term] FROM [Sched D] ORDER BY rowid");

// A block's or pool's rows: label, TransNo, text, date, acquired, shares, sale price, total shares,
// cost, total cost, fee, basis per share.
QString transQuery(const QString& where = QString())
{
    // The optional condition goes after the join with its own WHERE; an empty one keeps all rows.
    // transQuery("b.[Sec Symbol] = 'AVG2'") reads "... ON b.[Block No] = t.[Block No] WHERE b.[Sec
    // Symbol] = 'AVG2' ORDER BY ...". Block, date, then TransNo give the rows a fixed order to
    // compare against.
    return QStringLiteral(
               "SELECT b.[Block ID], t.TransNo, t.[Transaction], t.[Date], t.[Date Acqrd], t.Shares, "
               "t.[Sale Price], t.[Total Shares], t.Cost, t.[Total Cost], t.Fee, t.[Basis Per Share] "
               "FROM [BA Trans] t JOIN [BA Blocks] b ON b.[Block No] = t.[Block No] ")
        + (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where)
        + QStringLiteral(" ORDER BY t.[Block No], t.[Date], t.TransNo");
}

// Reduces each SecsQuery row to symbol|shares|cost by joining section 0 with sections 3 to 4,
// which section returns with their separator between them. "ALPH|Alpha Fund|FIFO|6|60.6|10.1"
// becomes "ALPH|6|60.6".
QStringList symbolsOf(const QStringList& secs)
{
    QStringList symbols;
    for (const QString& row : secs) {
        symbols << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                + row.section(QLatin1Char('|'), 3, 4);
    }
    return symbols;
}

// AAA of Growth under the method: a block bought in 2004 and one bought on 01/03/2005 of which some
// shares are sold on 06/01/2005; gives the later block's number.
std::int32_t addSoldBlock(BasisWorld& w, double cost, double shares, double sold, double price,
                          int method = 1)
{
    w.addPortfolio(QStringLiteral("Growth"));
    const auto sec = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AAA"), method);
    // The 2004 block of 5 shares for 50 comes first, so the block returned is the security's
    // second, with Block ID 01/03/2005-1.
    w.buy(sec, QDate(2004, 2, 2), 50, 5);
    const auto block = w.buy(sec, QDate(2005, 1, 3), cost, shares);
    w.sell(block, QDate(2005, 6, 1), sold, price);
    // Commits what w.rows holds and drops it, so the rows are in the taxpayer file before callers
    // overwrite them with SQL or through another program.
    w.rows->Commit();
    w.rows.reset();
    return block;
}

// ALPH (oldest first) in portfolio Growth: 10 shares bought on 01/10/2005, 4 of them sold on 06/01/2005.
void addAlphaSale(BasisWorld& w)
{
    w.addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"));
    w.addPortfolio(QStringLiteral("Growth"));
    const auto alpha = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), 1);
    // A fee of 1 on a cost of 100 gives the block a cost of 101 and a basis of 10.1 a share, as
    // buyAndSell and datesWithATime expect.
    const auto block = w.buy(alpha, QDate(2005, 1, 10), 100, 10, 1);
    // 50 is the sale's whole proceeds and 0.5 its fee. The 4 shares at 10.1 take 40.4 of the cost,
    // leaving 6 shares and 60.6.
    w.sell(block, QDate(2005, 6, 1), 4, 50, 0.5);
}

QByteArray taxpayerBytes()
{
    // The whole taxpayer file at gdbClient's path, or an empty array when it cannot be opened, so
    // two reads can be compared byte for byte.
    QFile f(gdbClient.Name());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The run over a taxpayer file another program damaged fails with one warning of that error number,
// which names the place; the program goes on, nothing is reported and the taxpayer file is as it
// was. A run over the security shows it first.
void expectRunFailsNaming(BasisWorld& w, int scope, int kind, int error, const QString& place,
                          const QString& wayOut = QString())
{
    // Taken before the run, to show at the end that the failing run wrote nothing to the taxpayer
    // file.
    const QByteArray before = taxpayerBytes();
    // A security run works on the selected security of the open portfolio, so the Growth/AAA
    // holding that addSoldBlock made is chosen first. The taxpayer scope needs no choice.
    if (scope == BASIS_SCOPE_SECURITY) {
        w.openPortfolio(QStringLiteral("Growth"));
        w.selectSecurity(QStringLiteral("AAA"));
    }

    // Exactly one box titled "Warning!", with OK only and the exclamation icon, whose text holds
    // the error number in this exact spacing; it is answered with OK. Any other box makes
    // script.mismatches() non-empty.
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Error Number:   %1\n").arg(error),
                                    vbOKOnly + vbExclamation, vbOK);
    // The run reports the failure by returning false; the endProcessCalls check of 0 below
    // confirms the program was not ended.
    QVERIFY(!w.run(std::int16_t(scope), YearEnd2005, std::int16_t(kind)));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    // The last text asked is the scripted warning box.
    const QString shown = w.script.asked().last();
    QVERIFY2(shown.contains(place), qPrintable(shown + QStringLiteral("\nwanted: ") + place));
    // The way out is the box's last paragraph, after the final blank line. With the default empty
    // wayOut this check holds for any text.
    QVERIFY2(shown.section(QStringLiteral("\n\n"), -1).contains(wayOut),
             qPrintable(shown + QStringLiteral("\nwanted: ") + wayOut));
    // None of the four tables the run writes keeps a row, so nothing of a partial computation
    // survives the failure.
    for (const char* written : { "BA Secs", "BA Blocks", "BA Trans", "Sched D" }) {
        QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(written))),
                 QStringList { "0" });
    }
    QCOMPARE(taxpayerBytes(), before);
}

} // namespace

// Each test function and its _data function is a private slot, which QTest runs in the order
// declared.
class TestRptBasd : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    // Releases the world worldFor kept, after the last test function.
    void cleanupTestCase() { m_world.reset(); }
    void buyAndSell();
    void datesWithATime_data();
    void datesWithATime();
    void scopes_data();
    void scopes();
    void methodPrompt_data();
    void methodPrompt();
    void taxYear();
    void averageCostPools();
    void failures_data();
    void failures();
    void centralFileBusy();
    void unreadableRows_data();
    void unreadableRows();
    void rowsOutsideTheirBlocks_data();
    void rowsOutsideTheirBlocks();
    void blockWithoutItsPurchase_data();
    void blockWithoutItsPurchase();
    void basisPerShareStored_data();
    void basisPerShareStored();
    void shareCountsOutOfRange_data();
    void shareCountsOutOfRange();
    void shareCountJustInside_data();
    void shareCountJustInside();
    void securitiesKeptTogether_data();
    void securitiesKeptTogether();

private:
    // A world kept from one data row of a test function to the next, built for the first.
    BasisWorld& worldFor(const char* test, const std::function<void(BasisWorld&)>& build)
    {
        // A world is rebuilt when there is none or it was built for another test name. build runs
        // once, before the first data row, and a QVERIFY failing inside it returns from the lambda
        // only.
        if (!m_world || m_worldFor != test) {
            m_world.reset();
            m_world = std::make_unique<BasisWorld>();
            m_worldFor = test;
            build(*m_world);
        }
        return *m_world;
    }
    // Owns the shared world; it is replaced on a change of test and released in cleanupTestCase.
    std::unique_ptr<BasisWorld> m_world;
    // Name of the test the world was built for, compared with the const char* given to worldFor.
    QByteArray m_worldFor;
};

void TestRptBasd::buyAndSell()
{
    BasisWorld w;
    addAlphaSale(w);
    // Method 0 yields "Specific Identification" in BA Secs. BETA has no central record, so its
    // name comes out as the missing-symbol text.
    const auto beta = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("BETA"), 0);
    w.buy(beta, QDate(2005, 2, 1), 10, 3);

    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_AND_SCHEDD_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.report(QStringLiteral("SELECT [Usage Count] FROM [Usage]")), QStringList { "7" });
    QCOMPARE(w.report(QStringLiteral("SELECT * FROM [BA Info]")),
             QStringList { "John Smith|SMITH|IRA  |12/31/2005|Taxpayer" });
    // Each Block ID is the purchase date with "-1" after it.
    QCOMPARE(w.report(BlocksQuery),
             QStringList({ "ALPH|Growth|01/10/2005-1|01/10/2005", "BETA|Growth|02/01/2005-1|02/01/2005" }));
    // For the Sell row: -4 shares leave 6, cost -40.4 (4 x 10.1), and total cost 101 - 40.4 =
    // 60.6. The basis stays 10.1, and the fee 0.5 stays on the row.
    QCOMPARE(w.report(transQuery()),
             QStringList({ "01/10/2005-1|0|Buy|01/10/2005|01/10/2005|10|0|10|101|101|1|10.1",
                           "01/10/2005-1|1|Sell|06/01/2005|01/10/2005|-4|50|6|-40.4|60.6|0.5|10.1",
                           "02/01/2005-1|0|Buy|02/01/2005|02/01/2005|3|0|3|10|10|0|3.3333" }));
    QCOMPARE(w.report(SchedDQuery), QStringList { "01/10/2005|06/01/2005|4|ALPH|50|40.9|9.1|0" });
    // BA Secs keeps BETA's basis per share at full precision, 10/3, while BA Trans stores it at
    // four places as 3.3333.
    QCOMPARE(w.report(SecsQuery),
             QStringList({ "ALPH|Alpha Fund|FIFO|6|60.6|10.1",
                           "BETA|SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE|Specific Identification|3|10|"
                           "3.33333333333333" }));
    // The help bar starts with the preparing text and ends with "please wait...". The gauge starts
    // at 0, and its last two values are 100 and then -1.
    QCOMPARE(w.window.helpBar.first(), QStringLiteral("Preparing to calculate..."));
    QCOMPARE(w.window.helpBar.last(), QStringLiteral("please wait..."));
    QCOMPARE(w.window.gauge.first(), 0.0f);
    QCOMPARE(w.window.gauge.mid(w.window.gauge.size() - 2), QList<float>({ 100.0f, -1.0f }));
}

void TestRptBasd::datesWithATime_data()
{
    QTest::addColumn<QString>("form"); // the stored text of a day, %1 standing for "yyyy-MM-dd"
    QTest::newRow("a T and seconds") << "%1T12:00:00";
    QTest::newRow("a T and milliseconds") << "%1T12:00:00.000";
    QTest::newRow("a blank and minutes") << "%1 12:00";
}

// Another tool wrote the dates with a time of day in a common form: the run reads each as its day.
void TestRptBasd::datesWithATime()
{
    QFETCH(QString, form);
    BasisWorld w;
    addAlphaSale(w);
    // Commits and drops the writer, so the other program's updates act on rows already in the
    // file.
    w.rows->Commit();
    w.rows.reset();
    // QString::arg with three arguments fills %1, %2 and %3 in one pass, so the form's own %1
    // reaches the SQL. For Buy and "%1 12:00" this gives UPDATE [Buy] SET [Date] = replace('%1
    // 12:00', '%1', [Date]), which turns 2005-01-10 into "2005-01-10 12:00".
    for (const char* table : { "Blocks", "Buy", "Sell" }) {
        // Each update must return an empty string from executeAsOtherProgram.
        QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                       QStringLiteral("UPDATE [%1] SET [Date] = replace('%2', '%3', [Date])")
                                           .arg(QLatin1String(table), form, QStringLiteral("%1"))),
                 QString());
    }

    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_AND_SCHEDD_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    // No box at all: the dates with a time of day are read without a warning.
    QCOMPARE(w.script.asked(), QStringList());
    QCOMPARE(w.report(BlocksQuery), QStringList { "ALPH|Growth|01/10/2005-1|01/10/2005" });
    QCOMPARE(w.report(transQuery()),
             QStringList({ "01/10/2005-1|0|Buy|01/10/2005|01/10/2005|10|0|10|101|101|1|10.1",
                           "01/10/2005-1|1|Sell|06/01/2005|01/10/2005|-4|50|6|-40.4|60.6|0.5|10.1" }));
    QCOMPARE(w.report(SchedDQuery), QStringList { "01/10/2005|06/01/2005|4|ALPH|50|40.9|9.1|0" });
}

void TestRptBasd::scopes_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("chosen"); // the open portfolio or the selected symbol
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("secs"); // symbol|shares|cost
    QTest::addColumn<QStringList>("portfolios"); // of the blocks

    // Scope 0 is the taxpayer, 1 the open portfolio, 2 the selected security. Over the taxpayer,
    // ALPH adds its Growth and "*" blocks: 10 + 20 shares and 100 + 200 cost.
    QTest::newRow("taxpayer") << 0 << QString() << "Taxpayer"
                              << QStringList { "*|1|5", "ALPH|30|300", "BETA|30|300" }
                              << QStringList { "Growth", "*", "Growth", "G[#?]" };
    QTest::newRow("portfolio") << 1 << "Growth"
                               << "Portfolio" << QStringList { "*|1|5", "ALPH|10|100" }
                               << QStringList { "Growth", "Growth" };
    // A portfolio whose name holds wildcard characters matches only the portfolio of exactly that
    // name: "*" brings ALPH's 20 shares alone.
    QTest::newRow("portfolio named *") << 1 << "*"
                                       << "Portfolio" << QStringList { "ALPH|20|200" } << QStringList { "*" };
    QTest::newRow("portfolio named G[#?]")
        << 1 << "G[#?]"
        << "Portfolio" << QStringList { "BETA|30|300" } << QStringList { "G[#?]" };
    // The portfolio name matches regardless of letter case: "growth" gives Growth's rows.
    QTest::newRow("portfolio in other letter case")
        << 1 << "growth"
        << "Portfolio" << QStringList { "*|1|5", "ALPH|10|100" } << QStringList { "Growth", "Growth" };
    // A security run covers the symbol in every portfolio, so ALPH's blocks in "*" and in Growth,
    // but not the security named "*".
    QTest::newRow("security") << 2 << "ALPH"
                              << "Security" << QStringList { "ALPH|30|300" } << QStringList { "*", "Growth" };
    // The symbol "*" selects only the security of that name: one share for 5.
    QTest::newRow("security named *") << 2 << "*"
                                      << "Security" << QStringList { "*|1|5" } << QStringList { "Growth" };
}

void TestRptBasd::scopes()
{
    QFETCH(int, scope);
    QFETCH(QString, chosen);
    QFETCH(QString, type);
    QFETCH(QStringList, secs);
    QFETCH(QStringList, portfolios);

    // Built once for all rows; the first run and the two writes below come before the first row's
    // own run.
    BasisWorld& w = worldFor("scopes", [](BasisWorld& w) {
        for (const char* port : { "Growth", "*", "G[#?]" }) {
            w.addPortfolio(QLatin1String(port));
        }
        // Holdings, all under method 1: ALPH in Growth, 10 shares for 100; "*" in Growth, 1 for 5;
        // ALPH in "*", 20 for 200; BETA in "G[#?]", 30 for 300.
        w.buy(w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), 1), QDate(2005, 1, 3), 100, 10);
        w.buy(w.addSecurity(QStringLiteral("Growth"), QStringLiteral("*"), 1), QDate(2005, 1, 3), 5, 1);
        w.buy(w.addSecurity(QStringLiteral("*"), QStringLiteral("ALPH"), 1), QDate(2004, 1, 3), 200, 20);
        w.buy(w.addSecurity(QStringLiteral("G[#?]"), QStringLiteral("BETA"), 1), QDate(2005, 1, 3), 300, 30);
        // A run before each row's, and a table the basis run does not write: a run leaves no rows
        // of the one before, and the other table's rows alone.
        QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT));
        // A new client name, so BA Info showing "Second Run" proves that each row's run writes it
        // afresh.
        w.window.client.insert(QStringLiteral("[Client Name]"), QStringLiteral("Second Run"));
        Database report = gwsMain->OpenDatabase(gsReportFile);
        // A row in a table the basis run does not write; a later check expects it to survive each
        // row's run.
        report.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [Portfolio Report] ([Port Name]) VALUES ('kept')")));
        report.Close();
    });
    // A portfolio run needs the portfolio open, and a security run needs the symbol selected.
    if (scope == 1) {
        w.openPortfolio(chosen);
    } else if (scope == 2) {
        w.selectSecurity(chosen);
    }
    QVERIFY(w.run(std::int16_t(scope), YearEnd2005, BASIS_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(symbolsOf(w.report(SecsQuery)), secs);
    QCOMPARE(w.report(QStringLiteral("SELECT [Port Name] FROM [BA Blocks] ORDER BY [Block No]")), portfolios);
    QCOMPARE(w.report(QStringLiteral("SELECT [Client Name], Type FROM [BA Info]")),
             QStringList { QStringLiteral("Second Run|") + type });
    // Only purchases were made, so BA Trans holds one row per block listed.
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Trans]")),
             QStringList { QString::number(portfolios.size()) });
    // Usage holds a single row, even after the shared world's several runs.
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [Usage]")), QStringList { "1" });
    QCOMPARE(w.report(QStringLiteral("SELECT [Port Name] FROM [Portfolio Report]")), QStringList { "kept" });
}

void TestRptBasd::methodPrompt_data()
{
    QTest::addColumn<int>("kind");
    // An answer of 10 or more, other than 255, is a method code plus 10 with the option ticked. So
    // 11 is method 1 ticked, 265 is 255 ticked, and 255 alone cancels.
    QTest::addColumn<QList<int>>("answers"); // method codes; 10 more ticks the option
    QTest::addColumn<QStringList>("prompted"); // symbols asked about
    QTest::addColumn<QStringList>("secs"); // symbol|sell name

    // CCC has method 0 and keeps "Specific Identification"; the others have no method and take the
    // one answered.
    const QStringList all = { "AAA|FIFO", "BBB|FIFO", "CCC|Specific Identification", "DDD|FIFO" };
    // Three unticked answers of 1: AAA, BBB and DDD are each asked in turn, and all get FIFO.
    QTest::newRow("asked for each") << 1 << QList<int> { 1, 1, 1 } << QStringList { "AAA", "BBB", "DDD" }
                                    << all;
    // Ticking the first answer applies it to BBB and DDD without asking, so one prompt yields
    // three FIFO rows.
    QTest::newRow("ticked, asked once") << 3 << QList<int> { 11 } << QStringList { "AAA" } << all;
    // A ticked 2 gives AAA, BBB and DDD "Average Cost - Single Cat.", again from one prompt.
    QTest::newRow("ticked for average cost")
        << 3 << QList<int> { 12 } << QStringList { "AAA" }
        << QStringList { "AAA|Average Cost - Single Cat.", "BBB|Average Cost - Single Cat.",
                         "CCC|Specific Identification", "DDD|Average Cost - Single Cat." };
    // Cancelling (255) on BBB leaves BBB out of BA Secs, while AAA gets 1 (FIFO) and DDD gets 3
    // (Average Cost - Double Cat.).
    QTest::newRow("cancel skips only that symbol")
        << 1 << QList<int> { 1, 255, 3 } << QStringList { "AAA", "BBB", "DDD" }
        << QStringList { "AAA|FIFO", "CCC|Specific Identification", "DDD|Average Cost - Double Cat." };
    // A ticked cancel (265) drops AAA but is not carried to the others: BBB and DDD are still
    // asked.
    QTest::newRow("ticked cancel asks again")
        << 1 << QList<int> { 265, 1, 1 } << QStringList { "AAA", "BBB", "DDD" }
        << QStringList { "BBB|FIFO", "CCC|Specific Identification", "DDD|FIFO" };
    // A Schedule D run asks nothing and leaves out the securities without a method, keeping only
    // CCC.
    QTest::newRow("schedule D skips without asking")
        << 2 << QList<int>() << QStringList() << QStringList { "CCC|Specific Identification" };
}

void TestRptBasd::methodPrompt()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, prompted);
    QFETCH(QStringList, secs);

    BasisWorld& w = worldFor("methodPrompt", [](BasisWorld& w) {
        w.addPortfolio(QStringLiteral("Growth"));
        for (const char* symbol : { "AAA", "BBB", "CCC", "DDD" }) {
            const QString s = QLatin1String(symbol);
            // Method 255 leaves AAA, BBB and DDD without a method, so a basis run asks for one.
            w.buy(w.addSecurity(QStringLiteral("Growth"), s, s == QLatin1String("CCC") ? 0 : 255),
                  QDate(2005, 1, 3), 100, 10);
        }
    });
    // The rows share the world, so earlier rows' prompts and levels are dropped before this row's
    // answers are queued.
    w.prompts.clear();
    w.promptLevels.clear();
    for (int a : answers) {
        // Decodes the data column: 12 queues answer 2 ticked, 265 queues 255 ticked, and 255
        // queues a plain cancel.
        w.answerPrompt(std::int16_t(a >= 10 && a != 255 ? a - 10 : a), a >= 10 && a != 255);
    }
    QVERIFY2(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, std::int16_t(kind)),
             qPrintable(w.script.asked().join("\n")));
    QStringList expected;
    for (const QString& s : prompted) {
        // The text BasisWorld records for a prompt about symbol s.
        expected << QStringLiteral("1|Security: %1|Use for all Securities without Sells").arg(s);
    }
    QCOMPARE(w.prompts, expected);
    for (int level : w.promptLevels) {
        QCOMPARE(level, 1); // the prompt is the one question asked within the transaction
    }
    QStringList names;
    for (const QString& row : w.report(SecsQuery)) {
        // Symbol and Sell Name, columns 0 and 2 of SecsQuery.
        names << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.section(QLatin1Char('|'), 2, 2);
    }
    QCOMPARE(names, secs);
    QCOMPARE(w.script.mismatches(), QString());

    // A ticked answer lasts for its run only.
    if (!prompted.isEmpty()) {
        // One ticked FIFO answer is queued. If the earlier tick still held, the run would ask
        // nothing; exactly one prompt shows the run asked afresh and this tick covered the rest.
        w.prompts.clear();
        w.answerPrompt(1, true);
        QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, std::int16_t(kind)));
        QCOMPARE(w.prompts.size(), 1);
    }
}

void TestRptBasd::taxYear()
{
    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    const auto sec = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), 1);
    // 10 shares for 100, a basis of 10 a share.
    const auto block = w.buy(sec, QDate(2004, 6, 1), 100, 10);
    // The sales are entered out of date order. This 2006 sale falls after the 12/31/2005 year end
    // and does not appear in BA Trans.
    w.sell(block, QDate(2006, 1, 1), 1, 20);
    // Listed in BA Trans, but sold before 2005, so it has no Schedule D row.
    w.sell(block, QDate(2004, 12, 31), 2, 30);
    w.sell(block, QDate(2005, 1, 1), 2, 30);
    w.sell(block, QDate(2005, 1, 1), 1, 16);
    // A purchase after the year end adds no block.
    w.buy(sec, QDate(2006, 1, 1), 100, 10);

    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_AND_SCHEDD_REPORT));
    QCOMPARE(w.report(BlocksQuery), QStringList { "ALPH|Growth|06/01/2004-1|06/01/2004" });
    // Rows come out by date, the 12/31/2004 sale first, each costed at 10 a share: 2 shares cost
    // 20 and 1 share 10, leaving 5 shares and 50.
    QCOMPARE(w.report(transQuery()),
             QStringList({ "06/01/2004-1|0|Buy|06/01/2004|06/01/2004|10|0|10|100|100|0|10",
                           "06/01/2004-1|1|Sell|12/31/2004|06/01/2004|-2|30|8|-20|80|0|10",
                           "06/01/2004-1|2|Sell|01/01/2005|06/01/2004|-2|30|6|-20|60|0|10",
                           "06/01/2004-1|3|Sell|01/01/2005|06/01/2004|-1|16|5|-10|50|0|10" }));
    // Only the two 2005 sales appear: proceeds 30 less cost 20 give 10, and 16 less 10 give 6.
    QCOMPARE(
        w.report(SchedDQuery),
        QStringList({ "06/01/2004|01/01/2005|2|ALPH|30|20|10|0", "06/01/2004|01/01/2005|1|ALPH|16|10|6|0" }));
    QCOMPARE(symbolsOf(w.report(SecsQuery)), QStringList { "ALPH|5|50" });
}

void TestRptBasd::averageCostPools()
{
    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    w.addPortfolio(QStringLiteral("Income"));
    // Method 2 pools AVG1's basis in one pool, named "Average Cost".
    const auto single = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AVG1"), 2);
    // 10 shares for 100 with a fee of 1, so 101 goes to the pool.
    const auto a = w.buy(single, QDate(2004, 3, 1), 100, 10, 1);
    w.buy(single, QDate(2004, 9, 1), 120, 10);
    // Sold from block a, yet the sale appears on the pool at the pool's basis.
    w.sell(a, QDate(2005, 6, 1), 5, 70, 0.5);
    // Method 3 splits AVG2's basis between a Short Term Cost pool and a Long Term Cost pool.
    const auto twofold = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AVG2"), 3);
    w.sell(w.buy(twofold, QDate(2004, 3, 15), 100, 10), QDate(2005, 5, 10), 4, 60);
    w.buy(w.addSecurity(QStringLiteral("Income"), QStringLiteral("INC"), 1), QDate(2005, 2, 1), 50, 5);

    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_AND_SCHEDD_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    // In Block No order, AVG1 has one pool block and AVG2 two, all under the Pools portfolio with
    // the dates written here, then the bought blocks.
    QCOMPARE(
        w.report(BlocksQuery),
        QStringList({ "AVG1|" + Pools + "|Average Cost|01/01/1900", "AVG1|Growth|03/01/2004-1|03/01/2004",
                      "AVG1|Growth|09/01/2004-1|09/01/2004", "AVG2|" + Pools + "|Short Term Cost|01/01/1900",
                      "AVG2|" + Pools + "|Long Term Cost|12/31/9999", "AVG2|Growth|03/15/2004-1|03/15/2004",
                      "INC|Income|02/01/2005-1|02/01/2005" }));
    // The blocks keep their shares; their basis moves to the pools.
    QCOMPARE(
        w.report(transQuery(QStringLiteral("b.[Sec Symbol] = 'AVG2' AND b.[Port Name] = 'Growth'"))),
        QStringList({ "03/15/2004-1|0|Buy|03/15/2004|03/15/2004|10|0|10|100|100|0|10",
                      "03/15/2004-1|1|Xfer to Block:Short Term Cost|03/15/2004|03/15/2004|0|0|10|-100|0|0|0",
                      "03/15/2004-1|2|Sell|05/10/2005|03/15/2004|-4|60|6|0|0|0|0" }));
    // The AVG1 pool takes 101 and then 120: 221 for 20 shares, 11.05 a share. The 5-share sale
    // costs 5 x 11.05 = 55.25, leaving 165.75 for 15 shares. AVG2 moves to the long-term pool on
    // 03/16/2005, a year and a day after 03/15/2004, and the 4 shares sold there cost 40.
    QCOMPARE(
        w.report(transQuery(QStringLiteral("b.[Port Name] = '") + Pools + QLatin1Char('\''))),
        QStringList({
            "Average Cost|0|Xfer from Block:03/01/2004-1|03/01/2004|03/01/2004|10|0|10|101|101|0|10.1",
            "Average Cost|1|Xfer from Block:09/01/2004-1|09/01/2004|09/01/2004|10|0|20|120|221|0|11.05",
            "Average Cost|2|Sell|06/01/2005|03/01/2004|-5|70|15|-55.25|165.75|0.5|11.05",
            "Short Term Cost|0|Xfer from Block:03/15/2004-1|03/15/2004|03/15/2004|10|0|10|100|100|0|10",
            "Short Term Cost|1|Xfer to Block:Long Term Cost|03/16/2005|03/15/2004|-10|0|0|-100|0|0|0",
            "Long Term Cost|0|Xfer from Block:Short Term Cost|03/16/2005|03/15/2004|10|0|10|100|100|0|10",
            "Long Term Cost|1|Sell|05/10/2005|03/15/2004|-4|60|6|-40|60|0|10",
        }));
    // The fee is added to cost here: 55.25 + 0.5 = 55.75, and 70 - 55.75 = 14.25. The last column
    // holds -1 for these sales, where the other tests show 0.
    QCOMPARE(w.report(SchedDQuery),
             QStringList({ "03/01/2004|06/01/2005|5|AVG1|70|55.75|14.25|-1",
                           "03/15/2004|05/10/2005|4|AVG2|60|40|20|-1" }));
    QCOMPARE(w.report(QStringLiteral("SELECT [Sec Symbol], [Sell Name], [Total Shares], [Total Cost], "
                                     "[Basis Per Share] FROM [BA Secs] ORDER BY rowid")),
             QStringList({ "AVG1|Average Cost - Single Cat.|15|165.75|11.05",
                           "AVG2|Average Cost - Double Cat.|6|60|10", "INC|FIFO|5|50|10" }));

    // A symbol the portfolio does not hold keeps its empty pools, and nothing else.
    w.openPortfolio(QStringLiteral("Income"));
    // The Income portfolio holds neither AVG1 nor AVG2.
    QVERIFY(w.run(BASIS_SCOPE_PORTFOLIO, YearEnd2005, BASIS_REPORT));
    QCOMPARE(w.report(BlocksQuery),
             QStringList({ "AVG1|" + Pools + "|Average Cost|01/01/1900",
                           "AVG2|" + Pools + "|Short Term Cost|01/01/1900",
                           "AVG2|" + Pools + "|Long Term Cost|12/31/9999",
                           "INC|Income|02/01/2005-1|02/01/2005" }));
    // The single row is INC's purchase; the pools carry no transactions.
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Trans]")), QStringList { "1" });
    QCOMPARE(symbolsOf(w.report(SecsQuery)), QStringList { "INC|5|50" });
}

void TestRptBasd::failures_data()
{
    QTest::addColumn<int>("fault"); // 0 none, 1 an unknown method code, 2 a transaction without a date
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("securities");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // a fragment of the box shown
    QTest::addColumn<bool>("ended");

    // Method 7 is no method the run knows, and its error box names the code.
    QTest::newRow("an unknown method") << 1 << 3 << true << "Error!"
                                       << "Invalid Sell Method(7) in CalcTransactions" << false;
    // The place names the Buy row whose Date the test empties, with Unique ID 2.
    QTest::newRow("an unreadable transaction")
        << 2 << 3 << true << "Warning!"
        << "(file SMIT0101.mdb, table Buy, row Unique ID 2, field Date)\nLocation:           CalcSecurities"
        << false;
    // With no securities, the box names the report kind: kind 1 the basis report, kind 2 Schedule
    // D.
    QTest::newRow("no securities, basis")
        << 0 << 1 << false << "No Securities"
        << "There are no Securities in this Client File to run a Basis Report for." << false;
    QTest::newRow("no securities, schedule D")
        << 0 << 2 << false << "No Securities"
        << "There are no Securities in this Client File to run a Schedule D Report for." << false;
    // Securities exist, but under fault 0 both have method 255, and a Schedule D run finds none to
    // report.
    QTest::newRow("none has a method")
        << 0 << 2 << true << "No Securities"
        << "There are no securities, that have Sales, to run a Schedule D Report for." << false;
}

void TestRptBasd::failures()
{
    QFETCH(int, fault);
    QFETCH(int, kind);
    QFETCH(bool, securities);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, ended);

    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    if (securities) {
        // The fault-free row gives both securities method 255. The faults use method 1, so only
        // the damage fails the run.
        const int method = fault == 0 ? 255 : 1;
        w.buy(w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AAA"), method), QDate(2005, 1, 3), 100,
              10);
        const auto bad
            = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("BBB"), fault == 1 ? 7 : method);
        const auto block = w.buy(bad, QDate(2005, 1, 3), 100, 10);
        if (fault == 2) {
            // Empties the date of BBB's purchase directly through gdbClient.
            gdbClient.Execute(
                SqlStatement(QStringLiteral("UPDATE [Buy] SET [Date] = NULL WHERE [Block No] = :b"),
                             { { QStringLiteral("b"), block } }));
        }
    }
    // The box's icon follows the fault: critical for the unknown method, exclamation for the
    // unreadable row, information for the no-securities boxes.
    w.script.expectMsgBoxContaining(title, text,
                                    ended            ? vbOKOnly + vbCritical
                                        : fault == 1 ? vbOKOnly + vbCritical
                                        : fault == 2 ? vbOKOnly + vbExclamation
                                                     : vbOKOnly + vbInformation,
                                    vbOK);
    QVERIFY(!w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, std::int16_t(kind)));
    QCOMPARE(w.script.mismatches(), QString());
    // No row of this test ends the process.
    QCOMPARE(w.script.endProcessCalls(), ended ? 1 : 0);
    // The box came with the transaction ended, and nothing of the computation stayed.
    QCOMPARE(w.script.levels, QList<int> { 0 });
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Trans]")), QStringList { "0" });
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Blocks]")), QStringList { "0" });
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Secs]")), QStringList { "0" });
    QCOMPARE(w.report(QStringLiteral("SELECT [Usage Count] FROM [Usage]")), QStringList { "7" });
    QCOMPARE(w.report(QStringLiteral("SELECT [Client Code] FROM [BA Info]")), QStringList { "SMITH" });
    // The gauge ends at -1, and the help bar never reaches "please wait...", the text a successful
    // run ends with.
    QCOMPARE(w.window.gauge.last(), -1.0f);
    QVERIFY(!w.window.helpBar.contains(QStringLiteral("please wait...")));
}

// The central file held by another program: the run reads it before its transaction, fails once
// with the file's warning, keeps nothing of an earlier run and asks nothing more, not even the
// method prompt that a symbol without a method would bring.
void TestRptBasd::centralFileBusy()
{
    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    for (const char* symbol : { "AAA", "BBB", "CCC" }) {
        const QString s = QLatin1String(symbol);
        w.addCentral(s, s + QStringLiteral(" Fund"));
        // Only CCC has no method, so a successful run asks for one; the answer is queued before
        // it.
        w.buy(w.addSecurity(QStringLiteral("Growth"), s, s == QLatin1String("CCC") ? 255 : 1),
              QDate(2005, 1, 3), 100, 10);
    }
    w.answerPrompt(1, false);
    // A successful run first, so the failed run below is seen to clear what this one wrote.
    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT));
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Secs] WHERE [Sec Name] LIKE '% Fund'")),
             QStringList { "3" });

    sqlite3* other = nullptr;
    // A separate SQLite connection to the central file holds an exclusive transaction during the
    // next run.
    QCOMPARE(sqlite3_open(QFile::encodeName(gsCentralFile).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    w.script.expectMsgBoxContaining(QStringLiteral("Warning"), QStringLiteral("currently unavailable"),
                                    vbOKOnly + vbInformation, vbOK);
    // Drops the first run's levels, so the later check sees only this run's box.
    w.script.levels.clear();
    const bool done = w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT);
    // Releases the lock before any check, since a failing QVERIFY returns at once and would leave
    // the file held.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    QVERIFY(!done);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(w.script.levels, QList<int> { 0 });
    // Even BA Info and Usage, filled by the first run, are empty: nothing of the earlier run is
    // kept.
    for (const char* table : { "BA Secs", "BA Blocks", "BA Trans", "BA Info", "Usage" }) {
        QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(table))),
                 QStringList { "0" });
    }

    // Free again, the file serves the next run as before.
    w.answerPrompt(1, false);
    // The answer queued just before serves CCC's prompt, which comes again.
    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.report(QStringLiteral("SELECT [Sec Symbol], [Sec Name] FROM [BA Secs] ORDER BY 1")),
             QStringList({ "AAA|AAA Fund", "BBB|BBB Fund", "CCC|CCC Fund" }));
}

void TestRptBasd::unreadableRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error");
    // Each place gets three rows: NULL expects error 94, and both text and a blob expect 13.
    const QList<QPair<const char*, const char*>> places = {
        { "Buy", "Shares" },       { "Buy", "Cost" },    { "Sell", "Shares" }, { "Sell", "Sale Price" },
        { "Sell", "Date" },        { "Blocks", "Date" }, { "Buy", "Fee" },     { "Sell", "Fee" },
        { "Buy", "Date" },         { "Buy", "Type" },    { "Split", "Type" },  { "Split", "Pre Ratio" },
        { "Split", "Post Ratio" },
    };
    for (const auto& [table, field] : places) {
        QTest::addRow("%s %s Null", table, field) << table << field << "NULL" << 94;
        QTest::addRow("%s %s text", table, field) << table << field << "'many'" << 13;
        QTest::addRow("%s %s blob", table, field) << table << field << "X'00FF'" << 13;
    }
    // Ten-thousandths beyond 64 bits.
    QTest::newRow("Buy Cost 1e30") << "Buy"
                                   << "Cost"
                                   << "1e30" << 6;
    QTest::newRow("Sell Sale Price -1e300") << "Sell"
                                            << "Sale Price"
                                            << "-1e300" << 6;
    QTest::newRow("Blocks Block ID Null") << "Blocks"
                                          << "Block ID"
                                          << "NULL" << 94;
    // A kind no row of the table has, which the run would leave out.
    QTest::newRow("Buy Type 15") << "Buy"
                                 << "Type"
                                 << "15" << 13;
    QTest::newRow("Split Type 20") << "Split"
                                   << "Type"
                                   << "20" << 13;
    // Dates in no form the files know.
    QTest::newRow("Buy Date as the program shows it") << "Buy"
                                                      << "Date"
                                                      << "'01/03/2005'" << 13;
    QTest::newRow("Sell Date of no day") << "Sell"
                                         << "Date"
                                         << "'2005-06-31'" << 13;
    QTest::newRow("Blocks Date a number") << "Blocks"
                                          << "Date"
                                          << "38355" << 13;
}

// A value no tool of ours writes, put there with SQL: the run fails on its own with a message that
// names the file, the table and the row; the program goes on, nothing of the run is kept, and the
// taxpayer file is as it was.
void TestRptBasd::unreadableRows()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);

    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    const auto sec = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AAA"), 1);
    w.buy(sec, QDate(2004, 2, 2), 50, 5);
    const auto block = w.buy(sec, QDate(2005, 1, 3), 100, 10);
    w.sell(block, QDate(2005, 6, 1), 4, 50);
    // Blocks rows are named by Block No and the other tables' rows by Unique ID, matching the key
    // the message gives.
    const QString key
        = table == QLatin1String("Blocks") ? QStringLiteral("Block No") : QStringLiteral("Unique ID");
    // Commit and drop the writer before SQL changes the file.
    w.rows->Commit();
    w.rows.reset();
    // The holding has no split, so one is added for the damaged block before its field is
    // overwritten.
    if (table == QLatin1String("Split")) {
        gdbClient.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], "
                           "[Shares], [Prec Sort]) VALUES (:b, '2005-03-01', 11, 2, 1, 100, 60)"),
            { { QStringLiteral("b"), block } }));
    }
    // Overwrites the field on the table's rows of the damaged block: its one Buy, one Sell, the
    // added Split, or the Blocks row itself.
    gdbClient.Execute(SqlStatement(
        QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Block No] = :b").arg(table, field, stored),
        { { QStringLiteral("b"), block } }));
    // Reads back the row's key to build the place the message must name.
    Recordset row = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT [%1] FROM [%2] WHERE [Block No] = :b").arg(key, table),
                     { { QStringLiteral("b"), block } }),
        dbOpenSnapshot);
    const QString id = key + QLatin1Char(' ') + row.Fields(0).value().toString();
    row.Close();
    // For Sell Date, the place reads "(file <name>, table Sell, row Unique ID n, field Date)". A
    // Blocks row also gets its Sec ID and, unless its Block ID itself was damaged, "Block ID
    // 01/03/2005-1".
    QString place = QStringLiteral("(file SMIT0101.mdb, table %1, row %2").arg(table, id);
    if (table == QLatin1String("Blocks")) {
        place += QStringLiteral(", Sec ID %1").arg(sec);
        if (field != QLatin1String("Block ID")) {
            place += QStringLiteral(", Block ID 01/03/2005-1");
        }
    }
    place += QStringLiteral(", field %1)").arg(field);
    // As in taxpayerBytes: the file's bytes after the damage and before the run.
    const QByteArray before = [] {
        QFile f(gdbClient.Name());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Error Number:   %1\n").arg(error),
                                    vbOKOnly + vbExclamation, vbOK);
    QVERIFY(!w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QString shown = w.script.asked().last();
    QVERIFY2(shown.contains(place), qPrintable(shown + QStringLiteral("\nwanted: ") + place));
    // The way out: the row, its block, and the command that mends it or takes it out.
    const QString wayOut = shown.section(QStringLiteral("\n\n"), -1);
    // The way out names the row's security and portfolio.
    QVERIFY2(wayOut.contains(QLatin1String("of AAA (portfolio Growth)")), qPrintable(wayOut));
    // Sell and Split rows are taken out alone with Delete Transaction; a damaged Buy or Blocks row
    // points to Delete Block.
    const bool alone = table == QLatin1String("Sell") || table == QLatin1String("Split");
    QVERIFY2(wayOut.contains(alone ? QLatin1String("with Delete Transaction")
                                   : QLatin1String("with Delete Block")),
             qPrintable(wayOut));
    QCOMPARE(w.report(QStringLiteral("SELECT count(*) FROM [BA Trans]")), QStringList { "0" });
    QFile after(gdbClient.Name());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestRptBasd::rowsOutsideTheirBlocks_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("scope");
    // Each case is added twice, over the taxpayer and over the selected security, and must fail
    // the same way in both.
    for (const int scope : { int(BASIS_SCOPE_TAXPAYER), int(BASIS_SCOPE_SECURITY) }) {
        const char* over = scope == BASIS_SCOPE_TAXPAYER ? "the taxpayer" : "the security";
        // A fractional block number expects error 13, and block numbers that name no block expect
        // 3201.
        QTest::addRow("Sell Block No 1.5, over %s", over) << "Sell"
                                                          << "Block No"
                                                          << "1.5" << 13 << scope;
        QTest::addRow("Sell Block No -1, over %s", over) << "Sell"
                                                         << "Block No"
                                                         << "-1" << 3201 << scope;
        QTest::addRow("Buy Block No 0, over %s", over) << "Buy"
                                                       << "Block No"
                                                       << "0" << 3201 << scope;
        QTest::addRow("Buy Block No of no block, over %s", over) << "Buy"
                                                                 << "Block No"
                                                                 << "99999" << 3201 << scope;
        // 2147483648 is one more than the largest 32-bit signed integer and expects error 6.
        QTest::addRow("Sell Block No 2147483648, over %s", over) << "Sell"
                                                                 << "Block No"
                                                                 << "2147483648" << 6 << scope;
        QTest::addRow("Sell Prec Sort 40000, over %s", over) << "Sell"
                                                             << "Prec Sort"
                                                             << "40000" << 6 << scope;
        QTest::addRow("Sell Prec Sort 40.5, over %s", over) << "Sell"
                                                            << "Prec Sort"
                                                            << "40.5" << 13 << scope;
        // The minus sign is U+2212, not the ASCII hyphen, so the text is not a number.
        QTest::addRow("Sell Shares with a Unicode minus, over %s", over) << "Sell"
                                                                         << "Shares"
                                                                         << "'−25'" << 13 << scope;
    }
}

// A row taken to no block, to another block by rounding, or read as nothing: the run fails with
// the row named, whatever its scope; the program goes on and the taxpayer file is as it was.
void TestRptBasd::rowsOutsideTheirBlocks()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);
    QFETCH(int, scope);

    BasisWorld w;
    // The block's number; the table's row within it is looked up next.
    const std::int32_t block = addSoldBlock(w, 100, 10, 25, 50);
    // The Unique ID of the block's Buy or Sell row is read before its Block No changes, because
    // afterwards the row may belong to no block.
    Recordset row = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT [Unique ID] FROM [%1] WHERE [Block No] = :b").arg(table),
                     { { QStringLiteral("b"), block } }),
        dbOpenSnapshot);
    const QString id = row.Fields(0).value().toString();
    row.Close();
    // Written as an outside tool might, with the file's relations not enforced.
    QCOMPARE(
        executeAsOtherProgram(
            gdbClient.Name(),
            QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Unique ID] = %4").arg(table, field, stored, id)),
        QString());
    // For a Sell row with Unique ID n and field Block No, the place reads "(file <name>, table
    // Sell, row Unique ID n, field Block No)".
    expectRunFailsNaming(
        w, scope, BASIS_REPORT, error,
        QStringLiteral("(file SMIT0101.mdb, table %1, row Unique ID %2, field %3)").arg(table, id, field));
}

void TestRptBasd::blockWithoutItsPurchase_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("kind");
    QTest::newRow("basis analysis, the taxpayer") << int(BASIS_SCOPE_TAXPAYER) << int(BASIS_REPORT);
    QTest::newRow("basis analysis, the security") << int(BASIS_SCOPE_SECURITY) << int(BASIS_REPORT);
    QTest::newRow("Schedule D, the taxpayer") << int(BASIS_SCOPE_TAXPAYER) << int(SCHEDD_REPORT);
    QTest::newRow("Schedule D, the security") << int(BASIS_SCOPE_SECURITY) << int(SCHEDD_REPORT);
}

// A block whose purchase another program deleted, its sale left: no cost counts for the sale, so the
// run fails with the block named rather than report its whole proceeds as gain. The program goes on
// and the taxpayer file is as it was.
void TestRptBasd::blockWithoutItsPurchase()
{
    QFETCH(int, scope);
    QFETCH(int, kind);

    BasisWorld w;
    // 10.25 shares bought for 100 and all sold for 110, so one sale is left once the purchase
    // goes.
    const std::int32_t block = addSoldBlock(w, 100, 10.25, 10.25, 110);
    // The other program removes the purchase, and the Sell row stays.
    QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                   QStringLiteral("DELETE FROM [Buy] WHERE [Block No] = %1").arg(block)),
             QString());
    // The message names the Blocks row by its Block No under both scopes and both report kinds.
    expectRunFailsNaming(
        w, scope, kind, 3201,
        QStringLiteral("The block holds transactions but not its purchase. (file SMIT0101.mdb, "
                       "table Blocks, row Block No %1, field Block No)")
            .arg(block));
}

void TestRptBasd::basisPerShareStored_data()
{
    QTest::addColumn<double>("basisPerShare");
    QTest::addColumn<QString>("stored");
    // Four decimal places are kept: 10/3 gives 3.3333 and 2/3 gives 0.6667.
    QTest::newRow("10 / 3") << 10.0 / 3 << "3.3333";
    QTest::newRow("2 / 3") << 2.0 / 3 << "0.6667";
    // 0.03125 is exact in binary, so it lies exactly halfway between two ten-thousandths and goes
    // to the even 0.0312; 0.09375 goes up to the even 0.0938.
    QTest::newRow("a half, down to the even") << 0.03125 << "0.0312";
    QTest::newRow("a half, up to the even") << 0.09375 << "0.0938";
    // The tie goes to even for negatives too, not away from zero.
    QTest::newRow("negative") << -0.03125 << "-0.0312";
}

void TestRptBasd::basisPerShareStored()
{
    QFETCH(double, basisPerShare);
    QFETCH(QString, stored);
    // An empty world shared by the rows; only its report file's BA Trans is used.
    BasisWorld& w = worldFor("basisPerShareStored", [](BasisWorld&) {});
    // Called before the report file is opened directly below.
    w.closeReader();
    {
        Database report = gwsMain->OpenDatabase(gsReportFile);
        FillReport fill;
        // An appender for BA Trans with its fields; fill gathers any errors AddBATrans meets.
        ReportTable trans { TableAppender(report, QStringLiteral("BA Trans"), BATransFields()), &fill };
        // A Buy row of 3 shares, cost and total cost 10, with the data's basis per share given as
        // it is.
        QVERIFY(AddBATrans(trans, 1, 0, QStringLiteral("Buy"), QDate(2005, 1, 3), QDate(2005, 1, 3), 3, 3, {},
                           Currency::fromWhole(10), Currency::fromWhole(10), {}, basisPerShare));
        QVERIFY(!fill.HasError());
        trans.Close();
        report.Close();
    }
    // The newest row by rowid is this data row's; the rows of earlier data rows stay in the shared
    // file.
    QCOMPARE(w.report(QStringLiteral("SELECT [Basis Per Share] FROM [BA Trans] ORDER BY rowid DESC LIMIT 1")),
             QStringList { stored });
}

void TestRptBasd::shareCountsOutOfRange_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // SQL for the share count written over the row's
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("beyond"); // the count itself, whose message names the way out

    // Beyond any count a row may hold, whatever its money.
    const QList<QPair<const char*, const char*>> beyond = {
        { "Sell", "-1e20" }, { "Sell", "-1e308" }, { "Sell", "1e308" },
        { "Sell", "-1e15" }, { "Sell", "-1e999" }, { "Sell", "-1000000000000.5" },
        { "Buy", "1e13" },   { "Buy", "-1e308" },  { "Buy", "1000000000000" },
    };
    // Each runs under method 1 with both reports and expects the way out.
    for (const auto& [table, stored] : beyond) {
        QTest::addRow("%s Shares %s", table, stored)
            << table << stored << 1 << int(BASIS_AND_SCHEDD_REPORT) << true;
    }
    // The same count under average cost, in a Schedule D run.
    QTest::newRow("Sell Shares -1e20, average cost, Schedule D")
        << "Sell"
        << "-1e20" << 2 << int(SCHEDD_REPORT) << true;
    // In range, with money beyond what Currency holds: a sale of that many shares at about
    // $10,000,000,000 a share, a purchase whose basis per share would be $100,000,000,000,000,000.
    for (const int method : { 1, 2, 3 }) {
        // With 999,999,999,999.99 paid for 100 shares, about 10,000,000,000 a share, selling
        // 999,999,999,999 shares would take about 1e22 of cost.
        QTest::addRow("Sell Shares -999999999999, method %d", method)
            << "Sell"
            << "-999999999999" << method << int(BASIS_AND_SCHEDD_REPORT) << false;
        // A cost of about 1e12 over 0.00001 shares is about 1e17 a share.
        QTest::addRow("Buy Shares 0.00001, method %d", method)
            << "Buy"
            << "0.00001" << method << int(BASIS_REPORT) << false;
    }
}

// A share count beyond the bound, or one whose money Currency cannot hold, fails the run with Overflow
// and the row named (for a count beyond the bound, with the way out), under every sell method; the
// program goes on and nothing is written.
void TestRptBasd::shareCountsOutOfRange()
{
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(int, method);
    QFETCH(int, kind);
    QFETCH(bool, beyond);

    BasisWorld w;
    // 100 shares for 999,999,999,999.99 under the row's method, with 25 of them sold for 50.
    const std::int32_t block = addSoldBlock(w, 999'999'999'999.99, 100, 25, 50, method);
    // Writes the stored value over Shares of the block's row in the table. The returned number
    // serves as that row's Unique ID in the expected place.
    const std::int32_t id = Holdings::overwrite(gdbClient, table, QStringLiteral("Shares"), stored, block);
    // Error 6, with "Overflow" heading the place. Rows still in range pass an empty wayOut, which
    // any text contains.
    expectRunFailsNaming(
        w, BASIS_SCOPE_TAXPAYER, kind, 6,
        QStringLiteral("Overflow (file SMIT0101.mdb, table %1, row Unique ID %2, field Shares)")
            .arg(table)
            .arg(id),
        // The row's way out: a count beyond the bound is written anew, or the row taken out.
        !beyond ? QString()
            : table == QLatin1String("Buy")
            ? QStringLiteral("The row is the Buy of 01/03/2005 in Block 01/03/2005-1 "
                             "of AAA (portfolio Growth). Select it in the block's "
                             "Transaction List and enter its values again with Modify "
                             "Transaction, or select the block and delete it")
            : QStringLiteral("The row is the Sell of 06/01/2005 in Block 01/03/2005-1 "
                             "of AAA (portfolio Growth). Select it in the block's "
                             "Transaction List and enter its values again with Modify "
                             "Transaction, or take it out with Delete Transaction, or "
                             "with a Rollback of the block to a date before "
                             "06/01/2005."));
}

void TestRptBasd::shareCountJustInside_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("FIFO") << 1;
    QTest::newRow("average cost") << 2;
    QTest::newRow("average cost, double category") << 3;
}

// The largest sale a row may hold, at $10 a share, is costed to the cent.
void TestRptBasd::shareCountJustInside()
{
    QFETCH(int, method);
    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    const auto sec = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("AAA"), method);
    // 100 shares for 1000, 10 a share.
    const auto block = w.buy(sec, QDate(2005, 1, 3), 1000, 100);
    // Sells 999,999,999,999.99 shares, far more than the 100 bought.
    w.sell(block, QDate(2005, 6, 1), 999'999'999'999.99, 50);

    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_AND_SCHEDD_REPORT));
    QCOMPARE(w.script.mismatches(), QString());
    // Cost 999,999,999,999.99 x 10 = 9,999,999,999,999.9, and gain 50 - 9,999,999,999,999.9 =
    // -9,999,999,999,949.9.
    QCOMPARE(
        w.report(SchedDQuery),
        QStringList { "01/03/2005|06/01/2005|999999999999.99|AAA|50|9999999999999.9|-9999999999949.9|0" });
    // The security goes negative: 100 - 999,999,999,999.99 = -999,999,999,899.99 shares, and 1000
    // - 9,999,999,999,999.9 = -9,999,999,998,999.9 cost.
    QCOMPARE(w.report(QStringLiteral("SELECT [Total Shares], [Total Cost] FROM [BA Secs]")),
             QStringList { "-999999999899.99|-9999999998999.9" });
}

void TestRptBasd::securitiesKeptTogether_data()
{
    QTest::addColumn<QList<int>>("blocks"); // of each security in turn, each block bought and sold from
    QTest::addColumn<QString>("definition");

    // 18 securities of one to seven blocks each.
    const QList<int> small = { 1, 3, 6, 2, 5, 4, 1, 7, 3, 2, 6, 1, 4, 2, 5, 3, 1, 6 };
    QTest::newRow("securities that fit a page") << small << "BASIS_DT.RPT";
    // A second definition over the same holdings.
    QTest::newRow("held securities only") << small << "BASIS_DT_No0.RPT";
    // The fourth security, of 30 blocks, is the one longer than a page.
    QTest::newRow("one longer than a page among them")
        << QList<int> { 2, 5, 3, 30, 4, 6, 2, 7 } << "BASIS_DT.RPT";
}

// The basis detail over securities of many sizes: a security's lines go whole onto a new page where
// they fit one, so its "Held at" line never stands on a page without the security's own lines above
// it, and no page is left almost empty by one.
void TestRptBasd::securitiesKeptTogether()
{
    QFETCH(QList<int>, blocks);
    QFETCH(QString, definition);
    BasisWorld w;
    w.addPortfolio(QStringLiteral("Growth"));
    QStringList symbols;
    // Symbols of two digits, so that the report's order by symbol is the order of the list.
    for (int s = 0; s < blocks.size(); ++s) {
        // S10, S11 and so on, so all 18 symbols have two digits.
        const QString symbol = QStringLiteral("S%1").arg(s + 10);
        symbols << symbol;
        // A central name "Fund S10", which the report's title shows as "Fund S10 (S10)".
        w.addCentral(symbol, QStringLiteral("Fund ") + symbol);
        const auto sec = w.addSecurity(QStringLiteral("Growth"), symbol, 1);
        for (int b = 0; b < blocks[s]; ++b) {
            // Block b is bought 7*b days after 01/05/2004 for 100 + b with 10 shares, and 4 of
            // them are sold b days after 03/01/2005.
            const auto block = w.buy(sec, QDate(2004, 1, 5).addDays(7 * b), 100 + b, 10);
            w.sell(block, QDate(2005, 3, 1).addDays(b), 4, 60);
        }
    }
    QVERIFY(w.run(BASIS_SCOPE_TAXPAYER, YearEnd2005, BASIS_REPORT));
    // Closed before the report engine reads the report file.
    w.closeReader();
    // The definition file comes from the world's folder.
    std::unique_ptr<report::Report> rpt = report::Report::Open(QDir(w.folder.path()).filePath(definition));
    QVERIFY(rpt);
    // Points every table of the definition at the report file this run wrote.
    for (int i = 0; i < rpt->Tables().size(); ++i) {
        rpt->SetLocation(i, gsReportFile);
    }
    const report::DocumentPtr doc = rpt->Run(QDate(2006, 1, 2));
    // With three pages or fewer, too few securities would meet a page break.
    QVERIFY(doc->pageCount() > 3);

    // Where each security's title and its "Held at" line stand: page, and top on the page.
    QHash<QString, QList<std::pair<int, double>>> titles;
    QHash<QString, std::pair<int, double>> held;
    for (int p = 0; p < doc->pageCount(); ++p) {
        for (const report::PageItem& item : doc->pages[size_t(p)].items) {
            for (const QString& symbol : std::as_const(symbols)) {
                // A title is recorded each time it is printed, so a security continued on a new
                // page shows more than one.
                if (item.text.startsWith(QStringLiteral("Fund %1 (%1)").arg(symbol))) {
                    titles[symbol] << std::pair { p, item.rect.top() };
                } else if (item.text == QStringLiteral("Held at 12/31/2005, %1 in all").arg(symbol)) {
                    held.insert(symbol, { p, item.rect.top() });
                }
            }
        }
    }
    QStringList heldAlone;
    QStringList split;
    for (int s = 0; s < symbols.size(); ++s) {
        const QString& symbol = symbols[s];
        QVERIFY2(held.contains(symbol) && !titles[symbol].isEmpty(), qPrintable(symbol));
        const auto [page, top] = held[symbol];
        // Titled when some title of the security stands on the Held at line's page, above it.
        const bool titled = std::any_of(titles[symbol].begin(), titles[symbol].end(),
                                        [&](const auto& t) { return t.first == page && t.second < top; });
        if (!titled) {
            heldAlone << QStringLiteral("%1 on page %2").arg(symbol).arg(page + 1);
        }
        // A security of a few blocks is on one page, its title printed once, and it starts right
        // after the one before, or at the top of the next page.
        if (blocks[s] <= 7
            && (titles[symbol].size() != 1 || titles[symbol].first().first != page
                || (s > 0 && held[symbols[s - 1]].first < page - 1))) {
            // Suppose S11's Held at line is on page index 2 and S12's on index 4: then 2 < 4 - 1,
            // and S12 is flagged for a page left almost empty. Securities of more than seven
            // blocks are not checked here.
            split << QStringLiteral("%1 on pages %2 to %3")
                         .arg(symbol)
                         .arg(titles[symbol].first().first + 1)
                         .arg(page + 1);
        }
    }
    // Lists each security whose Held at line stands without its title above it on that page.
    QVERIFY2(heldAlone.isEmpty(),
             qPrintable(QStringLiteral("Held at without its security's lines: ")
                        + heldAlone.join(QStringLiteral(", "))));
    // Lists each small security that spans pages or leaves a page nearly empty.
    QVERIFY2(split.isEmpty(), qPrintable(QStringLiteral("Split: ") + split.join(QStringLiteral(", "))));
}

// QTEST_MAIN supplies main for the test class; the moc include compiles the Q_OBJECT code of a
// class declared in this .cpp file.
QTEST_MAIN(TestRptBasd)
#include "test_rpt_basd.moc"
