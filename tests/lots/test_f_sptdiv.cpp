/*
 * Tests SplitDivShares' share arithmetic and the posting of splits and dividends across ALPH's
 * blocks through AddAllSplitDivs. The Blocks fixture builds five blocks in a LotsWorld file and
 * shows ALPH, so the main window's block grid is loaded for rowOf. Each test scripts the message
 * boxes it expects, then posts with a type (11 or 21 in these rows), a ratio, a scope and a
 * bookmark row. It then compares the Split rows stored afterwards. Every test ends by requiring no
 * script mismatches, so an unexpected or missing box fails it.
 */
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lots/f_sptdiv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "sales/f_selspc.h"

#include <QTest>

#include <optional>

namespace {

const QDate June30(2004, 6, 30);
// The note a post shows when it writes no rows; every case expecting no rows expects it.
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
    // The blocks are built inside setUp, then ALPH is shown so dcBlocks holds the grid rowOf
    // searches.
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
            // In doubles 0.1 + 0.2 - 0.3 is about 5.55e-17, not 0, so this block checks that a
            // float residue gets no row.
            addBuy(number.last(), apr1, 10, 1, 0.1, 0);
            addAdjust(number.last(), apr1.addDays(1), 0, 0.2);
            addSell(number.last(), apr1.addDays(2), 1, -0.3, 0);
            const QDate jun1(2004, 6, 1);
            number << addBlock(alph, jun1, 1);
            addBuy(number.last(), jun1, 10, 500, 50, 0);
            // The June 30 sale leaves 30 of the 50 on the event's date.
            addSell(number.last(), June30, 200, -20, 0);
            addSell(number.last(), June30.addDays(1), 100, -10, 0);
            const QDate aug1(2004, 8, 1);
            number << addBlock(alph, aug1, 1);
            // Bought after June 30, so no post on that date gives it a row.
            addBuy(number.last(), aug1, 10, 100, 10, 0);
        });
        show(QStringLiteral("ALPH"));
    }
    // The block grid's row of a label.
    static qint64 rowOf(const QString& label)
    {
        // Searches the first column of the loaded grid; -1 means the label is not shown.
        for (int row = 0; row < dcBlocks().RecordCount(); ++row) {
            if (dcBlocks().cell(row, 0).toString() == label) {
                return row;
            }
        }
        return -1;
    }
    // Block numbers in the order added: number[0] is 03/15/2004-1 and number[1] is 03/15/2004-2.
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
    void blockRules_data();
    void blockRules();
    void blockTheGridHasNotLoaded();
};

