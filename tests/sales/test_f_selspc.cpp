#include "../lots/lotsworld.h"
#include "core/shell/lq1.h"
#include "lots/remblocks.h"
#include "mainwin/datasource.h"
#include "platform/db/recordset.h"
#include "platform/ui/interaction.h"
#include "sales/f_selspc.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QDate Mar15(2004, 3, 15);

QStringList entries(const QList<BlockShares>& list, bool empty)
{
    QStringList rows;
    for (qsizetype i = 0; i < BlockSharesCount(list, empty); ++i) {
        rows << BlockSharesRow(list[i]);
    }
    return rows;
}

} // namespace

class TestFSelSpc : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void cleanup() { EraseBlockShares(gaSharesLeft, gbSharesLeftEmpty); }
    void appendRule();
    void buildSharesLeftList_data();
    void buildSharesLeftList();
    void readBlockBalances_data();
    void readBlockBalances();
    void shutdownErasesTheLists();
    void unreadableRows_data();
    void unreadableRows();
};

// A list marked empty starts again; one that is not keeps its entries.
void TestFSelSpc::appendRule()
{
    QList<BlockShares> list { { QStringLiteral("stale"), 9, 1 } };
    bool empty = true;
    QCOMPARE(entries(list, empty), QStringList());
    AppendBlockShares(list, empty, { QStringLiteral("03/15/2004-1"), 1, 0.1 + 0.2 });
    AppendBlockShares(list, empty, { QString(), 2, 12.5 });
    QCOMPARE(empty, false);
    QCOMPARE(entries(list, empty), (QStringList { "03/15/2004-1\t0.3\t1", "\t12.5\t2" }));
    EraseBlockShares(list, empty);
    QVERIFY(empty);
    QVERIFY(list.isEmpty());
}

void TestFSelSpc::buildSharesLeftList_data()
{
    QTest::addColumn<int>("blocks"); // how many of the blocks below the security holds
    QTest::addColumn<QStringList>("left");

    // Block 1 holds 100; 2 is sold out; 3 holds 0.1 + 0.2; 4 sold a hair more than it bought.
    QTest::newRow("one block") << 1 << QStringList { "03/15/2004-1\t100\t%1" };
    QTest::newRow("sold out, summed unrounded, a tiny negative")
        << 4 << QStringList { "03/15/2004-1\t100\t%1", "03/15/2004-3\t0.3\t%3" };
    QTest::newRow("everything sold") << -2 << QStringList();
}

