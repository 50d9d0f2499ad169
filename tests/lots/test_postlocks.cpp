/*
 * Checks that each post in the lots code (adjustment, split, rollback, modification, purchase,
 * deletion) keeps the taxpayer file free for another program while its message boxes wait, reads
 * the file again after a Yes, and is refused when another program deletes what it is about or
 * takes the file itself away. Holding builds and shows security ALPH with two blocks; post, adjust
 * and buy drive the commands and queue the boxes each one is expected to show. The other program
 * writes from the script's setWhileAsked hook, which runs while a box waits, or from a beforeOK
 * hook that runs after a dialog is filled but before OK is clicked. Each test then compares ALPH's
 * rows, the script's mismatches and the refusal text with what its data row expects.
 */
#include "core/datafiles/db_clnt.h"
#include "core/shell/lq1.h"
#include "lots/blocks.h"
#include "lots/db_trans.h"
#include "lots/dlgrollbackform.h"
#include "lots/dlgsplitdivform.h"
#include "lots/f_adjst.h"
#include "lots/f_buyrnv.h"
#include "lots/f_mtrns.h"
#include "lots/f_rollbk.h"
#include "lots/f_sptdiv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"
#include "support/holdings.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include <unistd.h>

// A post reads, checks and writes under the taxpayer file's write lock, and lets the lock go before
// the user reads its refusal or answers its question: another program writes the file meanwhile
// without waiting. After a Yes the post reads and checks the file again, as that program left it.

namespace {

// Shared dates: March 15 is the first block's purchase, May 1 its adjustment, June 1 its sale and
// June 30 the second block's dividend.
const QDate Mar15(2004, 3, 15);
const QDate May1(2004, 5, 1);
const QDate June1(2004, 6, 1);
const QDate June30(2004, 6, 30);

// ALPH:
//   03/15/2004-1  100 bought March 15, its cost adjusted on May 1, 40 sold on June 1
//   04/01/2004-1  10 bought April 1, a .1 per 1 dividend of June 30
struct Holding : LotsWorld
{
    // Builds the file's rows inside setUp and then shows ALPH, so the main window lists both
    // blocks before any post runs.
    Holding()
    {
        // The block numbers returned by addBlock are kept in first and second, because the
        // deletions and queries below refer to them.
        setUp([this] {
            first = addBlock(alph, Mar15, 1);
            addBuy(first, Mar15, 10, 1000, 100, 0);
            addAdjust(first, May1, 5, 0);
            addSell(first, June1, 500, -40, 0);
            second = addBlock(alph, QDate(2004, 4, 1), 1);
            addBuy(second, QDate(2004, 4, 1), 10, 100, 10, 0);
            addSplit(second, June30, 21, 0.1, 1, 1);
        });
        show(QStringLiteral("ALPH"));
    }
    // Every row of ALPH's blocks.
    static QStringList alphRows()
    {
        // Each row is prefixed with its table name, so rows from different tables that happen to
        // read alike still differ. answerCheckedAgain subtracts one list from another row by row,
        // so the tables are always read in the same order.
        QStringList all;
        for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
            for (const QString& row : rows(QLatin1String(table))) {
                all << QLatin1String(table) + QLatin1Char('|') + row;
            }
        }
        return all;
    }
    // Returns the first value of the query's first column as an int; with no row, QList::value
    // gives a default that toInt turns into 0.
    static std::int32_t uniqueID(const QString& sql) { return column(sql).value(0).toInt(); }

