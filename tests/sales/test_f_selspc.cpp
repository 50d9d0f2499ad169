#include "../lots/lotsworld.h"
#include "core/shell/lq1.h"
#include "lots/remblocks.h"
#include "mainwin/datasource.h"
#include "sales/f_selspc.h"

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
    void shutdownErasesTheLists();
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
