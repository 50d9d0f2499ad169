/*
 * Runs Qt Test cases against the Modify Transaction dialog and the deletion of transactions for
 * the security ALPH. Each case fills the database through LotsWorld::setUp, shows the panel and
 * selects a block, a filter and a transaction. It then queues the dialog callbacks (expect) and
 * message-box answers (script) that the action will meet, and calls ShowModifyTrans or
 * DeleteTransaction. Afterwards it compares the Buy, Sell, Split and Adjust rows, the panel and
 * the block list with what was expected. It also checks that every scripted message was met in
 * order. Expectations must be queued before the call, because the dialogs and messages appear and
 * are answered inside it.
 */
#include "core/shell/lq1.h"
#include "lots/f_mtrns.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Shared dates: Held puts its first block and purchase on Mar15 and its later rows on June1, and
// other cases reuse them for their own blocks.
const QDate Mar15(2004, 3, 15);
const QDate June1(2004, 6, 1);

// ALPH's block 03/15/2004-1 holds one transaction of every kind, each the first of its table, so
// that each has Unique ID 1; block 06/01/2004-1 holds a purchase alone.
struct Held : LotsWorld
{
    // Rows are written inside setUp before show opens the ALPH panel, so the panel and its
    // transaction list are built from the finished data.
    Held()
    {
        setUp([this] {
            // The last argument is the block's number within its day, which gives the label
            // "03/15/2004-1" that the cases select by.
            const std::int32_t block = addBlock(alph, Mar15, 1);
            // Cost 1234.5049, 100 shares, fee 9.99 and the note "first" are what the dialog must
            // show unrounded for the "Reinvestment" row.
            addBuy(block, Mar15, 20, 1234.5049, 100, 9.99, QStringLiteral("first"));
            // A sale is stored with negative shares: price 4500.755, -30 shares, fee 5, which the
            // dialog shows as "5.00".
            addSell(block, June1, 4500.755, -30, 5);
            // In this file, 21 as the third argument is used for dividends and 11 for splits. The
            // list shows this row as "Stock Div. (1 per 10)", and 7 is its share count.
            addSplit(block, June1, 21, 1, 10, 7);
            // Dated the day after June1 so the dialog shows 06/02/2004, cost -12.50 and shares
            // -0.5.
            addAdjust(block, June1.addDays(1), -12.5, -0.5);
            const std::int32_t second = addBlock(alph, June1, 1);
            // A block whose only row is this purchase; deleting it empties the block, which the
            // last deleteTransaction row relies on.
            addBuy(second, June1, 10, 10, 1, 0);
        });
        show(QStringLiteral("ALPH"));
    }
    // The panel as the user sees it: the total of shares, then the transactions listed.
    QStringList panel() const
    {
        // The first entry is the total-shares label's text, so a change to the total shows up even
        // if the listed texts stay the same.
        QStringList shown { find<QObject>("pnlTotalShares")->property("text").toString() };
        DataSource& list = dcTransactions();
        for (int row = 0; row < list.RecordCount(); ++row) {
            // Column 1 is the transaction's text, the same text selectTransaction picks by.
            shown << list.cell(row, 1).toString();
        }
        return shown;
    }
    // A snapshot of every row of the four tables in a fixed table order; cases compare it before
    // and after an action to tell whether anything was written.
    static QStringList everything()
    {
        QStringList all;
        for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
            all += rows(QLatin1String(table));
        }
        return all;
    }
};

// What the modify dialog shows: "caption|date|cost label|cost|shares|fee|notes", hidden boxes as "-".
QString shown(QWidget* d)
{
    // isVisibleTo judges visibility relative to the dialog, so a box that the mode hides reads "-"
    // even while the dialog itself is not yet on screen.
    auto box = [d](const char* name) {
        auto* e = control<QLineEdit>(d, name);
        return e->isVisibleTo(d) ? e->displayText() : QStringLiteral("-");
    };
    auto* costLabel = control<QLabel>(d, "lblCostOfShares");
    // Joining the fields with '|' lets one QCOMPARE check caption, date, cost label, cost, shares,
    // fee and notes together and print them all on a mismatch.
    return QStringList { d->windowTitle(),
                         box("dtDate"),
                         costLabel->isVisibleTo(d) ? costLabel->text() : QStringLiteral("-"),
                         box("CurrCostOfShares"),
                         box("DblNumShares"),
                         box("CurrFee"),
                         box("txtNotes") }
        .join(QLatin1Char('|'));
}

} // namespace

class TestModifyTrans : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each case starts with the warnings check
    // armed.
    void init() { failOnQtWarnings(); }
    void opensWithTheStoredRow_data();
    void opensWithTheStoredRow();
    void checksOnOK_data();
    void checksOnOK();
    void deleteTransaction_data();
    void deleteTransaction();
    void blockRules_data();
    void blockRules();
    void deletionsRefused_data();
    void deletionsRefused();
    void purchaseMovedBeforeSplits_data();
    void purchaseMovedBeforeSplits();
    void purchaseDateGivenBack_data();
    void purchaseDateGivenBack();
};