    // Both stay 0 until setUp runs.
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// The boxes the post shows, "title|style|answer" in order.
void expectBoxes(Holding& w, const QStringList& told)
{
    // Splits "Not enough shares in the Block|48|1" into the title text, the style 48 and the
    // answer 1. The expectations are queued in order, so they must be set before the command that
    // shows the boxes.
    for (const QString& box : told) {
        const QStringList p = box.split(QLatin1Char('|'));
        w.script.expectMsgBoxContaining(p[0], QString(), p[1].toInt(), p[2].toInt());
    }
}

// The adjustment dialog, filled for the selected block; a refused entry is left with Escape.
void adjust(Holding& w, const QString& date, const QString& shares, const QStringList& told,
            const std::function<void()>& beforeOK = {})
{
    // Registered before ShowAdjustBlock opens the dialog. The cost basis is set to 0 so that only
    // the date and the share count vary between cases.
    w.expect("dlgAdjustBlock", [=](QWidget* d) {
        Gui::control<QLineEdit>(d, "dtDate")->setText(date);
        Gui::control<QLineEdit>(d, "DblNumShares")->setText(shares);
        Gui::control<QLineEdit>(d, "CurrCostBasis")->setText(QStringLiteral("0"));
        // Lets a test change the file after the fields are filled but before the post reads them.
        if (beforeOK) {
            beforeOK();
        }
        Gui::control<QPushButton>(d, "btnOK")->click();
        // A refused entry leaves the dialog open. Escape closes it so the test can go on;
        // removedByOtherProgram checks that it is closed.
        if (Forms::IsLoaded(QStringLiteral("dlgAdjustBlock"))) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    // Queued after the dialog handler, because the boxes appear only once OK is clicked inside it.
    expectBoxes(w, told);
    ShowAdjustBlock();
}

// The posts, each as its command runs it, and the boxes it shows.
void post(Holding& w, const QString& name, const QStringList& told)
{
    // On June 1 the first block holds 100 − 40 = 60 shares, so −70 leaves −10, and the post is
    // refused as short.
    if (name == QLatin1String("adjust short")) {
        adjust(w, QStringLiteral("06/01/2004"), QStringLiteral("-70"), told);
        return;
    }
    // Same day as the block's May 1 adjustment, so the "with same Date exists" question is asked.
    // With nothing else changed, 100 − 50 − 40 leaves 10 shares.
    if (name == QLatin1String("adjust same date")) {
        adjust(w, QStringLiteral("05/01/2004"), QStringLiteral("-50"), told);
        return;
    }
    // A rise of 5 on May 1. If the purchase is moved to May 10 while the question waits, the
    // adjustment falls before the purchase.
    if (name == QLatin1String("adjust same date up")) {
        adjust(w, QStringLiteral("05/01/2004"), QStringLiteral("5"), told);
        return;
    }
    // The remaining posts run without a dialog, so their boxes are queued before the command runs.
    expectBoxes(w, told);
    if (name == QLatin1String("split this block")) {
        w.selectBlock(QStringLiteral("04/01/2004-1"));
        // Splits only the selected second block on June 1. That block has a dividend on June 30,
        // so the expected refusal is "Later Stock Dividend".
        AddAllSplitDivs(TYPE_SPLIT, June1, 2, 1, QString(), 0, dcBlocks().currentRow());
    } else if (name == QLatin1String("split all blocks")) {
        // Splits every ALPH block on June 30, the second block's dividend day, so the same-date
        // question is asked.
        AddAllSplitDivs(TYPE_SPLIT, June30, 2, 1, QStringLiteral("2 for 1"), 1, 0);
    } else if (name == QLatin1String("rollback buys")) {
        // The rollback is set up through the form's controls; the form is unloaded afterwards so
        // that no rollback form stays loaded for later steps.
        Forms::SetChecked(dlgRollbackForm::chkBuys, true);
        Forms::SetValue(dlgRollbackForm::CSoptBlocks, 0);
        RollBackTrans(QDate(2004, 3, 1));
        Forms::Unload(dlgRollbackForm::form);
    } else if (name == QLatin1String("modify sale")) {
        // Changes the single sale to −200 shares, more than the 100 the block bought, so the
        // expected refusal is Short.
        ModifySell(QStringLiteral("Growth"), w.alph,
                   Holding::uniqueID(QStringLiteral("SELECT [Unique ID] FROM Sell")), June1,
                   Currency::fromWhole(500), Currency(), -200, QString());
    } else if (name == QLatin1String("modify sale, its log line cut")) {
        // A change log whose descriptions hold 40 characters, as an older file's might.
        QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                       QStringLiteral("UPDATE lq_fields SET Size = 40 WHERE TableName = "
                                                      "'Change' AND FieldName = 'Description'")),
                 QString());
        // The file is opened again by name after the other program changed lq_fields, so the
        // Description size of 40 applies to the change log written below.
        const QString path = gdbClient.Name();
        QVERIFY(OpenClientFile(QFileInfo(path).fileName()));
        QVERIFY(ModifySell(QStringLiteral("Growth"), w.alph,
                           Holding::uniqueID(QStringLiteral("SELECT [Unique ID] FROM Sell")), June1,
                           Currency::fromWhole(600), Currency(), -40, QString())
                == ModifyEnd::Modified);
        // The log line is cut to exactly 40 characters, and the sale is still modified; the data
        // row expects only a non-fatal error box.
        QCOMPARE(LotsWorld::changes(), QStringList { "Changed Sell (Unique ID = 1), field '[Sa" });
    } else if (name == QLatin1String("move purchase")) {
        // Moves the second block's purchase to March 15, the day the first block was bought, so
        // the purchase same-date question is asked.
        ModifyBuy(QStringLiteral("Growth"), w.alph,
                  Holding::uniqueID(
                      QStringLiteral("SELECT [Unique ID] FROM Buy WHERE [Block No] = %1").arg(w.second)),
                  Mar15, Currency::fromWhole(100), Currency(), 10, QString());
    } else {
        // Any other name buys 5 shares on March 15, the day of the first block's purchase, which
        // asks the same-date question.
        QString label;
        AddBuy(w.alph, label, TYPE_BUY, Mar15, Currency::fromWhole(50), 5, Currency(), QString());
    }
}

// Refusal boxes shared by many data rows, both with style 48 and answer 1.
const QString Short = QStringLiteral("Not enough shares in the Block|48|1");
const QString Removed = QStringLiteral("Removed by another program|48|1");

// Every transaction row of a taxpayer file as it lies at the path, whatever file the program holds.
QStringList transactionRowsAt(const QString& path)
{
    // A separate workspace opens the file at the path itself, so the rows come from whatever file
    // now has that name. Ordering by Unique ID makes two reads of unchanged rows compare equal.
    Workspace ws(QStringLiteral("Reader"));
    Database file = ws.OpenDatabase(path, false, true);
    QStringList all;
    for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
        all += joinedRows(
            file, QStringLiteral("SELECT * FROM [%1] ORDER BY [Unique ID]").arg(QLatin1String(table)));
    }
    return all;
}

