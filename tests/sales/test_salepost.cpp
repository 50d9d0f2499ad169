/*
 * Drives the sell-shares dialog of a test portfolio through Qt Test data-driven cases and checks
 * what each sale or modified sale writes to the file. Each case builds a SaleWorld with bought
 * blocks, and sometimes earlier sales, splits, adjustments or database triggers that refuse rows.
 * It queues the message boxes it expects through expectTold, and fills and clicks the dialog
 * inside expectSaleDialog before calling ShowSellShares or ShowModEntireSell, which run the
 * interaction. An OtherProgram or executeAsOtherProgram writes to the same file while a box or the
 * dialog waits. Each case then compares the script's mismatches, the rows read back through
 * SaleWorld::sales, the stored sell method and whether the form is still loaded.
 */
#include "core/aux1.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_selspc.h"
#include "saleworld.h"
#include "support/holdings.h"

#include <QTest>

namespace {

using namespace dlgSellSharesForm;

// QDate takes year, month and day, so Jan5 is 5 January 2004, shown as 01/05/2004 in the block
// labels and dates of the expected rows and messages.
const QDate Jan5(2004, 1, 5);
const QDate Feb5(2004, 2, 5);
const QDate Mar15(2004, 3, 15);
const QDate Jun1(2004, 6, 1);
const QDate Jul1(2004, 7, 1);

// A message the sale shows: its title, style, the answer given and a piece of its text.
struct Told
{
    QString title;
    int style;
    int answer;
    // May be absent from the text, in which case toldOf leaves it empty.
    QString fragment;
};

// "title|style|answer|fragment"
Told toldOf(const QString& text)
{
    // The split has no escaping, so a title or fragment written into a told string must not itself
    // contain '|'.
    const QStringList p = text.split(QLatin1Char('|'));
    // p[0] to p[2] are indexed directly, so every told string needs at least three parts; toInt
    // gives 0 for a non-number, and value(3) tolerates a missing fourth part.
    return { p[0], p[1].toInt(), p[2].toInt(), p.value(3) };
}

// Queues one expectation per entry, in list order, so every told list in the data must give the
// boxes in the order the sale shows them.
void expectTold(ScriptedInteraction& script, const QStringList& told)
{
    for (const QString& t : told) {
        const Told m = toldOf(t);
        script.expectMsgBoxContaining(m.title, m.fragment, m.style, m.answer);
    }
}

// The closing box most refusing cases expect after the first message, when the sale stops without
// writing; a declined zero-price question is the one refusal that does not add it.
const QString notCompleted = QStringLiteral("Sale not completed!|16|1|The Sale of Shares was not completed.");

// Sale rows are written from the transaction tables with their block's label.
QString row(const QString& block, const QDate& date, const char* price, const char* fee, const char* shares,
            const char* notes = "note")
{
    // Joined in the order block label, ISO date, price, fee, shares, notes, the same form
    // SaleWorld::sales() gives: row("01/05/2004-1", Jul1, "33.33", "0.33", "-1") is
    // "01/05/2004-1|2004-07-01|33.33|0.33|-1|note".
    return QStringList { block,
                         date.toString(Qt::ISODate),
                         QLatin1String(price),
                         QLatin1String(fee),
                         QLatin1String(shares),
                         QLatin1String(notes) }
        .join(QLatin1Char('|'));
}

// Another program's sale of the block; the error it met, 0 for none.
int sellElsewhere(OtherProgram& other, std::int32_t blockNo, const QDate& date, double shares)
{
    // Returns the error that other.write reports for the lambda's write, so a case can check that
    // the write went through while the sale was waiting.
    return other.write([&](Database& file) {
        // Arguments run as in the SaleWorld::addSell calls below: price 10, shares negated because
        // sale rows hold negative counts, fee 0; a shares value of 0 writes a row that sells
        // nothing.
        Holdings::addSell(file, blockNo, date, 10, -shares, 0, QStringLiteral("other"));
    });
}

// A trigger that makes the database refuse a sale row of the block, with an error the user may go on
// from, as a full disk or a lost connection would.
void refuseSalesOf(std::int32_t blockNo)
{
    // The WHEN clause limits the abort to rows of the one Block No; the cases using it expect no
    // sale row at all, so the rows already written for other blocks of the same sale go too.
    gdbClient.Execute(
        SqlStatement(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Sell] WHEN "
                                    "NEW.[Block No] = %1 BEGIN SELECT RAISE(ABORT, 'LQ68 Sell'); END;")
                         .arg(blockNo)));
}

// The same for every write of a sell method.
void refuseMethodRows()
{
    // Two triggers, refuseINSERT and refuseUPDATE, so the method row is refused whether it is
    // inserted or updated; the distinct names keep the second CREATE from clashing with the first.
    for (const char* when : { "INSERT", "UPDATE" }) {
        gdbClient.Execute(
            SqlStatement(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON [Sell Method] BEGIN "
                                        "SELECT RAISE(ABORT, 'LQ68 Sell Method'); END;")
                             .arg(QLatin1String(when))));
    }
}

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data fills the table of
// rows that the slot of the same name without it runs once per row.
class TestSalePost : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function runs, for every data row.
    void init() { failOnQtWarnings(); }
    void sale_data();
    void sale();
    void modify_data();
    void modify();
    void laterChanges_data();
    void laterChanges();
    void modifyLoadsTheDaysRows_data();
    void modifyLoadsTheDaysRows();
    void fifoByLabelWithinADay_data();
    void fifoByLabelWithinADay();
    void noBlocks();
    void cancelKeepsTheLists();
    void answerCheckedAgain();
    void removedMeanwhile_data();
    void removedMeanwhile();
    void modifiedSaleRemovedMeanwhile();
    void countBeyondTheBound_data();
    void countBeyondTheBound();
};