// Each row opens the dialog on one of Held's transactions. It gives the joined fields that shown()
// must read and the help-bar text for the date box.
void TestModifyTrans::opensWithTheStoredRow_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("hint"); // of the date box

    // Money keeps its stored four decimals here (1234.5049), while the list shows rounded text.
    QTest::newRow("reinvestment, money to 4 decimals")
        << "Reinvestment"
        << "Modify Reinvestment|03/15/2004|Cost of Shares:|1234.5049|100|9.99|first"
        << "Enter the date this Reinvestment occurred on";
    // The sale's cost label reads "Sale Price:", the price keeps three decimals, the fee shows
    // two, and the empty note ends the string with "|".
    QTest::newRow("sale") << "Sell"
                          << "Modify Sell|06/01/2004|Sale Price:|4500.755|-30|5.00|"
                          << "Enter the date this Sell occurred on";
    // An adjustment has no fee box, so the fee reads "-"; its cost is shown with two decimals,
    // -12.50.
    QTest::newRow("adjustment") << "Adjustment"
                                << "Modify Adjustment|06/02/2004|Cost of Shares:|-12.50|-0.5|-|"
                                << "Enter the date this Adjustment occurred on";
    // A dividend hides the cost label, cost and fee; the caption spells out "Stock Dividend" while
    // the hint keeps the list's text "Stock Div. (1 per 10)".
    QTest::newRow("dividend") << "Stock Div."
                              << "Modify Stock Dividend|06/01/2004|-|-|7|-|"
                              << "Enter the date this Stock Div. (1 per 10) occurred on";
}

