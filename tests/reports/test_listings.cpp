/*
 * Exercises the taxpayer, security and transaction listing reports from start to finish on a
 * ReportWorld fixture. Each test builds taxpayer files and holdings, sets the shell state,
 * registers the message boxes it expects on the world's script, and runs a report entry point
 * (RunClientReport, RunSecReport or RunTransListRpt). It then checks the scratch tables the fill
 * wrote, that no unexpected box appeared, and the texts and lines of the report the world caught.
 * The Securities fixture and addTransactions hold the data that most transaction tests share, and
 * each _data slot feeds rows to its test. Several tests first rewrite rows with SQL and then
 * require that the fill refuses them, names the place, shows no report, and leaves the file
 * unchanged.
 */
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/seclist.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "reports/rpt_clnt.h"
#include "reports/rpt_sec.h"
#include "reports/rpt_trns.h"
#include "reportworld.h"
#include "support/fakemainwindow.h"
#include "support/holdings.h"
#include "support/oldfiles.h"
#include "support/taxpayerfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// Serves as both a security name and the client name, so the checks can see that the reports print
// it exactly as stored, with the ampersand, quotes and tags as plain characters.
const QString Odd = QStringLiteral("Ames & \"Q\" <b>Co</b>");

// Takes the list by value and returns a sorted copy, so comparisons do not depend on the order in
// which the fill wrote its scratch rows.
QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// The static_cast is unchecked, so every caller relies on frmMain() being a FakeMainWindow while
// these tests run; its client map and gauge record are used below.
FakeMainWindow& standIn()
{
    return static_cast<FakeMainWindow&>(frmMain());
}

// Growth holds ALPH (FIFO, a name as typed with &, quotes and <b>) and GONE (lost from the central
// file, no method); Income holds BETA (average cost) and ALPH again.
struct Securities : ReportWorld
{
    // Central rows come first so the securities can find their names and CUSIPs. As
    // securityListing_data expects, addSecurity's third and fourth values list as the 2nd Line and
    // sell method: 1 lists as FIFO and 2 as "Average Cost - Single Cat.", and GONE, which has
    // neither, lists as NOT SELECTED.
    Securities()
    {
        addCentral(QStringLiteral("ALPH"), Odd, QStringLiteral("111"));
        addCentral(QStringLiteral("BETA"), QStringLiteral("Aardvark Fund"), QStringLiteral("NO CUSIP"));
        alphGrowth = addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), Value("IRA "), Value(1));
        addSecurity(QStringLiteral("Growth"), QStringLiteral("GONE"));
        beta = addSecurity(QStringLiteral("Income"), QStringLiteral("BETA"), Value(" "), Value(2));
        alphIncome = addSecurity(QStringLiteral("Income"), QStringLiteral("ALPH"));
        // These client values reach the report headers: the Client Report scratch row shows the
        // name, and TL Info shows "Trust " as "Trust  ".
        standIn().client.insert(QStringLiteral("[Client Name]"), Odd);
        standIn().client.insert(QStringLiteral("[2nd Line]"), QStringLiteral("Trust "));
    }
    // IDs returned by addSecurity, which addTransactions uses to hang blocks on the right holding;
    // the expected TL Sec rows give ALPH in Growth Sec ID 1 and ALPH in Income Sec ID 4.
    std::int32_t alphGrowth = 0;
    std::int32_t alphIncome = 0;
    std::int32_t beta = 0;
};

// Transactions of 2006 and one on each side of it.
void addTransactions(const Securities& w)
{
    // Block b1 has a buy, sale, split and adjustment, all inside 2006. Traced through the expected
    // rows, these list as shares 100, -10, 90 and -1, and costs 1000, -150, 0 and -10.5, with fees
    // 10 and 5 on the buy and the sale.
    const std::int32_t b1 = Holdings::addBlock(gdbClient, w.alphGrowth, QDate(2006, 1, 10), 1);
    Holdings::addBuy(gdbClient, b1, QDate(2006, 1, 10), 10, 1000, 100, 10);
    Holdings::addSell(gdbClient, b1, QDate(2006, 3, 1), 150, -10, 5);
    Holdings::addSplit(gdbClient, b1, QDate(2006, 4, 1), 11, 2, 1, 90);
    Holdings::addAdjust(gdbClient, b1, QDate(2006, 5, 1), -10.5, -1);
    // Block b2 sits on both edges of the range: it is bought on 12/31/2005, which stays out, and
    // its dividend of 12/31/2006 is kept. Growth therefore lists 5 rows: shares 100-10+90-1+0.25 =
    // 179.25, cost 1000-150-10.5 = 839.50 and fees 15.
    const std::int32_t b2 = Holdings::addBlock(gdbClient, w.alphGrowth, QDate(2005, 12, 31), 1);
    Holdings::addBuy(gdbClient, b2, QDate(2005, 12, 31), 10, 50, 5, 0);
    Holdings::addSplit(gdbClient, b2, QDate(2006, 12, 31), 21, 0.05, 1, 0.25);
    // The expected rows list a buy of type 10 as Buy and one of type 20 as Reinvestment, so this
    // Income row lists as "Reinvestment" with 1.234 shares and a cost of 12.34.
    const std::int32_t b3 = Holdings::addBlock(gdbClient, w.alphIncome, QDate(2006, 2, 15), 1);
    Holdings::addBuy(gdbClient, b3, QDate(2006, 2, 15), 20, 12.34, 1.234, 0);
    // BETA is bought on 01/01/2007, past the end of the range, so it adds no row. The taxpayer
    // scope therefore has 6 rows, 5 of them in Growth.
    Holdings::addBuy(gdbClient, Holdings::addBlock(gdbClient, w.beta, QDate(2007, 1, 1), 1),
                     QDate(2007, 1, 1), 10, 70, 7, 1);
}