void TestSalePost::sale_data()
{
    // Stored for ALPH through w.setMethod before the dialog opens; the rows named oldest first use
    // 1 and the hand-picked ones 0.
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("combo"); // the method chosen in the dialog, "" to keep
    // Typed into the dialog as text, so malformed or negative values reach the OK checks.
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("fee");
    // Each pick's block number indexes the blocks list of the test, not the Block No.
    QTest::addColumn<QString>("picks"); // "block:shares" of the hand pick, blocks 0 to 2
    QTest::addColumn<bool>("sameDay"); // block 1 already holds a sale (of no shares) on the day
    QTest::addColumn<int>(
        "refuse"); // the block whose sale row the database refuses, 3 the method's row, or -1
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows"); // the new sale rows
    // The method both SaleWorld::storedMethod and StoredSellMethod must read once the dialog is
    // done.
    QTest::addColumn<int>("storedMethod");
    QTest::addColumn<QString>("date"); // of the sale, "" for 07/01/2004

    // Three blocks of one share, bought 01/05, 02/05 and 06/01/2004; the sale is on 07/01/2004.
    const QStringList thirds = { row("01/05/2004-1", Jul1, "33.33", "0.33", "-1"),
                                 row("02/05/2004-1", Jul1, "33.33", "0.33", "-1"),
                                 row("06/01/2004-1", Jul1, "33.34", "0.34", "-1") };
    // %1 is the answer given to the same-date question, filled with vbYes or vbNo by the rows
    // below.
    const QString same = QStringLiteral(
        "Sale with same Date exists|36|%1|There is already a Sale in this block on 07/01/2004.");
    const QStringList none;

    // Three shares at 100 with a fee of 1 over three one-share blocks, oldest first: each row gets
    // a third rounded to cents and the last block takes the remainder, 33.33 + 33.33 + 33.34 = 100
    // and 0.33 + 0.33 + 0.34 = 1.
    QTest::newRow("price and fee shared out") << 1 << ""
                                              << "3"
                                              << "100"
                                              << "1"
                                              << "" << false << -1 << none << thirds << 1 << QString();
    // sameDay puts a no-share sale on the second block on 07/01, so the question comes while that
    // block is taken; Yes lets all three rows go in.
    QTest::newRow("a Yes at block 2 of 3")
        << 1 << ""
        << "3"
        << "100"
        << "1"
        << "" << true << -1 << QStringList { same.arg(vbYes) } << thirds << 1 << QString();
    // No at the second block stops the whole sale: even the first block's row, reached before the
    // question, is not written.
    QTest::newRow("a No at block 2 of 3")
        << 1 << ""
        << "3"
        << "100"
        << "1"
        << "" << true << -1 << QStringList { same.arg(vbNo), notCompleted } << none << 1 << QString();
    // Method 2 with the second block's trigger: its row is refused, the error box and notCompleted
    // follow, and the rows written so far are rolled back.
    QTest::newRow("an error at block 2 of 3")
        << 2 << ""
        << "3"
        << "100"
        << "1"
        << "" << false << 1 << QStringList { "Error!|16|1|SellShares_OK", notCompleted } << none << 2
        << QString();
    // 3.5 is more than the three shares the blocks hold, refused before any row or further
    // question.
    QTest::newRow("too few shares")
        << 1 << ""
        << "3.5"
        << "100"
        << "1"
        << "" << false << -1 << QStringList { "Not enough shares|48|1|There are 3 shares in this security." }
        << none << 1 << QString();
    // With 255 stored, the method chosen in the combo is used and kept: two shares at 10 come from
    // the two oldest blocks at 5.00 each, and ALPH's method becomes 2.
    QTest::newRow("a first method is kept with the sale")
        << 255 << "Average Cost - Single Cat."
        << "2"
        << "10"
        << "0"
        << "" << false << -1 << none
        << QStringList { row("01/05/2004-1", Jul1, "5.00", "0.00", "-1"),
                         row("02/05/2004-1", Jul1, "5.00", "0.00", "-1") }
        << 2 << QString();
    // refuse 3 sets the Sell Method triggers after setMethod has stored 255, so keeping the chosen
    // method fails, nothing is sold and 255 stays.
    QTest::newRow("an error where the first method is kept")
        << 255 << "Average Cost - Single Cat."
        << "2"
        << "10"
        << "0"
        << "" << false << 3 << QStringList { "Error!|16|1|SellShares_OK", notCompleted } << none << 255
        << QString();
    // 255 with no combo choice is refused at once; nothing is written and no notCompleted box
    // follows.
    QTest::newRow("no method") << 255 << ""
                               << "2"
                               << "10"
                               << "0"
                               << "" << false << -1
                               << QStringList { "No Sell Method|64|1|You must specify a Sell Method" } << none
                               << 255 << QString();
    // The typed method and the picking method each give their own No Shares wording.
    QTest::newRow("no shares, typed")
        << 1 << ""
        << "0"
        << "10"
        << "0"
        << "" << false << -1 << QStringList { "No Shares|48|1|you must have shares to sell. " } << none << 1
        << QString();
    QTest::newRow("no shares, picked")
        << 0 << ""
        << "0"
        << "10"
        << "0"
        << "" << false << -1
        << QStringList { "No Shares|48|1|To select shares click on the 'Select' button." } << none << 0
        << QString();
    // Negative counts and fees are caught only when OK is clicked, with a Warning box and nothing
    // written.
    QTest::newRow("a negative count is refused at OK")
        << 1 << ""
        << "-2"
        << "10"
        << "0"
        << "" << false << -1 << QStringList { "Warning|48|1|The Number Of Shares can not be less than zero." }
        << none << 1 << QString();
    QTest::newRow("a negative fee is refused at OK")
        << 1 << ""
        << "2"
        << "10"
        << "-1"
        << "" << false << -1 << QStringList { "Warning|48|1|The Fee can not be less than zero." } << none << 1
        << QString();
    // A zero price asks before selling; the row name gives the answer as No, which stops the sale
    // with no notCompleted box.
    QTest::newRow("no price, No")
        << 1 << ""
        << "2"
        << "0"
        << "0"
        << "" << false << -1 << QStringList { "Sale Price is zero|36|7|Do still want to enter this sale?" }
        << none << 1 << QString();
    // Yes lets a one-share sale at 0.00 go in, the 0.50 fee kept on the oldest block's row.
    QTest::newRow("no price, Yes") << 1 << ""
                                   << "1"
                                   << "0"
                                   << "0.5"
                                   << "" << false << -1 << QStringList { "Sale Price is zero|36|6|" }
                                   << QStringList { row("01/05/2004-1", Jul1, "0.00", "0.50", "-1") } << 1
                                   << QString();
    // Picks of block 2 then block 0 give rows in that order, with the 30 price shared by shares: 1
    // of 1.5 gives 20.00 and 0.5 gives 10.00.
    QTest::newRow("picked by hand") << 0 << ""
                                    << "1.5"
                                    << "30"
                                    << "0"
                                    << "2:1 0:0.5" << false << -1 << none
                                    << QStringList { row("06/01/2004-1", Jul1, "20.00", "0.00", "-1"),
                                                     row("01/05/2004-1", Jul1, "10.00", "0.00", "-0.5") }
                                    << 0 << QString();
    // Method 3 takes picks too; 0.25 and 0.75 of the second block merge into one row of -1 shares,
    // with no question for the duplicate.
    QTest::newRow("a block picked twice is one row, asked nothing")
        << 3 << ""
        << "1"
        << "30"
        << "0"
        << "1:0.25 1:0.75" << false << -1 << none
        << QStringList { row("02/05/2004-1", Jul1, "30.00", "0.00", "-1") } << 3 << QString();
    // One pick of 0.25 against a typed count of 1 is refused with the sum and the count named.
    QTest::newRow("picks that do not add up to the count")
        << 0 << ""
        << "1"
        << "30"
        << "0"
        << "1:0.25" << false << -1
        << QStringList { "Shares do not match|48|1|add up to 0.25, not the 1 shares", notCompleted } << none
        << 0 << QString();
    // A sale on 03/01/2004 comes before the 06/01 block was bought, so only two shares are there
    // for a count of three.
    QTest::newRow("a block bought after the sale is passed over")
        << 1 << ""
        << "3"
        << "100"
        << "1"
        << "" << false << -1 << QStringList { "Not enough shares|48|1|There are 2 shares in this security." }
        << none << 1 << "03/01/2004";
    // A pick from the block bought on 06/01/2004 is refused, naming the block and the 05/01/2004
    // sale date.
    QTest::newRow("a pick from a block bought after the sale")
        << 0 << ""
        << "1"
        << "30"
        << "0"
        << "2:1" << false << -1
        << QStringList { "Block bought after the sale|48|1|The Block 06/01/2004-1 was bought after "
                         "05/01/2004",
                         notCompleted }
        << none << 0 << "05/01/2004";
}