// Another program removes the open taxpayer file, or renames a copy of it over it.
void takeAwayTaxpayerFile(const QString& how)
{
    // Removing the name leaves the program holding the old file open.
    const QString path = gdbClient.Name();
    if (how == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
        return;
    }
    // std::rename replaces the existing path in one step, so the path names a new file while the
    // program still holds the old one.
    const QString copy = path + QStringLiteral(".copy");
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
}

// The purchase dialog, filled for ALPH on the day; a refused entry is left with Cancel.
void buy(Holding& w, const QDate& date, const QStringList& told, const std::function<void()>& beforeOK)
{
    // Fills the purchase dialog: 5 shares for 50 on the given date.
    w.expect("dlgBuyReinvest", [=](QWidget* d) {
        Gui::control<QLineEdit>(d, "dtDate")->setText(formatUsDate(date));
        Gui::control<QLineEdit>(d, "CurrCostOfShares")->setText(QStringLiteral("50"));
        Gui::control<QLineEdit>(d, "DblNumShares")->setText(QStringLiteral("5"));
        beforeOK();
        Gui::control<QPushButton>(d, "btnOK")->click();
        // Unlike the adjustment dialog, a refused purchase is left with the Cancel button.
        if (Forms::IsLoaded(QStringLiteral("dlgBuyReinvest"))) {
            LotsWorld::click(d, "btnCancel");
        }
    });
    expectBoxes(w, told);
    ShowBuyShares();
}

} // namespace

// The tests are run by QTest, with each data row running once in a fresh Holding.
class TestPostLocks : public QObject
{
    Q_OBJECT

private slots:
    // Makes any Qt warning fail the test that emits it.
    void init() { failOnQtWarnings(); }
    void boxesWaitWithoutTheLock_data();
    void boxesWaitWithoutTheLock();
    void answerCheckedAgain_data();
    void answerCheckedAgain();
    void removedByOtherProgram_data();
    void removedByOtherProgram();
    void taxpayerFileTakenAway_data();
    void taxpayerFileTakenAway();
};

