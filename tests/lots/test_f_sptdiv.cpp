#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lots/f_sptdiv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "sales/f_selspc.h"

#include <QTest>

namespace {

const QDate June30(2004, 6, 30);
const QString NoneAdded
    = QStringLiteral("No Stock Splits (or Dividends) were added. If you think this is incorrect "
                     "you should check your data, and try this again.");

// ALPH's blocks, each holding on June 30:
//   03/15/2004-1  100
//   03/15/2004-2  123.456789
//   04/01/2004-1  0.1 + 0.2 - 0.3, a float residue above 0
//   06/01/2004-1  30: a sale on June 30 counts, one on July 1 does not
//   08/01/2004-1  nothing yet
struct Blocks : LotsWorld
{
    Blocks()
    {
        setUp([this] {
            const QDate mar15(2004, 3, 15);
            number << addBlock(alph, mar15, 1);
            addBuy(number.last(), mar15, 10, 1000, 100, 0);
            number << addBlock(alph, mar15, 2);
            addBuy(number.last(), mar15, 20, 1000, 123.456789, 0);
            const QDate apr1(2004, 4, 1);
            number << addBlock(alph, apr1, 1);
            addBuy(number.last(), apr1, 10, 1, 0.1, 0);
            addAdjust(number.last(), apr1.addDays(1), 0, 0.2);
            addSell(number.last(), apr1.addDays(2), 1, -0.3, 0);
            const QDate jun1(2004, 6, 1);
            number << addBlock(alph, jun1, 1);
            addBuy(number.last(), jun1, 10, 500, 50, 0);
            addSell(number.last(), June30, 200, -20, 0);
            addSell(number.last(), June30.addDays(1), 100, -10, 0);
            const QDate aug1(2004, 8, 1);
            number << addBlock(alph, aug1, 1);
            addBuy(number.last(), aug1, 10, 100, 10, 0);
        });
        show(QStringLiteral("ALPH"));
    }
    // The block grid's row of a label.
    static qint64 rowOf(const QString& label)
    {
        for (int row = 0; row < dcBlocks().RecordCount(); ++row) {
            if (dcBlocks().cell(row, 0).toString() == label) {
                return row;
            }
        }
        return -1;
    }
    QList<std::int32_t> number;
};

const QString Split = QStringLiteral("Split");

} // namespace

class TestFSptDiv : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void sharesAdded_data();
    void sharesAdded();
    void post_data();
    void post();
    void declinedQuestionUndoesThePost_data();
    void declinedQuestionUndoesThePost();
    void modifyEntire_data();
    void modifyEntire();
};

void TestFSptDiv::sharesAdded_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("pre");
    QTest::addColumn<double>("post");
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("added");

    QTest::newRow("2 for 1") << 11 << 2.0 << 1.0 << 100.0 << 100.0;
    QTest::newRow("1 for 2") << 11 << 1.0 << 2.0 << 100.0 << -50.0;
    QTest::newRow("3 for 2 of an odd count") << 11 << 3.0 << 2.0 << 33.333333 << 16.66667;
    QTest::newRow(".1 per 1") << 21 << 0.1 << 1.0 << 123.456789 << 12.34568;
    QTest::newRow("second part 0") << 21 << 0.1 << 0.0 << 100.0 << 0.0;
}

void TestFSptDiv::sharesAdded()
{
    QFETCH(int, type);
    QFETCH(double, pre);
    QFETCH(double, post);
    QFETCH(double, held);
    QFETCH(double, added);
    QCOMPARE(SplitDivShares(std::int16_t(type), pre, post, held), added);
}

void TestFSptDiv::post_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("pre");
    QTest::addColumn<double>("post");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("block"); // of the bookmark
    QTest::addColumn<QStringList>("rows"); // "label|shares" of the rows posted

    QTest::newRow("2 for 1 split, all blocks")
        << 11 << 2.0 << 1.0 << 1 << "03/15/2004-1"
        << QStringList { "03/15/2004-1|100", "03/15/2004-2|123.45679", "06/01/2004-1|30" };
    QTest::newRow("1 for 2 split, this block")
        << 11 << 1.0 << 2.0 << 0 << "03/15/2004-1" << QStringList { "03/15/2004-1|-50" };
    QTest::newRow(".1 per 1 dividend, all blocks")
        << 21 << 0.1 << 1.0 << 1 << "08/01/2004-1"
        << QStringList { "03/15/2004-1|10", "03/15/2004-2|12.34568", "06/01/2004-1|3" };
    QTest::newRow("a sold-out block") << 21 << 0.1 << 1.0 << 0 << "04/01/2004-1" << QStringList();
    QTest::newRow("a block bought later") << 11 << 2.0 << 1.0 << 7 << "08/01/2004-1" << QStringList();
}

