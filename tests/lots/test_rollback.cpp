#include "core/shell/lq1.h"
#include "lots/dlgrollbackform.h"
#include "lots/f_rollbk.h"
#include "lots/remblocks.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// ALPH's blocks in grid order:
//   03/01/2004-1  bought March 1; sales on March 31 and April 1, an adjustment on April 2, a split
//                 and a dividend on April 10
//   04/15/2004-1  bought April 15
//   04/15/2004-2  bought April 15
//   04/20/2004-1  reinvested April 20
struct History : LotsWorld
{
    History()
    {
        setUp([this] {
            const QDate mar1(2004, 3, 1);
            const std::int32_t a = addBlock(alph, mar1, 1);
            addBuy(a, mar1, 10, 100, 10, 0);
            addSell(a, QDate(2004, 3, 31), 10, -1, 0);
            addSell(a, QDate(2004, 4, 1), 10, -1, 0);
            addAdjust(a, QDate(2004, 4, 2), 0, 1);
            addSplit(a, QDate(2004, 4, 10), 11, 2, 1, 9);
            addSplit(a, QDate(2004, 4, 10), 21, 1, 10, 1.8);
            for (int n : { 1, 2 }) {
                const std::int32_t b = addBlock(alph, QDate(2004, 4, 15), n);
                addBuy(b, QDate(2004, 4, 15), 10, 50, 5, 0);
            }
            const std::int32_t c = addBlock(alph, QDate(2004, 4, 20), 1);
            addBuy(c, QDate(2004, 4, 20), 20, 5, 0.5, 0);
        });
        show(QStringLiteral("ALPH"));
    }
    // "table|block|date" of every transaction left, and the blocks left.
    static QStringList left()
    {
        QStringList all;
        for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
            for (const QString& row : rows(QLatin1String(table))) {
                all << QLatin1String(table) + QLatin1Char('|') + row.section(QLatin1Char('|'), 0, 1);
            }
        }
        return all;
    }
};

const QStringList Everything
    = { "Buy|03/01/2004-1|2004-03-01",   "Buy|04/15/2004-1|2004-04-15",   "Buy|04/15/2004-2|2004-04-15",
        "Buy|04/20/2004-1|2004-04-20",   "Sell|03/01/2004-1|2004-03-31",  "Sell|03/01/2004-1|2004-04-01",
        "Split|03/01/2004-1|2004-04-10", "Split|03/01/2004-1|2004-04-10", "Adjust|03/01/2004-1|2004-04-02" };

QStringList without(QStringList rows, const QStringList& gone)
{
    for (const QString& g : gone) {
        rows.removeOne(g);
    }
    return rows;
}

const QString Warning = QStringLiteral("When transactions are rolled back, they are removed from the file. "
                                       "Also, any blocks that have no transactions "
                                       "after a rollback will be removed from the file. For this reason, it "
                                       "is recommended that you backup your files "
                                       "before doing a rollback. By making a backup, you will be able to "
                                       "retrieve your original file if you rollback "
                                       "the wrong, or too many, transactions.");

} // namespace

class TestRollback : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void rollBack_data();
    void rollBack();
    void refusals();
    void blockTheGridHasNotLoaded();
    void timesOfDayByTheDay();
};

