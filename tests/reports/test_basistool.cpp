// bench_basis's replay and run over real files: entries made through the program's own dialogs,
// then the basis fill of the file they made.

#include "basisreplay.h"
#include "basisrun.h"

#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QTest>

namespace {

// Two securities: FIF under FIFO, split 2 for 1 and then sold over both its blocks; SPEC under
// specific identification, adjusted and sold from the block picked. One sale asks for more shares
// than there are.
const char* const Actions = R"({"op":"portfolio","name":"Growth"}
{"op":"security","port":"Growth","symbol":"FIF","name":"Fifo Fund"}
{"op":"security","port":"Growth","symbol":"SPEC","name":"Spec Fund"}
{"op":"method","symbol":"FIF","method":"1"}
{"op":"method","symbol":"SPEC","method":"0"}
{"op":"buy","port":"Growth","symbol":"FIF","date":"2004-01-10","type":"10","cost":"100.00","shares":"10","fee":"1.00"}
{"op":"buy","port":"Growth","symbol":"FIF","date":"2004-06-10","type":"20","cost":"60.00","shares":"5"}
{"op":"split","port":"Growth","symbol":"FIF","date":"2004-12-01","type":"11","pre":"2","post":"1","scope":"all"}
{"op":"sell","port":"Growth","symbol":"FIF","date":"2005-06-01","price":"300.00","fee":"3.00","shares":"24"}
{"op":"sell","port":"Growth","symbol":"FIF","date":"2005-07-01","price":"1","shares":"99"}
{"op":"buy","port":"Growth","symbol":"SPEC","date":"2004-01-10","type":"10","cost":"100.00","shares":"10"}
{"op":"buy","port":"Growth","symbol":"SPEC","date":"2005-02-10","type":"10","cost":"150.00","shares":"10"}
{"op":"adjust","port":"Growth","symbol":"SPEC","block":"01/10/2004-1","date":"2005-01-05","shares":"0","cost":"10.00"}
{"op":"sell","port":"Growth","symbol":"SPEC","date":"2005-06-01","price":"80.00","picks":[["02/10/2005-1","4"]]}
)";

// A pick the number prompt refuses refuses its whole sale, and a block is deleted with its
// transactions.
const char* const Refusals = R"({"op":"portfolio","name":"Growth"}
{"op":"security","port":"Growth","symbol":"SPEC","name":"Spec Fund"}
{"op":"method","symbol":"SPEC","method":"0"}
{"op":"buy","port":"Growth","symbol":"SPEC","date":"2004-01-10","type":"10","cost":"100.00","shares":"10"}
{"op":"buy","port":"Growth","symbol":"SPEC","date":"2004-02-10","type":"10","cost":"1.00","shares":"0.00874"}
{"op":"sell","port":"Growth","symbol":"SPEC","date":"2005-06-01","price":"80.00","picks":[["01/10/2004-1","4"],["02/10/2004-1","0.01"]]}
{"op":"sell","port":"Growth","symbol":"SPEC","date":"2005-06-01","price":"80.00","picks":[["01/10/2004-1","6"],["01/10/2004-1","6"]]}
{"op":"sell","port":"Growth","symbol":"SPEC","date":"2005-07-01","price":"10.00","picks":[["02/10/2004-1","0.00874"]]}
{"op":"buy","port":"Growth","symbol":"SPEC","date":"2004-03-01","type":"10","cost":"50.00","shares":"5"}
{"op":"adjust","port":"Growth","symbol":"SPEC","block":"03/01/2004-1","date":"2004-04-01","shares":"1","cost":"0"}
{"op":"delete_block","port":"Growth","symbol":"SPEC","block":"03/01/2004-1"}
{"op":"delete_block","port":"Growth","symbol":"SPEC","block":"03/01/2004-1"}
)";

// Entries that would change what a stored split was figured from, or leave a block below zero, are
// refused; a cost alone and a new block are not.
const char* const UnderSplits = R"({"op":"portfolio","name":"Growth"}
{"op":"security","port":"Growth","symbol":"FIF","name":"Fifo Fund"}
{"op":"method","symbol":"FIF","method":"1"}
{"op":"buy","port":"Growth","symbol":"FIF","date":"2004-01-05","type":"10","cost":"1000.00","shares":"100"}
{"op":"split","port":"Growth","symbol":"FIF","date":"2004-10-01","type":"11","pre":"2","post":"1","scope":"all"}
{"op":"sell","port":"Growth","symbol":"FIF","date":"2004-07-01","price":"1000.00","shares":"100"}
{"op":"adjust","port":"Growth","symbol":"FIF","block":"01/05/2004-1","date":"2004-07-01","shares":"5","cost":"0"}
{"op":"adjust","port":"Growth","symbol":"FIF","block":"01/05/2004-1","date":"2004-07-01","shares":"0","cost":"10.00"}
{"op":"sell","port":"Growth","symbol":"FIF","date":"2004-12-01","price":"1500.00","shares":"150"}
{"op":"split","port":"Growth","symbol":"FIF","date":"2004-11-01","type":"11","pre":"2","post":"100","scope":"all"}
{"op":"buy","port":"Growth","symbol":"FIF","date":"2004-03-01","type":"20","cost":"50.00","shares":"5"}
)";