void TestPostLocks::boxesWaitWithoutTheLock_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QStringList>("told"); // "title|style|answer" in order
    // Whether ALPH's rows differ from before the post, i.e. whether the post wrote anything.
    QTest::addColumn<bool>("written"); // ALPH's rows changed

    // %1 names the transaction, %2 is "Date" or "date" as the titles spell it, and %3 is the
    // answer.
    const QString question = QStringLiteral("%1 with same %2 exists|36|%3");
    QTest::newRow("adjustment refused") << "adjust short" << QStringList { Short } << false;
    QTest::newRow("adjustment on an adjustment's day, Yes")
        << "adjust same date" << QStringList { question.arg("Adjustment", "Date").arg(vbYes) } << true;
    // After No, an error box follows and nothing is written.
    QTest::newRow("adjustment on an adjustment's day, No")
        << "adjust same date"
        << QStringList { question.arg("Adjustment", "Date").arg(vbNo), QStringLiteral("Error!|16|1") }
        << false;
    QTest::newRow("split of one block refused")
        << "split this block" << QStringList { QStringLiteral("Later Stock Dividend|48|1") } << false;
    QTest::newRow("split of all blocks on a dividend's day")
        << "split all blocks" << QStringList { question.arg("Stock Split", "Date").arg(vbYes) } << true;
    QTest::newRow("rollback refused") << "rollback buys" << QStringList { Short } << false;
    QTest::newRow("modification refused") << "modify sale" << QStringList { Short } << false;
    // A non-fatal error box is shown, yet the sale is written.
    QTest::newRow("modification whose log line is cut")
        << "modify sale, its log line cut" << QStringList { QStringLiteral("Non-Fatal Error|64|1") } << true;
    QTest::newRow("purchase moved to another's day")
        << "move purchase" << QStringList { question.arg("Purchase", "date").arg(vbYes) } << true;
    QTest::newRow("purchase on another's day")
        << "buy" << QStringList { question.arg("Purchase", "date").arg(vbYes) } << true;
}

// While each box waits, another program adds a block of BETA: it is never held up by the lock.
void TestPostLocks::boxesWaitWithoutTheLock()
{
    QFETCH(QString, post);
    QFETCH(QStringList, told);
    QFETCH(bool, written);

    Holding w;
    const QStringList before = Holding::alphRows();
    // other.write returns a code that the checks expect to be 0 for every write that goes through.
    OtherProgram other;
    QList<int> errors;
    // Each message box triggers one write, adding a BETA block numbered errors.size() + 1, so the
    // numbers stay distinct across boxes.
    w.script.setWhileAsked([&](const QString& asked) {
        if (asked.startsWith(QLatin1String("message box"))) {
            errors << other.write(
                [&](Database& file) { Holdings::addBlock(file, w.beta, Mar15, int(errors.size()) + 1); });
        }
    });

    ::post(w, post, told);

    // One 0 per box: the other program wrote at every box, so the post was not holding the lock
    // while the box waited.
    QCOMPARE(errors, QList<int>(told.size(), 0));
    // BETA gains exactly one block per box.
    QCOMPARE(LotsWorld::blocks(w.beta).size(), told.size());
    // written says whether the post should have changed ALPH's rows.
    QCOMPARE(Holding::alphRows() != before, written);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestPostLocks::answerCheckedAgain_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("meanwhile"); // what the other program writes while the question waits
    QTest::addColumn<QStringList>("told"); // "title|style|answer" in order
    QTest::addColumn<QStringList>("added"); // ALPH's rows the post added, "table|block|date|..."

    const QString adjustment = QStringLiteral("Adjustment with same Date exists|36|6");
    const QString split = QStringLiteral("Stock Split with same Date exists|36|6");
    // 100 less 50 on May 1, less the 20 sold meanwhile, less the 40 of June 1.
    QTest::newRow("an adjustment then short by 10")
        << "adjust same date"
        << "sale" << QStringList { adjustment, Short } << QStringList();
    // The purchase moved past the day: the adjustment would come before it.
    QTest::newRow("an adjustment then before the purchase")
        << "adjust same date up"
        << "purchase moved" << QStringList { adjustment, QStringLiteral("Before the Block's purchase|48|1") }
        << QStringList();
    QTest::newRow("a split then covers the block bought meanwhile")
        << "split all blocks"
        << "block" << QStringList { split }
        << QStringList { "Split|03/15/2004-1|2004-06-30|11|2|1|60|2 for 1|60",
                         "Split|04/01/2004-1|2004-06-30|11|2|1|11|2 for 1|60",
                         "Split|06/15/2004-1|2004-06-30|11|2|1|5|2 for 1|60" };
    // The first block then holds the 6 shares of that dividend too.
    QTest::newRow("a split then asks about the dividend written meanwhile")
        << "split all blocks"
        << "dividend" << QStringList { split, split }
        << QStringList { "Split|03/15/2004-1|2004-06-30|11|2|1|66|2 for 1|60",
                         "Split|04/01/2004-1|2004-06-30|11|2|1|11|2 for 1|60" };
}