// OK checks the entry again, takes the shares (oldest first, or as picked) and writes one sale row per
// block in one database transaction: a declined question, a shortfall or an error writes nothing.
void TestSalePost::sale()
{
    // Each QFETCH must match a column of sale_data in both name and type, or the test aborts.
    QFETCH(int, method);
    QFETCH(QString, combo);
    QFETCH(QString, shares);
    QFETCH(QString, price);
    QFETCH(QString, fee);
    QFETCH(QString, picks);
    QFETCH(bool, sameDay);
    QFETCH(int, refuse);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);
    QFETCH(int, storedMethod);
    QFETCH(QString, date);

    // Three one-share ALPH blocks in buy order; the picks and refuse columns index this list.
    SaleWorld w;
    const QList<std::int32_t> blocks
        = { w.buy(w.alph, Jan5, 1), w.buy(w.alph, Feb5, 1), w.buy(w.alph, Jun1, 1) };
    if (sameDay) {
        // A zero-price, zero-share sale leaves what the second block holds as it was but makes
        // 07/01 a day that already has a sale for it.
        SaleWorld::addSell(blocks[1], Jul1, 0, 0, 0, QStringLiteral("earlier"));
    }
    // 0 to 2 refuse a block's sale row now; 3 waits until after setMethod, since its triggers
    // would otherwise refuse the test's own setup of the method.
    if (refuse >= 0 && refuse < 3) {
        refuseSalesOf(blocks[refuse]);
    }
    const QStringList before = SaleWorld::sales();
    w.setMethod(QStringLiteral("ALPH"), method);
    if (refuse == 3) {
        refuseMethodRows();
    }
    // Another program writes while each box waits, an error's box too, never held up by the sale's lock.
    OtherProgram other;
    QList<int> othersErrors;
    // Every box, error boxes included, makes the other program sell zero shares of the first block
    // on Jan5.addYears(5), 01/05/2009, and collects the error code.
    w.script.setWhileAsked([&](const QString& asked) {
        if (asked.startsWith(QLatin1String("message box"))) {
            othersErrors << sellElsewhere(other, blocks[0], Jan5.addYears(5), 0);
        }
    });

    bool stillOpen = false;
    // Fills the form, sets the combo when asked, appends the picks to gaSharesSold directly as the
    // Select step would, then clicks OK.
    w.expectSaleDialog([&](QDialog* dialog) {
        // An empty date column means 07/01/2004 in US format; the other rows type their date as
        // given.
        SaleWorld::fill(date.isEmpty() ? formatUsDate(Jul1) : date, shares, price, fee,
                        QStringLiteral("note"));
        if (!combo.isEmpty()) {
            Forms::SetCaption(SScboSellMethod, combo);
        }
        for (const QString& pick : picks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The part before ':' indexes blocks and the part after is the share count, so "2:1"
            // picks one share of the 06/01 block.
            const qsizetype b = pick.section(QLatin1Char(':'), 0, 0).toInt();
            AppendBlockShares(gaSharesSold, gbSharesSoldEmpty,
                              { QString(), blocks[b], pick.section(QLatin1Char(':'), 1).toDouble() });
        }
        SaleWorld::click(dialog, "btnOK");
        // Read right after OK returns: a refused sale leaves the form loaded and shown, and the
        // check below ties that to no rows being written.
        stillOpen = Forms::IsLoaded(form) && dialog->isVisible();
    });
    // Queued after the dialog callback is set and before ShowSellShares, which runs the whole
    // exchange and takes the boxes in queue order.
    expectTold(w.script, told);
    ShowSellShares();

    // Compared with an empty string, so any box that differs from the script, or is missing or
    // extra, fails here.
    QCOMPARE(w.script.mismatches(), QString());
    // Every write of the other program must have returned 0, however many boxes were shown.
    QCOMPARE(othersErrors, QList<int>(othersErrors.size(), 0));
    // One '|other' row per box shows that none of the other program's writes was rolled back with
    // a failed sale.
    QCOMPARE(SaleWorld::sales().filter(QStringLiteral("|other")).size(), othersErrors.size());
    // Only the sale's own rows carry the note 'note', so rows from setup and from the other
    // program are left out.
    QCOMPARE(SaleWorld::sales().filter(QStringLiteral("|note")), rows);
    QCOMPARE(stillOpen, rows.isEmpty());
    // The file's stored method and the value the sale module reads back as int16 must both agree
    // with the row.
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), storedMethod);
    QCOMPARE(StoredSellMethod(), std::int16_t(storedMethod));
    // A written sale empties the list of picks and sets its empty flag; a refused one is not
    // checked here.
    if (!rows.isEmpty()) {
        QVERIFY(gbSharesSoldEmpty && gaSharesSold.isEmpty());
    }
    // Whatever path the sale took, the mouse pointer is back to the default.
    QCOMPARE(ui().mousePointer(), MousePointer::Default);
}