// Columns read back from the TL Trans scratch table, in this order, as "|"-joined rows.
const QStringList TransFields = { "Sec ID", "Date", "Transaction", "Shares", "Cost", "Fee" };

} // namespace

// Each private slot is a Qt Test case, and a slot named with _data supplies its rows.
class TestListings : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before each test function runs, so the call applies to every data row.
    void init() { failOnQtWarnings(); }
    void taxpayerListing_data();
    void taxpayerListing();
    void securityListing_data();
    void securityListing();
    void transactionListing_data();
    void transactionListing();
    void transactionListingChecks_data();
    void transactionListingChecks();
    void transactionListingTotals();
    void transactionListingDayOrder();
    void failedFillShowsNothing();
    void unreadableRowFailsTheFill_data();
    void unreadableRowFailsTheFill();
    void transactionListingDatesWithATime_data();
    void transactionListingDatesWithATime();
    void listingsReadRowsAsEveryReader_data();
    void listingsReadRowsAsEveryReader();
};

// Order 0 sorts by Client Name, so the odd name beginning with "Ames" comes first, then John
// Smith, X Damaged, Y Old and Z Jones. Order 1 uses the sort names (Ames, Damaged, Jones, Old,
// Smith), and order 2 the codes, which here give the same sequence.
void TestListings::taxpayerListing_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("by name") << 0 << QStringList { "AMP", "SMITH", "DAMG", "OLD", "JONES" };
    QTest::newRow("by sort name") << 1 << QStringList { "AMP", "DAMG", "JONES", "OLD", "SMITH" };
    QTest::newRow("by code") << 2 << QStringList { "AMP", "DAMG", "JONES", "OLD", "SMITH" };
}

void TestListings::taxpayerListing()
{
    QFETCH(int, order);
    QFETCH(QStringList, codes);
    // The world is built first and gives SMITH's own client file, the only one with portfolios, as
    // the Portfolio Report rows show.
    ReportWorld w;
    using TaxpayerFiles::addCentralRow;
    addCentralRow(QStringLiteral("SMITH"), QStringLiteral("John Smith"), QStringLiteral("Smith, John"),
                  QStringLiteral("SMIT0101.mdb"));
    // AMP gets a fresh copy of the client template with its own Client row, so its Year End of
    // 12/31/2006 comes from the file itself.
    const QString ames
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), gsTaxpayerPath + "AMES0101.mdb");
    TaxpayerFiles::addClientRow(ames, QStringLiteral("AMP"), Odd, QStringLiteral("Ames"),
                                QDate(2006, 12, 31));
    addCentralRow(QStringLiteral("AMP"), Odd, QStringLiteral("Ames"), QStringLiteral("AMES0101.mdb"));
    // JONES has a central row but no file on disk, so it lists as "Taxpayer File Missing" and its
    // No File column reads False.
    addCentralRow(QStringLiteral("JONES"), QStringLiteral("Z Jones"), QStringLiteral("Jones, Z"),
                  QStringLiteral("JONE0101.mdb"));
    // DAMG's file is 4096 bytes of 'x', not a database, so it lists with "Taxpayer File Damaged"
    // and no Year End.
    QFile damaged(gsTaxpayerPath + "DAMG0101.mdb");
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(4096, 'x')) == 4096);
    damaged.close();
    addCentralRow(QStringLiteral("DAMG"), QStringLiteral("X Damaged"), QStringLiteral("Damaged, X"),
                  QStringLiteral("DAMG0101.mdb"));
    // OLD is a file in an older format; the expected row shows it listed as it is, with the
    // version named.
    OldFiles::makeTaxpayer(gsTaxpayerPath + "OLDF0101.mdb", QStringLiteral("LQ99.10"));
    TaxpayerFiles::addClientRow(gsTaxpayerPath + "OLDF0101.mdb", QStringLiteral("OLD"),
                                QStringLiteral("Y Old"), QStringLiteral("Old, Y"), QDate(2005, 6, 30));
    addCentralRow(QStringLiteral("OLD"), QStringLiteral("Y Old"), QStringLiteral("Old, Y"),
                  QStringLiteral("OLDF0101.mdb"));

    // An empty mismatches() means the script saw exactly the boxes it expected, here none;
    // endProcessCalls() being 0 means the program was not ended.
    RunClientReport(REPORT_VIEW, std::int16_t(order));
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QStringList rows = w.scratchRows(
        QStringLiteral("Client Report"),
        { "Client Code", "Client Name", "Sort Name", "2nd Line", "Year End", "File Name", "No File" });
    // The first "|" section of each row is the Client Code, and these are collected in the order
    // written so the sort order can be checked.
    QStringList order_;
    for (const QString& r : rows) {
        order_ << r.section(QLatin1Char('|'), 0, 0);
    }
    QCOMPARE(order_, codes);
    // A missing value prints empty, never the one of the taxpayer listed before.
    QCOMPARE(
        sorted(rows),
        QStringList(
            { "AMP|" + Odd + "|Ames|line  |12/31/2006|AMES0101.mdb|True",
              "DAMG|X Damaged|Damaged, X| |<Null>|DAMG0101.mdb - Taxpayer File Damaged|True",
              "JONES|Z Jones|Jones, Z| |<Null>|Taxpayer File Missing|False",
              "OLD|Y Old|Old, Y|line  |06/30/2005|OLDF0101.mdb (older version LQ99.10, listed as it is)|True",
              "SMITH|John Smith|Smith, John|  |<Null>|SMIT0101.mdb|True" }));
    // Only SMITH's file has portfolios, so only its two portfolios appear.
    QCOMPARE(
        sorted(w.scratchRows(QStringLiteral("Portfolio Report"), { "Client Code", "Port Name", "2nd Line" })),
        QStringList({ "SMITH|Growth|  ", "SMITH|Income|  " }));
    // The run adds exactly one Usage row.
    QCOMPARE(w.scratchRows(QStringLiteral("Usage"), { "Usage Count" }).size(), 1);
    QCOMPARE(w.reports.caught.size(), 1);
    QCOMPARE(w.reports.caught.last().caption, QStringLiteral("Taxpayer Listing Report"));
    const QStringList texts = w.reports.caught.last().texts();
    QVERIFY(texts.contains(Odd));
    QVERIFY(texts.contains(QStringLiteral("Taxpayer File Missing")));
    // Counts all five taxpayers, while only JONES is counted as missing, because DAMG and OLD have
    // files on disk.
    QVERIFY(texts.contains(QStringLiteral("Taxpayers listed: 5")));
    QVERIFY(texts.contains(QStringLiteral("Taxpayer files missing: 1")));
    QCOMPARE(standIn().gauge.last(), -1.0f); // the gauge is stopped
    // Only the by-name row writes the PDF; the other orders list the same taxpayers.
    if (order == 0) {
        w.writePdf(QStringLiteral("TAXPAYER.pdf"));
    }
}