// While the question waits, another program changes what the post checks: once answered, the post
// reads the file again under a new lock and is refused, covers more, or asks again.
void TestPostLocks::answerCheckedAgain()
{
    QFETCH(QString, post);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, told);
    QFETCH(QStringList, added);

    Holding w;
    OtherProgram other;
    // −1 until the first write. Only the first same-date question writes, so when the question is
    // asked a second time the file is not changed again.
    int written = -1;
    w.script.setWhileAsked([&](const QString& asked) {
        if (written >= 0 || !asked.contains(QLatin1String("with same Date exists"))) {
            return;
        }
        written = other.write([&](Database& file) {
            if (meanwhile == QLatin1String("sale")) {
                // A sale of 20 on May 15 leaves 100 − 50 − 20 − 40 = −10 for the waiting
                // adjustment, so it is short by 10.
                Holdings::addSell(file, w.first, QDate(2004, 5, 15), 200, -20, 0, QStringLiteral("other"));
            } else if (meanwhile == QLatin1String("purchase moved")) {
                file.Execute(SqlStatement(
                    QStringLiteral("UPDATE [Buy] SET [Date] = '2004-05-10', Notes = 'other' WHERE "
                                   "[Block No] = %1")
                        .arg(w.first)));
            } else if (meanwhile == QLatin1String("block")) {
                // A third ALPH block, bought June 15 with 5 shares and marked "other" like every
                // row this program writes.
                const std::int32_t block = Holdings::addBlock(file, w.alph, QDate(2004, 6, 15), 1);
                Holdings::addBuy(file, block, QDate(2004, 6, 15), 10, 50, 5, 0, QStringLiteral("other"));
            } else {
                // A dividend on the first block on June 30, the split's day, so the rechecked post
                // asks its question a second time.
                Holdings::addSplit(file, w.first, June30, 21, 0.1, 1, 6, QStringLiteral("other"));
            }
        });
    });
    // Taken before the post, so that only the rows the post adds are left after the comparison
    // below.
    const QStringList before = Holding::alphRows();

    ::post(w, post, told);

    // The other program's write went through while the question waited.
    QCOMPARE(written, 0);
    // Removes each earlier row once and then every "other" row. What is left is what the post
    // added; for a new block, for example, the rows are 60, 11 and 5 shares.
    QStringList now = Holding::alphRows();
    for (const QString& row : before) {
        now.removeOne(row);
    }
    now.removeIf([](const QString& row) { return row.contains(QLatin1String("other")); });
    QCOMPARE(now, added);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestPostLocks::removedByOtherProgram_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("removed"); // what the other program deletes: "first", "second", "ALPH", ...
    QTest::addColumn<QString>("when"); // "before OK", or "at the first box" while it waits
    QTest::addColumn<QStringList>("told"); // "title|style|answer" in order
    QTest::addColumn<QString>("named"); // in the refusal

    const QString adjustment = QStringLiteral("Adjustment with same Date exists|36|6");
    QTest::newRow("an adjustment of a block deleted before OK")
        << "adjust"
        << "first"
        << "before OK" << QStringList { Removed } << "Block 03/15/2004-1";
    QTest::newRow("an adjustment of a block deleted while its question waits")
        << "adjust same date"
        << "first"
        << "at the first box" << QStringList { adjustment, Removed } << "Block 03/15/2004-1";
    QTest::newRow("an adjustment in a security deleted before OK")
        << "adjust"
        << "ALPH"
        << "before OK" << QStringList { Removed } << "Block 03/15/2004-1";
    QTest::newRow("a split of a block deleted")
        << "split this block"
        << "second"
        << "before OK" << QStringList { Removed } << "Block 04/01/2004-1";
    QTest::newRow("a split of every block in a security deleted")
        << "split all blocks"
        << "ALPH"
        << "before OK" << QStringList { Removed } << "The security";
    QTest::newRow("a whole dividend modified, deleted")
        << "modify dividend"
        << "dividend"
        << "before OK" << QStringList { Removed } << "The Stock Dividend of 06/30/2004";
    QTest::newRow("a rollback of a block deleted")
        << "rollback this block"
        << "first"
        << "before OK" << QStringList { Removed } << "Block 03/15/2004-1";
    QTest::newRow("a transaction deleted while its deletion is asked")
        << "delete adjustment"
        << "adjustment"
        << "at the first box" << QStringList { QStringLiteral("Delete Transaction?|36|6"), Removed }
        << "The Adjustment on 05/01/2004 from Block 03/15/2004-1";
    QTest::newRow("a block deleted while its deletion is asked")
        << "delete block"
        << "first"
        << "at the first box" << QStringList { QStringLiteral("Delete Block?|36|6"), Removed }
        << "Block 03/15/2004-1";
    QTest::newRow("a purchase in a security deleted")
        << "buy"
        << "ALPH"
        << "before OK" << QStringList { Removed } << "The security";
}