// The dialog shows the stored row as it is, not the list's rounded text, and an unchanged OK
// changes and logs nothing.
void TestModifyTrans::opensWithTheStoredRow()
{
    QFETCH(QString, transaction);
    QFETCH(QString, dialog);
    QFETCH(QString, hint);

    Held w;
    // Picks the row by its text in the list, so the row's Unique ID, which is 1 in every table,
    // plays no part.
    Held::selectTransaction(transaction);
    const QStringList before = Held::everything();
    QString seen;
    QString dateHint;
    // The callback runs when the dialog named dlgModifyTrans appears. It records the fields,
    // focuses the date box and reads the help bar, then presses OK without editing.
    w.expect("dlgModifyTrans", [&](QWidget* d) {
        seen = shown(d);
        // Giving focus with TabFocusReason makes the date box's hint appear in the help bar, as
        // tabbing into it would.
        control<QWidget>(d, "dtDate")->setFocus(Qt::TabFocusReason);
        dateHint = w.helpBar();
        LotsWorld::click(d, "btnOK");
    });

    ShowModifyTrans();

    QCOMPARE(seen, dialog);
    QCOMPARE(dateHint, hint);
    // An unchanged OK must leave every table row as it was and log no change, even though OK was
    // pressed.
    QCOMPARE(Held::everything(), before);
    QCOMPARE(LotsWorld::changes(), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::checksOnOK_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("cost");
    // Each entry is one expected message: the answer 0 means an OK-only message with an icon
    // (vbExclamation unless a third field is given); any other answer is the button pressed on a
    // Yes/No question.
    QTest::addColumn<QStringList>("asked"); // "title|answer[|icon]" in order; the answer 0 for a message
    QTest::addColumn<bool>("modified");

    const QString invalidShares = QStringLiteral("Invalid Number of Shares|0");
    // Sales are stored as negative share counts, so a positive 100 is refused as an invalid share
    // count.
    QTest::newRow("sale of 100 refused") << "Sell"
                                         << "100"
                                         << "4500.755" << QStringList { invalidShares } << false;
    // The dividend after the sale was figured from what the block held after it.
    QTest::newRow("sale of -100, before the dividend")
        << "Sell"
        << "-100"
        << "4500.755" << QStringList { "Later Stock Dividend|0" } << false;
    // The stored -30 with only the price changed passes every check and writes the row.
    QTest::newRow("sale of -30 at a new price") << "Sell"
                                                << "-30"
                                                << "4000" << QStringList {} << true;
    // A zero share count is not refused outright but asked about; the answer 7, as in this row's
    // name, keeps the dialog open and writes nothing.
    QTest::newRow("sale of 0 asks") << "Sell"
                                    << "0"
                                    << "4500.755" << QStringList { "Modify Transaction?|7" } << false;
    QTest::newRow("negative sale price") << "Sell"
                                         << "-30"
                                         << "-1" << QStringList { "Invalid Sale Price|0" } << false;
    // Unlike a sale, a purchase of 0 is refused without a question.
    QTest::newRow("buy of 0 refused") << "Reinvestment"
                                      << "0"
                                      << "10" << QStringList { invalidShares } << false;
    QTest::newRow("shares not a number") << "Adjustment"
                                         << "1e"
                                         << "10" << QStringList { invalidShares } << false;
    // Once stored as infinity, or beyond what the program adds up safely.
    QTest::newRow("shares of 1e400") << "Reinvestment"
                                     << "1e400"
                                     << "10" << QStringList { invalidShares } << false;
    // Six decimals are more than a share count may carry, so the value is refused rather than
    // rounded.
    QTest::newRow("shares of six decimals") << "Adjustment"
                                            << "1.123456"
                                            << "10" << QStringList { invalidShares } << false;
    QTest::newRow("sale price beyond the largest amount")
        << "Sell"
        << "-30"
        << "1000000000000" << QStringList { "Invalid Sale Price|0" } << false;
    QTest::newRow("adjustment cost below the lowest amount")
        << "Adjustment"
        << "1"
        << "-922337203685478" << QStringList { "Invalid Cost of Shares|0" } << false;
    // Zero shares and zero cost each raise their own question; both are answered as the row's name
    // says (Yes, Yes), and the row is written.
    QTest::newRow("adjustment of 0 and 0, Yes, Yes")
        << "Adjustment"
        << "0"
        << "0" << QStringList { "Modify Transaction?|6", "Modify Transaction?|6" } << true;
    // The cost stays empty because a dividend's cost box is hidden, so only the share-count
    // question is asked.
    QTest::newRow("split of 0, no cost question") << "Stock Div."
                                                  << "0"
                                                  << "" << QStringList { "Modify Transaction?|6" } << true;
}

// OK checks every field for the mode, whether or not it was left, then asks about zeros.
void TestModifyTrans::checksOnOK()
{
    QFETCH(QString, transaction);
    QFETCH(QString, shares);
    QFETCH(QString, cost);
    QFETCH(QStringList, asked);
    QFETCH(bool, modified);

    Held w;
    Held::selectTransaction(transaction);
    const QStringList before = Held::everything();
    w.expect("dlgModifyTrans", [&](QWidget* d) {
        control<QLineEdit>(d, "DblNumShares")->setText(shares);
        // An empty cost leaves the box as loaded, which the dividend row needs since its cost box
        // is hidden.
        if (!cost.isEmpty()) {
            control<QLineEdit>(d, "CurrCostOfShares")->setText(cost);
        }
        control<QPushButton>(d, "btnOK")->click();
        // A refused or declined OK leaves the dialog open, so Escape closes it; otherwise
        // ShowModifyTrans would not return.
        if (!modified) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    // Queued in the data's order, because the script matches messages in the order they are
    // raised. For example, "Invalid Sale Price|0" expects vbOKOnly + vbExclamation answered vbOK.
    for (const QString& question : asked) {
        const int answer = question.section(QLatin1Char('|'), 1, 1).toInt();
        const int icon = question.section(QLatin1Char('|'), 2, 2).isEmpty()
            ? vbExclamation
            : question.section(QLatin1Char('|'), 2, 2).toInt();
        w.script.expectMsgBoxContaining(question.section(QLatin1Char('|'), 0, 0), QString(),
                                        answer == 0 ? vbOKOnly + icon : vbYesNo + vbQuestion,
                                        answer == 0 ? vbOK : answer);
    }

    ShowModifyTrans();

    // Any difference in the snapshot counts as modified, so refused rows must leave every table
    // exactly as it was.
    QCOMPARE(Held::everything() != before, modified);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::deleteTransaction_data()
{
    QTest::addColumn<QString>("block");
    // Passed to selectFilter as is; the adjustment row uses 6, under which the list shows
    // adjustments.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("transaction");
    // Built below as "table|Unique ID", in the fixed table order and ascending ID.
    QTest::addColumn<QStringList>("left"); // Unique ID|table of every row left
    QTest::addColumn<bool>("blockRemoved");
    QTest::addColumn<QString>("refusal"); // the title of the message that keeps the row, if any

    // Held's rows: both blocks' purchases, which get IDs 1 and 2, and one row each in Sell, Split
    // and Adjust.
    const QStringList all = { "Buy|1", "Buy|2", "Sell|1", "Split|1", "Adjust|1" };
    // The dividend after them was figured from what the block held with them.
    QTest::newRow("reinvestment 1 before the dividend")
        << "03/15/2004-1" << 0 << "Reinvestment" << all << false << "Later Stock Dividend";
    QTest::newRow("sale before the dividend")
        << "03/15/2004-1" << 3 << "Sell" << all << false << "Later Stock Dividend";
    // Every table has a row with Unique ID 1, so only the Split row may go; a deletion by ID alone
    // would take others.
    QTest::newRow("dividend 1, not buy 1 or sale 1")
        << "03/15/2004-1" << 0 << "Stock Div." << QStringList { "Buy|1", "Buy|2", "Sell|1", "Adjust|1" }
        << false << "";
    QTest::newRow("adjustment, the list shows adjustments")
        << "03/15/2004-1" << 6 << "Adjustment" << QStringList { "Buy|1", "Buy|2", "Sell|1", "Split|1" }
        << false << "";
    // Deleting Buy|2 empties block 06/01/2004-1, so the block goes too, leaving ALPH one block.
    QTest::newRow("the block's only transaction")
        << "06/01/2004-1" << 0 << "Buy" << QStringList { "Buy|1", "Sell|1", "Split|1", "Adjust|1" } << true
        << "";
}

// Exactly the one row of the table its text names goes; a block left without transactions goes
// with it and is named in the Removed Blocks dialog, shown over the panel as it is after the delete.
void TestModifyTrans::deleteTransaction()
{
    QFETCH(QString, block);
    QFETCH(int, filter);
    QFETCH(QString, transaction);
    QFETCH(QStringList, left);
    QFETCH(bool, blockRemoved);
    QFETCH(QString, refusal);

    Held w;
    w.selectBlock(block);
    w.selectFilter(filter);
    Held::selectTransaction(transaction);
    // The date is read from the selected row in MM/dd/yyyy form, as the confirmation text quotes
    // it.
    const QString date = dcTransactions().Columns(0).toDate().toString(QStringLiteral("MM/dd/yyyy"));
    // The whole confirmation text, including its trailing space, must match; Yes lets the deletion
    // go on to its checks.
    w.script.expectMsgBox(
        QStringLiteral("Delete Transaction?"),
        QStringLiteral("You are about to delete the %1 on %2 from Block %3. Are you sure you want "
                       "to do this? ")
            .arg(dcTransactions().Columns(1).toString(), date, block),
        vbYesNo + vbQuestion, vbYes);
    // A refusal names the block in its text, so it is matched by title and by " in Block "
    // followed by the label.
    if (!refusal.isEmpty()) {
        w.script.expectMsgBoxContaining(refusal, QStringLiteral(" in Block ") + block,
                                        vbOKOnly + vbExclamation, vbOK);
    }
    QStringList removed;
    QStringList underTheList;
    const QStringList before = w.panel();
    if (blockRemoved) {
        // The panel is read while the Removed Blocks dialog is open; comparing it with the final
        // panel below shows the panel was already refreshed when the dialog appeared.
        w.expect("dlgRemBlocks", [&](QWidget* d) {
            removed = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows")
                          .toStringList();
            underTheList = w.panel();
            LotsWorld::click(d, "btnClose");
        });
    }

    DeleteTransaction();

    // The panel must change exactly when nothing refused the deletion.
    QCOMPARE(w.panel() != before, refusal.isEmpty());
    if (blockRemoved) {
        QCOMPARE(underTheList, w.panel());
    }

    // Lists what is left by table and ID, so the wrong table's row going would show even when
    // counts match.
    QStringList rows;
    for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
        for (const QString& id : LotsWorld::column(
                 QStringLiteral("SELECT [Unique ID] FROM [%1] ORDER BY 1").arg(QLatin1String(table)))) {
            rows << QLatin1String(table) + QLatin1Char('|') + id;
        }
    }
    QCOMPARE(rows, left);
    QCOMPARE(LotsWorld::blocks(w.alph).size(), blockRemoved ? 1 : 2);
    QCOMPARE(removed, blockRemoved ? QStringList { block } : QStringList());
    // When the block survives, its selection and the list's filter must stay as they were before
    // the deletion.
    if (!blockRemoved) {
        QCOMPARE(LotsWorld::selectedBlock(), block);
        QCOMPARE(LotsWorld::filter(), filter);
    }
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::blockRules_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("transaction"); // its text, or its beginning
    QTest::addColumn<QString>("date"); // typed, "" to delete the transaction
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("cost");
    // The title and a piece of the message text, split at the first '|'; the text keeps every
    // later '|'.
    QTest::addColumn<QString>("told"); // "title|piece of the text" of the refusal, "" when none

    const QString a = QStringLiteral("03/15/2004-1");
    const QString b = QStringLiteral("04/01/2004-1");
    // Block a's split on 10/01/2004 added 40 shares to the 40 held then (100 bought less 60 sold);
    // any change that alters those 40 is refused with this text.
    const QString split = QStringLiteral("Later Stock Split|The Stock Split of 10/01/2004 in Block "
                                         "03/15/2004-1 holds shares figured from what "
                                         "the block held on that date, and this %1 would change that. To "
                                         "make this %1, delete that Stock Split "
                                         "first, then make this %1, and enter that Stock Split again.");
    // %3 is how far below zero the block would go on day %4. For example, a buy cut to 38 against
    // the 44 sold on 05/01/2004 gives short by 6.
    const QString shortBy = QStringLiteral("Not enough shares in the Block|After this %1, Block %2 would be "
                                           "short by %3 shares on %4: it would hold -%3 shares at the end of "
                                           "that day. Please check the number of shares and the date.");
    const QString modification = QStringLiteral("modification");
    const QString deletion = QStringLiteral("deletion");

    // 04/10/2005-1: bought 04/10/2005, 5 shares added on 05/01/2005.
    const QString c = QStringLiteral("04/10/2005-1");
    const QString beforePurchase = QStringLiteral(
        "Before the Block's purchase|After this modification, Block 04/10/2005-1 would hold an Adjustment of "
        "%1 before its purchase of %2, and no transaction of a block may come before its purchase. Please "
        "check the date.");
    // Moving block c's purchase to 05/15/2005 would leave its 05/01/2005 adjustment first, so it
    // is refused with the extra way out.
    QTest::newRow("a buy moved past its block's adjustment")
        << c << "Buy"
        << "05/15/2005"
        << "50"
        << "500"
        << beforePurchase.arg(QStringLiteral("05/01/2005"), QStringLiteral("05/15/2005"))
            + QStringLiteral(
                " To date the purchase after that Adjustment, change its date or delete it first.");
    // On the adjustment's own day the purchase still comes first, so the move is allowed.
    QTest::newRow("a buy moved onto its adjustment's day") << c << "Buy"
                                                           << "05/01/2005"
                                                           << "50"
                                                           << "500" << QString();
    QTest::newRow("an adjustment moved before its purchase")
        << c << "Adjustment"
        << "04/09/2005"
        << "5"
        << "1" << beforePurchase.arg(QStringLiteral("04/09/2005"), QStringLiteral("04/10/2005"));
    QTest::newRow("a buy modified below what was sold")
        << b << "Buy"
        << "04/01/2004"
        << "38"
        << "500" << shortBy.arg(modification, b, QStringLiteral("6"), QStringLiteral("05/01/2004"));
    // Moved to 05/15/2004, the purchase no longer covers the sale of 44 on 05/01/2004: 0 - 44
    // gives short by 44.
    QTest::newRow("a buy moved after its sale")
        << b << "Buy"
        << "05/15/2004"
        << "50"
        << "500" << shortBy.arg(modification, b, QStringLiteral("44"), QStringLiteral("05/01/2004"));
    // 101 bought less 60 sold would leave 41 at the split instead of the 40 it was figured from.
    QTest::newRow("a buy before the split, one share more") << a << "Buy"
                                                            << "03/15/2004"
                                                            << "101"
                                                            << "1000" << split.arg(modification);
    QTest::newRow("a sale before the split, fewer shares") << a << "Sell"
                                                           << "06/01/2004"
                                                           << "-50"
                                                           << "600" << split.arg(modification);
    // After 10/15/2004 the sale would fall after the split, which would then have held 100 instead
    // of 40.
    QTest::newRow("a sale moved past the split") << a << "Sell"
                                                 << "10/15/2004"
                                                 << "-60"
                                                 << "600" << split.arg(modification);
    // A sale on the split's day is ordered before the split, so the balance at the split stays 40.
    QTest::newRow("a sale moved onto the split's day, which it comes before") << a << "Sell"
                                                                              << "10/01/2004"
                                                                              << "-60"
                                                                              << "600" << QString();
    QTest::newRow("a sale moved within the days before the split") << a << "Sell"
                                                                   << "07/01/2004"
                                                                   << "-60"
                                                                   << "600" << QString();
    QTest::newRow("a sale before the split at a new price") << a << "Sell"
                                                            << "06/01/2004"
                                                            << "-60"
                                                            << "650" << QString();
    QTest::newRow("the sale after the split, fewer shares") << a << "Sell|11"
                                                            << "11/01/2004"
                                                            << "-70"
                                                            << "800" << QString();
    // After the split the block holds 80; selling 81 on 11/01/2004 leaves it short by 1.
    QTest::newRow("the sale after the split, more than the block holds")
        << a << "Sell|11"
        << "11/01/2004"
        << "-81"
        << "800" << shortBy.arg(modification, a, QStringLiteral("1"), QStringLiteral("11/01/2004"));
    QTest::newRow("a sale before the split deleted") << a << "Sell"
                                                     << ""
                                                     << ""
                                                     << "" << split.arg(deletion);
    // Nothing after this sale depends on its balance, so its deletion goes through.
    QTest::newRow("the sale after the split deleted") << a << "Sell|11"
                                                      << ""
                                                      << ""
                                                      << "" << QString();
    QTest::newRow("the buy of a block that has sold deleted")
        << b << "Buy"
        << ""
        << ""
        << "" << shortBy.arg(deletion, b, QStringLiteral("44"), QStringLiteral("05/01/2004"));
    // Without the split's 40 shares, the sale of 80 on 11/01/2004 finds only 40, short by 40.
    QTest::newRow("the split that a later sale sold deleted")
        << a << "Stock Split"
        << ""
        << ""
        << "" << shortBy.arg(deletion, a, QStringLiteral("40"), QStringLiteral("11/01/2004"));
}

// A change to a transaction that would alter the balance a later split of its block was figured
// from, or leave its block below zero on some day, is refused with the block and the day named;
// nothing is written, and the dialog stays open with what was typed.
void TestModifyTrans::blockRules()
{
    QFETCH(QString, block);
    QFETCH(QString, transaction);
    QFETCH(QString, date);
    QFETCH(QString, shares);
    QFETCH(QString, cost);
    QFETCH(QString, told);

    // Uses a bare LotsWorld with its own three blocks rather than Held's rows.
    LotsWorld w;
    LotsWorld::setUp([&] {
        // 03/15/2004-1: 100 bought, 60 sold, split 2 for 1 on 10/01/2004, the 80 held then sold.
        const std::int32_t a = LotsWorld::addBlock(w.alph, Mar15, 1);
        LotsWorld::addBuy(a, Mar15, 10, 1000, 100, 0);
        LotsWorld::addSell(a, June1, 600, -60, 0);
        LotsWorld::addSplit(a, QDate(2004, 10, 1), 11, 2, 1, 40);
        LotsWorld::addSell(a, QDate(2004, 11, 1), 800, -80, 0);
        // 04/01/2004-1: 50 bought, 44 sold on 05/01/2004.
        const QDate apr1(2004, 4, 1);
        const std::int32_t b = LotsWorld::addBlock(w.alph, apr1, 1);
        LotsWorld::addBuy(b, apr1, 10, 500, 50, 0);
        LotsWorld::addSell(b, QDate(2004, 5, 1), 440, -44, 0);
        const QDate apr10(2005, 4, 10);
        const std::int32_t c = LotsWorld::addBlock(w.alph, apr10, 1);
        LotsWorld::addBuy(c, apr10, 10, 500, 50, 0);
        LotsWorld::addAdjust(c, QDate(2005, 5, 1), 0, 5);
    });
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(block);
    // "text|mm" picks the transaction of that text in that month.
    DataSource& list = dcTransactions();
    // Picks the first row whose text begins with the name. "Sell|11" also requires November,
    // selecting block a's second sale rather than the June one.
    for (int row = 0; row < list.RecordCount(); ++row) {
        if (list.cell(row, 1).toString().startsWith(transaction.section(QLatin1Char('|'), 0, 0))
            && (!transaction.contains(QLatin1Char('|'))
                || list.cell(row, 0).toDate().month() == transaction.section(QLatin1Char('|'), 1).toInt())) {
            list.setCurrentRow(row);
            break;
        }
    }
    // everything() is static, so it snapshots this world's tables as well as Held's.
    const QStringList before = Held::everything();

    // An empty date means the case deletes, so only the confirmation naming the block is queued;
    // it is answered Yes.
    if (date.isEmpty()) {
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), block, vbYesNo + vbQuestion,
                                        vbYes);
    } else {
        w.expect("dlgModifyTrans", [&](QWidget* d) {
            // The date is typed without slashes, digit by digit: "05/15/2005" becomes "05152005".
            LotsWorld::type(d, "dtDate", QString(date).remove(QLatin1Char('/')));
            control<QLineEdit>(d, "DblNumShares")->setText(shares);
            control<QLineEdit>(d, "CurrCostOfShares")->setText(cost);
            control<QPushButton>(d, "btnOK")->click();
            // A refused OK must leave the typed share count in its box, and Escape then closes the
            // dialog.
            if (!told.isEmpty()) {
                QCOMPARE(control<QLineEdit>(d, "DblNumShares")->text(), shares);
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
    }
    if (!told.isEmpty()) {
        w.script.expectMsgBox(told.section(QLatin1Char('|'), 0, 0), told.section(QLatin1Char('|'), 1),
                              vbOKOnly + vbExclamation, vbOK);
    }

    if (date.isEmpty()) {
        DeleteTransaction();
    } else {
        ShowModifyTrans();
    }

    // The tables must be unchanged exactly when a refusal was expected, and a refused change must
    // log nothing.
    QCOMPARE(Held::everything() == before, !told.isEmpty());
    if (!told.isEmpty()) {
        QCOMPARE(LotsWorld::changes(), QStringList());
    }
    QCOMPARE(w.script.mismatches(), QString());
}

// A block's purchase deleted while its other rows stay would leave rows with no cost or date to count
// from, which no reader can take: the deletion is refused with the way out named, and nothing changes.
void TestModifyTrans::deletionsRefused_data()
{
    // "purchase" builds a purchase with an adjustment; "split" builds a sale and a split on the
    // same day.
    QTest::addColumn<QString>("block"); // "purchase" or "split"
    // Appended to the date when stored; empty keeps the row's date as written by setUp.
    QTest::addColumn<QString>("sale"); // the time of day stored with the date, if any
    QTest::addColumn<QString>("split");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("told"); // "title|text"

    // A purchase deleted while its block's other rows stay would leave rows with no cost or date to
    // count from, which no reader can take.
    QTest::newRow("a purchase under an adjustment")
        << "purchase" << QString() << QString() << "Buy"
        << "The Block's purchase|After this deletion, Block 03/15/2004-1 would keep transactions without the "
           "purchase they count from. Delete those transactions first, or delete the whole Block with "
           "Delete Block.";
    // A date stored with a time of day orders a block's rows as the day alone does: a sale comes
    // before the split of its day, whatever the hours, and its deletion would change the split's
    // balance.
    const QString laterSplit = QStringLiteral(
        "Later Stock Split|The Stock Split of 10/01/2004 in Block 03/15/2004-1 holds shares figured from "
        "what "
        "the block held on that date, and this deletion would change that. To make this deletion, delete "
        "that Stock Split first, then make this deletion, and enter that Stock Split again.");
    QTest::newRow("a sale of the split's day") << "split" << QString() << QString() << "Sell" << laterSplit;
    QTest::newRow("a sale at 15:00 of the day of a split at 09:00") << "split"
                                                                    << " 15:00:00"
                                                                    << " 09:00:00"
                                                                    << "Sell" << laterSplit;
    QTest::newRow("a sale at 09:00 of the day of a split at 15:00") << "split"
                                                                    << " 09:00:00"
                                                                    << " 15:00:00"
                                                                    << "Sell" << laterSplit;
}

// A deletion that would leave the block's stored rows untrue is refused with the way out named, and
// nothing changes.
void TestModifyTrans::deletionsRefused()
{
    QFETCH(QString, block);
    QFETCH(QString, sale);
    QFETCH(QString, split);
    QFETCH(QString, deleted);
    QFETCH(QString, told);

    LotsWorld w;
    const QDate oct1(2004, 10, 1);
    LotsWorld::setUp([&] {
        const std::int32_t blockNo = LotsWorld::addBlock(w.alph, Mar15, 1);
        LotsWorld::addBuy(blockNo, Mar15, 10, 1000, 100, 0);
        // The adjustment of 5 shares on June1 is the row that would be left without the purchase
        // it counts from.
        if (block == QLatin1String("purchase")) {
            LotsWorld::addAdjust(blockNo, June1, 0, 5);
        } else {
            // 20 sold and the 80 left split 2 for 1 on 10/01/2004.
            LotsWorld::addSell(blockNo, oct1, 200, -20, 0);
            LotsWorld::addSplit(blockNo, oct1, 11, 2, 1, 80);
        }
    });
    // Each table holds one row here, so the UPDATE without a condition rewrites just the sale's or
    // the split's date with the given time of day.
    for (const auto& [table, time] : { std::pair { "Sell", sale }, std::pair { "Split", split } }) {
        if (!time.isEmpty()) {
            gdbClient.Execute(
                SqlStatement(QStringLiteral("UPDATE [%1] SET [Date] = :d").arg(QLatin1String(table)),
                             { { QStringLiteral("d"), Value(QStringLiteral("2004-10-01") + time) } }));
        }
    }
    w.show(QStringLiteral("ALPH"));
    LotsWorld::selectTransaction(deleted);
    const QStringList before = Held::everything();
    // The confirmation is answered Yes so the deletion reaches the check that refuses it.
    w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QStringLiteral("03/15/2004-1"),
                                    vbYesNo + vbQuestion, vbYes);
    w.script.expectMsgBox(told.section(QLatin1Char('|'), 0, 0), told.section(QLatin1Char('|'), 1),
                          vbOKOnly + vbExclamation, vbOK);

    DeleteTransaction();

    QCOMPARE(w.script.mismatches(), QString());
    // Compared after the script check, so an unmet message is reported before any row difference.
    QCOMPARE(Held::everything(), before);
}

void TestModifyTrans::purchaseMovedBeforeSplits_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("date"); // the purchase's new date
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("label"); // of the block after the change
    // The notice lists these events of other blocks that the moved purchase's block lacks; an
    // empty list expects no notice at all.
    QTest::addColumn<QStringList>("missing"); // the events named, none for no notice

    // Block 01/03/2005-1 holds this dividend and the split, block 07/01/2005-1 the split alone.
    const QString dividend = QStringLiteral("06/01/2005 0.1:1 dividend");
    const QString split = QStringLiteral("09/01/2005 3:2 split");
    // Moved to 08/01/2005, block 12/01/2005-1 comes before the 09/01/2005 split, which it lacks,
    // but after the dividend's date.
    QTest::newRow("moved before a split") << "12/01/2005-1"
                                          << "08/01/2005"
                                          << "100"
                                          << "08/01/2005-1" << QStringList { split };
    QTest::newRow("moved before a dividend and a split") << "12/01/2005-1"
                                                         << "05/02/2005"
                                                         << "100"
                                                         << "05/02/2005-1" << QStringList { dividend, split };
    // Block 07/01/2005-1 already holds the split, so moved to 04/21/2005 it lacks only the
    // dividend.
    QTest::newRow("moved before a dividend, the split held") << "07/01/2005-1"
                                                             << "04/21/2005"
                                                             << "400"
                                                             << "04/21/2005-1" << QStringList { dividend };
    QTest::newRow("moved, still after them all") << "12/01/2005-1"
                                                 << "10/03/2005"
                                                 << "100"
                                                 << "10/03/2005-1" << QStringList();
    QTest::newRow("moved, before nothing it lacks") << "07/01/2005-1"
                                                    << "06/15/2005"
                                                    << "400"
                                                    << "06/15/2005-1" << QStringList();
    // The block sold all its shares on 08/20/2005, before the split, so it had nothing to split
    // and no notice is due.
    QTest::newRow("moved, sold out before the split") << "08/15/2005-1"
                                                      << "08/10/2005"
                                                      << "400"
                                                      << "08/10/2005-1" << QStringList();
    // Block 04/20/2005-1 lacks both events, but its date is kept, so a cost change alone raises
    // nothing.
    QTest::newRow("its cost changed, not its date") << "04/20/2005-1"
                                                    << "04/20/2005"
                                                    << "45"
                                                    << "04/20/2005-1" << QStringList();
}

// A purchase moved before splits or dividends that other blocks of the security hold is stored as typed;
// once the post is done and the file free again, the user is told which ones its block lacks. A change
// that keeps the date tells nothing.
void TestModifyTrans::purchaseMovedBeforeSplits()
{
    QFETCH(QString, block);
    QFETCH(QString, date);
    QFETCH(QString, cost);
    QFETCH(QString, label);
    QFETCH(QStringList, missing);

    LotsWorld w;
    LotsWorld::setUp([&] {
        // 01/03/2005-1: a 0.1:1 dividend on 06/01/2005 and a 3:2 split on 09/01/2005; 07/01/2005-1: the
        // split; 12/01/2005-1 and 04/20/2005-1 (which an outside tool left without either): neither;
        // 08/15/2005-1, sold out before the split, neither.
        const QDate jan3(2005, 1, 3);
        const std::int32_t a = LotsWorld::addBlock(w.alph, jan3, 1);
        LotsWorld::addBuy(a, jan3, 10, 1000, 100, 0);
        // A dividend of 0.1 for 1 on 100 shares adds 10; the 3:2 split then adds 55 to the 110
        // held.
        LotsWorld::addSplit(a, QDate(2005, 6, 1), 21, 0.1, 1, 10);
        LotsWorld::addSplit(a, QDate(2005, 9, 1), 11, 3, 2, 55);
        const QDate july1(2005, 7, 1);
        const std::int32_t b = LotsWorld::addBlock(w.alph, july1, 1);
        LotsWorld::addBuy(b, july1, 10, 400, 40, 0);
        LotsWorld::addSplit(b, QDate(2005, 9, 1), 11, 3, 2, 20);
        for (const QDate& bought : { QDate(2005, 12, 1), QDate(2005, 4, 20) }) {
            const std::int32_t c = LotsWorld::addBlock(w.alph, bought, 1);
            LotsWorld::addBuy(c, bought, 10, 100, 10, 0);
        }
        const QDate aug15(2005, 8, 15);
        const std::int32_t soldOut = LotsWorld::addBlock(w.alph, aug15, 1);
        LotsWorld::addBuy(soldOut, aug15, 10, 400, 40, 0);
        LotsWorld::addSell(soldOut, QDate(2005, 8, 20), 500, -40, 0);
    });
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(block);
    LotsWorld::selectTransaction(QStringLiteral("Buy"));
    // The Split rows but their block's label, which follows the purchase's date.
    auto splits = [] {
        QStringList rows = LotsWorld::rows(QStringLiteral("Split"));
        for (QString& row : rows) {
            row = row.section(QLatin1Char('|'), 1);
        }
        return rows;
    };
    const QStringList splitsBefore = splits();
    w.expect("dlgModifyTrans", [&](QWidget* d) {
        LotsWorld::type(d, "dtDate", QString(date).remove(QLatin1Char('/')));
        // A new cost is typed on every row, so even the unchanged-date row writes something to
        // check.
        LotsWorld::type(d, "CurrCostOfShares", cost);
        LotsWorld::click(d, "btnOK");
    });
    // Stays -1 unless the callback runs while the notice is shown; below it must be 0 there and -1
    // when no notice is expected.
    int otherProgramWrote = -1;
    if (!missing.isEmpty()) {
        w.script.expectMsgBox(QStringLiteral("Stock Splits and Dividends Missing"),
                              LotsWorld::missingSplitsNotice(label, date, missing), vbOKOnly + vbInformation,
                              vbOK);
        // Runs while the notice is up, writing a purchase for beta from another program to check
        // the database can be written during the notice.
        w.script.setWhileAsked(
            [&](const QString&) { otherProgramWrote = OtherProgram().buy(w.beta, QDate(2006, 1, 2), 1); });
    }

    ShowModifyTrans();

    // The block list entries read "label|ISO date"; the block must carry the new label and the
    // typed date.
    QVERIFY(LotsWorld::blocks(w.alph).contains(
        label + QLatin1Char('|')
        + QDate::fromString(date, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate)));
    // The purchase row of the relabelled block must hold the typed cost.
    QVERIFY(
        LotsWorld::rows(QStringLiteral("Buy")).filter(label + QStringLiteral("|")).first().contains(cost));
    QCOMPARE(splits(), splitsBefore);
    // The selection follows the block to its new label.
    QCOMPARE(LotsWorld::selectedBlock(), label);
    QCOMPARE(otherProgramWrote, missing.isEmpty() ? -1 : 0);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::purchaseDateGivenBack_data()
{
    QTest::addColumn<QString>("block"); // the purchase's, whose date an outside tool set to 06/12/2021
    QTest::addColumn<QString>("date"); // typed
    // True when another block's purchase already falls on the typed day, which raises the
    // same-date question.
    QTest::addColumn<bool>("asked"); // whether a purchase of that day is there already
    QTest::addColumn<QString>("label"); // of the block after the change

    // Typing 06/10/2021 for block 06/10/2021-1 returns it to its own date, so it keeps number 1
    // even though block 2 shares the day.
    QTest::newRow("its block's own date, the first block of the day")
        << "06/10/2021-1"
        << "06/10/2021" << true << "06/10/2021-1";
    QTest::newRow("its block's own date, the second block of the day")
        << "06/10/2021-2"
        << "06/10/2021" << true << "06/10/2021-2";
    QTest::newRow("its block's own date, the only block of the day")
        << "06/15/2021-1"
        << "06/15/2021" << false << "06/15/2021-1";
    // 06/10/2021 already has blocks 1 and 2, so block 06/15/2021-1 becomes 06/10/2021-3.
    QTest::newRow("a day of other blocks") << "06/15/2021-1"
                                           << "06/10/2021" << true << "06/10/2021-3";
    // No block holds 06/11/2021, so the number starts at 1.
    QTest::newRow("a new day") << "06/10/2021-2"
                               << "06/11/2021" << false << "06/11/2021-1";
}

// A purchase whose date an outside tool changed is given a date again in Modify Transaction: back to
// its block's own date, the block keeps its label, whatever other blocks that day bear; any other date
// gives it the lowest number free that day.
void TestModifyTrans::purchaseDateGivenBack()
{
    QFETCH(QString, block);
    QFETCH(QString, date);
    QFETCH(bool, asked);
    QFETCH(QString, label);

    LotsWorld w;
    const QDate june10(2021, 6, 10);
    const QDate june15(2021, 6, 15);
    LotsWorld::setUp([&] {
        // Three blocks, each with one purchase of 10 shares: two on June 10 and one on June 15.
        for (const auto& [day, number] : { std::pair { june10, 1 }, { june10, 2 }, { june15, 1 } }) {
            LotsWorld::addBuy(LotsWorld::addBlock(w.alph, day, number), day, 10, 100, 10, 0);
        }
    });
    // Writes 06/12/2021 straight into the chosen block's purchase row, bypassing the program; the
    // block's own date stays as it was.
    gdbClient.Execute(
        SqlStatement(QStringLiteral("UPDATE [Buy] SET [Date] = '2021-06-12' WHERE [Block No] = :b"),
                     { { QStringLiteral("b"), Value(LotsWorld::blockNo(block)) } }));
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(block);
    LotsWorld::selectTransaction(QStringLiteral("Buy"));
    w.expect("dlgModifyTrans", [&](QWidget* d) {
        // The dialog must show the date stored in the purchase row, not the block's.
        QCOMPARE(LotsWorld::text(d, "dtDate"), QStringLiteral("06/12/2021"));
        LotsWorld::type(d, "dtDate", QString(date).remove(QLatin1Char('/')));
        LotsWorld::click(d, "btnOK");
    });
    if (asked) {
        // The question names the typed date; Yes keeps the purchase on that day.
        w.script.expectMsgBoxContaining(QStringLiteral("Purchase with same date exists"), date,
                                        vbYesNo + vbQuestion + vbDefaultButton1, vbYes);
    }

    ShowModifyTrans();

    QCOMPARE(w.script.mismatches(), QString());
    // The block list as setUp made it; only the changed block's entry is replaced in place with
    // its new label and date.
    QStringList expected { "06/10/2021-1|2021-06-10", "06/10/2021-2|2021-06-10", "06/15/2021-1|2021-06-15" };
    for (QString& row : expected) {
        if (row.startsWith(block + QLatin1Char('|'))) {
            row = label + QLatin1Char('|')
                + QDate::fromString(date, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate);
        }
    }
    QCOMPARE(LotsWorld::blocks(w.alph), expected);
    QCOMPARE(LotsWorld::selectedBlock(), label);
}

// QTEST_MAIN supplies main, which creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestModifyTrans)
#include "test_modifytrans.moc"