// Scope 0 is the taxpayer and scope 1 the open portfolio. Order 0 sorts by security name, so BETA
// ("Aardvark Fund") prints first, and order 1 sorts by symbol, so ALPH comes first.
void TestListings::securityListing_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("rows"); // empty: refused
    QTest::addColumn<QString>("firstSymbol"); // of the printed listing

    // GONE has no central row, so this text stands in both its name and its CUSIP columns.
    const QString gone = QStringLiteral("SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE");
    const QStringList all
        = { "Growth|ALPH|" + Odd + "|111|IRA  |FIFO", "Growth|GONE|" + gone + "|" + gone + "|  |NOT SELECTED",
            "Income|ALPH|" + Odd + "|111|  |FIFO",
            "Income|BETA|Aardvark Fund|NO CUSIP|  |Average Cost - Single Cat." };
    // The taxpayer scope still runs with only the client open, which the "by symbol" row covers.
    QTest::newRow("taxpayer, by name") << int(PORTOPEN) << 0 << 0 << all << "BETA";
    QTest::newRow("taxpayer, by symbol") << int(CLIENTOPEN) << 0 << 1 << all << "ALPH";
    // With Growth open, the portfolio scope lists Growth's two rows only.
    QTest::newRow("portfolio") << int(PORTOPEN) << 1 << 0 << QStringList { all[0], all[1] } << "ALPH";
    // The portfolio scope with no portfolio open is refused with a box, and nothing is listed.
    QTest::newRow("portfolio without one open") << int(CLIENTOPEN) << 1 << 0 << QStringList() << "";
}

void TestListings::securityListing()
{
    QFETCH(int, state);
    QFETCH(int, scope);
    QFETCH(int, order);
    QFETCH(QStringList, rows);
    QFETCH(QString, firstSymbol);
    Securities w;
    // Growth is opened first, and the CLIENTOPEN rows then drop the shell back to the client
    // state.
    w.openPortfolio(QStringLiteral("Growth"));
    if (state == CLIENTOPEN) {
        State(CLIENTOPEN);
    }
    // The box has to be registered before the run so the script can answer it and record a
    // mismatch if it does not appear.
    if (rows.isEmpty()) {
        w.script.expectMsgBoxContaining(QStringLiteral("No Portfolio open"), QStringLiteral("Either select"),
                                        vbOKOnly + vbInformation, vbOK);
    }
    RunSecReport(REPORT_PRINT, std::int16_t(scope), std::int16_t(order));
    QCOMPARE(w.script.mismatches(), QString());
    if (rows.isEmpty()) {
        QVERIFY(w.reports.caught.isEmpty());
        return;
    }
    QCOMPARE(
        sorted(w.scratchRows(QStringLiteral("Sec List Report"),
                             { "Port Name", "Sec Symbol", "Sec Name", "CUSIP", "2nd Line", "Sell Method" })),
        rows);
    QCOMPARE(w.scratchRows(QStringLiteral("Client Report"), { "Client Name", "Client Code", "Year End" }),
             QStringList { Odd + "|SMITH|<Null>" });
    QCOMPARE(w.reports.caught.size(), 1);
    const CaughtReport& caught = w.reports.caught.last();
    QVERIFY(caught.printed);
    QCOMPARE(caught.caption, QStringLiteral("Security Listing Report"));
    const QStringList texts = caught.texts();
    QVERIFY(texts.contains(order == 0 ? QStringLiteral("Sorted by security name")
                                      : QStringLiteral("Sorted by security symbol")));
    // The text right after the "Sell Method" heading is the first listed symbol, which shows the
    // sort order.
    QCOMPARE(texts.at(texts.indexOf(QStringLiteral("Sell Method")) + 1), firstSymbol);
    // The longest sell method lies on one line.
    const QString method = QStringLiteral("Average Cost - Single Cat.");
    // The longest method prints only when BETA is listed, and that happens exactly when the last
    // expected row ends with it, that is, in the taxpayer scope.
    QCOMPARE(texts.contains(method), rows.last().endsWith(method));
    // Checks the rendered document against layout SECLIST1.RPT or SECLIST2.RPT, chosen by order,
    // for the texts the lambda selects. Any problems it returns are joined into the failure
    // message.
    const QStringList problems = offOneLine(*caught.document, QStringLiteral("SECLIST%1.RPT").arg(order + 1),
                                            [&](const QString& text) { return text == method; });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    w.writePdf(QStringLiteral("SECLIST%1.pdf").arg(order + 1));
}