// One row per block holding shares on the event's date, in one transaction; the main window keeps
// its block and filter, and the holding list is erased.
void TestFSptDiv::post()
{
    QFETCH(int, type);
    QFETCH(double, pre);
    QFETCH(double, post);
    QFETCH(int, scope);
    QFETCH(QString, block);
    QFETCH(QStringList, rows);

    Blocks w;
    w.selectBlock(QStringLiteral("06/01/2004-1"));
    w.selectFilter(3);
    if (rows.isEmpty()) {
        w.script.expectMsgBox(QStringLiteral("Please Note!"), NoneAdded, vbOKOnly + vbInformation, vbOK);
    }

    QVERIFY(AddAllSplitDivs(std::int16_t(type), June30, pre, post, QStringLiteral("event"),
                            std::int16_t(scope), Blocks::rowOf(block)));

    const QString prec = type == 11 ? QStringLiteral("60") : QStringLiteral("50");
    QStringList expected;
    for (const QString& row : rows) {
        expected << row.section(QLatin1Char('|'), 0, 0)
                + QStringLiteral("|2004-06-30|%1|%2|%3|").arg(type).arg(pre).arg(post)
                + row.section(QLatin1Char('|'), 1, 1) + QStringLiteral("|event|") + prec;
    }
    QCOMPARE(LotsWorld::rows(Split), expected);
    QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("06/01/2004-1"));
    QCOMPARE(LotsWorld::filter(), 3);
    QCOMPARE(dcTransactions().RecordCount(), 2);
    QVERIFY(gbSharesSoldEmpty && gaSharesSold.isEmpty());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestFSptDiv::declinedQuestionUndoesThePost_data()
{
    QTest::addColumn<QString>("asking"); // the block that already has a dividend that day
    QTest::newRow("at the third block") << "06/01/2004-1";
    QTest::newRow("at the first block") << "03/15/2004-1";
}

// No to the same-date question takes back the rows already added to earlier blocks.
void TestFSptDiv::declinedQuestionUndoesThePost()
{
    QFETCH(QString, asking);

    Blocks w;
    const std::int32_t block = LotsWorld::blockNo(asking);
    LotsWorld::addSplit(block, June30, 21, 1, 10, 3);
    const QStringList before = LotsWorld::rows(Split);
    w.script.expectMsgBoxContaining(QStringLiteral("Stock Split with same Date exists"),
                                    QStringLiteral("06/30/2004"), vbYesNo + vbQuestion, vbNo);
    if (asking.startsWith(QLatin1String("03/15"))) {
        w.script.expectMsgBox(QStringLiteral("Please Note!"), NoneAdded, vbOKOnly + vbInformation, vbOK);
    }

    QVERIFY(!AddAllSplitDivs(TYPE_SPLIT, June30, 2, 1, QString(), 1, 0));

    QCOMPARE(LotsWorld::rows(Split), before);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestFSptDiv::modifyEntire_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("pre");
    QTest::addColumn<int>("answer"); // to the question about a dividend on the new date; 0: none
    QTest::addColumn<QStringList>("rows");

    const QDate july15(2004, 7, 15);
    QTest::newRow("new ratio: the old rows are not counted")
        << June30 << 3.0 << 0
        << QStringList { "03/15/2004-1|2004-06-30|200", "03/15/2004-2|2004-06-30|246.91358" };
    QTest::newRow("new date") << july15 << 2.0 << 0
                              << QStringList { "03/15/2004-1|2004-07-15|100",
                                               "03/15/2004-2|2004-07-15|123.45679" };
    QTest::newRow("declined: the old event stays")
        << QDate(2004, 7, 20) << 2.0 << vbNo
        << QStringList { "03/15/2004-1|2004-06-30|100", "03/15/2004-2|2004-06-30|123.456789",
                         "03/15/2004-2|2004-07-20|1" };
}

// The event's old rows go in the post's own transaction and the new post covers the blocks they
// covered, whatever the scope says.
void TestFSptDiv::modifyEntire()
{
    QFETCH(QDate, date);
    QFETCH(double, pre);
    QFETCH(int, answer);
    QFETCH(QStringList, rows);

    Blocks w;
    LotsWorld::setUp([&] {
        LotsWorld::addSplit(w.number[0], June30, 11, 2, 1, 100);
        LotsWorld::addSplit(w.number[1], June30, 11, 2, 1, 123.456789);
        if (answer != 0) {
            LotsWorld::addSplit(w.number[1], date, 21, 1, 100, 1);
        }
    });
    if (answer != 0) {
        w.script.expectMsgBoxContaining(QStringLiteral("Stock Split with same Date exists"),
                                        formatUsDate(date), vbYesNo + vbQuestion, answer);
    }

    const bool posted = AddAllSplitDivs(TYPE_SPLIT, date, pre, 1, QString(), 0, Blocks::rowOf("06/01/2004-1"),
                                        SplitDivEvent { w.alph, June30, TYPE_SPLIT });

    QCOMPARE(posted, answer == 0);
    QStringList stored;
    for (const QString& row : LotsWorld::rows(Split)) {
        stored << row.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|')
                + row.section(QLatin1Char('|'), 5, 5);
    }
    stored.sort();
    QCOMPARE(stored, rows);
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestFSptDiv)
#include "test_f_sptdiv.moc"