void TestSalePost::modify_data()
{
    QTest::addColumn<int>("method");
    // A typed date replaces the loaded one; an empty column leaves the form's 07/01/2004 in place.
    QTest::addColumn<QString>("date"); // the new date, "" to keep 07/01/2004
    QTest::addColumn<QString>("shares"); // the new count, "" to keep it
    // A sale of block A on 08/01/2004, so moving the modified sale there meets the same-date
    // question.
    QTest::addColumn<bool>("otherSale"); // block A holds another sale on 08/01/2004
    QTest::addColumn<bool>("refuse"); // the database refuses a sale row of block B
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows"); // the new rows in place of the old ones
    QTest::addColumn<bool>("splitLater"); // block A has a 2 for 1 split on 09/01/2004, after the sale

    const QDate aug1(2004, 8, 1);
    const QStringList none;
    // Oldest first on 08/01: 120 shares take 100 from A and 20 from B; the kept price 500 and fee
    // 5 are shared by shares, 500*100/120 = 416.67 and 83.33, 5*100/120 = 4.17 and 0.83.
    QTest::newRow("FIFO, the new sale in place of the old")
        << 1 << "08/01/2004"
        << "120" << false << false << false << none
        << QStringList { row("01/05/2004-1", aug1, "416.67", "4.17", "-100", "old"),
                         row("03/15/2004-1", aug1, "83.33", "0.83", "-20", "old") }
        << false;
    // The two blocks bought 150 shares, and the sale being modified gives back its own 50, so 150
    // is all there is and 151 is refused.
    QTest::newRow("FIFO, too few shares")
        << 1 << ""
        << "151" << false << false << false << QStringList { "Not enough shares|48|1|There are 150 shares" }
        << none << false;
    // Moving to 08/01, where block A already has a sale, asks; No keeps the old rows.
    QTest::newRow("a declined question")
        << 1 << "08/01/2004"
        << "" << true << false << false << QStringList { "Sale with same Date exists|36|7|", notCompleted }
        << none << false;
    // Block B's new row is refused by its trigger, so the old rows stay as they were.
    QTest::newRow("an error") << 1 << ""
                              << "120" << false << true << false
                              << QStringList { "Error!|16|1|SellShares_OK", notCompleted } << none << false;
    // Cancel after typing a new date and count writes nothing and keeps the old sale.
    QTest::newRow("Cancel") << 1 << "08/01/2004"
                            << "10" << false << false << true << none << none << false;
    // The two sales of block A that day are one sale, posted as one row.
    QTest::newRow("specific identification, a block listed twice")
        << 0 << ""
        << "" << false << false << false << none
        << QStringList { row("01/05/2004-1", Jul1, "400.00", "4.00", "-40", "old"),
                         row("03/15/2004-1", Jul1, "100.00", "1.00", "-10", "old") }
        << false;
    // Method 3 reposts the loaded picks and meets block B's trigger, so nothing changes.
    QTest::newRow("average cost double, an error")
        << 3 << ""
        << "" << false << true << false << QStringList { "Error!|16|1|SellShares_OK", notCompleted } << none
        << false;
    const QString laterSplit
        = QStringLiteral("Later Stock Split|48|1|The Stock Split of 09/01/2004 in Block 01/05/2004-1 holds "
                         "shares figured from what the block held on that date, and this sale would change "
                         "that.");
    // The sale taken again as it was leaves what the block held before the split as it was.
    QTest::newRow("specific identification, the same picks, a split after the sale")
        << 0 << ""
        << "" << false << false << false << none
        << QStringList { row("01/05/2004-1", Jul1, "400.00", "4.00", "-40", "old"),
                         row("03/15/2004-1", Jul1, "100.00", "1.00", "-10", "old") }
        << true;
    // Oldest first with 120 would take all 100 of block A before its 09/01 split, where the old
    // sale took 40, so it is refused.
    QTest::newRow("FIFO, more of the block before its split")
        << 1 << ""
        << "120" << false << false << false << QStringList { laterSplit, notCompleted } << none << true;
    // Moving the unchanged sale past 09/01 would also change what block A held at the split.
    QTest::newRow("FIFO, moved after the split")
        << 1 << "09/02/2004"
        << "" << false << false << false << QStringList { laterSplit, notCompleted } << none << true;
}

// Modifying an entire sale replaces every sale row of the security on that day, in the same
// transaction as the new rows: whatever stops the new sale keeps the old one as it was.
void TestSalePost::modify()
{
    QFETCH(int, method);
    QFETCH(QString, date);
    QFETCH(QString, shares);
    QFETCH(bool, otherSale);
    QFETCH(bool, refuse);
    QFETCH(bool, cancel);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);
    QFETCH(bool, splitLater);

    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 100);
    const std::int32_t b = w.buy(w.alph, Mar15, 50);
    if (splitLater) {
        // A split on block A dated 09/01/2004, after the 07/01 sale being modified.
        SaleWorld::addSplit(a, QDate(2004, 9, 1), TYPE_SPLIT, 2, 1, 60, QStringLiteral("2 for 1"));
    }
    // Three ALPH rows on 07/01, two of them on block A, which the dialog loads as 50 shares, $500
    // and a $5 fee.
    SaleWorld::addSell(a, Jul1, 300, -30, 3, QStringLiteral("old"));
    SaleWorld::addSell(b, Jul1, 100, -10, 1, QStringLiteral("old"));
    SaleWorld::addSell(a, Jul1, 100, -10, 1, QStringLiteral("old"));
    // A BETA sale on the same day must stay, since only ALPH's rows of the day are replaced.
    SaleWorld::addSell(w.buy(w.beta, Jan5, 10), Jul1, 10, -1, 0, QStringLiteral("other security"));
    if (otherSale) {
        SaleWorld::addSell(a, QDate(2004, 8, 1), 1, -1, 0, QStringLiteral("other"));
    }
    if (refuse) {
        refuseSalesOf(b);
    }
    w.setMethod(QStringLiteral("ALPH"), method);
    const QStringList before = SaleWorld::sales();
    // What must remain: every row when the modify is refused or cancelled, otherwise all rows but
    // the 'old' ones.
    QStringList kept = before;
    if (!rows.isEmpty()) {
        kept.removeIf([](const QString& r) { return r.endsWith(QLatin1String("|old")); });
    }

    // Modify first asks whether to go on; answered Yes so the dialog opens.
    w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                    QStringLiteral("\n\nDo you want to continue?"), vbYesNo + vbQuestion,
                                    vbYes);
    QStringList opened;
    w.expectSaleDialog([&](QDialog* dialog) {
        // Captured as the dialog opens, before any typing, to show what was loaded from the day's
        // rows.
        opened << Forms::Caption(form) << Forms::Text(DblNumShares) << Forms::Text(CurrSalePrice)
               << Forms::Text(CurrFee) << Forms::Text(CurrTotalSale) << Forms::Text(dtDate);
        if (cancel) {
            SaleWorld::fill(date, shares, QString(), QString());
            SaleWorld::click(dialog, "btnCancel");
            return;
        }
        SaleWorld::fill(date, shares, QString(), QString());
        SaleWorld::click(dialog, "btnOK");
    });
    expectTold(w.script, told);
    ShowModEntireSell(w.alph, Jul1);

    // The total is price less fee, 500 - 5 = 495.00, with the shares shown to five decimals.
    QCOMPARE(opened,
             (QStringList { "Modify Entire Sell", "50.00000", "$500.00", "$5.00", "$495.00", "07/01/2004" }));
    // New rows come after the kept ones in the order sales() reads them.
    QCOMPARE(SaleWorld::sales(), kept + rows);
    QCOMPARE(Forms::IsLoaded(form), false);
    // The transaction list shows the first block as the file holds it, whichever way the post ended.
    const QStringList stored = SaleWorld::column(
        QStringLiteral(
            "SELECT (SELECT count(*) FROM [Buy] WHERE [Block No] = %1) + (SELECT count(*) FROM [Sell] "
            "WHERE [Block No] = %1) + (SELECT count(*) FROM [Split] WHERE [Block No] = %1)")
            .arg(a));
    QCOMPARE(QString::number(dcTransactions().RecordCount()), stored.value(0));
}