// Another program deletes what a post is about, before OK or while the post's question waits. The
// post is refused with the thing named and the way on told; nothing is written, the program goes on,
// and the main window lists what the file holds now.
void TestPostLocks::removedByOtherProgram()
{
    QFETCH(QString, post);
    QFETCH(QString, removed);
    QFETCH(QString, when);
    QFETCH(QStringList, told);
    QFETCH(QString, named);

    Holding w;
    OtherProgram other;
    QStringList afterOther;
    // −1 until the deletion runs; it must run exactly once, with result 0.
    int written = -1;
    const auto remove = [&] {
        written = other.write([&](Database& file) {
            QString sql;
            if (removed == QLatin1String("first") || removed == QLatin1String("second")) {
                sql = QStringLiteral("DELETE FROM [Blocks] WHERE [Block No] = %1")
                          .arg(removed == QLatin1String("first") ? w.first : w.second);
            } else if (removed == QLatin1String("ALPH")) {
                sql = QStringLiteral("DELETE FROM [Security] WHERE [Sec ID] = %1").arg(w.alph);
            } else if (removed == QLatin1String("dividend")) {
                sql = QStringLiteral("DELETE FROM [Split]");
            } else {
                sql = QStringLiteral("DELETE FROM [Adjust]");
            }
            file.Execute(SqlStatement(sql));
        });
        // A snapshot taken right after the deletion. The final rows must equal it, so the post
        // wrote nothing afterwards.
        afterOther = Holding::alphRows() + LotsWorld::blocks(w.alph);
    };
    if (when == QLatin1String("at the first box")) {
        w.script.setWhileAsked([&](const QString& asked) {
            // Only the first message box deletes; later boxes, such as the refusal, leave the file
            // alone.
            if (written < 0 && asked.startsWith(QLatin1String("message box"))) {
                remove();
            }
        });
    }
    const auto beforeOK = [&] {
        if (when == QLatin1String("before OK")) {
            remove();
        }
    };

    // May 15 avoids the same-date question; May 1 asks it. The −5 is small enough to pass the
    // share check, so any refusal comes from the deletion.
    if (post.startsWith(QLatin1String("adjust"))) {
        const bool sameDay = post == QLatin1String("adjust same date");
        adjust(w, sameDay ? QStringLiteral("05/01/2004") : QStringLiteral("05/15/2004"), QStringLiteral("-5"),
               told, beforeOK);
    } else {
        expectBoxes(w, told);
        if (post == QLatin1String("delete adjustment")) {
            Holding::selectTransaction(QStringLiteral("Adjustment"));
            DeleteTransaction();
        } else if (post == QLatin1String("delete block")) {
            w.selectBlock(QStringLiteral("03/15/2004-1"));
            DeleteBlock();
        } else if (post == QLatin1String("modify dividend")) {
            w.selectBlock(QStringLiteral("04/01/2004-1"));
            beforeOK();
            // Redoes the existing June 30 dividend through a SplitDivEvent, after the other
            // program deleted every Split row; the test expects a false result.
            QVERIFY(!AddAllSplitDivs(TYPE_DIVIDEND, June30, 0.2, 1, QString(), 1, 0,
                                     SplitDivEvent { w.alph, June30, TYPE_DIVIDEND }));
        } else if (post == QLatin1String("split this block")) {
            w.selectBlock(QStringLiteral("04/01/2004-1"));
            beforeOK();
            QVERIFY(!AddAllSplitDivs(TYPE_SPLIT, June1, 2, 1, QString(), 0, dcBlocks().currentRow()));
        } else if (post == QLatin1String("split all blocks")) {
            beforeOK();
            QVERIFY(!AddAllSplitDivs(TYPE_SPLIT, June30, 2, 1, QString(), 1, 0));
        } else if (post == QLatin1String("rollback this block")) {
            Forms::SetChecked(dlgRollbackForm::chkSells, true);
            Forms::SetValue(dlgRollbackForm::CSoptBlocks, 0);
            beforeOK();
            QVERIFY(!RollBackTrans(QDate(2004, 3, 1)));
            Forms::Unload(dlgRollbackForm::form);
        } else {
            beforeOK();
            QString label;
            QVERIFY(
                !AddBuy(w.alph, label, TYPE_BUY, Mar15, Currency::fromWhole(50), 5, Currency(), QString()));
        }
    }

    QCOMPARE(written, 0);
    // The program was not ended by the refusal.
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(Holding::alphRows() + LotsWorld::blocks(w.alph), afterOther);
    // The refusal must name the thing followed by "is no longer in the file"; all asked text is
    // printed if it does not.
    QVERIFY2(w.script.asked()
                 .join(QLatin1Char('\n'))
                 .contains(named + QStringLiteral(" is no longer in the file")),
             qPrintable(w.script.asked().join(QLatin1Char('\n'))));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgAdjustBlock")));
    // The main window lists what the file holds: the security gone, or its blocks as they are now.
    QStringList listed;
    // Takes the first cell of each block row the main window lists.
    for (int row = 0; row < dcBlocks().RecordCount(); ++row) {
        listed << dcBlocks().cell(row, 0).toString();
    }
    if (removed == QLatin1String("ALPH")) {
        // With ALPH deleted, one security is still listed and the security panel is hidden.
        QCOMPARE(dcSecList().RecordCount(), 1);
        QVERIFY(!w.find<QWidget>("pnlSecDisplay")->isVisible());
    } else {
        // The first '|' field of each block still in the file must match the listed rows, in the
        // same order.
        QStringList held;
        for (const QString& block : LotsWorld::blocks(w.alph)) {
            held << block.section(QLatin1Char('|'), 0, 0);
        }
        QCOMPARE(listed, held);
    }
    QCOMPARE(w.script.mismatches(), QString());
}