// The refusal text for a pick that asks for more shares than its block holds. held goes in as
// written, so "0.00874" keeps its digits.
QString tooMany(const char* held)
{
    return QStringLiteral("The Block you are selecting shares from only has %1 shares in it. The number you "
                          "select must be less than this amount. Please re-enter the number of shares")
        .arg(QLatin1String(held));
}

} // namespace

class TestBasisTool : public QObject
{
    Q_OBJECT

private slots:
    void replayThenRun();
    void refusedPicksAndDeletedBlocks();
    void refusedUnderSplits();

private:
    // Each row of the query's result, with its fields joined by "|" as the expected lists show.
    static QStringList rows(const QString& file, const QString& sql);
    // Replays the entries into the folder's taxpayer file; the refusals printed.
    static QStringList replayed(const TestProgramFolder& folder, const char* entries);
};

QStringList TestBasisTool::rows(const QString& file, const QString& sql)
{
    Workspace ws(QStringLiteral("Reader"));
    Database db = ws.OpenDatabase(file, false, true);
    return joinedRows(db, sql);
}

QStringList TestBasisTool::replayed(const TestProgramFolder& folder, const char* entries)
{
    // The entries are written to actions.jsonl in the folder, one JSON object per line, and
    // replayed from there.
    const QString actions = folder.file(QStringLiteral("actions.jsonl"));
    QFile file(actions);
    if (!file.open(QIODevice::WriteOnly)) {
        // A file that cannot be written gives a single entry that no expected list contains, so
        // the test fails visibly.
        return { QStringLiteral("no entries") };
    }
    file.write(entries);
    file.close();
    QStringList refused;
    if (ReplayActions(actions, folder.file(QStringLiteral("DATA/CLIENT/TOOL.mdb")), &refused) != 0) {
        // A failed replay is marked after whatever refusals it gathered.
        refused << QStringLiteral("no replay");
    }
    return refused;
}

void TestBasisTool::replayThenRun()
{
    TestProgramFolder folder;
    WindowGlobals globals(folder.path());
    const QString actions = folder.file(QStringLiteral("actions.jsonl"));
    const QString taxpayer = folder.file(QStringLiteral("DATA/CLIENT/TOOL.mdb"));
    const QString report = folder.file(QStringLiteral("~LQTOOL.MDB"));
    QFile file(actions);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Actions);
    file.close();

    QStringList refused;
    // Entries count from 1 in file order. Entry 10 sells 99 FIF shares when 6 remain: 10 + 5
    // bought, doubled by the split to 30, less the 24 sold.
    QCOMPARE(ReplayActions(actions, taxpayer, &refused), 0);
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().startsWith(QLatin1String("refused 10: There are 6 shares")),
             qPrintable(refused.first()));

    // The fill writes its results into the report file, which is read back below.
    QCOMPARE(RunFill({ taxpayer, report, "--scope", "0", "--year-end", "2005-12-31", "--kind", "3" }), 0);
    // FIFO splits the 24-share sale into 20 from the first block and 4 from the second. The price
    // and the 3.00 fee divide by shares into 250 and 50, and 2.50 and 0.50. The costs are 101 +
    // 2.50 = 103.50 and 4 × 6 + 0.50 = 24.50. SPEC's sale takes 4 from the 15-a-share block, 60.
    // Only the first FIF block is held past a year, so it alone has LongTerm -1.
    QCOMPARE(
        rows(report,
             QStringLiteral("SELECT [Date Acqrd], [Date Sold], Shares, [Sec Symbol], [Sale Price], Cost, "
                            "GainLoss, [Long Term] FROM [Sched D] ORDER BY rowid")),
        QStringList({ "01/10/2004|06/01/2005|20|FIF|250|103.5|146.5|-1",
                      "06/10/2004|06/01/2005|4|FIF|50|24.5|25.5|0",
                      "02/10/2005|06/01/2005|4|SPEC|80|60|20|0" }));
    // What remains: FIF has 6 shares of the second block at 6 each, 36. SPEC has 10 + 6 shares for
    // 100 + 10 adjusted + 90 = 200, 12.5 a share.
    QCOMPARE(
        rows(report,
             QStringLiteral("SELECT [Sec Symbol], [Sec Name], [Sell Name], [Total Shares], [Total Cost], "
                            "[Basis Per Share] FROM [BA Secs] ORDER BY rowid")),
        QStringList({ "FIF|Fifo Fund|FIFO|6|36|6", "SPEC|Spec Fund|Specific Identification|16|200|12.5" }));
    // A wrong command line is no run.
    QCOMPARE(RunFill({ taxpayer, report, "--scope", "7" }), RunUsage);
}