void TestFSptDiv::sharesAdded_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("pre");
    QTest::addColumn<double>("post");
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("added");

    // For type 11 the added count is held × pre / post − held: 100 × 2 / 1 − 100 = 100, and 100 ×
    // 1 / 2 − 100 = −50.
    QTest::newRow("2 for 1") << 11 << 2.0 << 1.0 << 100.0 << 100.0;
    QTest::newRow("1 for 2") << 11 << 1.0 << 2.0 << 100.0 << -50.0;
    // 33.333333 × 3 / 2 − 33.333333 = 16.6666665, compared as 16.66667, so the result is rounded
    // to five decimals.
    QTest::newRow("3 for 2 of an odd count") << 11 << 3.0 << 2.0 << 33.333333 << 16.66667;
    // For type 21 the added count is held × pre / post: 123.456789 × 0.1 = 12.3456789, rounded to
    // 12.34568. A second part of 0 gives 0.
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

    // Scope 1 covers every block holding shares on June 30: the residue block and the August block
    // get no row.
    QTest::newRow("2 for 1 split, all blocks")
        << 11 << 2.0 << 1.0 << 1 << "03/15/2004-1"
        << QStringList { "03/15/2004-1|100", "03/15/2004-2|123.45679", "06/01/2004-1|30" };
    // Scope 0 posts to the bookmarked block alone.
    QTest::newRow("1 for 2 split, this block")
        << 11 << 1.0 << 2.0 << 0 << "03/15/2004-1" << QStringList { "03/15/2004-1|-50" };
    QTest::newRow(".1 per 1 dividend, all blocks")
        << 21 << 0.1 << 1.0 << 1 << "08/01/2004-1"
        << QStringList { "03/15/2004-1|10", "03/15/2004-2|12.34568", "06/01/2004-1|3" };
    QTest::newRow("a sold-out block") << 21 << 0.1 << 1.0 << 0 << "04/01/2004-1" << QStringList();
    // Nothing is held on June 30 by the August block, so this post adds nothing and shows the
    // note.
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
    // A block and filter are chosen first so the test can see the post leave them as they were.
    w.selectBlock(QStringLiteral("06/01/2004-1"));
    w.selectFilter(3);
    if (rows.isEmpty()) {
        w.script.expectMsgBox(QStringLiteral("Please Note!"), NoneAdded, vbOKOnly + vbInformation, vbOK);
    }

    QVERIFY(AddAllSplitDivs(std::int16_t(type), June30, pre, post, QStringLiteral("event"),
                            std::int16_t(scope), Blocks::rowOf(block)));

    // The last expected field is 60 for type 11 and 50 otherwise.
    const QString prec = type == 11 ? QStringLiteral("60") : QStringLiteral("50");
    QStringList expected;
    for (const QString& row : rows) {
        // Each expected row is label, ISO date, type, pre, post, shares, event text and that
        // field, joined by bars.
        expected << row.section(QLatin1Char('|'), 0, 0)
                + QStringLiteral("|2004-06-30|%1|%2|%3|").arg(type).arg(pre).arg(post)
                + row.section(QLatin1Char('|'), 1, 1) + QStringLiteral("|event|") + prec;
    }
    QCOMPARE(LotsWorld::rows(Split), expected);
    QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("06/01/2004-1"));
    QCOMPARE(LotsWorld::filter(), 3);
    QCOMPARE(dcTransactions().RecordCount(), 2);
    // Both the flag and the list of the holding list must show it erased.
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
    // A dividend already stored on June 30 in the asking block raises the same-date question when
    // the post reaches that block.
    const std::int32_t block = LotsWorld::blockNo(asking);
    LotsWorld::addSplit(block, June30, 21, 1, 10, 3);
    const QStringList before = LotsWorld::rows(Split);
    w.script.expectMsgBoxContaining(QStringLiteral("Stock Split with same Date exists"),
                                    QStringLiteral("06/30/2004"), vbYesNo + vbQuestion, vbNo);
    // When the first block asks, nothing has been added before the No, so the note that nothing
    // was added also shows.
    if (asking.startsWith(QLatin1String("03/15"))) {
        w.script.expectMsgBox(QStringLiteral("Please Note!"), NoneAdded, vbOKOnly + vbInformation, vbOK);
    }

    // Scope 1 from row 0 walks every block, and the declined question makes the post return false.
    QVERIFY(!AddAllSplitDivs(TYPE_SPLIT, June30, 2, 1, QString(), 1, 0));

    // The rows must equal the snapshot, which holds the stored dividend, so rows written to blocks
    // before the asking one were taken back.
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
    // At 3 for 1 the added counts are 100 × 3 − 100 = 200 and 123.456789 × 3 − 123.456789 =
    // 246.913578, shown as 246.91358. These are figured from the bought shares alone.
    QTest::newRow("new ratio: the old rows are not counted")
        << June30 << 3.0 << 0
        << QStringList { "03/15/2004-1|2004-06-30|200", "03/15/2004-2|2004-06-30|246.91358" };
    // The same 2 for 1 moved to July 15 gives the old counts on the new date.
    QTest::newRow("new date") << july15 << 2.0 << 0
                              << QStringList { "03/15/2004-1|2004-07-15|100",
                                               "03/15/2004-2|2004-07-15|123.45679" };
    // Moved to the day of an earlier dividend, so that no dividend's balance changes.
    QTest::newRow("declined: the old event stays")
        << QDate(2004, 6, 20) << 2.0 << vbNo
        << QStringList { "03/15/2004-1|2004-06-30|100", "03/15/2004-2|2004-06-20|1",
                         "03/15/2004-2|2004-06-30|123.456789" };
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
        // The event being modified: a 2 for 1 split of June 30 on the first two blocks, with the
        // shares it added.
        LotsWorld::addSplit(w.number[0], June30, 11, 2, 1, 100);
        LotsWorld::addSplit(w.number[1], June30, 11, 2, 1, 123.456789);
        // Only the declined case stores a dividend on the new date, so only it gets the question.
        if (answer != 0) {
            LotsWorld::addSplit(w.number[1], date, 21, 1, 100, 1);
        }
    });
    if (answer != 0) {
        w.script.expectMsgBoxContaining(QStringLiteral("Stock Split with same Date exists"),
                                        formatUsDate(date), vbYesNo + vbQuestion, answer);
    }

    // Scope 0 with the bookmark on 06/01/2004-1 would cover only that block, yet the expected rows
    // are on the two blocks of the old event.
    const bool posted = AddAllSplitDivs(TYPE_SPLIT, date, pre, 1, QString(), 0, Blocks::rowOf("06/01/2004-1"),
                                        SplitDivEvent { w.alph, June30, TYPE_SPLIT });

    // The post succeeds exactly when no question is declined.
    QCOMPARE(posted, answer == 0);
    QStringList stored;
    // Only block, date and shares (fields 0, 1 and 5) are kept and sorted, so row order does not
    // matter.
    for (const QString& row : LotsWorld::rows(Split)) {
        stored << row.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|')
                + row.section(QLatin1Char('|'), 5, 5);
    }
    stored.sort();
    QCOMPARE(stored, rows);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestFSptDiv::blockRules_data()
{
    QTest::addColumn<QStringList>("stored"); // split rows before: "block|date|type|pre|post|shares"
    QTest::addColumn<bool>("modify"); // the post replaces the split of June 30
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("pre");
    QTest::addColumn<double>("post");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("block"); // of the bookmark
    QTest::addColumn<QStringList>("told"); // "title|style|answer|text" in order
    QTest::addColumn<QStringList>("rows"); // "block|date|shares" of the split rows afterwards

    // The told fields use the message box constants: style 48 is OK with an exclamation, 36 is
    // Yes/No with a question, and answers 1 and 6 are OK and Yes. In later, %1 is the kind of the
    // stored event, %2 its date and %3 the kind being posted.
    const QString a = QStringLiteral("03/15/2004-1");
    const QStringList none;
    const QString later = QStringLiteral(
        "Later Stock %1|48|1|The Stock %1 of %2 in Block 03/15/2004-1 holds shares figured from what the "
        "block "
        "held on that date, and this Stock %3 would change that. To make this Stock %3, delete that Stock %1 "
        "first, then make this Stock %3, and enter that Stock %1 again.");

    // The block sold 10 of its 30 shares on July 1.
    QTest::newRow("a reverse split 2 for 100 before a sale")
        << none << false << 11 << 2.0 << 100.0 << 0 << "06/01/2004-1"
        << QStringList { "Not enough shares in the Block|48|1|After this Stock Split, Block 06/01/2004-1 "
                         "would "
                         "be short by 9.4 shares on 07/01/2004: it would hold -9.4 shares at the end of that "
                         "day. Please check the number of shares and the date." }
        << none;
    // The December split's 100 was figured from the holding a June 30 dividend would change, so
    // the post is refused and the split row stays alone.
    QTest::newRow("a dividend before a later split, all blocks")
        << QStringList { a + "|2004-12-01|11|2|1|100" } << false << 21 << 0.1 << 1.0 << 1 << a
        << QStringList { later.arg("Split", "12/01/2004", "Dividend") }
        << QStringList { a + "|2004-12-01|100" };
    // On the same day a dividend comes before the split, so it too would change the split's
    // figures.
    QTest::newRow("a dividend on a split's own day, which it comes before")
        << QStringList { a + "|2004-06-30|11|2|1|100" } << false << 21 << 0.1 << 1.0 << 0 << a
        << QStringList { later.arg("Split", "06/30/2004", "Dividend") }
        << QStringList { a + "|2004-06-30|100" };
    // A split after a same-day dividend only asks the same-date question. After Yes, 2 for 1 on
    // the 110 held (100 + 10) adds 110.
    QTest::newRow("a split on a dividend's own day, which it comes after")
        << QStringList { a + "|2004-06-30|21|0.1|1|10" } << false << 11 << 2.0 << 1.0 << 0 << a
        << QStringList { "Stock Split with same Date exists|36|6|06/30/2004" }
        << QStringList { a + "|2004-06-30|10", a + "|2004-06-30|110" };
    // With the May split, 03/15/2004-1 holds 200 on June 30, so 0.1 per 1 adds 20 there.
    QTest::newRow("a dividend after a split, all blocks")
        << QStringList { a + "|2004-05-01|11|2|1|100" } << false << 21 << 0.1 << 1.0 << 1 << a << none
        << QStringList { a + "|2004-05-01|100", a + "|2004-06-30|20", "03/15/2004-2|2004-06-30|12.34568",
                         "06/01/2004-1|2004-06-30|3" };
    // The dividend of December was figured from the 200 shares the split of June 30 left.
    QTest::newRow("an earlier split modified, its shares unchanged")
        << QStringList { a + "|2004-06-30|11|2|1|100", a + "|2004-12-01|21|0.1|1|20" } << true << 11 << 2.0
        << 1.0 << 0 << a << none << QStringList { a + "|2004-06-30|100", a + "|2004-12-01|20" };
    // At 3 for 1 the split would leave 300 before December, changing the 20 figured from 200, so
    // it is refused and both rows stay.
    QTest::newRow("an earlier split modified to 3 for 1")
        << QStringList { a + "|2004-06-30|11|2|1|100", a + "|2004-12-01|21|0.1|1|20" } << true << 11 << 3.0
        << 1.0 << 0 << a << QStringList { later.arg("Dividend", "12/01/2004", "Split") }
        << QStringList { a + "|2004-06-30|100", a + "|2004-12-01|20" };
}