void TestPostLocks::taxpayerFileTakenAway_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("how"); // "removed", or "replaced" by a copy renamed over it
    QTest::addColumn<QString>("when"); // "before OK", or "at the first box" while it waits
    QTest::addColumn<QStringList>("told"); // "title|style|answer" before the refusal

    const QString adjustment = QStringLiteral("Adjustment with same Date exists|36|6");
    // Adds four rows for each way the file can be taken away.
    for (const char* how : { "removed", "replaced" }) {
        QTest::addRow("an adjustment, the file %s before OK", how)
            << "adjust" << how << "before OK" << QStringList();
        QTest::addRow("an adjustment, the file %s while its question waits", how)
            << "adjust same date" << how << "at the first box" << QStringList { adjustment };
        QTest::addRow("a purchase, the file %s before OK", how)
            << "buy" << how << "before OK" << QStringList();
        QTest::addRow("a purchase, the file %s while its question waits", how)
            << "buy" << how << "at the first box"
            << QStringList { QStringLiteral("Purchase with same date exists|36|6") };
    }
    QTest::newRow("a split of all blocks, the file replaced while its question waits")
        << "split all blocks"
        << "replaced"
        << "at the first box" << QStringList { QStringLiteral("Stock Split with same Date exists|36|6") };
    QTest::newRow("a modification, the file removed before OK") << "modify sale"
                                                                << "removed"
                                                                << "before OK" << QStringList();
    QTest::newRow("a deletion, the file replaced while it is asked")
        << "delete adjustment"
        << "replaced"
        << "at the first box" << QStringList { QStringLiteral("Delete Transaction?|36|6") };
    QTest::newRow("a rollback, the file removed before OK") << "rollback"
                                                            << "removed"
                                                            << "before OK" << QStringList();
}