void TestSalePost::laterChanges_data()
{
    // Nothing is added when the column is empty; "a crumb" takes 0.000005 shares away.
    QTest::addColumn<QString>("later"); // what the block gets on 10/01/2004, after the sale
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("shares"); // sold, or picked from the block
    QTest::addColumn<QString>("date");
    // What BuildSharesLeftList offers for the one block on the sale date, or "none" when it lists
    // no single entry.
    QTest::addColumn<QString>("offered"); // what the shares-left list offers on that date
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows");

    const QDate nov1(2004, 11, 1);
    const QStringList none;
    const QString tooMany = QStringLiteral(
        "Too many shares|64|1|The Block you are selecting shares from only has %1 shares in it. The number "
        "you select must be less than this amount. Please re-enter the number of shares");
    const QString shortOf = QStringLiteral("Not enough shares|48|1|There are %1 shares in this security.");

    // The 10/01 split has not happened by 07/01, so only 100 are offered and 150 is short.
    QTest::newRow("oldest first, a split after the sale")
        << "split" << 1 << "150"
        << "07/01/2004"
        << "100" << QStringList { shortOf.arg(100) } << none;
    const QString laterEvent = QStringLiteral(
        "Later Stock %1|48|1|The Stock %1 of %2 in Block 01/05/2004-1 holds shares figured from what the "
        "block held on that date, and this sale would change that. To make this sale, delete that Stock %1 "
        "first, then make this sale, and enter that Stock %1 again.");
    // What the split added would be sold a second time.
    QTest::newRow("oldest first, all the block held before a later split")
        << "split" << 1 << "100"
        << "07/01/2004"
        << "100"
        << QStringList { laterEvent.arg(QStringLiteral("Split"), QStringLiteral("10/01/2004")), notCompleted }
        << none;
    // Even a single share sold before the split is refused the same way.
    QTest::newRow("oldest first, one share before a later split")
        << "split" << 1 << "1"
        << "07/01/2004"
        << "100"
        << QStringList { laterEvent.arg(QStringLiteral("Split"), QStringLiteral("10/01/2004")), notCompleted }
        << none;
    // On the split's own day the list offers 200, yet the sale counts as before the split and is
    // refused.
    QTest::newRow("oldest first, on the split's own day, which the sale comes before")
        << "split" << 1 << "100"
        << "10/01/2004"
        << "200"
        << QStringList { laterEvent.arg(QStringLiteral("Split"), QStringLiteral("10/01/2004")), notCompleted }
        << none;
    // The day after the split, all 200 shares can go at the 100 price.
    QTest::newRow("oldest first, the day after the split")
        << "split" << 1 << "200"
        << "10/02/2004"
        << "200" << none << QStringList { row("01/05/2004-1", QDate(2004, 10, 2), "100.00", "0.00", "-200") };
    // An adjustment of cost alone, with no shares, does not stop selling all 100 before it.
    QTest::newRow("oldest first, before a later adjustment of the cost alone")
        << "cost" << 1 << "100"
        << "07/01/2004"
        << "100" << none << QStringList { row("01/05/2004-1", Jul1, "100.00", "0.00", "-100") };
    QTest::newRow("oldest first, a sale after the split")
        << "split" << 1 << "150"
        << "11/01/2004"
        << "200" << none << QStringList { row("01/05/2004-1", nov1, "100.00", "0.00", "-150") };
    // The later sale of 80 keeps its shares, so 07/01 offers 20 and a sale of 30 is short.
    QTest::newRow("oldest first, a later sale stays covered")
        << "sale" << 1 << "30"
        << "07/01/2004"
        << "20" << QStringList { shortOf.arg(20) } << none;
    // A pick of more than the block holds on the sale date gets the Too many shares box, which
    // names that count.
    QTest::newRow("picked, a split after the sale")
        << "split" << 0 << "150"
        << "07/01/2004"
        << "100" << QStringList { tooMany.arg(100), notCompleted } << none;
    QTest::newRow("picked, a stock dividend after the sale")
        << "dividend" << 0 << "105"
        << "07/01/2004"
        << "100" << QStringList { tooMany.arg(100), notCompleted } << none;
    // Method 3 takes picks in this test too, and 101 is over the 100 held before the adjustment.
    QTest::newRow("picked, an adjustment after the sale")
        << "adjustment" << 3 << "101"
        << "07/01/2004"
        << "100" << QStringList { tooMany.arg(100), notCompleted } << none;
    QTest::newRow("picked, a later sale stays covered")
        << "sale" << 0 << "30"
        << "07/01/2004"
        << "20" << QStringList { tooMany.arg(20), notCompleted } << none;
    QTest::newRow("picked, more than the block ever held")
        << "" << 0 << "100.5"
        << "07/01/2004"
        << "100" << QStringList { tooMany.arg(100), notCompleted } << none;
    QTest::newRow("picked, all the block held before a later dividend")
        << "dividend" << 0 << "100"
        << "07/01/2004"
        << "100"
        << QStringList { laterEvent.arg(QStringLiteral("Dividend"), QStringLiteral("10/01/2004")),
                         notCompleted }
        << none;
    // Picking the 20 shares the later sale leaves is written, since a later sale does not figure
    // its shares from what the block held.
    QTest::newRow("picked, all the block held before a later sale")
        << "sale" << 0 << "20"
        << "07/01/2004"
        << "20" << none << QStringList { row("01/05/2004-1", Jul1, "100.00", "0.00", "-20") };
    // An older file's adjustment below what a box takes: whatever the list offers may be sold.
    QTest::newRow("picked, all the list offers before 0.000005 is taken away")
        << "a crumb" << 0 << "100"
        << "07/01/2004"
        << "100" << none << QStringList { row("01/05/2004-1", Jul1, "100.00", "0.00", "-100") };
    QTest::newRow("oldest first, all the block before 0.000005 is taken away")
        << "a crumb" << 1 << "100"
        << "07/01/2004"
        << "100" << none << QStringList { row("01/05/2004-1", Jul1, "100.00", "0.00", "-100") };
    // 100.00001 goes past the 100 offered by more than the crumb's 0.000005, so it is refused.
    QTest::newRow("picked, 0.00001 more than the list offers")
        << "a crumb" << 0 << "100.00001"
        << "07/01/2004"
        << "100" << QStringList { tooMany.arg(100), notCompleted } << none;
}

