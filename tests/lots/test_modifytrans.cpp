#include "lots/f_mtrns.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDate Mar15(2004, 3, 15);
const QDate June1(2004, 6, 1);

// ALPH's block 03/15/2004-1 holds one transaction of every kind, each the first of its table, so
// that each has Unique ID 1; block 06/01/2004-1 holds a purchase alone.
struct Held : LotsWorld
{
    Held()
    {
        setUp([this] {
            const std::int32_t block = addBlock(alph, Mar15, 1);
            addBuy(block, Mar15, 20, 1234.5049, 100, 9.99, QStringLiteral("first"));
            addSell(block, June1, 4500.755, -30, 5);
            addSplit(block, June1, 21, 1, 10, 7);
            addAdjust(block, June1.addDays(1), -12.5, -0.5);
            const std::int32_t second = addBlock(alph, June1, 1);
            addBuy(second, June1, 10, 10, 1, 0);
        });
        show(QStringLiteral("ALPH"));
    }
    // Selects the block's transaction of that text in the main window's list.
    static void selectTransaction(const QString& text)
    {
        DataSource& list = dcTransactions();
        for (int row = 0; row < list.RecordCount(); ++row) {
            if (list.cell(row, 1).toString().startsWith(text)) {
                list.setCurrentRow(row);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no transaction ") + text));
    }
    // The panel as the user sees it: the total of shares, then the transactions listed.
    QStringList panel() const
    {
        QStringList shown { find<QObject>("pnlTotalShares")->property("text").toString() };
        DataSource& list = dcTransactions();
        for (int row = 0; row < list.RecordCount(); ++row) {
            shown << list.cell(row, 1).toString();
        }
        return shown;
    }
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
    auto box = [d](const char* name) {
        auto* e = control<QLineEdit>(d, name);
        return e->isVisibleTo(d) ? e->displayText() : QStringLiteral("-");
    };
    auto* costLabel = control<QLabel>(d, "lblCostOfShares");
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
    void init() { failOnQtWarnings(); }
    void opensWithTheStoredRow_data();
    void opensWithTheStoredRow();
    void checksOnOK_data();
    void checksOnOK();
    void deleteTransaction_data();
    void deleteTransaction();
};

void TestModifyTrans::opensWithTheStoredRow_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("hint"); // of the date box

    QTest::newRow("reinvestment, money to 4 decimals")
        << "Reinvestment"
        << "Modify Reinvestment|03/15/2004|Cost of Shares:|1234.5049|100|9.99|first"
        << "Enter the date this Reinvestment occurred on";
    QTest::newRow("sale") << "Sell"
                          << "Modify Sell|06/01/2004|Sale Price:|4500.755|-30|5.00|"
                          << "Enter the date this Sell occurred on";
    QTest::newRow("adjustment") << "Adjustment"
                                << "Modify Adjustment|06/02/2004|Cost of Shares:|-12.50|-0.5|-|"
                                << "Enter the date this Adjustment occurred on";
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
    Held::selectTransaction(transaction);
    const QStringList before = Held::everything();
    QString seen;
    QString dateHint;
    w.expect("dlgModifyTrans", [&](QWidget* d) {
        seen = shown(d);
        control<QWidget>(d, "dtDate")->setFocus(Qt::TabFocusReason);
        dateHint = w.helpBar();
        LotsWorld::click(d, "btnOK");
    });

    ShowModifyTrans();

    QCOMPARE(seen, dialog);
    QCOMPARE(dateHint, hint);
    QCOMPARE(Held::everything(), before);
    QCOMPARE(LotsWorld::changes(), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::checksOnOK_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QStringList>("asked"); // "title|answer" in order; the answer 0 for a message
    QTest::addColumn<bool>("modified");

    const QString invalidShares = QStringLiteral("Invalid Number of Shares|0");
    QTest::newRow("sale of 100 refused") << "Sell"
                                         << "100"
                                         << "4500.755" << QStringList { invalidShares } << false;
    QTest::newRow("sale of -100") << "Sell"
                                  << "-100"
                                  << "4500.755" << QStringList {} << true;
    QTest::newRow("sale of 0 asks") << "Sell"
                                    << "0"
                                    << "4500.755" << QStringList { "Modify Transaction?|7" } << false;
    QTest::newRow("negative sale price") << "Sell"
                                         << "-30"
                                         << "-1" << QStringList { "Invalid Sale Price|0" } << false;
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
    QTest::newRow("adjustment of 0 and 0, Yes, Yes")
        << "Adjustment"
        << "0"
        << "0" << QStringList { "Modify Transaction?|6", "Modify Transaction?|6" } << true;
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
        if (!cost.isEmpty()) {
            control<QLineEdit>(d, "CurrCostOfShares")->setText(cost);
        }
        control<QPushButton>(d, "btnOK")->click();
        if (!modified) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    for (const QString& question : asked) {
        const int answer = question.section(QLatin1Char('|'), 1).toInt();
        w.script.expectMsgBoxContaining(question.section(QLatin1Char('|'), 0, 0), QString(),
                                        answer == 0 ? vbOKOnly + vbExclamation : vbYesNo + vbQuestion,
                                        answer == 0 ? vbOK : answer);
    }

    ShowModifyTrans();

    QCOMPARE(Held::everything() != before, modified);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestModifyTrans::deleteTransaction_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QStringList>("left"); // Unique ID|table of every row left
    QTest::addColumn<bool>("blockRemoved");

    QTest::newRow("reinvestment 1, not sale 1")
        << "03/15/2004-1" << 0 << "Reinvestment" << QStringList { "Buy|2", "Sell|1", "Split|1", "Adjust|1" }
        << false;
    QTest::newRow("sale, the list shows sales")
        << "03/15/2004-1" << 3 << "Sell" << QStringList { "Buy|1", "Buy|2", "Split|1", "Adjust|1" } << false;
    QTest::newRow("the block's only transaction")
        << "06/01/2004-1" << 0 << "Buy" << QStringList { "Buy|1", "Sell|1", "Split|1", "Adjust|1" } << true;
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

    Held w;
    w.selectBlock(block);
    w.selectFilter(filter);
    Held::selectTransaction(transaction);
    const QString date = dcTransactions().Columns(0).toDate().toString(QStringLiteral("MM/dd/yyyy"));
    w.script.expectMsgBox(
        QStringLiteral("Delete Transaction?"),
        QStringLiteral("You are about to delete the %1 on %2 from Block %3. Are you sure you want "
                       "to do this? ")
            .arg(transaction, date, block),
        vbYesNo + vbQuestion, vbYes);
    QStringList removed;
    QStringList underTheList;
    const QStringList before = w.panel();
    if (blockRemoved) {
        w.expect("dlgRemBlocks", [&](QWidget* d) {
            removed = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows")
                          .toStringList();
            underTheList = w.panel();
            LotsWorld::click(d, "btnClose");
        });
    }

    DeleteTransaction();

    QVERIFY(w.panel() != before);
    if (blockRemoved) {
        QCOMPARE(underTheList, w.panel());
    }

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
    if (!blockRemoved) {
        QCOMPARE(LotsWorld::selectedBlock(), block);
        QCOMPARE(LotsWorld::filter(), filter);
    }
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestModifyTrans)
#include "test_modifytrans.moc"