// A split or dividend that would write a row before one already stored, or change what that one
// was figured from, or leave a block below zero, is refused whole: no block gets a row, and the
// event being modified stays as it was.
void TestFSptDiv::blockRules()
{
    QFETCH(QStringList, stored);
    QFETCH(bool, modify);
    QFETCH(int, type);
    QFETCH(double, pre);
    QFETCH(double, post);
    QFETCH(int, scope);
    QFETCH(QString, block);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);

    Blocks w;
    LotsWorld::setUp([&] {
        for (const QString& row : stored) {
            const QStringList f = row.split(QLatin1Char('|'));
            LotsWorld::addSplit(LotsWorld::blockNo(f[0]), QDate::fromString(f[1], Qt::ISODate), f[2].toInt(),
                                f[3].toDouble(), f[4].toDouble(), f[5].toDouble());
        }
    });
    bool refused = false;
    for (const QString& t : told) {
        const QStringList p = t.split(QLatin1Char('|'));
        w.script.expectMsgBoxContaining(p[0], p[3], p[1].toInt(), p[2].toInt());
        // Any expected box in style 48 marks the case as refused, so the post must then return
        // false.
        refused = refused || p[1].toInt() == vbOKOnly + vbExclamation;
    }

    // When modifying, the event replaced is ALPH's split of June 30.
    const std::optional<SplitDivEvent> replaced
        = modify ? std::optional<SplitDivEvent>(SplitDivEvent { w.alph, June30, TYPE_SPLIT }) : std::nullopt;
    const bool posted = AddAllSplitDivs(std::int16_t(type), June30, pre, post, QString(), std::int16_t(scope),
                                        Blocks::rowOf(block), replaced);

    QCOMPARE(posted, !refused);
    QStringList after;
    for (const QString& row : LotsWorld::rows(Split)) {
        after << row.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + row.section(QLatin1Char('|'), 5, 5);
    }
    after.sort();
    QCOMPARE(after, rows);
    QCOMPARE(w.script.mismatches(), QString());
}

// A block another program bought after the main window loaded its grid gets its row too: the blocks
// are read from the file under the post's lock.
void TestFSptDiv::blockTheGridHasNotLoaded()
{
    Blocks w;
    // OtherProgram writes a block bought on 06/15/2004 to the file while the window's grid stays
    // as loaded.
    QCOMPARE(OtherProgram().buy(w.alph, QDate(2004, 6, 15), 20), 0);
    // The grid still shows the five blocks it loaded, so the new block is known only to the file.
    QCOMPARE(dcBlocks().RecordCount(), 5);

    QVERIFY(AddAllSplitDivs(TYPE_SPLIT, June30, 2, 1, QString(), 1, 0));

    QStringList posted;
    for (const QString& row : LotsWorld::rows(Split)) {
        posted << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                + row.section(QLatin1Char('|'), 5, 5);
    }
    // The 06/15/2004 block's 20 shares get 20 more, like the blocks the grid knew.
    QCOMPARE(
        posted,
        (QStringList { "03/15/2004-1|100", "03/15/2004-2|123.45679", "06/01/2004-1|30", "06/15/2004-1|20" }));
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestFSptDiv)
#include "test_f_sptdiv.moc"
