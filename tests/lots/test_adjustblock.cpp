/*
 * Checks the Adjust Block and Delete Block commands against a small database built by LotsWorld.
 * Each test builds its world and hands w.expect a callback that fills in and closes dlgAdjustBlock
 * when it shows. It queues on w.script, in order, the message boxes it should meet and the answer
 * to give each, and only then calls ShowAdjustBlock or DeleteBlock. Afterwards it reads the stored
 * rows and the main window back. An empty w.script.mismatches() confirms that every queued box
 * appeared with the expected title, text and buttons.
 */
#include "lots/blocks.h"
#include "lots/f_adjst.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// This is both the label date and the buy date of the first block, so the "on the purchase date"
// row uses the earliest date an adjustment may take.
const QDate Mar15(2004, 3, 15);

// ALPH: block 03/15/2004-1 bought on March 15 and sold from on June 1; block 04/01/2004-1 bought
// on April 1.
struct Blocks : LotsWorld
{
    // The counts here are what the other tests rely on: the first block buys 100 shares and sells
    // 40 of them on June 1, leaving 60, while the second block holds 10, the total left after
    // deleteBlock's Yes.
    Blocks()
    {
        setUp([this] {
            first = addBlock(alph, Mar15, 1);
            addBuy(first, Mar15, 10, 1000, 100, 0);
            addSell(first, QDate(2004, 6, 1), 500, -40, 0);
            const std::int32_t second = addBlock(alph, QDate(2004, 4, 1), 1);
            addBuy(second, QDate(2004, 4, 1), 10, 100, 10, 0);
        });
        // ALPH is shown after setUp, so its transactions list is loaded before a test selects a
        // filter or reads the selected row.
        show(QStringLiteral("ALPH"));
    }
    // The first block's id is kept so blockRules can add a split to it after the fixture is built.
    std::int32_t first = 0;
};

// This is the expected text of the "Incorrect Date" refusal; adjust() picks it when the refusal
// column holds exactly that title.
const QString IncorrectDate = QStringLiteral(
    "You can't enter an Adjustment that is before the original purchase of this block of shares. "
    "Please correct the date, and make sure you are adding this to the correct block.");

} // namespace

class TestAdjustBlock : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void adjust_data();
    void adjust();
    void blockRules_data();
    void blockRules();
    void deleteBlock_data();
    void deleteBlock();
    void noBlocks();
};

void TestAdjustBlock::adjust_data()
{
    // The filter value is passed to selectFilter; the row counts checked in adjust() show that 0
    // lists two of ALPH's transactions and 3 lists one.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("refusal"); // title[|text], empty when stored

    // The purchase date itself is accepted, while one day earlier in the next row is refused.
    QTest::newRow("on the purchase date") << 0 << "03/15/2004"
                                          << "-10" << QString();
    QTest::newRow("a day before") << 0 << "03/14/2004"
                                  << "-10"
                                  << "Incorrect Date";
    QTest::newRow("sales shown, between purchase and sale") << 3 << "05/01/2004"
                                                            << "2.5" << QString();
    QTest::newRow("shares not a number") << 0 << "05/01/2004"
                                         << "."
                                         << "Warning";
    // Once stored as minus infinity.
    QTest::newRow("shares -1e400") << 0 << "05/01/2004"
                                   << "-1e400"
                                   << "Warning";
    // The shares typed are a minus sign, a 1 and 400 zeros; this row expects the range message
    // with its full text rather than the not-a-number one.
    QTest::newRow("shares of 400 digits") << 0 << "05/01/2004" << QStringLiteral("-1") + QString(400, u'0')
                                          << "Warning|The Adjustment to Shares can not be less than "
                                             "-999,999,999,999.99999. Please re-enter the "
                                             "Adjustment to Shares";
}

