/*
 * Drives the lot database writers against a LotsWorld fixture and checks the rows they leave
 * behind. The areas covered are labels for new purchase blocks, same-date questions, rolling back
 * a table after a day, the write lock, change logging on modify, re-dating a purchase, errors
 * raised inside a post, and UpdateBlock's transaction handling. Most tests seed rows in
 * LotsWorld::setUp, call one writer, then read rows back as pipe-joined strings and compare them.
 * Expected message boxes are queued on w.script beforehand, and an empty mismatches() string is
 * required at the end. Each _data function adds columns and named rows that its paired test reads
 * with QFETCH.
 */
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/query.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/db/workspace.h"

#include <QTest>

namespace {

// The shared day of most rows; question() turns it into the date inside the expected message text.
const QDate May3(2004, 5, 3);

// Adds block `number` of the security on the date, plus one buy row of the given type with fixed
// amounts. It returns the block key so callers can hang sales, splits or a delete on it.
std::int32_t addBought(std::int32_t secID, const QDate& date, int number, int type = TYPE_BUY)
{
    const std::int32_t block = LotsWorld::addBlock(secID, date, number);
    LotsWorld::addBuy(block, date, type, 100, 10, 0);
    return block;
}

// Builds expected dialog text as the first sentence, the date in US form, a period and newline,
// then the second sentence; it must match the writer's text exactly.
QString question(const QString& first, const QDate& date, const QString& second)
{
    return first + formatUsDate(date) + QStringLiteral(".\n") + second;
}

} // namespace

class TestDbTrans : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs init before every test function and data row, so this call applies to each of them.
    void init() { failOnQtWarnings(); }
    void blockLabels_data();
    void blockLabels();
    void sameDateQuestions_data();
    void sameDateQuestions();
    void rollBackTable_data();
    void rollBackTable();
    void lockKeepsOtherWritersOut();
    void changeLog_data();
    void changeLog();
    void movedPurchase_data();
    void movedPurchase();
    void missingTransaction();
    void writersRaise_data();
    void writersRaise();
    void updateBlockTransaction();
};

void TestDbTrans::blockLabels_data()
{
    QTest::addColumn<QList<int>>("existing"); // numbers of ALPH's blocks bought on May 3
    QTest::addColumn<int>("deleted"); // one of them deleted first, 0 for none
    QTest::addColumn<QString>("label");

    // With no blocks that day the label ends in -1.
    QTest::newRow("first of the day") << QList<int> {} << 0 << "05/03/2004-1";
    // Blocks 1 and 3 exist, so 2 is the lowest free number and is taken.
    QTest::newRow("a gap") << QList<int> { 1, 3 } << 0 << "05/03/2004-2";
    QTest::newRow("the first is free") << QList<int> { 2, 3 } << 0 << "05/03/2004-1";
    // Nine blocks give -10, so numbering keeps going past one digit; the next row gives -12 after
    // eleven.
    QTest::newRow("-10 after -9") << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } << 0 << "05/03/2004-10";
    QTest::newRow("twelfth") << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } << 0 << "05/03/2004-12";
    // Blocks 1 and 2 were added and 1 deleted, so 1 is free again and reused.
    QTest::newRow("reused after a delete") << QList<int> { 1, 2 } << 1 << "05/03/2004-1";
}