// A block gives a sale only what it holds from the sale's day on: shares a later split, dividend or
// adjustment adds are not there yet, and a later sale keeps its own. The shares-left list offers
// that much, and OK refuses a pick of more, whatever the list said, writing nothing.
void TestSalePost::laterChanges()
{
    QFETCH(QString, later);
    QFETCH(int, method);
    QFETCH(QString, shares);
    QFETCH(QString, date);
    QFETCH(QString, offered);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);

    SaleWorld w;
    // One block of 100 shares; every later event falls on 10/01/2004.
    const std::int32_t a = w.buy(w.alph, Jan5, 100);
    const QDate oct1(2004, 10, 1);
    if (later == QLatin1String("split")) {
        SaleWorld::addSplit(a, oct1, TYPE_SPLIT, 1, 2, 100, QStringLiteral("2 for 1"));
    } else if (later == QLatin1String("dividend")) {
        SaleWorld::addSplit(a, oct1, TYPE_DIVIDEND, 10, 11, 10, QStringLiteral("10%"));
    } else if (later == QLatin1String("adjustment")) {
        SaleWorld::addAdjust(a, oct1, 0, 5, QStringLiteral("found"));
    } else if (later == QLatin1String("cost")) {
        SaleWorld::addAdjust(a, oct1, 25, 0, QStringLiteral("return of capital"));
    } else if (later == QLatin1String("sale")) {
        // A later sale of 80 shares at a price of 800, leaving 20 for any earlier date.
        SaleWorld::addSell(a, oct1, 800, -80, 0, QStringLiteral("later"));
    } else if (later == QLatin1String("a crumb")) {
        // Takes away 0.000005 shares, an amount the rows below expect the list to show as 100.
        SaleWorld::addAdjust(a, oct1, 0, -0.000005, QStringLiteral("rounding"));
    }
    w.setMethod(QStringLiteral("ALPH"), method);
    const QStringList before = SaleWorld::sales();

    QString listed;
    w.expectSaleDialog([&](QDialog* dialog) {
        SaleWorld::fill(date, shares, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("note"));
        // Built directly for the typed date before OK, so the test can read what the list offers.
        BuildSharesLeftList(*readDate(date));
        // Printed with up to 15 significant digits, so 100 reads "100".
        listed = BlockSharesCount(gaSharesLeft, gbSharesLeftEmpty) == 1
            ? QString::number(gaSharesLeft[0].Shares, 'g', 15)
            : QStringLiteral("none");
        // Methods 0 and 3 sell from picks; the whole typed count is picked from the one block.
        if (method == 0 || method == 3) {
            AppendBlockShares(gaSharesSold, gbSharesSoldEmpty, { QString(), a, shares.toDouble() });
        }
        SaleWorld::click(dialog, "btnOK");
        // A refused sale leaves the form loaded; Cancel closes it so ShowSellShares can return.
        if (Forms::IsLoaded(form)) {
            SaleWorld::click(dialog, "btnCancel");
        }
    });
    expectTold(w.script, told);
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(listed, offered);
    // Only the expected rows may be added to what was in the file before the dialog opened.
    QCOMPARE(SaleWorld::sales(), before + rows);
}

void TestSalePost::modifyLoadsTheDaysRows_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("secondShares"); // the second block's sale row of the day
    QTest::addColumn<QString>("secondPrice");
    QTest::addColumn<QString>("secondTime"); // a time of day another program stored with it, or ""
    QTest::addColumn<QStringList>("opened"); // "%1" for the first block's Block No
    QTest::addColumn<QString>("posted"); // price, fee and shares of the new sale's one row

    // A stored sale row of no shares is no pick: the rest of the sale is loaded and posted again, the
    // row's money kept in the totals.
    QTest::newRow("a row of no shares")
        << 0 << 0.0 << "10"
        << "" << QStringList { "30.00000", "$310.00", "$4.00", "01/05/2004-1|30|%1" } << "310.00|4.00|-30";
    // A row stored with a time of day is part of the day's sale: loaded, and replaced with the rest.
    QTest::newRow("a row another program stored with a time of day")
        << 1 << -10.0 << "100"
        << " 15:45:00" << QStringList { "40.00000", "$400.00", "$4.00" } << "400.00|4.00|-40";
}

void TestSalePost::modifyLoadsTheDaysRows()
{
    QFETCH(int, method);
    QFETCH(double, secondShares);
    QFETCH(QString, secondPrice);
    QFETCH(QString, secondTime);
    QFETCH(QStringList, opened);
    QFETCH(QString, posted);
    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 100);
    const std::int32_t b = w.buy(w.alph, Mar15, 50);
    SaleWorld::addSell(a, Jul1, 300, -30, 3, QStringLiteral("old"));
    // B's sale row of the day, with the shares and price the row under test gives.
    SaleWorld::addSell(b, Jul1, secondPrice.toDouble(), secondShares, 1, QStringLiteral("old"));
    // Through a separate connection, appends the optional time to B's sale date; an empty error
    // string means the update ran.
    QCOMPARE(
        executeAsOtherProgram(gdbClient.Name(),
                              QStringLiteral("UPDATE Sell SET Date = '2004-07-01%1' WHERE [Block No] = %2;")
                                  .arg(secondTime)
                                  .arg(b)),
        QString());
    w.setMethod(QStringLiteral("ALPH"), method);

    w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                    QStringLiteral("\n\nDo you want to continue?"), vbYesNo + vbQuestion,
                                    vbYes);
    QStringList loaded;
    w.expectSaleDialog([&](QDialog* dialog) {
        loaded << Forms::Text(DblNumShares) << Forms::Text(CurrSalePrice) << Forms::Text(CurrFee);
        for (const BlockShares& entry : gaSharesSold) {
            // Each loaded pick as the text the form shows, tabs turned into '|' to match the
            // opened column.
            loaded << BlockSharesRow(entry).replace(QLatin1Char('\t'), QLatin1Char('|'));
        }
        // Only the date changes; the empty strings keep the count, price and fee the dialog
        // loaded.
        SaleWorld::fill(QStringLiteral("08/01/2004"), QString(), QString(), QString());
        SaleWorld::click(dialog, "btnOK");
    });
    ShowModEntireSell(w.alph, Jul1);

    QCOMPARE(w.script.mismatches(), QString());
    // The first block's Block No is known only once the case has run, so it is put in now.
    opened.replaceInStrings(QStringLiteral("%1"), QString::number(a));
    QCOMPARE(loaded, opened);
    // A single row is left: all the day's rows, B's too, are replaced by the one new row on A.
    QCOMPARE(SaleWorld::sales(),
             QStringList { QStringLiteral("01/05/2004-1|2004-08-01|%1|old").arg(posted) });
    QVERIFY(!Forms::IsLoaded(form));
}

void TestSalePost::fifoByLabelWithinADay_data()
{
    // The times of day stored with the first and the second block's dates, "" for none.
    QTest::addColumn<QStringList>("times");
    QTest::newRow("no times") << QStringList { "", "" };
    QTest::newRow("the first block later in the day") << QStringList { " 16:00:00", "" };
    QTest::newRow("both with times, the first later") << QStringList { " 16:00:00", " 09:00:00" };
}

// Oldest first takes a day's blocks by their labels, whatever times of day another program stored with
// their dates.
void TestSalePost::fifoByLabelWithinADay()
{
    QFETCH(QStringList, times);
    SaleWorld w;
    // Two one-share blocks bought the same day; the expected row shows the oldest-first sale
    // taking the first of them, labelled 01/05/2004-1.
    const std::int32_t first = w.buy(w.alph, Jan5, 1, 1);
    const std::int32_t second = w.buy(w.alph, Jan5, 1, 2);
    // Gives the stored dates the row's times, putting the first block later in the day in two of
    // the rows.
    QCOMPARE(
        executeAsOtherProgram(gdbClient.Name(),
                              QStringLiteral("UPDATE Blocks SET Date = '2004-01-05%1' WHERE [Block No] = "
                                             "%2; UPDATE Blocks SET Date = '2004-01-05%3' WHERE "
                                             "[Block No] = %4;")
                                  .arg(times[0])
                                  .arg(first)
                                  .arg(times[1])
                                  .arg(second)),
        QString());
    w.show(QStringLiteral("ALPH"));
    w.expectSaleDialog([&](QDialog* dialog) {
        SaleWorld::fill(formatUsDate(Jul1), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"),
                        QStringLiteral("note"));
        SaleWorld::click(dialog, "btnOK");
    });
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    // The one share comes from 01/05/2004-1 in every row, whatever the times.
    QCOMPARE(SaleWorld::sales(), QStringList { row("01/05/2004-1", Jul1, "10.00", "0.00", "-1") });
}