void TestListings::transactionListing_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("secs");

    // In the taxpayer scope every row is compared; Sec ID 4 is ALPH in Income, and its
    // reinvestment is the sixth row.
    QTest::newRow("taxpayer") << 0
                              << QStringList { "1|01/10/2006|Buy|100|1000|10",
                                               "1|03/01/2006|Sell|-10|-150|5",
                                               "1|04/01/2006|Stock Split 2 for 1|90|0|0",
                                               "1|05/01/2006|Adjustment|-1|-10.5|0",
                                               "1|12/31/2006|Stock Div. 0.05 per 1|0.25|0|0",
                                               "4|02/15/2006|Reinvestment|1.234|12.34|0" }
                              << QStringList { "Growth|ALPH|1", "Income|ALPH|4" };
    // An empty list means only the count is checked: 5 rows, all from ALPH in Growth.
    QTest::newRow("portfolio") << 1 << QStringList {} << QStringList { "Growth|ALPH|1" };
    // ALPH is also held in Income, yet the security scope takes the symbol in the open portfolio
    // only, so just Sec ID 1 is listed.
    QTest::newRow("security, in the open portfolio only")
        << 2 << QStringList {} << QStringList { "Growth|ALPH|1" };
}

void TestListings::transactionListing()
{
    QFETCH(int, scope);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, secs);
    Securities w;
    addTransactions(w);
    w.openPortfolio(QStringLiteral("Growth"));
    // The security scope reads the current symbol from this global, so it is cleared right after
    // the run to keep later tests free of it. SECOPEN lets all three scopes run.
    gsCurrSecSymbol = QStringLiteral("ALPH");
    State(SECOPEN);
    RunTransListRpt(std::int16_t(scope), QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"),
                    REPORT_VIEW);
    gsCurrSecSymbol.clear();
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.scratchRows(QStringLiteral("TL Sec"), { "Port Name", "Sec Symbol", "Sec ID" }), secs);
    const QStringList types = { "Taxpayer", "Portfolio", "Security" };
    // The Type column names the scope by its index, for example Portfolio for scope 1.
    const QStringList info = { Odd + "|Trust  |" + types.at(scope) + "|01/01/2006|12/31/2006" };
    QCOMPARE(w.scratchRows(QStringLiteral("TL Info"),
                           { "Client Name", "2nd Line", "Type", "Beginning Date", "End Date" }),
             info);
    // Every portfolio of the scope, with transactions in the range or not.
    const QStringList ports = scope == 0 ? QStringList { "Growth", "Income" } : QStringList { "Growth" };
    QCOMPARE(sorted(w.scratchRows(QStringLiteral("TL Port"), { "Port Name" })), ports);
    const QStringList written = w.scratchRows(QStringLiteral("TL Trans"), TransFields);
    if (!rows.isEmpty()) {
        QCOMPARE(sorted(written), rows);
    }
    // Only the taxpayer scope reaches Income's reinvestment, which makes 6 rows instead of 5.
    QCOMPARE(written.size(), scope == 0 ? 6 : 5);
    QCOMPARE(w.reports.caught.size(), 1);
    const CaughtReport& caught = w.reports.caught.last();
    QCOMPARE(caught.caption, QStringLiteral("Transaction Listing Report"));
    const QStringList texts = caught.texts();
    // A sale's proceeds print in parentheses as (150.00), while its shares print with a minus sign
    // as -10.
    QVERIFY(texts.contains(QStringLiteral("(150.00)")));
    QVERIFY(texts.contains(QStringLiteral("-10")));
    QVERIFY(texts.contains(Odd + QStringLiteral(" (ALPH)")));
    QVERIFY(texts.contains(QStringLiteral("Total, 5 transactions")));
    QVERIFY(texts.contains(QStringLiteral("839.50"))); // 1,000 - 150 - 10.50: the security's net cost
    if (scope == 0) {
        w.writePdf(QStringLiteral("TRNSLIST.pdf"));
    }
}

// Each told entry is "title|text" for one expected box, in the order the boxes appear.
void TestListings::transactionListingChecks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("told"); // titles, in order

    // The empty date mask, which fails the check for both dates, giving one box for the beginning
    // and then one for the end.
    const QString empty = QStringLiteral("  /  /    ");
    QTest::newRow("both dates empty")
        << int(SECOPEN) << 0 << empty << empty
        << QStringList { "Invalid Date|Beginning Date", "Invalid Date|Ending Date" };
    // Equal dates are refused too, because the ending date has to come after the beginning.
    QTest::newRow("equal dates") << int(SECOPEN) << 0 << "06/30/2006"
                                 << "06/30/2006"
                                 << QStringList { "Please Correct!|The Ending Date must be after" };
    QTest::newRow("ending before beginning")
        << int(SECOPEN) << 0 << "06/30/2006"
        << "01/01/2006" << QStringList { "Please Correct!|The Ending Date must be after" };
    // The security scope needs a security open, so PORTOPEN is refused.
    QTest::newRow("security without one selected")
        << int(PORTOPEN) << 2 << "01/01/2006"
        << "12/31/2006" << QStringList { "Invalid Input|security open" };
    // The portfolio scope needs a portfolio open, so CLIENTOPEN is refused.
    QTest::newRow("portfolio without one open")
        << int(CLIENTOPEN) << 1 << "01/01/2006"
        << "12/31/2006" << QStringList { "Invalid Input|portfolio open" };
}