// The label is the lowest free number of the day within the security: BETA's block of the same
// day does not count. The block and its buy row are written together.
void TestDbTrans::blockLabels()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, deleted);
    QFETCH(QString, label);

    LotsWorld w;
    // BETA gets block 1 of the same day so that its block can be seen not to count against ALPH's
    // numbering.
    LotsWorld::setUp([&] {
        addBought(w.beta, May3, 1);
        for (int n : existing) {
            const std::int32_t block = addBought(w.alph, May3, n, TYPE_REINVEST);
            if (n == deleted) {
                // Deleting right after adding frees that block's number before AddBuy runs.
                gdbClient.Execute(Query_DeleteBlock(Value(block)));
            }
        }
    });
    // Starts as a non-label so the compare proves AddBuy wrote the block ID back.
    QString blockID = QStringLiteral("unchanged");

    // Raw currency carries four decimals: 12345678 comes back as 1234.5678 and 99900 as 9.9900 in
    // the expected row.
    QVERIFY(AddBuy(w.alph, blockID, TYPE_REINVEST, May3, Currency::fromRaw(12345678), 12.345678901234,
                   Currency::fromRaw(99900), QStringLiteral("Roth & IRA")));

    QCOMPARE(blockID, label);
    // A block reads back as its label and its ISO date.
    QCOMPARE(LotsWorld::blocks(w.alph).last(), label + QStringLiteral("|2004-05-03"));
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).last(),
             label + QStringLiteral("|2004-05-03|20|1234.5678|12.345678901234|9.9900|Roth & IRA|20"));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestDbTrans::sameDateQuestions_data()
{
    QTest::addColumn<QString>("writer"); // Buy, Reinvestment, Adjust, Sell, Split, Dividend
    QTest::addColumn<QString>("onTheDay"); // what the block or security already holds that day
    QTest::addColumn<QString>("title"); // of the question asked, empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");

    // Buy and Reinvestment writers ask the same purchase question, so both rows share this text
    // and title.
    const QString purchase
        = question(QStringLiteral("There is already a Purchase of Shares in this Security on "), May3,
                   QStringLiteral("Do you still want to add this transaction?"));
    const QString purchaseTitle = QStringLiteral("Purchase with same date exists");
    // Each clash is run once answered Yes and once No.
    for (int answer : { vbYes, vbNo }) {
        const char* a = answer == vbYes ? ", Yes" : ", No";
        QTest::newRow(qPrintable(QStringLiteral("buy on a purchase's day") + a))
            << "Buy"
            << "Buy" << purchaseTitle << purchase << answer;
        QTest::newRow(qPrintable(QStringLiteral("reinvestment on a purchase's day") + a))
            << "Reinvestment"
            << "Buy" << purchaseTitle << purchase << answer;
        QTest::newRow(qPrintable(QStringLiteral("adjustment") + a))
            << "Adjust"
            << "Adjust"
            << "Adjustment with same Date exists"
            << question(QStringLiteral("There is already an Adjustment in this block for "), May3,
                        QStringLiteral("Do you still want to add this Adjustment?"))
            << answer;
        QTest::newRow(qPrintable(QStringLiteral("sale") + a))
            << "Sell"
            << "Sell"
            << "Sale with same Date exists"
            << question(QStringLiteral("There is already a Sale in this block on "), May3,
                        QStringLiteral("Do you still want to add this Sale?"))
            << answer;
        // Split and stock dividend check each other: each asks when the other kind already sits on
        // the day.
        QTest::newRow(qPrintable(QStringLiteral("split on a dividend's day") + a))
            << "Split"
            << "Dividend"
            << "Stock Split with same Date exists"
            << question(QStringLiteral("There is already a Stock Split(or Stock Dividend) on "), May3,
                        QStringLiteral("Do you still want to add this Stock Split?"))
            << answer;
        QTest::newRow(qPrintable(QStringLiteral("dividend on a split's day") + a))
            << "Dividend"
            << "Split"
            << "Stock Dividend with same Date exists"
            << question(QStringLiteral("There is already a Stock Dividend(or Stock Split) on "), May3,
                        QStringLiteral("Do you still want to add this Stock Dividend?"))
            << answer;
    }
    // A reinvestment on the day raises no question for a buy, while a buy on the day does for both
    // purchase writers.
    QTest::newRow("buy on a reinvestment's day") << "Buy"
                                                 << "Reinvestment" << QString() << QString() << 0;
    QTest::newRow("adjustment on a sale's day") << "Adjust"
                                                << "Sell" << QString() << QString() << 0;
    // A sale on the previous day is a different day and asks nothing.
    QTest::newRow("sale on the day after a sale") << "Sell"
                                                  << "Sell, a day before" << QString() << QString() << 0;
    // A date stored with a time of day is the day.
    QTest::newRow("sale on the day of a sale at 23:30")
        << "Sell"
        << "Sell, at 23:30"
        << "Sale with same Date exists"
        << question(QStringLiteral("There is already a Sale in this block on "), May3,
                    QStringLiteral("Do you still want to add this Sale?"))
        << int(vbNo);
    // A sale at 23:30 on the previous day stays on that day; its time does not carry it into May3.
    QTest::newRow("sale on the day after a sale at 23:30")
        << "Sell"
        << "Sell, a day before at 23:30" << QString() << QString() << 0;
}