void TestSalePost::noBlocks()
{
    SaleWorld w;
    // No block was bought for BETA in this SaleWorld, so the sale stops at the first box.
    w.show(QStringLiteral("BETA"));
    w.script.expectMsgBox(
        QStringLiteral("No Blocks"),
        QStringLiteral("There are no Blocks to Sell shares from. To enter a purchase of Shares "
                       "click on the Buy button."),
        vbOKOnly + vbInformation, vbOK);
    ShowSellShares();
    QCOMPARE(w.script.mismatches(), QString());
    // The form is not left loaded after that box.
    QVERIFY(!Forms::IsLoaded(form));
}

// A sale cancelled after a pick leaves the lists as they were; the next sale starts them afresh.
void TestSalePost::cancelKeepsTheLists()
{
    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 10);
    w.setMethod(QStringLiteral("ALPH"), 0);
    bool emptyAtOpen = false;
    w.expectSaleDialog([&](QDialog* dialog) {
        // Read as the dialog opens; the flags were set false beforehand, so true here shows the
        // open starts the lists afresh.
        emptyAtOpen = gbSharesSoldEmpty && gbSharesLeftEmpty;
        AppendBlockShares(gaSharesSold, gbSharesSoldEmpty, { QString(), a, 4 });
        SaleWorld::click(dialog, "btnCancel");
    });
    // Set false so that emptyAtOpen can only be true if opening the dialog resets both flags.
    gbSharesSoldEmpty = false;
    gbSharesLeftEmpty = false;
    ShowSellShares();
    QVERIFY(emptyAtOpen);
    // After Cancel the pick of 4 shares is still in gaSharesSold.
    QCOMPARE(BlockSharesCount(gaSharesSold, gbSharesSoldEmpty), 1);
    QCOMPARE(SaleWorld::sales(), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

// Another program sells the last block's share while the same-date question waits: once answered Yes,
// the choice oldest first is made again under a new lock, and now falls short.
void TestSalePost::answerCheckedAgain()
{
    SaleWorld w;
    const QList<std::int32_t> blocks
        = { w.buy(w.alph, Jan5, 1), w.buy(w.alph, Feb5, 1), w.buy(w.alph, Jun1, 1) };
    // A zero-share sale on the second block on 07/01, so the sale stops on the same-date question.
    SaleWorld::addSell(blocks[1], Jul1, 0, 0, 0, QStringLiteral("earlier"));
    w.setMethod(QStringLiteral("ALPH"), 1);
    OtherProgram other;
    int othersError = -1;
    w.script.setWhileAsked([&](const QString& asked) {
        if (asked.contains(QLatin1String("Sale with same Date exists"))) {
            // While the question waits, the other program sells the third block's only share on
            // 06/02, leaving 2 shares for 07/01.
            othersError = sellElsewhere(other, blocks[2], Jun1.addDays(1), 1);
        }
    });
    w.expectSaleDialog([&](QDialog* dialog) {
        SaleWorld::fill(formatUsDate(Jul1), QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("1"),
                        QStringLiteral("note"));
        SaleWorld::click(dialog, "btnOK");
        // After the shortfall the form is still open, so Cancel closes it.
        SaleWorld::click(dialog, "btnCancel");
    });
    expectTold(w.script,
               { QStringLiteral("Sale with same Date exists|36|6|"),
                 QStringLiteral("Not enough shares|48|1|There are 2 shares in this security.") });

    ShowSellShares();

    // The other program's sale went in while the question was open.
    QCOMPARE(othersError, 0);
    QCOMPARE(SaleWorld::sales().filter(QStringLiteral("|note")), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

// Another program deletes the sale being modified while its window is open: the new sale does not go
// in as if it were another one; the user is told, nothing is written, and the window closes.
void TestSalePost::modifiedSaleRemovedMeanwhile()
{
    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 100);
    SaleWorld::addSell(a, Jul1, 300, -30, 3, QStringLiteral("old"));
    w.setMethod(QStringLiteral("ALPH"), 1);
    w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                    QStringLiteral("\n\nDo you want to continue?"), vbYesNo + vbQuestion,
                                    vbYes);
    QString othersError = QStringLiteral("not run");
    w.expectSaleDialog([&](QDialog* dialog) {
        // Only the count is typed; the date, price and fee loaded from the old sale are kept.
        SaleWorld::fill(QString(), QStringLiteral("20"), QString(), QString());
        // Every Sell row is deleted through another connection while the dialog is open, before
        // OK.
        othersError = executeAsOtherProgram(gdbClient.Name(), QStringLiteral("DELETE FROM [Sell];"));
        SaleWorld::click(dialog, "btnOK");
    });
    w.script.expectMsgBoxContaining(QStringLiteral("Removed by another program"),
                                    QStringLiteral("The Sale of 07/01/2004 is no longer in the file"),
                                    vbOKOnly + vbExclamation, vbOK);
    ShowModEntireSell(w.alph, Jul1);

    QCOMPARE(w.script.mismatches(), QString());
    // The refusal does not end the program.
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(othersError, QString());
    QCOMPARE(SaleWorld::sales(), QStringList());
    QCOMPARE(Forms::IsLoaded(form), false);
    // Block A keeps only its Buy row once the sales are deleted, and the transaction list shows
    // that one.
    QCOMPARE(dcTransactions().RecordCount(), 1);
}

void TestSalePost::removedMeanwhile_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("removed"); // what another program removes: "block" (the oldest) or "security"
    QTest::addColumn<bool>("atQuestion"); // while the same-date question waits, else before OK
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows");

    // Answered Yes, so the sale goes on to meet the removal.
    const QString same = QStringLiteral("Sale with same Date exists|36|6|");
    const QString blockGone = QStringLiteral(
        "Removed by another program|48|1|The Block 01/05/2004-1 is no longer in this security: another "
        "program removed "
        "it. Nothing was sold. The blocks are read again; please click 'Select' and choose the shares "
        "to sell again.");
    const QString securityGone = QStringLiteral(
        "Removed by another program|48|1|The security Alpha & Omega Fund is no longer in this portfolio: "
        "another program removed it. Nothing was sold. The sale window closes and the list of securities "
        "is read again.");
    const QStringList none;
    // With the first block gone, oldest first takes all four shares from the 02/05 block at 40.
    const QStringList fromFeb5 = { row("02/05/2004-1", Jul1, "40.00", "0.00", "-4") };

    QTest::newRow("picked, the block removed before OK")
        << 0 << "block" << false << QStringList { blockGone } << none;
    QTest::newRow("picked, the block removed while the question waits")
        << 0 << "block" << true << QStringList { same, blockGone } << none;
    QTest::newRow("picked, the security removed while the question waits")
        << 0 << "security" << true << QStringList { same, securityGone } << none;
    // Oldest first takes what the blocks hold under the lock.
    QTest::newRow("oldest first, the block removed before OK") << 1 << "block" << false << none << fromFeb5;
    QTest::newRow("oldest first, the block removed while the question waits")
        << 1 << "block" << true << QStringList { same } << fromFeb5;
    QTest::newRow("oldest first, the security removed before OK")
        << 1 << "security" << false << QStringList { securityGone } << none;
}