// The walk sums every kind of transaction of every block, keeps the blocks holding shares in grid
// order, and leaves the main window on the block and filter it showed.
void TestFSelSpc::buildSharesLeftList()
{
    QFETCH(int, blocks);
    QFETCH(QStringList, left);

    LotsWorld w;
    QList<std::int32_t> numbers;
    const int first = blocks < 0 ? 2 : 1;
    const int last = std::abs(blocks);
    auto blockNo = [&](int n) {
        return numbers[n - first];
    };
    LotsWorld::setUp([&] {
        for (int n = first; n <= last; ++n) {
            numbers << LotsWorld::addBlock(w.alph, Mar15, n);
        }
        if (first == 1) {
            LotsWorld::addBuy(blockNo(1), Mar15, 10, 1000, 120, 0);
            LotsWorld::addSell(blockNo(1), Mar15.addDays(30), 500, -20, 0);
        }
        if (last >= 2) {
            LotsWorld::addBuy(blockNo(2), Mar15, 20, 500, 50, 0);
            LotsWorld::addSplit(blockNo(2), Mar15.addDays(1), 11, 2, 1, 50);
            LotsWorld::addSell(blockNo(2), Mar15.addDays(2), 900, -100, 0);
        }
        if (last >= 3) {
            LotsWorld::addBuy(blockNo(3), Mar15, 10, 1, 0.1, 0);
            LotsWorld::addAdjust(blockNo(3), Mar15.addDays(3), 0, 0.2);
        }
        if (last >= 4) {
            LotsWorld::addBuy(blockNo(4), Mar15, 10, 100, 10, 0);
            LotsWorld::addSell(blockNo(4), Mar15.addDays(3), 100, -10.000001, 0);
        }
    });
    w.show(QStringLiteral("ALPH"));
    const QString shown = dcBlocks().cell(dcBlocks().RecordCount() - 1, 0).toString();
    w.selectBlock(shown);
    w.selectFilter(3);
    gaSharesLeft = { { QStringLiteral("stale"), 99, 5 } };
    gbSharesLeftEmpty = false;

    const std::int16_t count = BuildSharesLeftList();

    for (QString& row : left) {
        for (int n = first; n <= last; ++n) {
            row.replace(QStringLiteral("%%1").arg(n), QString::number(blockNo(n)));
        }
    }
    QCOMPARE(entries(gaSharesLeft, gbSharesLeftEmpty), left);
    QCOMPARE(int(count), left.size());
    QCOMPARE(gbSharesLeftEmpty, left.isEmpty());
    QCOMPARE(LotsWorld::selectedBlock(), shown);
    QCOMPARE(LotsWorld::filter(), 3);
    QVERIFY(dcTransactions().redraw());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestFSelSpc::readBlockBalances_data()
{
    QTest::addColumn<QString>("latest"); // ISO date, or "" for none
    QTest::addColumn<bool>("eachTransaction");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QStringList>("left");

    // 03/15/2004-10 before -2 (labels compare as text); -2 holds 20.22066 less 20; the block of
    // 06/01/2004 holds 0.1 three times; the one of 01/05/2005 was sold out.
    const QStringList all
        = { "03/15/2004-10|50", "03/15/2004-2|0.22066", "06/01/2004-1|0.3", "01/05/2005-1|0" };
    const QStringList offered = { "03/15/2004-10\t50", "03/15/2004-2\t0.22066", "06/01/2004-1\t0.3" };
    QTest::newRow("every block, rounded at the end") << "" << false << all << offered;
    QTest::newRow("every block, rounded each time") << "" << true << all << offered;
    QTest::newRow("none bought after the sale")
        << "2004-05-31" << false << QStringList { all[0], all[1] } << QStringList { offered[0], offered[1] };
    // Its adjustments of the next two days are not there yet on the sale's day.
    QTest::newRow("bought on the sale's day")
        << "2004-06-01" << false << QStringList { all[0], all[1], "06/01/2004-1|0.1" }
        << QStringList { offered[0], offered[1], "06/01/2004-1\t0.1" };
}

// The balances come in the block list's order, each over every kind of transaction, for a sale date
// the smallest from that date on, rounded to 5 decimals, so that the pick offers what can be typed.
void TestFSelSpc::readBlockBalances()
{
    QFETCH(QString, latest);
    QFETCH(bool, eachTransaction);
    QFETCH(QStringList, balances);
    QFETCH(QStringList, left);

    LotsWorld w;
    const std::int32_t two = LotsWorld::addBlock(w.alph, Mar15, 2);
    const std::int32_t ten = LotsWorld::addBlock(w.alph, Mar15, 10);
    const std::int32_t june = LotsWorld::addBlock(w.alph, QDate(2004, 6, 1), 1);
    const std::int32_t sold = LotsWorld::addBlock(w.alph, QDate(2005, 1, 5), 1);
    LotsWorld::addBuy(two, Mar15, 10, 1000, 20.22066, 0);
    LotsWorld::addSell(two, QDate(2006, 1, 2), 900, -20, 0);
    LotsWorld::addBuy(ten, Mar15, 10, 500, 50, 0);
    LotsWorld::addBuy(june, QDate(2004, 6, 1), 20, 1, 0.1, 0);
    LotsWorld::addAdjust(june, QDate(2004, 6, 2), 0, 0.1);
    LotsWorld::addAdjust(june, QDate(2004, 6, 3), 0, 0.1);
    LotsWorld::addBuy(sold, QDate(2005, 1, 5), 10, 100, 10, 0);
    LotsWorld::addSell(sold, QDate(2005, 2, 5), 100, -10, 0);
    const QDate date = QDate::fromString(latest, Qt::ISODate);

    QStringList got;
    for (const BlockBalance& b : ReadBlockBalances(
             w.alph, date, eachTransaction ? BalanceRounding::EachTransaction : BalanceRounding::AtTheEnd)) {
        got << b.BlockID + QLatin1Char('|') + QString::number(b.Shares, 'g', 15);
    }
    QCOMPARE(got, balances);

    w.show(QStringLiteral("ALPH"));
    const std::int16_t count = BuildSharesLeftList(date);
    QStringList offered;
    for (const BlockShares& entry : gaSharesLeft) {
        offered << BlockSharesRow(entry).section(QLatin1Char('\t'), 0, 1);
    }
    QCOMPARE(offered, left);
    QCOMPARE(int(count), left.size());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestFSelSpc::shutdownErasesTheLists()
{
    LotsWorld w;
    AppendBlockShares(gaSharesLeft, gbSharesLeftEmpty, { QStringLiteral("03/15/2004-1"), 1, 10 });
    AppendBlockShares(gaSharesSold, gbSharesSoldEmpty, { QStringLiteral("03/15/2004-1"), 1, 4 });
    gsRemovedBlocks = QStringList { QStringLiteral("03/15/2004-2") };
    ExitProgram();
    QCOMPARE(w.script.endProcessCalls(), 1);
    QVERIFY(gaSharesLeft.isEmpty() && gbSharesLeftEmpty);
    QVERIFY(gaSharesSold.isEmpty() && gbSharesSoldEmpty);
    QVERIFY(gsRemovedBlocks.isEmpty());
}

QTEST_MAIN(TestFSelSpc)
#include "test_f_selspc.moc"

void TestFSelSpc::unreadableRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error");
    for (const char* table : { "Buy", "Adjust", "Sell", "Split" }) {
        for (const char* field : { "Shares", "Date" }) {
            QTest::addRow("%s %s Null", table, field) << table << field << "NULL" << 94;
            QTest::addRow("%s %s text", table, field) << table << field << "'many'" << 13;
            QTest::addRow("%s %s blob", table, field) << table << field << "X'00FF'" << 13;
        }
    }
}

// A value no tool of ours writes, put there with SQL: the list fails on its own with a message that
// names the file, the table and the row; the program goes on and the file is as it was.
void TestFSelSpc::unreadableRows()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);

    LotsWorld w;
    std::int32_t block = 0;
    LotsWorld::setUp([&] {
        LotsWorld::addBuy(LotsWorld::addBlock(w.alph, Mar15, 1), Mar15, 10, 100, 10, 0);
        block = LotsWorld::addBlock(w.alph, Mar15, 2);
        LotsWorld::addBuy(block, Mar15, 10, 1000, 100, 0);
        LotsWorld::addAdjust(block, Mar15.addDays(1), 0, 5);
        LotsWorld::addSell(block, Mar15.addDays(2), 500, -20, 0);
        LotsWorld::addSplit(block, Mar15.addDays(3), 11, 1, 2, 85);
    });
    // Shown before the damage: the panel's own total would fail first.
    w.show(QStringLiteral("ALPH"));
    gdbClient.Execute(SqlStatement(
        QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Block No] = :b").arg(table, field, stored),
        { { QStringLiteral("b"), block } }));
    Recordset row = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT [Unique ID] FROM [%1] WHERE [Block No] = :b").arg(table),
                     { { QStringLiteral("b"), block } }),
        dbOpenSnapshot);
    const QString place
        = QStringLiteral(" (file %1, table %2, row Unique ID %3, field %4)")
              .arg(QFileInfo(gdbClient.Name()).fileName(), table, row.Fields(0).value().toString(), field);
    row.Close();
    QFile file(gdbClient.Name());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Error Number:   %1\n").arg(error),
                                    vbOKOnly + vbExclamation, vbOK);

    QCOMPARE(int(BuildSharesLeftList()), -1);

    QCOMPARE(w.script.mismatches(), QString());
    const QString shown = w.script.asked().value(0);
    QVERIFY2(shown.contains(place), qPrintable(shown));
    QCOMPARE(w.script.endProcessCalls(), 0);
    QVERIFY(gbSharesLeftEmpty);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}