// Each writer is asked about only a row of its own kind on that day; Yes writes the row, No writes
// nothing.
void TestDbTrans::sameDateQuestions()
{
    QFETCH(QString, writer);
    QFETCH(QString, onTheDay);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, answer);

    LotsWorld w;
    // The block is bought thirty days earlier, so its own buy never clashes with the writer's day.
    // Its label therefore carries that earlier day.
    const QDate boughtOn = May3.addDays(-30);
    std::int32_t block = 0;
    LotsWorld::setUp([&] {
        block = addBought(w.alph, boughtOn, 1);
        // A purchase clash goes into a second block of the same security; every other kind goes
        // into `block` itself.
        if (onTheDay == QLatin1String("Buy") || onTheDay == QLatin1String("Reinvestment")) {
            addBought(w.alph, May3, 1, onTheDay == QLatin1String("Buy") ? TYPE_BUY : TYPE_REINVEST);
        } else if (onTheDay == QLatin1String("Adjust")) {
            LotsWorld::addAdjust(block, May3, 5, 1);
        } else if (onTheDay.startsWith(QLatin1String("Sell"))) {
            const QDate day = onTheDay.contains(QLatin1String("before")) ? May3.addDays(-1) : May3;
            LotsWorld::addSell(block, day, 50, -1, 0);
            if (onTheDay.endsWith(QLatin1String("at 23:30"))) {
                // The UPDATE has no WHERE, but only one Sell row exists here, so it just adds a
                // time of day to that sale.
                gdbClient.Execute(
                    SqlStatement(QStringLiteral("UPDATE [Sell] SET [Date] = :d"),
                                 { { QStringLiteral("d"),
                                     Value(day.toString(Qt::ISODate) + QStringLiteral(" 23:30:00")) } }));
            }
        } else {
            LotsWorld::addSplit(block, May3, onTheDay == QLatin1String("Split") ? TYPE_SPLIT : TYPE_DIVIDEND,
                                2, 1, 10);
        }
    });
    // Only purchase writers show the box themselves; the other writers' question is read back from
    // SameDateQuestion instead.
    const bool purchase = writer == QLatin1String("Buy") || writer == QLatin1String("Reinvestment");
    if (!title.isEmpty() && purchase) {
        w.script.expectMsgBox(title, text, vbYesNo + vbQuestion, answer);
    }
    // Reinvestments are stored in the Buy table and stock dividends in the Split table, so row
    // counts are taken there.
    const QString table = writer == QLatin1String("Reinvestment") ? QStringLiteral("Buy")
        : writer == QLatin1String("Dividend")                     ? QStringLiteral("Split")
                                                                  : writer;
    const qsizetype before = LotsWorld::rows(table).size();
    const qsizetype blocksBefore = LotsWorld::blocks(w.alph).size();

    bool written = false;
    QString blockID;
    if (purchase) {
        // AddBuy's result says whether it wrote; the block count grows by one only in that case,
        // since every purchase opens a block.
        written = AddBuy(w.alph, blockID, writer == QLatin1String("Buy") ? TYPE_BUY : TYPE_REINVEST, May3,
                         Currency::fromWhole(10), 1, Currency(), QString());
        QCOMPARE(LotsWorld::blocks(w.alph).size(), blocksBefore + (written ? 1 : 0));
    } else {
        // The post asks the block's question before it writes; a question answered Yes is not asked
        // again.
        const SameDateRow row = writer == QLatin1String("Adjust") ? SameDateRow::Adjustment
            : writer == QLatin1String("Sell")                     ? SameDateRow::Sale
            : writer == QLatin1String("Split")                    ? SameDateRow::Split
                                                                  : SameDateRow::Dividend;
        // Returns no question when nothing of the row's kind sits on that day; the last argument
        // lists keys already answered.
        const std::optional<PostBox> question = SameDateQuestion(row, block, May3, {});
        QCOMPARE(question ? question->title : QString(), title);
        QCOMPARE(question ? question->text : QString(), text);
        if (question) {
            QCOMPARE(question->style, vbYesNo + vbQuestion);
            // Passing the answered key back suppresses the same question, which is how a Yes is
            // not asked twice.
            QVERIFY(!SameDateQuestion(row, block, May3, { question->key }));
        }
        // For the non-purchase writers, the No answer is simulated by skipping the write entirely.
        written = answer != vbNo;
        if (written) {
            // The writes go inside a post, and they count only once Commit is called at the end.
            WriteTransaction post(*gwsMain, gdbClient);
            if (writer == QLatin1String("Adjust")) {
                AddAdjust(block, May3, -1.5, Currency::fromWhole(-3), QStringLiteral("n"));
            } else if (writer == QLatin1String("Sell")) {
                AddSell(block, May3, -2, Currency::fromWhole(20), Currency::fromWhole(1),
                        QStringLiteral("n"));
            } else {
                AddSplit(block, May3, writer == QLatin1String("Split") ? TYPE_SPLIT : TYPE_DIVIDEND, 1, 2, -5,
                         QStringLiteral("n"));
            }
            post.Commit();
        }
    }

    QCOMPARE(written, answer != vbNo);
    const QStringList after = LotsWorld::rows(table);
    QCOMPARE(after.size(), before + (written ? 1 : 0));
    if (written && writer == QLatin1String("Adjust")) {
        // Currency columns come back with four decimals (-3 as -3.0000), while share counts keep
        // their own form.
        QCOMPARE(after.last(), QStringLiteral("04/03/2004-1|2004-05-03|-1.5|-3.0000|n|30"));
    } else if (written && writer == QLatin1String("Sell")) {
        QCOMPARE(after.last(), QStringLiteral("04/03/2004-1|2004-05-03|20.0000|1.0000|-2|n|40"));
    } else if (written && writer == QLatin1String("Split")) {
        QCOMPARE(after.last(), QStringLiteral("04/03/2004-1|2004-05-03|11|1|2|-5|n|60"));
    } else if (written && writer == QLatin1String("Dividend")) {
        QCOMPARE(after.last(), QStringLiteral("04/03/2004-1|2004-05-03|21|1|2|-5|n|50"));
    }
    QCOMPARE(w.script.mismatches(), QString());
}