// Another program removes the taxpayer file, or renames a copy over it, before OK or while the post's
// question waits. The post is refused, saying so and what to do; it writes nothing, neither to the
// file the program holds nor to the one at the path, and the program goes on.
void TestPostLocks::taxpayerFileTakenAway()
{
    QFETCH(QString, post);
    QFETCH(QString, how);
    QFETCH(QString, when);
    QFETCH(QStringList, told);

    Holding w;
    // The path is read before the file is taken away, because the refusal must name it.
    const QString path = gdbClient.Name();
    // A second name of the file the program holds, whatever becomes of its path.
    const QString heldPath = path + QStringLiteral(".held");
    // A hard link gives the held file a second name, so its rows can still be read after the path
    // is removed or renamed over; link returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(heldPath).constData()), 0);
    // The rows before the post. The held file, and any replacement, must still hold exactly these.
    const QStringList stored = transactionRowsAt(path);
    bool taken = false;
    // taken makes sure the file is taken away only once, even if more boxes or hooks follow.
    const auto takeAway = [&] {
        if (!taken) {
            taken = true;
            takeAwayTaxpayerFile(how);
        }
    };
    if (when == QLatin1String("at the first box")) {
        w.script.setWhileAsked([&](const QString& asked) {
            if (asked.startsWith(QLatin1String("message box"))) {
                takeAway();
            }
        });
    }
    const auto beforeOK = [&] {
        if (when == QLatin1String("before OK")) {
            takeAway();
        }
    };
    // Every case ends with the Removed refusal after the boxes it asks first.
    const QStringList boxes = told + QStringList { Removed };

    if (post.startsWith(QLatin1String("adjust"))) {
        const bool sameDay = post == QLatin1String("adjust same date");
        adjust(w, sameDay ? QStringLiteral("05/01/2004") : QStringLiteral("05/15/2004"), QStringLiteral("-5"),
               boxes, beforeOK);
    } else if (post == QLatin1String("buy")) {
        buy(w, Mar15, boxes, beforeOK);
    } else if (post == QLatin1String("split all blocks")) {
        // The split dialog is filled for every block on June 30, 2 to 1, the dividend's day, so
        // the same-date question comes first.
        w.expect("dlgSplitDiv", [&](QWidget* d) {
            Forms::SetValue(dlgSplitDivForm::CSoptBlocks, 1);
            Gui::control<QLineEdit>(d, "dtDate")->setText(formatUsDate(June30));
            Gui::control<QLineEdit>(d, "DblPreRatio")->setText(QStringLiteral("2"));
            Gui::control<QLineEdit>(d, "DblPostRatio")->setText(QStringLiteral("1"));
            Gui::control<QPushButton>(d, "btnOK")->click();
            if (Forms::IsLoaded(QStringLiteral("dlgSplitDiv"))) {
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        expectBoxes(w, boxes);
        ShowSplit(QLatin1String(STOCK_SPLIT));
    } else if (post == QLatin1String("modify sale")) {
        Holding::selectTransaction(QStringLiteral("Sell"));
        w.expect("dlgModifyTrans", [&](QWidget* d) {
            // Runs inside the modification dialog, after it is open but before OK.
            beforeOK();
            Gui::control<QPushButton>(d, "btnOK")->click();
            if (Forms::IsLoaded(QStringLiteral("dlgModifyTrans"))) {
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        expectBoxes(w, boxes);
        ShowModifyTrans();
    } else if (post == QLatin1String("delete adjustment")) {
        expectBoxes(w, boxes);
        Holding::selectTransaction(QStringLiteral("Adjustment"));
        DeleteTransaction();
    } else {
        expectBoxes(w, boxes);
        Forms::SetChecked(dlgRollbackForm::chkSells, true);
        Forms::SetValue(dlgRollbackForm::CSoptBlocks, 0);
        // The rollback has no dialog, so the file is taken away just before RollBackTrans reads
        // it.
        beforeOK();
        QVERIFY(!RollBackTrans(QDate(2004, 3, 1)));
        Forms::Unload(dlgRollbackForm::form);
    }

    // Fails if the chosen moment never came, for example if the expected box was never shown.
    QVERIFY(taken);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    // The refusal must give the path, say the file was removed or replaced, and say nothing was
    // written.
    const QString refusal = w.script.asked().join(QLatin1Char('\n'));
    QVERIFY2(refusal.contains(path
                              + QStringLiteral(", was removed or replaced by another program; close the ")
                              + QStringLiteral("taxpayer and open it again. Nothing was written.")),
             qPrintable(refusal));
    // Read through the link: the file the program held is unchanged.
    QCOMPARE(transactionRowsAt(heldPath), stored);
    // The path exists only when a copy replaced the file; that copy must also hold the earlier
    // rows, so nothing was written to it.
    QCOMPARE(QFileInfo::exists(path), how == QLatin1String("replaced"));
    if (QFileInfo::exists(path)) {
        QCOMPARE(transactionRowsAt(path), stored);
    }
}

// QTEST_MAIN creates the application and runs every slot with each of its data rows.
QTEST_MAIN(TestPostLocks)
#include "test_postlocks.moc"