void TestListings::transactionListingChecks()
{
    QFETCH(int, state);
    QFETCH(int, scope);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QStringList, told);
    Securities w;
    addTransactions(w);
    w.openPortfolio(QStringLiteral("Growth"));
    State(std::int16_t(state));
    // Date boxes carry the exclamation icon, and the others the information icon.
    for (const QString& t : told) {
        w.script.expectMsgBoxContaining(
            t.section(QLatin1Char('|'), 0, 0), t.section(QLatin1Char('|'), 1),
            t.startsWith(QLatin1String("Invalid Date")) ? vbOKOnly + vbExclamation : vbOKOnly + vbInformation,
            vbOK);
    }
    RunTransListRpt(std::int16_t(scope), begin, end, REPORT_VIEW);
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(w.reports.caught.isEmpty());
    // Nothing was written: the scratch tables are as the template left them.
    QVERIFY(w.scratchRows(QStringLiteral("TL Info"), { "Type" }).isEmpty());
    QVERIFY(w.scratchRows(QStringLiteral("Usage"), { "Usage Count" }).isEmpty());
    // A range that ends before it begins is refused by the fill itself too, before it writes.
    w.script.expectMsgBoxContaining(QStringLiteral("Please Correct!"), QStringLiteral("Ending Date"),
                                    vbOKOnly + vbInformation, vbOK);
    // Called directly with "*" for both selections and reversed dates (Feb 1 to Jan 1), it returns
    // false; Usage stays empty, which shows the check runs before any write.
    QVERIFY(
        !CalcTransListRpt(QStringLiteral("*"), QStringLiteral("*"), QDate(2006, 2, 1), QDate(2006, 1, 1)));
    QVERIFY(w.scratchRows(QStringLiteral("Usage"), { "Usage Count" }).isEmpty());
}