void TestDbTrans::rollBackTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("left"); // "table|type|date" of the block's rows

    // All seven rows of one block, ordered as rowsOf returns them: Buy, Sell, Split, then Adjust,
    // each by date.
    const QStringList all
        = { "Buy|10|2004-03-31",   "Buy|20|2004-04-01",   "Sell|0|2004-03-31",  "Sell|0|2004-04-01",
            "Split|11|2004-04-02", "Split|21|2004-04-02", "Adjust|0|2004-03-30" };
    auto without = [&](const QStringList& gone) {
        QStringList rows = all;
        for (const QString& g : gone) {
            rows.removeOne(g);
        }
        return rows;
    };
    // The type-10 buy is dated on the day itself, not after it, so nothing goes.
    QTest::newRow("buys keep reinvestments") << "Buy" << 10 << all;
    QTest::newRow("reinvestments") << "Buy" << 20 << without({ "Buy|20|2004-04-01" });
    // Type 99 takes any later sale; the sale dated on the day itself stays.
    QTest::newRow("sales: the date itself stays") << "Sell" << 99 << without({ "Sell|0|2004-04-01" });
    QTest::newRow("splits") << "Split" << 11 << without({ "Split|11|2004-04-02" });
    // Type 99 removes both later splits, whatever their type.
    QTest::newRow("any split type") << "Split" << 99
                                    << without({ "Split|11|2004-04-02", "Split|21|2004-04-02" });
    // The only adjustment is earlier than the day, so it stays.
    QTest::newRow("nothing later") << "Adjust" << 99 << all;
}