void TestRollback::rollBack_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("kinds"); // the check boxes checked
    QTest::addColumn<bool>("allBlocks");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("removed"); // as the Removed Blocks dialog lists them
    QTest::addColumn<QStringList>("told"); // "title|text" of a refusal: nothing is rolled back

    const QStringList none;
    // The dividend comes before the split of its day.
    QTest::newRow("sales of this block, a later dividend kept")
        << "03/31/2004" << QStringList { "chkSells" } << false << Everything << none
        << QStringList { "Later Stock Dividend|The Stock Dividend of 04/10/2004 in Block 03/01/2004-1 holds "
                         "shares figured from what the block held on that date, and this rollback would "
                         "change that. To make this rollback, delete that Stock Dividend first, then make "
                         "this rollback, and enter that Stock Dividend again." };
    QTest::newRow("this block's rows strictly after the date, its buy aside")
        << "03/31/2004" << QStringList { "chkSells", "chkSplits", "chkDividends", "chkAdjusts" } << false
        << without(Everything,
                   { "Sell|03/01/2004-1|2004-04-01", "Split|03/01/2004-1|2004-04-10",
                     "Split|03/01/2004-1|2004-04-10", "Adjust|03/01/2004-1|2004-04-02" })
        << none << none;
    QTest::newRow("a buy gone, its sales kept")
        << "02/01/2004" << QStringList { "chkBuys", "chkSplits", "chkDividends" } << false << Everything
        << none
        << QStringList { "Not enough shares in the Block|After this rollback, Block 03/01/2004-1 would be "
                         "short by 1 shares on 03/31/2004: it would hold -1 shares at the end of that day. "
                         "Please check the number of shares and the date." };
    QTest::newRow("splits of this block, not dividends")
        << "03/31/2004" << QStringList { "chkSplits" } << false
        << without(Everything, { "Split|03/01/2004-1|2004-04-10" }) << none << none;
    QTest::newRow("buys of all blocks, not reinvestments")
        << "03/31/2004" << QStringList { "chkBuys" } << true
        << without(Everything, { "Buy|04/15/2004-1|2004-04-15", "Buy|04/15/2004-2|2004-04-15" })
        << QStringList { "04/15/2004-1", "04/15/2004-2" } << none;
    QTest::newRow("reinvestments of all blocks")
        << "03/31/2004" << QStringList { "chkReinvests" } << true
        << without(Everything, { "Buy|04/20/2004-1|2004-04-20" }) << QStringList { "04/20/2004-1" } << none;
    QTest::newRow("everything of all blocks")
        << "02/01/2004"
        << QStringList { "chkBuys", "chkReinvests", "chkSells", "chkSplits", "chkDividends", "chkAdjusts" }
        << true << QStringList()
        << QStringList { "03/01/2004-1", "04/15/2004-1", "04/15/2004-2", "04/20/2004-1" } << none;
}

// Through the dialog: the kinds checked, dated after the date, in one block or all; the blocks left
// empty go and are listed in grid order; the main window keeps its block and filter when none goes,
// and hides the security panel when every block went.
void TestRollback::rollBack()
{
    QFETCH(QString, date);
    QFETCH(QStringList, kinds);
    QFETCH(bool, allBlocks);
    QFETCH(QStringList, left);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, told);

    History w;
    w.selectFilter(3);
    w.script.expectMsgBox(QStringLiteral("Warning!"), Warning, vbOKCancel + vbExclamation, vbOK);
    w.expect("dlgRollback", [&](QWidget* d) {
        LotsWorld::type(d, "dtDate", QString(date).remove(QLatin1Char('/')));
        for (const QString& kind : kinds) {
            auto* box = control<QCheckBox>(d, qPrintable(kind));
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Space);
        }
        if (allBlocks) {
            auto* scope = control<QWidget>(d, "CSoptBlocks");
            QRadioButton* only = scope->findChildren<QRadioButton*>().first();
            only->setFocus();
            QTest::keyClick(only, Qt::Key_A);
        }
        LotsWorld::click(d, "btnOK");
        if (!told.isEmpty()) {
            QVERIFY(d->isVisible());
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    for (const QString& message : told) {
        w.script.expectMsgBox(message.section(QLatin1Char('|'), 0, 0), message.section(QLatin1Char('|'), 1),
                              vbOKOnly + vbExclamation, vbOK);
    }
    if (allBlocks) {
        w.script.expectMsgBox(
            QStringLiteral("Are you sure?"),
            QStringLiteral("You are about to Rollback transactions in all blocks in this security! "
                           "Are you sure you want to do this?"),
            vbYesNo + vbQuestion, vbYes);
    }
    QStringList listed;
    if (!removed.isEmpty()) {
        w.expect("dlgRemBlocks", [&](QWidget* d) {
            listed = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows")
                         .toStringList();
            LotsWorld::click(d, "btnClose");
        });
    }

    ShowRollBack();

    QCOMPARE(History::left(), left);
    QCOMPARE(listed, removed);
    QCOMPARE(gsRemovedBlocks, removed);
    QCOMPARE(LotsWorld::blocks(w.alph).size(), 4 - removed.size());
    if (removed.isEmpty()) {
        QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("03/01/2004-1"));
        QCOMPARE(LotsWorld::filter(), 3);
    }
    QCOMPARE(w.find<QWidget>("pnlSecDisplay")->isVisibleTo(w.windowWidget()), removed.size() < 4);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgRollback")));
    QCOMPARE(w.script.mismatches(), QString());
}