void TestBasisTool::refusedPicksAndDeletedBlocks()
{
    TestProgramFolder folder;
    WindowGlobals globals(folder.path());
    const QString taxpayer = folder.file(QStringLiteral("DATA/CLIENT/TOOL.mdb"));

    // Entry 6 asks 0.01 of a block holding 0.00874, and its good pick is refused with it. Entry
    // 7's second pick of 6 meets the 4 its first pick left. Entry 8 sells the small block's
    // 0.00874. Entry 11 deletes block 03/01/2004-1 with its buy and adjustment, so entry 12 finds
    // no block.
    QCOMPARE(replayed(folder, Refusals),
             QStringList({ QStringLiteral("refused 6: ") + tooMany("0.00874"),
                           QStringLiteral("refused 7: ") + tooMany("4"),
                           QStringLiteral("refused 12: no block 03/01/2004-1") }));
    // Only entry 8's sale was stored.
    QCOMPARE(rows(taxpayer,
                  QStringLiteral("SELECT b.[Block ID], s.Shares FROM [Sell] s INNER JOIN [Blocks] b ON "
                                 "b.[Block No] = s.[Block No] ORDER BY s.[Unique ID]")),
             QStringList({ "02/10/2004-1|-0.00874" }));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT [Block ID] FROM [Blocks] ORDER BY [Block No]")),
             QStringList({ "01/10/2004-1", "02/10/2004-1" }));
    // The deleted block's buy and adjustment went with it.
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT count(*) FROM [Buy]")), QStringList({ "2" }));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT count(*) FROM [Adjust]")), QStringList({ "0" }));
}

void TestBasisTool::refusedUnderSplits()
{
    TestProgramFolder folder;
    WindowGlobals globals(folder.path());
    const QString taxpayer = folder.file(QStringLiteral("DATA/CLIENT/TOOL.mdb"));

    // Entries 6 and 7 change the first block before its 1 October split and are refused. The
    // cost-only adjustment at 8 is kept, and the sale of 150 at 9 stands. The split at 10 is
    // refused for leaving the block short, and the buy at 11 makes a second block.
    const QStringList refused = replayed(folder, UnderSplits);
    const QString later = QStringLiteral(
        "The Stock Split of 10/01/2004 in Block 01/05/2004-1 holds shares figured from what the block held "
        "on "
        "that date, and this %1 would change that. To make this %1, delete that Stock Split first, then make "
        "this %1, and enter that Stock Split again.");
    QCOMPARE(refused.size(), 3);
    // The sale's refusal is checked by its start only, while the adjustment's text is compared
    // whole.
    QVERIFY2(refused[0].startsWith(QStringLiteral("refused 6: ") + later.arg(QStringLiteral("sale"))),
             qPrintable(refused[0]));
    QCOMPARE(refused[1], QStringLiteral("refused 7: ") + later.arg(QStringLiteral("adjustment")));
    QVERIFY2(refused[2].startsWith(QStringLiteral(
                 "refused 10: After this Stock Split, Block 01/05/2004-1 would be short by 146 shares on "
                 "12/01/2004: it would hold -146 shares at the end of that day.")),
             qPrintable(refused[2]));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT Date, Shares FROM [Sell] ORDER BY [Unique ID]")),
             QStringList({ "12/01/2004|-150" }));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT Date, Shares, Cost FROM [Adjust] ORDER BY [Unique ID]")),
             QStringList({ "07/01/2004|0|10" }));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT Date, Shares FROM [Split] ORDER BY [Unique ID]")),
             QStringList({ "10/01/2004|100" }));
    QCOMPARE(rows(taxpayer, QStringLiteral("SELECT [Block ID] FROM [Blocks] ORDER BY [Block No]")),
             QStringList({ "01/05/2004-1", "03/01/2004-1" }));
}

QTEST_MAIN(TestBasisTool)
#include "test_basistool.moc"