// Rows dated strictly after the day go, of the one type unless 99; other blocks keep theirs.
void TestDbTrans::rollBackTable()
{
    QFETCH(QString, table);
    QFETCH(int, type);
    QFETCH(QStringList, left);

    LotsWorld w;
    const QDate mar31(2004, 3, 31);
    // Two identical blocks are seeded: the first is rolled back, and the second must stay as it
    // was.
    std::int32_t blocks[2];
    LotsWorld::setUp([&] {
        for (std::int32_t& block : blocks) {
            // `&block - blocks` is the loop index, so the blocks are numbered 1 and 2.
            block = LotsWorld::addBlock(w.alph, mar31, int(&block - blocks) + 1);
            LotsWorld::addBuy(block, mar31, 10, 1, 1, 0);
            LotsWorld::addBuy(block, mar31.addDays(1), 20, 1, 1, 0);
            LotsWorld::addSell(block, mar31, 1, -1, 0);
            LotsWorld::addSell(block, mar31.addDays(1), 1, -1, 0);
            LotsWorld::addSplit(block, mar31.addDays(2), 11, 2, 1, 1);
            LotsWorld::addSplit(block, mar31.addDays(2), 21, 1, 10, 1);
            LotsWorld::addAdjust(block, mar31.addDays(-1), 1, 1);
        }
    });
    // Builds "table|type|date" strings per row. Sell and Adjust use a literal 0 in place of a
    // type, matching the data rows.
    auto rowsOf = [](std::int32_t block) {
        QStringList rows;
        for (const char* t : { "Buy", "Sell", "Split", "Adjust" }) {
            const bool typed
                = QLatin1String(t) == QLatin1String("Buy") || QLatin1String(t) == QLatin1String("Split");
            rows += LotsWorld::column(
                QStringLiteral("SELECT '%1|' || %2 || '|' || [Date] FROM [%1] WHERE [Block No] = %3 "
                               "ORDER BY [Date], [Unique ID]")
                    .arg(QLatin1String(t), typed ? QStringLiteral("Type") : QStringLiteral("0"))
                    .arg(block));
        }
        return rows;
    };
    // Snapshot of the second block, taken before the call, to prove RollBackTable touches only the
    // block it is given.
    const QStringList otherBefore = rowsOf(blocks[1]);

    RollBackTable(table, std::int16_t(type), blocks[0], mar31);

    QCOMPARE(rowsOf(blocks[0]), left);
    QCOMPARE(rowsOf(blocks[1]), otherBefore);
}

// While a writer holds the lock, another program's write waits and fails as "locked".
void TestDbTrans::lockKeepsOtherWritersOut()
{
    LotsWorld w;
    // A second workspace opens the same file as another program would. The zero busy timeout keeps
    // the blocked insert from stalling the test.
    Workspace other;
    other.setBusyTimeout(0);
    Database otherFile = other.OpenDatabase(gdbClient.Name());
    const QString insert
        = QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (%1, 'x', '2004-01-01')")
              .arg(w.alph);
    {
        // The error number and text are captured while the write transaction holds the lock.
        WriteTransaction trans(*gwsMain, gdbClient);
        QString text;
        // The blocked insert must fail with 3000, and its text must contain -8194.
        QCOMPARE(errorOf([&] { otherFile.Execute(SqlStatement(insert)); }, &text), 3000);
        QVERIFY(text.contains(QLatin1String("-8194")));
    }
    // Once the scope ends the lock is released, and the same insert now succeeds.
    otherFile.Execute(SqlStatement(insert));
    otherFile.Close();
}

void TestDbTrans::changeLog_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("amount"); // cost or sale price
    QTest::addColumn<double>("fee");
    QTest::addColumn<double>("shares");
    QTest::addColumn<QStringList>("changes"); // "field|from|to"
    QTest::addColumn<QString>("stored"); // the row afterwards

    // `day` is the stored date of every row; `later` is the new date for rows that change it.
    const QDate day(2004, 3, 15);
    const QDate later(2004, 4, 1);
    // Stored: Buy 1234.5 / 9.99 / 100 shares; Sell 4500.755 / 5 / -30; Adjust -12.5 / -0.5; Split 50.
    QTest::newRow("buy unchanged, new note") << "Buy" << day << 1234.5 << 9.99 << 100.0 << QStringList()
                                             << "03/15/2004-1|2004-03-15|10|1234.5000|100|9.9900|new note|10";
    // A fee set to zero is logged as 0 and stored as 0.0000.
    QTest::newRow("buy cost, fee, shares")
        << "Buy" << day << 1234.5678 << 0.0 << 99.1234567890123
        << QStringList { "Cost|1234.5|1234.5678", "Fee|9.99|0", "Shares|100|99.1234567890123" }
        << "03/15/2004-1|2004-03-15|10|1234.5678|99.1234567890123|0.0000|new note|10";
    QTest::newRow("sale, every field")
        << "Sell" << later << 4400.0001 << 5.5 << -29.5
        << QStringList { "Date|03/15/2004|04/01/2004", "[Sale Price]|4500.755|4400.0001", "Fee|5|5.5",
                         "Shares|-30|-29.5" }
        << "03/15/2004-1|2004-04-01|4400.0001|5.5000|-29.5|new note|40";
    // The log writes the tiny share count as 1E-07, while the stored row shows 1e-07.
    QTest::newRow("adjustment") << "Adjust" << later << 0.0 << 0.0 << 1e-7
                                << QStringList { "Date|03/15/2004|04/01/2004", "Cost|-12.5|0",
                                                 "Shares|-0.5|1E-07" }
                                << "03/15/2004-1|2004-04-01|1e-07|0.0000|new note|30";
    // The split row lives in block 2, hence the -2 label.
    QTest::newRow("split date and shares")
        << "Split" << later << 0.0 << 0.0 << 49.99998
        << QStringList { "Date|03/15/2004|04/01/2004", "Shares|50|49.99998" }
        << "03/15/2004-2|2004-04-01|11|2|1|49.99998|new note|60";
}