// Another program removes the block the sale takes from, or the whole security, while the sale
// window or its question waits: the sale is refused with that said, nothing written, and the window
// shows what the file holds now. The program goes on.
void TestSalePost::removedMeanwhile()
{
    QFETCH(int, method);
    QFETCH(QString, removed);
    QFETCH(bool, atQuestion);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);

    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 10);
    w.buy(w.alph, Feb5, 10);
    // The zero-share sale on the first block raises the same-date question, the point at which the
    // removal is made in the atQuestion rows.
    if (atQuestion) {
        SaleWorld::addSell(a, Jul1, 0, 0, 0, QStringLiteral("earlier"));
    }
    w.setMethod(QStringLiteral("ALPH"), method);
    OtherProgram other;
    int othersError = -1;
    // Deletes the first block or all of ALPH through the other program, keeping the error its
    // write returns.
    const auto remove = [&] {
        othersError = other.write([&](Database& file) {
            file.Execute(removed == QLatin1String("block")
                             ? SqlStatement(QStringLiteral("DELETE FROM [Blocks] WHERE [Block No] = :n"),
                                            { { QStringLiteral("n"), Value(a) } })
                             : SqlStatement(QStringLiteral("DELETE FROM [Security] WHERE [Sec ID] = :n"),
                                            { { QStringLiteral("n"), Value(w.alph) } }));
        });
    };
    w.script.setWhileAsked([&](const QString& asked) {
        if (asked.contains(QLatin1String("Sale with same Date exists"))) {
            remove();
        }
    });
    QStringList after;
    w.expectSaleDialog([&](QDialog* dialog) {
        SaleWorld::fill(formatUsDate(Jul1), QStringLiteral("4"), QStringLiteral("40"), QStringLiteral("0"),
                        QStringLiteral("note"));
        if (method == 0) {
            // The pick names the first block with its label as well as its number.
            AppendBlockShares(gaSharesSold, gbSharesSoldEmpty, { QStringLiteral("01/05/2004-1"), a, 4 });
        }
        if (!atQuestion) {
            // In the other rows the removal comes after the form is filled and before OK.
            remove();
        }
        SaleWorld::click(dialog, "btnOK");
        // A refused sale with the form still shown: its count box, the number of picks and the
        // number of listed blocks are recorded before Cancel.
        if (Forms::IsLoaded(form) && dialog->isVisible()) {
            after << Forms::Text(DblNumShares)
                  << QString::number(BlockSharesCount(gaSharesSold, gbSharesSoldEmpty))
                  << QString::number(dcBlocks().RecordCount());
            SaleWorld::click(dialog, "btnCancel");
        }
    });
    expectTold(w.script, told);
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(othersError, 0);
    QCOMPARE(SaleWorld::sales().filter(QStringLiteral("|note")), rows);
    // A refused pick is chosen again from the blocks as they are now; a sale from a removed security
    // closes its window, and the main window lists what the portfolio holds.
    const bool blockRefused
        = !told.filter(QStringLiteral("Removed by another program|48|1|The Block ")).isEmpty();
    // After a block refusal the count reads 0.00000, no picks remain and the one block left is
    // listed; any other outcome records nothing.
    QCOMPARE(after, blockRefused ? (QStringList { "0.00000", "0", "1" }) : QStringList());
    if (removed == QLatin1String("security")) {
        // No row of the security list may carry ALPH's id in its column 2 once the security is
        // removed.
        for (int r = 0; r < dcSecList().RecordCount(); ++r) {
            QVERIFY(dcSecList().cell(r, 2).toLong() != w.alph);
        }
    }
}

void TestSalePost::countBeyondTheBound_data()
{
    QTest::addColumn<QString>("picks"); // of the one block, which holds 1,500,000,000,000 shares
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows");

    const QString beyond = QStringLiteral(
        "Share count out of range|48|1|This sale would write a sale of %1 shares in Block 01/05/2004-1. A "
        "share "
        "count must stay below 1,000,000,000,000 (999,999,999,999.99999 is the largest). Nothing was sold.");
    // The two picks of 600,000,000,000 merge into one row of 1,200,000,000,000 shares, which is
    // past the bound.
    QTest::newRow("two picks of the block that make a row past the bound")
        << "600000000000 600000000000"
        << "1200000000000" << QStringList { beyond.arg(QStringLiteral("1200000000000")), notCompleted }
        << QStringList();
    // 500,000,000,000 + 499,999,999,999 = 999,999,999,999, just under the bound, written as one
    // row at the price of 10.
    QTest::newRow("two picks of the block that make a row below the bound")
        << "500000000000 499999999999"
        << "999999999999" << QStringList()
        << QStringList { row("01/05/2004-1", Jul1, "10.00", "0.00", "-999999999999") };
}

// The rows of a sale are counts the program figures: one that would reach 1,000,000,000,000 shares is
// refused, naming the block and the count, and nothing is written. Such a block is an older file's:
// each of its rows reads, their sum is past the bound.
void TestSalePost::countBeyondTheBound()
{
    QFETCH(QString, picks);
    QFETCH(QString, shares);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);

    SaleWorld w;
    // 900,000,000,000 bought plus 600,000,000,000 found on 02/05 give one block of
    // 1,500,000,000,000 shares.
    const std::int32_t a = w.buy(w.alph, Jan5, 900'000'000'000);
    SaleWorld::addAdjust(a, Feb5, 0, 600'000'000'000, QStringLiteral("found"));
    w.setMethod(QStringLiteral("ALPH"), 0);
    w.expectSaleDialog([&](QDialog* dialog) {
        SaleWorld::fill(formatUsDate(Jul1), shares, QStringLiteral("10"), QStringLiteral("0"),
                        QStringLiteral("note"));
        // Each pick names the one block; the picks column always holds two counts.
        for (const QString& pick : picks.split(QLatin1Char(' '))) {
            AppendBlockShares(gaSharesSold, gbSharesSoldEmpty,
                              { QStringLiteral("01/05/2004-1"), a, pick.toDouble() });
        }
        SaleWorld::click(dialog, "btnOK");
        // After a refusal the form is still open, so Cancel closes it.
        if (Forms::IsLoaded(form) && dialog->isVisible()) {
            SaleWorld::click(dialog, "btnCancel");
        }
    });
    expectTold(w.script, told);
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    // The setup writes no sale rows, so the rows column is the whole of what sales() may hold.
    QCOMPARE(SaleWorld::sales(), rows);
}

// QTEST_MAIN supplies main and runs every test slot; the .moc include brings in the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(TestSalePost)
#include "test_salepost.moc"