void TestListings::transactionListingTotals()
{
    Securities w;
    addTransactions(w);
    // Income now holds two securities with transactions in the range: 1.234 shares of ALPH and 7 of BETA.
    Holdings::addBuy(gdbClient, Holdings::addBlock(gdbClient, w.beta, QDate(2006, 6, 1), 1),
                     QDate(2006, 6, 1), 10, 70, 7, 1);
    w.openPortfolio(QStringLiteral("Growth"));
    State(PORTOPEN);
    // Scope 0 with only Growth open still lists both portfolios.
    RunTransListRpt(0, QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"), REPORT_VIEW);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.reports.caught.size(), 1);
    const QStringList lines = w.reports.caught.last().lines();
    // The first line that is the given texts, or starts with them.
    auto at = [&](const QString& line) {
        // A line counts if it is the given text or starts with it followed by "|", so a label can
        // be matched with its numbers. The first match is returned, or -1 if none.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] == line || lines[i].startsWith(line + QLatin1Char('|'))) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    // Each security's total line follows its own rows, before the next security's heading.
    const qsizetype alphGrowth = at(Odd + QStringLiteral(" (ALPH)"));
    // Growth's ALPH totals: 179.25 shares, 839.50 cost and 15.00 fees, as traced in
    // addTransactions.
    const qsizetype growthTotal = at(QStringLiteral("Total, 5 transactions|179.25|839.50|15.00"));
    // The portfolio line carries cost and fees only: 839.50 and 15.00.
    const qsizetype growth = at(QStringLiteral("Portfolio Growth, total of 5 transactions|839.50|15.00"));
    const qsizetype income = at(QStringLiteral("Portfolio: Income"));
    // Both securities in Income have one transaction, so each total line is told apart by its
    // numbers.
    const qsizetype alphIncomeTotal = at(QStringLiteral("Total, 1 transaction|1.234|12.34|0.00"));
    const qsizetype beta = at(QStringLiteral("Aardvark Fund (BETA)"));
    const qsizetype betaTotal = at(QStringLiteral("Total, 1 transaction|7|70.00|1.00"));
    // The portfolio's line adds money only: never 8.234 shares of two securities.
    const qsizetype incomeTotal = at(QStringLiteral("Portfolio Income, total of 2 transactions|82.34|1.00"));
    // If the heading is missing, the whole report is dumped and the test stops here, so lines.at
    // below never sees -1.
    QVERIFY2(alphGrowth >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // The security's name on a line of its own, its column headings together on the next.
    QCOMPARE(lines.at(alphGrowth), Odd + QStringLiteral(" (ALPH)"));
    QCOMPARE(lines.at(alphGrowth + 1), QStringLiteral("Date|Transaction|Shares|Cost / Proceeds|Fee"));
    // The chains also require every line to be found, because a -1 in any position breaks one of
    // the comparisons.
    QVERIFY(alphGrowth < growthTotal && growthTotal < growth && growth < income);
    // The Income total, 82.34, is 12.34 of ALPH plus 70.00 of BETA, with fees of 1.00.
    QVERIFY(income < alphIncomeTotal && alphIncomeTotal < beta && beta < betaTotal
            && betaTotal < incomeTotal);
    // 8.234 would be 1.234 ALPH shares plus 7 BETA shares added together.
    QVERIFY(!w.reports.caught.last().texts().contains(QStringLiteral("8.234")));
}

// A day's rows of a block are listed in the order every reader of them takes: a time of day stored
// with a date is passed over, and the rows come by Prec Sort (adjustment, sale, dividend, split).
void TestListings::transactionListingDayOrder()
{
    Securities w;
    const QDate bought(2006, 1, 10);
    const QDate day(2006, 4, 1);
    // Only this block is built, so the dates written by the UPDATEs below, which have no WHERE,
    // land on this test's rows alone.
    const std::int32_t block = Holdings::addBlock(gdbClient, w.alphGrowth, bought, 1);
    Holdings::addBuy(gdbClient, block, bought, 10, 1000, 100, 10);
    // Two splits on the same day: 2 for 1 with 85 shares and a dividend of 1 per 20 with 4.
    Holdings::addSplit(gdbClient, block, day, 11, 2, 1, 85);
    Holdings::addSplit(gdbClient, block, day, 21, 1, 20, 4);
    Holdings::addSell(gdbClient, block, day, 150, -10, 5);
    Holdings::addAdjust(gdbClient, block, day, -10.5, -5);
    // Both splits get 09:00 and the sale 15:00; if times counted, the splits would come before the
    // sale, yet the expected order puts the sale first.
    gdbClient.Execute(SqlStatement(QStringLiteral("UPDATE [Split] SET [Date] = '2006-04-01 09:00:00'")));
    gdbClient.Execute(SqlStatement(QStringLiteral("UPDATE [Sell] SET [Date] = '2006-04-01 15:00:00'")));
    w.openPortfolio(QStringLiteral("Growth"));
    State(PORTOPEN);

    RunTransListRpt(1, QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"), REPORT_VIEW);

    QCOMPARE(w.script.mismatches(), QString());
    // Same-day rows come as adjustment, sale, dividend, then split, after the buy of 01/10.
    QCOMPARE(w.scratchRows(QStringLiteral("TL Trans"), { "Date", "Transaction" }),
             (QStringList { "01/10/2006|Buy", "04/01/2006|Adjustment", "04/01/2006|Sell",
                            "04/01/2006|Stock Div. 1 per 20", "04/01/2006|Stock Split 2 for 1" }));
    QCOMPARE(w.reports.caught.size(), 1);
    // Keeps only the texts that are exactly these kind labels, so the printed order can be
    // compared with the scratch order.
    const QStringList kinds = w.reports.caught.last().texts().filter(QRegularExpression(
        QStringLiteral("^(Buy|Adjustment|Sell|Stock Div\\. 1 per 20|Stock Split 2 for 1)$")));
    QCOMPARE(kinds,
             (QStringList { "Buy", "Adjustment", "Sell", "Stock Div. 1 per 20", "Stock Split 2 for 1" }));
}

void TestListings::failedFillShowsNothing()
{
    Securities w;
    addTransactions(w);
    w.openPortfolio(QStringLiteral("Growth"));
    // The sales cannot be read: the listing would lack them, so it is not shown at all.
    gdbClient.Execute(SqlStatement(QStringLiteral("DROP TABLE [Sell]")));
    // The box names CalcTLSells, the routine that reads sales, and carries the critical icon.
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Location:           CalcTLSells"), vbOKOnly + vbCritical,
                                    vbOK);
    // Scope 0 runs without an explicit State call, in whatever state openPortfolio leaves.
    RunTransListRpt(0, QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"), REPORT_VIEW);
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(w.reports.caught.isEmpty());
}

void TestListings::unreadableRowFailsTheFill_data()
{
    // Each row changes one field of one row in one table and expects the error number, the error's
    // text, and the routine that reads that table.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("told"); // the error's text, before the place
    // Buy maps to CalcTLBuys, and any other table adds "s", so Sell maps to CalcTLSells and Adjust
    // to CalcTLAdjusts.
    const auto writerOf = [](const QString& table) {
        return table == QLatin1String("Buy") ? QStringLiteral("CalcTLBuys")
                                             : QStringLiteral("CalcTL%1s").arg(table);
    };
    // The row name joins table, field and case, for example "Buy Cost Null".
    const auto add = [&](const char* table, const char* field, const char* name, const char* stored,
                         int error, const char* told) {
        QTest::addRow("%s %s %s", table, field, name)
            << table << field << stored << writerOf(QLatin1String(table)) << error << told;
    };
    // Each text goes with its number in the rows below: 94 with the Null text, 13 with the
    // mismatch and 6 with the overflow.
    const char* null = "Invalid use of Null";
    const char* mismatch = "Type mismatch";
    const char* overflow = "Overflow";
    // Every field the listing takes of a row, Null: a sum in the report would pass over it.
    const QList<QPair<const char*, QList<const char*>>> fields = {
        { "Buy", { "Date", "Type", "Cost", "Shares", "Fee", "Prec Sort" } },
        { "Sell", { "Date", "Sale Price", "Fee", "Shares", "Prec Sort" } },
        { "Split", { "Date", "Type", "Pre Ratio", "Post Ratio", "Shares", "Prec Sort" } },
        { "Adjust", { "Date", "Shares", "Cost", "Prec Sort" } },
    };
    // 6+5+6+4 = 21 rows, one for each field set to Null.
    for (const auto& [table, names] : fields) {
        for (const char* field : names) {
            add(table, field, "Null", "NULL", 94, null);
        }
    }
    // Ratios stored as text or as a blob cannot be read as numbers.
    for (const char* field : { "Pre Ratio", "Post Ratio" }) {
        add("Split", field, "text", "'half'", 13, mismatch);
        add("Split", field, "blob", "X'00FF'", 13, mismatch);
    }
    // Large values such as 1e20 or 1e308 are rejected as overflow rather than listed.
    add("Split", "Pre Ratio", "1e20", "1e20", 6, overflow);
    add("Split", "Date", "text", "'someday'", 13, mismatch);
    add("Split", "Shares", "blob", "X'00FF'", 13, mismatch);
    add("Sell", "Sale Price", "text", "'lots'", 13, mismatch);
    add("Buy", "Cost", "blob", "X'00FF'", 13, mismatch);
    add("Adjust", "Shares", "text", "'ten'", 13, mismatch);
    add("Sell", "Shares", "-1e20", "-1e20", 6, overflow);
    add("Buy", "Shares", "1e308", "1e308", 6, overflow);
    add("Buy", "Cost", "1e30", "1e30", 6, overflow);
    add("Buy", "Date", "text", "'someday'", 13, mismatch);
    // Dates in no form the files know.
    add("Buy", "Date", "as the program shows it", "'01/10/2006'", 13, mismatch);
    add("Sell", "Date", "of no day", "'2006-02-30'", 13, mismatch);
    add("Adjust", "Date", "a number", "38838", 13, mismatch);
    add("Split", "Date", "with a time zone", "'2006-04-01T09:00Z'", 13, mismatch);
    // A kind the listing would have to guess.
    add("Buy", "Type", "15", "15", 13, "No kind of transaction has this Type.");
    add("Buy", "Type", "text", "'buy'", 13, mismatch);
    add("Split", "Type", "20", "20", 13, "No kind of transaction has this Type.");
    // Rows listed by their blocks: one taken to no block would be left out.
    QTest::newRow("Sell Block No 1.5") << "Sell"
                                       << "Block No"
                                       << "1.5"
                                       << "CalcTransListRpt" << 13 << mismatch;
    QTest::newRow("Adjust Block No -1") << "Adjust"
                                        << "Block No"
                                        << "-1"
                                        << "CalcTransListRpt" << 3201 << "No block has this Block No.";
}

// A value no window writes, put there with SQL: the fill fails on its own, names the file, the table
// and the row, shows nothing, and the program goes on with the file as it was.
void TestListings::unreadableRowFailsTheFill()
{
    // The fill is required to fail on one row's value, name the exact place, show nothing, and
    // leave the file byte for byte as it was.
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, writer);
    QFETCH(int, error);
    QFETCH(QString, told);
    Securities w;
    addTransactions(w);
    w.openPortfolio(QStringLiteral("Growth"));
    // Picks the table's row with the smallest Unique ID as the one to change, and that ID
    // reappears in the expected message.
    Recordset first = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT min([Unique ID]) FROM [%1]").arg(table)), dbOpenSnapshot);
    const std::int32_t id = first.Fields(0).toLong();
    first.Close();
    // Written as an outside tool might, with the file's relations not enforced.
    QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                   QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Unique ID] = %4")
                                       .arg(table, field, stored)
                                       .arg(id)),
             QString());
    // The file's bytes are saved before the run and compared after it.
    QFile file(gdbClient.Name());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The expected box reads, for example, "Error Number:   13", then "Type mismatch (file
    // SMIT0101.mdb, table Sell, row Unique ID n, field Sale Price)", then the routine name on the
    // Location line.
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Error Number:   %1\n").arg(error)
                                        + QStringLiteral("Error Type:        ") + told
                                        + QStringLiteral(" (file %1, table %2, row Unique ID %3, field %4)")
                                              .arg(QFileInfo(gdbClient.Name()).fileName(), table)
                                              .arg(id)
                                              .arg(field)
                                        + QStringLiteral("\nLocation:           ") + writer,
                                    vbOKOnly + vbExclamation, vbOK);

    RunTransListRpt(0, QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"), REPORT_VIEW);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    // The way out of the row: a purchase goes with its block, another row alone; one in no block is
    // for Repair Files.
    const QString wayOut = w.script.asked().last().section(QStringLiteral("\n\n"), -1);
    // The way out depends on the row: Repair Files for a bad Block No, Delete Block for a
    // purchase, and Delete Transaction otherwise.
    QVERIFY2(wayOut.contains(QLatin1String(field == QLatin1String("Block No")  ? "Repair Files"
                                               : table == QLatin1String("Buy") ? "Delete Block"
                                                                               : "Delete Transaction")),
             qPrintable(wayOut));
    QVERIFY(w.reports.caught.isEmpty());
    // The file is reopened and has to read back exactly as before the run.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// Another tool wrote every date with a time of day in a common form: each row is listed on its day,
// the range taken by days, and the totals are those of the same rows without the times.
void TestListings::transactionListingDatesWithATime_data()
{
    // Each form puts a time after the stored yyyy-MM-dd date, for example "%1T09:30:00".
    QTest::addColumn<QString>("form"); // the stored text of a day, %1 standing for "yyyy-MM-dd"
    QTest::newRow("a T and seconds") << "%1T09:30:00";
    QTest::newRow("a blank and minutes") << "%1 23:59";
    QTest::newRow("a T and milliseconds") << "%1T23:59:59.999";
}

void TestListings::transactionListingDatesWithATime()
{
    QFETCH(QString, form);
    Securities w;
    addTransactions(w);
    // QString's multi-arg fills %1, %2 and %3 in one pass, so the "%1" placed at %3 stays literal.
    // SQL replace then puts each stored date where the form has %1, giving for example
    // "2006-01-10T09:30:00"; Blocks is rewritten too.
    for (const char* table : { "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
        QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                       QStringLiteral("UPDATE [%1] SET [Date] = replace('%2', '%3', [Date])")
                                           .arg(QLatin1String(table), form, QStringLiteral("%1"))),
                 QString());
    }
    w.openPortfolio(QStringLiteral("Growth"));

    // The portfolio scope, with Growth open.
    RunTransListRpt(1, QStringLiteral("01/01/2006"), QStringLiteral("12/31/2006"), REPORT_VIEW);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.reports.caught.size(), 1);
    const QStringList lines = w.reports.caught.last().lines();
    // The column heading comes right before the first row, so the rows and the total are read
    // after it.
    const qsizetype heading = lines.indexOf(QStringLiteral("Date|Transaction|Shares|Cost / Proceeds|Fee"));
    QVERIFY2(heading >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // The purchase of 12/31/2005 stays out, its dividend of 12/31/2006 in.
    QCOMPARE(
        lines.mid(heading + 1, 6),
        (QStringList { "1/10/2006|Buy|100|1,000.00|10.00", "3/1/2006|Sell|-10|(150.00)|5.00",
                       "4/1/2006|Stock Split 2 for 1|90|0.00|0.00", "5/1/2006|Adjustment|-1|(10.50)|0.00",
                       "12/31/2006|Stock Div. 0.05 per 1|0.25|0.00|0.00",
                       "Total, 5 transactions|179.25|839.50|15.00" }));
}