// Each changed field is logged in order, with today's date, the portfolio and the security; an
// unchanged one and the note never are.
void TestDbTrans::changeLog()
{
    QFETCH(QString, table);
    QFETCH(QDate, date);
    QFETCH(double, amount);
    QFETCH(double, fee);
    QFETCH(double, shares);
    QFETCH(QStringList, changes);
    QFETCH(QString, stored);

    LotsWorld w;
    const QDate day(2004, 3, 15);
    LotsWorld::setUp([&] {
        const std::int32_t block = LotsWorld::addBlock(w.alph, day, 1);
        LotsWorld::addBuy(block, day, 10, 1234.5, 100, 9.99);
        LotsWorld::addSell(block, day, 4500.755, -30, 5);
        LotsWorld::addAdjust(block, day, -12.5, -0.5);
        // In a block of its own, so that the other rows change no split's balance.
        const std::int32_t splitBlock = LotsWorld::addBlock(w.alph, day, 2);
        LotsWorld::addSplit(splitBlock, day, 11, 2, 1, 50);
        // These rows are added last so they get later Unique IDs; ID 1 then names the first row of
        // each table.
        LotsWorld::addSell(block, day, 1, -1, 0);
        LotsWorld::addBuy(splitBlock, day, 10, 500, 50, 0);
    });
    // Each table's row above is the first of its table.
    const std::int32_t id = 1;
    const QString port = QStringLiteral("Growth");
    const QString note = QStringLiteral("new note");

    bool modified = false;
    if (table == QLatin1String("Buy")) {
        // CCur turns the fetched double into a Currency.
        modified
            = ModifyBuy(port, w.alph, id, date, CCur(amount), CCur(fee), shares, note) == ModifyEnd::Modified;
    } else if (table == QLatin1String("Sell")) {
        modified = ModifySell(port, w.alph, id, date, CCur(amount), CCur(fee), shares, note)
            == ModifyEnd::Modified;
    } else if (table == QLatin1String("Adjust")) {
        modified = ModifyAdjust(port, w.alph, id, date, CCur(amount), shares, note) == ModifyEnd::Modified;
    } else {
        modified = ModifySplit(port, w.alph, id, date, shares, note) == ModifyEnd::Modified;
    }

    QVERIFY(modified);
    QStringList expected;
    for (const QString& change : changes) {
        const QStringList parts = change.split(QLatin1Char('|'));
        // One log line is expected per changed field, in the order of the data row.
        expected << QStringLiteral("Changed %1 (Unique ID = 1), field '%2' from %3 to %4")
                        .arg(table, parts[0], parts[1], parts[2]);
    }
    QCOMPARE(LotsWorld::changes(), expected);
    // Every change carries the same key string of date, portfolio and security, so the list is
    // that string repeated; no changes expects an empty list.
    QCOMPARE(LotsWorld::changeKeys(),
             QStringList(changes.size(), QStringLiteral("2006-07-31|Growth|%1").arg(w.alph)));
    QCOMPARE(LotsWorld::rows(table).first(), stored);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestDbTrans::movedPurchase_data()
{
    QTest::addColumn<QString>("onTheDay"); // what the security holds on the new day
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<QString>("label"); // of the moved block afterwards

    // A day with nothing on it gives the moved block the -1 label of the new day.
    QTest::newRow("free day") << "" << 0 << "04/01/2004-1";
    // A sale is not a purchase, so no question is asked.
    QTest::newRow("only a sale that day") << "Sell" << 0 << "04/01/2004-1";
    // After a Yes, -1 of the new day belongs to the existing reinvestment's block, so the moved
    // block takes -2.
    QTest::newRow("a reinvestment that day, Yes") << "Reinvestment" << vbYes << "04/01/2004-2";
    // After a No, nothing moves, and the block keeps its old label.
    QTest::newRow("a purchase that day, No") << "Buy" << vbNo << "03/15/2004-1";
}

// A purchase's new date re-dates and re-labels its block, which the main window then shows
// selected; a declined question leaves the purchase, its block and the log untouched.
void TestDbTrans::movedPurchase()
{
    QFETCH(QString, onTheDay);
    QFETCH(int, answer);
    QFETCH(QString, label);

    LotsWorld w;
    const QDate mar15(2004, 3, 15);
    const QDate apr1(2004, 4, 1);
    LotsWorld::setUp([&] {
        // The moved block's buy is Buy row Unique ID 1, which ModifyBuy targets below. A sale goes
        // into this same block.
        const std::int32_t moved = addBought(w.alph, mar15, 1);
        if (onTheDay == QLatin1String("Sell")) {
            LotsWorld::addSell(moved, apr1, 1, -1, 0);
        } else if (!onTheDay.isEmpty()) {
            addBought(w.alph, apr1, 1, onTheDay == QLatin1String("Buy") ? TYPE_BUY : TYPE_REINVEST);
        }
    });
    // The window is shown with filter 1 selected, so afterwards the checks can see the moved block
    // selected under the same filter.
    w.show(QStringLiteral("ALPH"));
    w.selectFilter(1);
    if (answer != 0) {
        // The modify question names reinvestments too and asks to modify, unlike AddBuy's text.
        w.script.expectMsgBox(
            QStringLiteral("Purchase with same date exists"),
            question(QStringLiteral(
                         "There is already a Purchase (or Reinvestment) of Shares in this Security on "),
                     apr1, QStringLiteral("Do you still want to modify this transaction?")),
            vbYesNo + vbQuestion, answer);
    }

    const bool modified = ModifyBuy(QStringLiteral("Growth"), w.alph, 1, apr1, Currency::fromWhole(100),
                                    Currency(), 10, QString())
        == ModifyEnd::Modified;

    QCOMPARE(modified, answer != vbNo);
    QCOMPARE(LotsWorld::blocks(w.alph).first(),
             label + (modified ? QStringLiteral("|2004-04-01") : QStringLiteral("|2004-03-15")));
    // Field 1 of a Buy row is its date.
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).first().section(QLatin1Char('|'), 1, 1),
             modified ? QStringLiteral("2004-04-01") : QStringLiteral("2004-03-15"));
    QCOMPARE(LotsWorld::changes(),
             modified
                 ? QStringList { "Changed Buy (Unique ID = 1), field 'Date' from 03/15/2004 to 04/01/2004" }
                 : QStringList());
    if (modified) {
        QCOMPARE(LotsWorld::selectedBlock(), label);
        QCOMPARE(LotsWorld::filter(), 1);
    }
    QCOMPARE(w.script.mismatches(), QString());
}