// The date may not precede the block's purchase, whatever the list shows; the list keeps its filter
// and the selected row either way.
void TestAdjustBlock::adjust()
{
    QFETCH(int, filter);
    QFETCH(QString, date);
    QFETCH(QString, shares);
    QFETCH(QString, refusal);

    Blocks w;
    w.selectFilter(filter);
    // The selected row is taken before the dialog opens, so a refused OK can be shown to leave the
    // selection where it was.
    const int selectedRow = dcTransactions().currentRow();
    w.expect("dlgAdjustBlock", [&](QWidget* d) {
        QCOMPARE(Forms::Caption(d->findChild<QObject*>(QStringLiteral("pnlBlock"))),
                 QStringLiteral("03/15/2004-1"));
        control<QLineEdit>(d, "dtDate")->setText(date);
        control<QLineEdit>(d, "DblNumShares")->setText(shares);
        control<QLineEdit>(d, "CurrCostBasis")->setText(QStringLiteral("0"));
        control<QPushButton>(d, "btnOK")->click();
        // A refused entry leaves the dialog open, and Escape closes it so ShowAdjustBlock can
        // return.
        if (!refusal.isEmpty()) {
            QCOMPARE(dcTransactions().currentRow(), selectedRow);
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    // Refusals come in three forms: the exact "Incorrect Date" title uses IncorrectDate, a
    // "title|text" entry is split at the bar, and any other title is matched only on its text
    // containing "not a number".
    if (refusal == QLatin1String("Incorrect Date")) {
        w.script.expectMsgBox(refusal, IncorrectDate, vbOKOnly + vbExclamation, vbOK);
    } else if (refusal.contains(QLatin1Char('|'))) {
        w.script.expectMsgBox(refusal.section(QLatin1Char('|'), 0, 0), refusal.section(QLatin1Char('|'), 1),
                              vbOKOnly + vbExclamation, vbOK);
    } else if (!refusal.isEmpty()) {
        w.script.expectMsgBoxContaining(refusal, QStringLiteral("not a number"), vbOKOnly + vbExclamation,
                                        vbOK);
    }

    ShowAdjustBlock();

    // For the first row this gives "03/15/2004-1|2004-03-15|-10|0.0000||30": the block label, the
    // ISO date, the shares as typed and the 0 typed into CurrCostBasis.
    const QString stored
        = QStringLiteral("03/15/2004-1|%1|%2|0.0000||30")
              .arg(QDate::fromString(date, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate), shares);
    QCOMPARE(LotsWorld::rows(QStringLiteral("Adjust")),
             refusal.isEmpty() ? QStringList { stored } : QStringList());
    QCOMPARE(LotsWorld::filter(), filter);
    // With filter 3 the list stays at one row whatever happens; with filter 0, a stored adjustment
    // brings the list from two rows to three.
    QCOMPARE(dcTransactions().RecordCount(), filter == 3 ? 1 : refusal.isEmpty() ? 3 : 2);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestAdjustBlock::blockRules_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("told"); // "title|text" of the refusal, "" when stored

    const QString later = QStringLiteral(
        "Later Stock Split|The Stock Split of 10/01/2004 in Block 03/15/2004-1 holds shares figured from "
        "what "
        "the block held on that date, and this adjustment would change that. To make this adjustment, delete "
        "that Stock Split first, then make this adjustment, and enter that Stock Split again.");
    QTest::newRow("shares before a later split") << "07/01/2004"
                                                 << "5"
                                                 << "0" << later;
    // An adjustment on the split's own date counts as coming before the split, so it is refused
    // like a later one.
    QTest::newRow("shares on the split's own day, which they come before") << "10/01/2004"
                                                                           << "-5"
                                                                           << "0" << later;
    // A cost with zero shares leaves alone what the split was figured from, so it is stored.
    QTest::newRow("the cost alone before a later split") << "07/01/2004"
                                                         << "0"
                                                         << "25" << QString();
    QTest::newRow("shares after the split") << "10/02/2004"
                                            << "-5"
                                            << "0" << QString();
    QTest::newRow("more shares than the block holds")
        << "10/02/2004"
        << "-120.5"
        << "0"
        << "Not enough shares in the Block|After this adjustment, Block 03/15/2004-1 would be short by 0.5 "
           "shares on 10/02/2004: it would hold -0.5 shares at the end of that day. Please check the number "
           "of shares and the date.";
    // The smallest shortfall a box can make is written as a user reads a count, never in exponent form.
    QTest::newRow("0.00001 more than the block holds")
        << "10/02/2004"
        << "-120.00001"
        << "0"
        << "Not enough shares in the Block|After this adjustment, Block 03/15/2004-1 would be short by "
           "0.00001 shares on 10/02/2004: it would hold -0.00001 shares at the end of that day. Please check "
           "the number of shares and the date.";
}

// An adjustment of shares may not change what a later split of its block was figured from, nor
// leave the block below zero; a refused one writes nothing and keeps the dialog open.
void TestAdjustBlock::blockRules()
{
    QFETCH(QString, date);
    QFETCH(QString, shares);
    QFETCH(QString, cost);
    QFETCH(QString, told);

    Blocks w;
    // The 60 shares held on October 1 doubled.
    LotsWorld::addSplit(w.first, QDate(2004, 10, 1), 11, 2, 1, 60);
    // ALPH is shown again so the main window reads the split added after the fixture's own show.
    w.show(QStringLiteral("ALPH"));
    bool stayed = false;
    w.expect("dlgAdjustBlock", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(date);
        control<QLineEdit>(d, "DblNumShares")->setText(shares);
        control<QLineEdit>(d, "CurrCostBasis")->setText(cost);
        control<QPushButton>(d, "btnOK")->click();
        // Visibility is read right after OK: a refusal keeps the dialog visible, while a stored
        // adjustment closes it.
        stayed = d->isVisible();
        if (stayed) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    if (!told.isEmpty()) {
        w.script.expectMsgBox(told.section(QLatin1Char('|'), 0, 0), told.section(QLatin1Char('|'), 1),
                              vbOKOnly + vbExclamation, vbOK);
    }

    ShowAdjustBlock();

    QCOMPARE(stayed, !told.isEmpty());
    QCOMPARE(LotsWorld::rows(QStringLiteral("Adjust")).size(), told.isEmpty() ? 1 : 0);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestAdjustBlock::deleteBlock_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("totalShares");

    // An empty totalShares means the total must stay as it read before the question.
    QTest::newRow("No") << vbNo << QStringList { "03/15/2004-1|2004-03-15", "04/01/2004-1|2004-04-01" } << "";
    // Yes leaves only the second block, whose 10 shares become the security's total.
    QTest::newRow("Yes") << vbYes << QStringList { "04/01/2004-1|2004-04-01" } << "10";
}

// The block goes with every transaction in it; the total drops by what it held.
void TestAdjustBlock::deleteBlock()
{
    QFETCH(int, answer);
    QFETCH(QStringList, blocks);
    QFETCH(QString, totalShares);

    Blocks w;
    // The total is read before the deletion, for the No row, where it must not change.
    const QString before = w.find<QObject>("pnlTotalShares")->property("text").toString();
    w.script.expectMsgBox(
        QStringLiteral("Delete Block?"),
        QStringLiteral("You are about to delete Block: 03/15/2004-1. This will also delete all "
                       "transactions in this block. Are you sure you want to do this?"),
        vbYesNo + vbQuestion, answer);

    DeleteBlock();

    QCOMPARE(LotsWorld::blocks(w.alph), blocks);
    // The only sale belongs to the first block, so Yes deletes it along with the block.
    QCOMPARE(LotsWorld::column(QStringLiteral("SELECT count(*) FROM [Sell]")).first(),
             answer == vbYes ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(w.find<QObject>("pnlTotalShares")->property("text").toString(),
             totalShares.isEmpty() ? before : totalShares);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestAdjustBlock::noBlocks()
{
    // This is a plain LotsWorld with no setUp, so BETA has no blocks and both commands stop at
    // their information boxes, queued in the order the two calls come.
    LotsWorld w;
    w.show(QStringLiteral("BETA"));
    w.script.expectMsgBox(
        QStringLiteral("No Blocks to add to"),
        QStringLiteral("There are no Blocks to make an Adjustment to. To enter a purchase of Shares "
                       "click on the Buy button."),
        vbOKOnly + vbInformation, vbOK);
    w.script.expectMsgBox(
        QStringLiteral("No Blocks"),
        QStringLiteral("There are no blocks to delete. To add a block you need to enter a Buy or "
                       "Reinvestment."),
        vbOKOnly + vbInformation, vbOK);
    ShowAdjustBlock();
    DeleteBlock();
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestAdjustBlock)
#include "test_adjustblock.moc"