void TestListings::listingsReadRowsAsEveryReader_data()
{
    // For the taxpayer listing the change goes to AMES0101.mdb; for the security listing it goes
    // to the client file, SMIT0101.mdb.
    QTest::addColumn<int>("listing"); // 0 the taxpayer listing, 1 the security listing
    QTest::addColumn<QString>("change"); // SQL on the listed file
    QTest::addColumn<int>("error"); // 0: listed
    QTest::addColumn<QString>("told"); // the place named, or the line the listing lays out
    QTest::addColumn<QString>("wayOut");

    // Text, a bare number, a blob and a day that does not exist all fail with 13 and Repair Files.
    const QString yearEnd = QStringLiteral("UPDATE [Client] SET [Year End] = %1");
    const QString ames
        = QStringLiteral("(file AMES0101.mdb, table Client, row Client Code AMP, field Year End)");
    const QString repair = QStringLiteral("Repair Files");
    QTest::newRow("taxpayer, Year End text") << 0 << yearEnd.arg("'someday'") << 13 << ames << repair;
    QTest::newRow("taxpayer, Year End a number") << 0 << yearEnd.arg("20061231") << 13 << ames << repair;
    QTest::newRow("taxpayer, Year End blob") << 0 << yearEnd.arg("X'00FF'") << 13 << ames << repair;
    QTest::newRow("taxpayer, Year End of no day") << 0 << yearEnd.arg("'2006-02-30'") << 13 << ames << repair;
    // A Year End with a time of day is listed on its day, 12/31/2006.
    QTest::newRow("taxpayer, Year End with a time")
        << 0 << yearEnd.arg("'2006-12-31 10:00'") << 0 << "Ames|AMP|12/31/2006|AMES0101.mdb"
        << "";
    // A Null Year End is listed with no date column.
    QTest::newRow("taxpayer, no Year End") << 0 << yearEnd.arg("NULL") << 0 << "Ames|AMP|AMES0101.mdb"
                                           << "";
    const QString method
        = QStringLiteral("UPDATE [Sell Method] SET [Sell Method] = %1 WHERE [Sec Symbol] = 'BETA'");
    const QString beta
        = QStringLiteral("(file SMIT0101.mdb, table Sell Method, row Sec Symbol BETA, field Sell Method)");
    // Sell Method Null fails with 94, text fails with 13, and the stored 2 is listed as "Average
    // Cost - Single Cat.".
    QTest::newRow("security, Sell Method Null") << 1 << method.arg("NULL") << 94 << beta << repair;
    QTest::newRow("security, Sell Method text") << 1 << method.arg("'fifo'") << 13 << beta << repair;
    QTest::newRow("security, Sell Method as stored")
        << 1 << method.arg("2") << 0 << "BETA|Aardvark Fund|NO CUSIP|Income|Average Cost - Single Cat."
        << "";
}