// No transaction listed, Cancel to the warning, no kind checked: nothing is rolled back.
void TestRollback::refusals()
{
    History w;
    w.selectBlock(QStringLiteral("04/15/2004-1"));
    w.selectFilter(4);
    w.script.expectMsgBox(
        QStringLiteral("No transactions"),
        QStringLiteral("There are no transactions to rollback. To buy shares click on the 'Buy' "
                       "button."),
        vbOKOnly + vbInformation, vbOK);
    ShowRollBack();
    w.selectFilter(0);
    w.script.expectMsgBox(QStringLiteral("Warning!"), Warning, vbOKCancel + vbExclamation, vbCancel);
    ShowRollBack();
    w.script.expectMsgBox(QStringLiteral("Warning!"), Warning, vbOKCancel + vbExclamation, vbOK);
    w.expect("dlgRollback", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("01/01/2004"));
        LotsWorld::click(d, "btnOK");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w.script.expectMsgBox(
        QStringLiteral("No Transactions selected"),
        QStringLiteral("You must select the transaction types you would like to Rollback. To do "
                       "this, click on the box next to the type of transaction so that an X appears "
                       "in it."),
        vbOKOnly + vbInformation, vbOK);
    ShowRollBack();
    QCOMPARE(History::left(), Everything);
    QCOMPARE(w.script.mismatches(), QString());
}

// A block another program bought after the main window loaded its grid is rolled back with the others
// and goes once empty: the blocks are read from the file under the rollback's lock.
void TestRollback::blockTheGridHasNotLoaded()
{
    History w;
    QCOMPARE(OtherProgram().buy(w.alph, QDate(2004, 4, 25), 4), 0);
    QCOMPARE(dcBlocks().RecordCount(), 4);
    w.script.expectMsgBox(QStringLiteral("Warning!"), Warning, vbOKCancel + vbExclamation, vbOK);
    w.expect("dlgRollback", [&](QWidget* d) {
        LotsWorld::type(d, "dtDate", QStringLiteral("04202004"));
        Forms::SetChecked(dlgRollbackForm::chkBuys, true);
        Forms::SetValue(dlgRollbackForm::CSoptBlocks, 1);
        LotsWorld::click(d, "btnOK");
    });
    w.script.expectMsgBoxContaining(QStringLiteral("Are you sure?"), QString(), vbYesNo + vbQuestion, vbYes);
    QStringList listed;
    w.expect("dlgRemBlocks", [&](QWidget* d) {
        listed
            = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows").toStringList();
        LotsWorld::click(d, "btnClose");
    });

    ShowRollBack();

    QCOMPARE(listed, QStringList { "04/25/2004-1" });
    QCOMPARE(History::left(), Everything);
    QCOMPARE(LotsWorld::blocks(w.alph).size(), 4);
    QCOMPARE(dcBlocks().RecordCount(), 4);
    QCOMPARE(w.script.mismatches(), QString());
}

// Rows another program wrote with a time of day: the sale of the rollback's own day stays, whatever its
// time, and the sale of the next day goes.
void TestRollback::timesOfDayByTheDay()
{
    History w;
    QCOMPARE(
        executeAsOtherProgram(gdbClient.Name(),
                              QStringLiteral("UPDATE Sell SET Date = '2004-03-31 10:30:00' WHERE Date = "
                                             "'2004-03-31'; UPDATE Sell SET Date = '2004-04-01 09:00:00' "
                                             "WHERE Date = '2004-04-01';")),
        QString());
    w.script.expectMsgBox(QStringLiteral("Warning!"), Warning, vbOKCancel + vbExclamation, vbOK);
    w.expect("dlgRollback", [&](QWidget* d) {
        LotsWorld::type(d, "dtDate", QStringLiteral("03312004"));
        for (const Forms::CheckBox& kind : { dlgRollbackForm::chkSells, dlgRollbackForm::chkSplits,
                                             dlgRollbackForm::chkDividends, dlgRollbackForm::chkAdjusts }) {
            Forms::SetChecked(kind, true);
        }
        LotsWorld::click(d, "btnOK");
    });

    ShowRollBack();

    QStringList left = without(Everything,
                               { "Sell|03/01/2004-1|2004-04-01", "Split|03/01/2004-1|2004-04-10",
                                 "Split|03/01/2004-1|2004-04-10", "Adjust|03/01/2004-1|2004-04-02" });
    left.replace(left.indexOf(QStringLiteral("Sell|03/01/2004-1|2004-03-31")),
                 QStringLiteral("Sell|03/01/2004-1|2004-03-31 10:30:00"));
    QCOMPARE(History::left(), left);
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestRollback)
#include "test_rollback.moc"