void TestDbTrans::missingTransaction()
{
    LotsWorld w;
    addBought(w.alph, May3, 1);
    // Unique ID 7 is not a Sell row here, so ModifySell must show this critical box, answered OK.
    w.script.expectMsgBox(
        QStringLiteral("Error!"),
        QStringLiteral("The transaction could not be located with Unique ID = 7. This modification "
                       "can not be made. It is suggested that you exit the Modify form and try this "
                       "modification again. If you continue to get this error please contact "
                       "Orvalle Tax Software, Inc."),
        vbOKOnly + vbCritical, vbOK);
    // It returns NotModified and logs no change.
    QVERIFY(ModifySell(QStringLiteral("Growth"), w.alph, 7, May3, Currency(), Currency(), -1, QString())
            == ModifyEnd::NotModified);
    QCOMPARE(LotsWorld::changes(), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestDbTrans::writersRaise_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("error");

    QTest::newRow("adjustment of a block no longer in the file") << "Adjust" << 3201;
    QTest::newRow("sale row of a block no longer in the file") << "Sell" << 3201;
    QTest::newRow("split row of a block no longer in the file") << "Split" << 3201;
    // UpdateBlock is given BETA while the block belongs to ALPH.
    QTest::newRow("a block of another security re-dated") << "UpdateBlock" << 3021;
    QTest::newRow("change log of a file that lost it") << "LogChange" << 3011;
}

// A row writer called inside a post's attempt shows no box and never ends the program: it raises, so
// that the post rolls back and reports once its lock is let go. Nothing is written.
void TestDbTrans::writersRaise()
{
    QFETCH(QString, writer);
    QFETCH(int, error);

    LotsWorld w;
    std::int32_t block = 0;
    LotsWorld::setUp([&] { block = addBought(w.alph, May3, 1); });
    // A key well past the only block setUp created, standing for a block that is not in the file.
    const std::int32_t gone = block + 100;
    if (writer == QLatin1String("LogChange")) {
        // The Change table is dropped so that LogChange's write fails.
        gdbClient.Execute(SqlStatement(QStringLiteral("DROP TABLE [Change]")));
    }
    const QStringList before = LotsWorld::rows(QStringLiteral("Buy")) + LotsWorld::blocks(w.alph);

    // errorOf returns the number the writer raised. Commit is never reached when the writer
    // raises.
    const int raised = errorOf([&] {
        WriteTransaction post(*gwsMain, gdbClient);
        if (writer == QLatin1String("Adjust")) {
            AddAdjust(gone, May3, 1, Currency(), QString());
        } else if (writer == QLatin1String("Sell")) {
            AddSell(gone, May3, -1, Currency(), Currency(), QString());
        } else if (writer == QLatin1String("Split")) {
            AddSplit(gone, May3, TYPE_SPLIT, 2, 1, 10, QString());
        } else if (writer == QLatin1String("UpdateBlock")) {
            UpdateBlock(w.beta, block, May3.addDays(1));
        } else {
            LogChange(QStringLiteral("Growth"), w.alph, May3, QStringLiteral("logged"));
        }
        post.Commit();
    });

    QCOMPARE(raised, error);
    // Buy rows and ALPH's blocks must be exactly as before the attempt.
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")) + LotsWorld::blocks(w.alph), before);
    // setUp added no adjustments, sales or splits, so each of these tables must still be empty.
    for (const char* table : { "Adjust", "Sell", "Split" }) {
        QCOMPARE(LotsWorld::rows(QLatin1String(table)), QStringList());
    }
    // No process end was requested and no dialog was asked, so the error surfaced only as the
    // raised number.
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(w.script.asked(), QStringList());
}

// UpdateBlock writes inside the open database transaction, which keeps or drops it whole, and under a
// write lock of its own when none is open.
void TestDbTrans::updateBlockTransaction()
{
    LotsWorld w;
    std::int32_t block = 0;
    LotsWorld::setUp([&] { block = addBought(w.alph, May3, 1); });
    {
        // The transaction is never committed; inside it the new date and label are visible, and
        // after the scope they are gone.
        Transaction dropped(*gwsMain);
        UpdateBlock(w.alph, block, May3.addDays(1));
        QCOMPARE(LotsWorld::blocks(w.alph), QStringList { "05/04/2004-1|2004-05-04" });
    }
    QCOMPARE(LotsWorld::blocks(w.alph), QStringList { "05/03/2004-1|2004-05-03" });
    // Outside any transaction, UpdateBlock keeps its change by itself and leaves no transaction
    // open.
    UpdateBlock(w.alph, block, May3.addDays(2));
    QCOMPARE(gwsMain->transactionLevel(), 0);
    QCOMPARE(LotsWorld::blocks(w.alph), QStringList { "05/05/2004-1|2004-05-05" });
    QCOMPARE(w.script.mismatches(), QString());
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestDbTrans)
#include "test_db_trans.moc"