// A value no window writes, put there with SQL: a listing reads it as the taxpayer's opening and the
// main window read it. One it cannot read is named with its way out, nothing is listed and the
// program goes on; one it can read is laid out.
void TestListings::listingsReadRowsAsEveryReader()
{
    QFETCH(int, listing);
    QFETCH(QString, change);
    QFETCH(int, error);
    QFETCH(QString, told);
    QFETCH(QString, wayOut);
    Securities w;
    // AMP is given the plain name "Ames" here, so a listed line can be matched exactly.
    const QString ames
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), gsTaxpayerPath + "AMES0101.mdb");
    TaxpayerFiles::addClientRow(ames, QStringLiteral("AMP"), QStringLiteral("Ames"), QStringLiteral("Ames"),
                                QDate(2006, 12, 31));
    TaxpayerFiles::addCentralRow(QStringLiteral("AMP"), QStringLiteral("Ames"), QStringLiteral("Ames"),
                                 QStringLiteral("AMES0101.mdb"));
    w.openPortfolio(QStringLiteral("Growth"));
    // The change has to succeed before the run.
    QCOMPARE(executeAsOtherProgram(listing == 0 ? ames : gdbClient.Name(), change), QString());
    // Only the error number is required up front; the place and the way out are checked afterwards
    // against the text that was shown.
    if (error != 0) {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                        QStringLiteral("Error Number:   %1\n").arg(error),
                                        vbOKOnly + vbExclamation, vbOK);
    }

    if (listing == 0) {
        RunClientReport(REPORT_VIEW, 0);
    } else {
        // Taxpayer scope, sorted by name, so BETA's row is read.
        RunSecReport(REPORT_VIEW, 0, 0);
    }

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (error != 0) {
        const QString shown = w.script.asked().last();
        QVERIFY2(shown.contains(told), qPrintable(shown));
        // The way out is the last paragraph of the box.
        QVERIFY2(shown.section(QStringLiteral("\n\n"), -1).contains(wayOut), qPrintable(shown));
        QVERIFY(w.reports.caught.isEmpty());
        return;
    }
    QCOMPARE(w.reports.caught.size(), 1);
    const QStringList lines = w.reports.caught.last().lines();
    // On success the given line has to appear among the report's lines exactly as told.
    QVERIFY2(lines.contains(told), qPrintable(lines.join(QLatin1Char('\n'))));
}

// Builds main for the test object, and the moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestListings)
#include "test_listings.moc"
