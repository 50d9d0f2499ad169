#include "core/shell/lq1.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "mainwin/secdisp.h"
#include "platform/ui/forms.h"
#include "sales/f_selspc.h"
#include "sales/salesforms.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// A row that no tool of ours writes, put there with SQL, fails the operation that meets it with the
// file, the table and the row named; the program goes on, and reading leaves the file as it was.
namespace {

const QDate Mar15(2004, 3, 15);

// ALPH: a block of 100 shares bought on March 15, 2004, adjusted by 5, sold from (20) and split
// (85 added) on the days after; a second block of 40 bought on April 1.
struct Damaged : LotsWorld
{
    Damaged()
    {
        setUp([this] {
            block = addBlock(alph, Mar15, 1);
            addBuy(block, Mar15, 10, 1000, 100, 0);
            addAdjust(block, Mar15.addDays(1), 0, 5);
            addSell(block, Mar15.addDays(2), 500, -20, 0);
            addSplit(block, Mar15.addDays(3), 11, 2, 1, 85);
            addBuy(addBlock(alph, QDate(2004, 4, 1), 1), QDate(2004, 4, 1), 10, 400, 40, 0);
        });
    }
    // Writes the value over the field of the table's row in the first block (or the block given),
    // with the file's relations off as an outside tool might have them; gives the row's Unique ID.
    std::int32_t plant(const QString& table, const QString& field, const QString& stored,
                       std::int32_t in = 0) const
    {
        const std::int32_t id = column(QStringLiteral("SELECT [Unique ID] FROM [%1] WHERE [Block No] = %2")
                                           .arg(table)
                                           .arg(in != 0 ? in : block))
                                    .value(0)
                                    .toInt();
        asOutsideTool(QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Unique ID] = %4")
                          .arg(table, field, stored)
                          .arg(id));
        return id;
    }
    static void execute(const QString& sql) { gdbClient.Execute(SqlStatement(sql)); }
    // Through a connection of its own, with the file's relations not enforced.
    static void asOutsideTool(const QString& sql)
    {
        const QString error = executeAsOtherProgram(gdbClient.Name(), sql);
        if (!error.isEmpty()) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        }
    }
    static QString place(const QString& table, const QString& row, const QString& field)
    {
        return QStringLiteral(" (file %1, table %2, row %3 %4, field %5)")
            .arg(QFileInfo(gdbClient.Name()).fileName(), table,
                 table == QLatin1String("Blocks") ? QStringLiteral("Block No") : QStringLiteral("Unique ID"),
                 row, field);
    }
    static QByteArray bytes()
    {
        QFile file(gdbClient.Name());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList everything()
    {
        QStringList all;
        for (const char* table : { "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
            all += column(QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(table)), true);
        }
        return all;
    }
    // The whole rows of a statement, fields joined by "|".
    static QStringList column(const QString& sql, bool wholeRows = false)
    {
        Recordset rs = gdbClient.OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < (wholeRows ? rs.fieldCount() : 1); ++i) {
                fields << rs.Fields(i).toStringOrEmpty();
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Makes the table anew without its key, as a damaged file may hold it; its rows stay.
    static void dropKey(const QString& table)
    {
        QString sql
            = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(table))
                  .value(0);
        sql.replace(QStringLiteral("PRIMARY KEY AUTOINCREMENT"), QString());
        sql.replace(QStringLiteral("CREATE TABLE \"%1\"").arg(table),
                    QStringLiteral("CREATE TABLE \"Keyless\""));
        asOutsideTool(QStringList { sql + QLatin1Char(';'),
                                    QStringLiteral("INSERT INTO [Keyless] SELECT * FROM [%1];").arg(table),
                                    QStringLiteral("DROP TABLE [%1];").arg(table),
                                    QStringLiteral("ALTER TABLE [Keyless] RENAME TO [%1];").arg(table) }
                          .join(QLatin1Char(' ')));
    }
    std::int32_t block = 0;
};

// What a message about a row of the first block (or the block given) tells the user to do, after its
// explanation: the row, its block, and the commands that mend it or take it out.
void verifyWayOut(const QString& shown, const QString& table, const QString& field,
                  const QString& blockID = QStringLiteral("03/15/2004-1"))
{
    QVERIFY2(!shown.contains(QLatin1String("restore the file from a backup")), qPrintable(shown));
    const QString wayOut = shown.section(QStringLiteral("\n\n"), -1);
    const auto names = [&](const char* command) {
        return wayOut.contains(QLatin1String(command));
    };
    if (field == QLatin1String("Block No") || field == QLatin1String("Unique ID")) {
        // No command selects a row that names no block, or one another row shares the key of.
        QVERIFY2(names("No command of the program can select this row") && names("Repair Files"),
                 qPrintable(wayOut));
        return;
    }
    QVERIFY2(wayOut.contains(QStringLiteral(" in Block %1 of ALPH (portfolio Growth)").arg(blockID)),
             qPrintable(wayOut));
    const bool purchase = table == QLatin1String("Buy");
    QVERIFY2(names("Delete Block") == purchase, qPrintable(wayOut));
    QVERIFY2(names("Delete Transaction") == !purchase, qPrintable(wayOut));
    const QStringList written = table == QLatin1String("Buy")
        ? QStringList { "Date", "Shares", "Cost", "Fee" }
        : table == QLatin1String("Sell")   ? QStringList { "Date", "Shares", "Sale Price", "Fee" }
        : table == QLatin1String("Adjust") ? QStringList { "Date", "Shares", "Cost" }
                                           : QStringList();
    QVERIFY2(names("Modify Transaction") == written.contains(field), qPrintable(wayOut));
    QVERIFY2(names("Rollback") == (!purchase && field != QLatin1String("Date")), qPrintable(wayOut));
}

void expectUnreadable(Damaged& w, int error)
{
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Error Number:   %1\n").arg(error),
                                    vbOKOnly + vbExclamation, vbOK);
}

} // namespace

// Runs the operation over the damaged file, which meets the row that cannot be read: its error
// is told with the number given, and the operation stops. The security is shown already, but for
// "show".
void performFailing(Damaged& w, const QString& operation, const QString& table, const QString& field,
                    int error)
{
    if (operation == QLatin1String("show")) {
        expectUnreadable(w, error);
        w.show(QStringLiteral("ALPH"));
        // The panel shows the security; its total is not made of what cannot be read.
        QCOMPARE(w.find<QObject>("pnlTotalShares")->property("text").toString(),
                 QStringLiteral("Recalculate"));
        QCOMPARE(dcBlocks().RecordCount(), 2);
    } else if (operation == QLatin1String("shares left")) {
        expectUnreadable(w, error);
        QCOMPARE(int(BuildSharesLeftList()), -1);
        QVERIFY(gbSharesLeftEmpty);
    } else if (operation == QLatin1String("rollback")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("rolled back"),
                                        vbOKCancel + vbExclamation, vbOK);
        w.expect("dlgRollback", [](QWidget* d) {
            LotsWorld::type(d, "dtDate", QStringLiteral("03152004"));
            auto* sells = control<QCheckBox>(d, "chkSells");
            sells->setFocus(Qt::TabFocusReason);
            QTest::keyClick(sells, Qt::Key_Space);
            LotsWorld::click(d, "btnOK");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        expectUnreadable(w, error);
        w.script.expectMsgBoxContaining(QStringLiteral("Rollback not completed"), QString(),
                                        vbOKOnly + vbExclamation, vbOK);
        w.mainWindow()->RunCommand(QStringLiteral("mnuRollback"));
    } else if (operation == QLatin1String("adjust")) {
        w.expect("dlgAdjustBlock", [](QWidget* d) {
            LotsWorld::type(d, "dtDate", QStringLiteral("03202004"));
            LotsWorld::type(d, "DblNumShares", QStringLiteral("1"));
            LotsWorld::type(d, "CurrCostBasis", QStringLiteral("0"));
            LotsWorld::click(d, "btnOK");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        expectUnreadable(w, error);
        w.mainWindow()->RunCommand(QStringLiteral("mnuAdjustBlock"));
    } else if (operation == QLatin1String("modify entire")) {
        // The list shows the row as it now is.
        UpdateTransInBlock(0);
        Damaged::selectTransaction(table == QLatin1String("Sell") ? QStringLiteral("Sell")
                                                                  : QStringLiteral("Stock Split"));
        if (field == QLatin1String("Shares")) {
            // The sale's shares are read once the user has agreed to take the whole sale.
            w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"), QString(),
                                            vbYesNo + vbQuestion, vbYes);
        }
        expectUnreadable(w, error);
        w.mainWindow()->RunCommand(table == QLatin1String("Sell") ? QStringLiteral("mnuModEntireSell")
                                                                  : QStringLiteral("mnuModEntSplit"));
    } else {
        w.expect("dlgSplitDiv", [](QWidget* d) {
            LotsWorld::type(d, "dtDate", QStringLiteral("01012006"));
            LotsWorld::type(d, "DblPreRatio", QStringLiteral("2"));
            LotsWorld::type(d, "DblPostRatio", QStringLiteral("1"));
            LotsWorld::click(d, "btnOK");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        expectUnreadable(w, error);
        w.script.expectMsgBoxContaining(QStringLiteral("Transaction not completed"), QString(),
                                        vbOKOnly + vbExclamation, vbOK);
        w.mainWindow()->RunCommand(QStringLiteral("mnuStockSplit"));
    }
}

class TestUnreadableRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerSalesForms(); }
    void init() { failOnQtWarnings(); }
    void readersNameTheRow_data();
    void readersNameTheRow();
    void rowsThatCannotBeToldApart_data();
    void rowsThatCannotBeToldApart();
    void blockWithoutItsPurchase_data();
    void blockWithoutItsPurchase();
    void rowsBeyondTheBoundGo_data();
    void rowsBeyondTheBoundGo();
    void datesWithATime_data();
    void datesWithATime();
    void unreadableRowsGo_data();
    void unreadableRowsGo();
    void otherBlocksDoNotBlock_data();
    void otherBlocksDoNotBlock();
    void doneTellsWhatItDid_data();
    void doneTellsWhatItDid();
    void postsTellWhatTheyStored_data();
    void postsTellWhatTheyStored();
    void unreadableTypesListed_data();
    void unreadableTypesListed();
};

void TestUnreadableRows::readersNameTheRow_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error");

    // Split all blocks, over a date or a share count that cannot be read.
    const QList<QPair<const char*, const char*>> dates = {
        { "garbage", "'garbage'" },
        { "empty", "''" },
        { "a real number", "38504.5" },
        { "slashes", "'2005/06/01'" },
        { "full-width digits", "'２００５-０６-０１'" },
        { "a negative year", "'-2005-06-01'" },
    };
    for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
        for (const auto& [name, stored] : dates) {
            QTest::addRow("split, %s Date %s", table, name) << "split" << table << "Date" << stored << 13;
        }
        QTest::addRow("split, %s Shares Null", table) << "split" << table << "Shares"
                                                      << "NULL" << 94;
    }

    // Rolling back sales after March 15, adjusting the block, modifying a whole sale or split: the
    // dates of the block's rows, of the selected row.
    QTest::newRow("rollback, Sell Date garbage") << "rollback"
                                                 << "Sell"
                                                 << "Date"
                                                 << "'garbage'" << 13;
    QTest::newRow("adjust, Split Date slashes") << "adjust"
                                                << "Split"
                                                << "Date"
                                                << "'2005/06/01'" << 13;
    QTest::newRow("modify entire, Sell Date garbage") << "modify entire"
                                                      << "Sell"
                                                      << "Date"
                                                      << "'garbage'" << 13;
    QTest::newRow("modify entire, Split Date garbage") << "modify entire"
                                                       << "Split"
                                                       << "Date"
                                                       << "'garbage'" << 13;

    // Opening the security: its total of shares.
    QTest::newRow("show, Buy Shares with a Unicode minus") << "show"
                                                           << "Buy"
                                                           << "Shares"
                                                           << "'−25'" << 13;
    QTest::newRow("show, Sell Shares with a Unicode minus") << "show"
                                                            << "Sell"
                                                            << "Shares"
                                                            << "'−25'" << 13;
    QTest::newRow("show, Adjust Shares Null") << "show"
                                              << "Adjust"
                                              << "Shares"
                                              << "NULL" << 94;
    QTest::newRow("show, Split Shares a blob") << "show"
                                               << "Split"
                                               << "Shares"
                                               << "X'00FF'" << 13;
    QTest::newRow("show, Sell Block No -1") << "show"
                                            << "Sell"
                                            << "Block No"
                                            << "-1" << 3201;
    QTest::newRow("show, Buy Block No of no block") << "show"
                                                    << "Buy"
                                                    << "Block No"
                                                    << "99999" << 3201;
    QTest::newRow("show, Sell Block No 1.5") << "show"
                                             << "Sell"
                                             << "Block No"
                                             << "1.5" << 13;

    // The shares left in each block, as the sale reads them.
    QTest::newRow("shares left, Sell Prec Sort 40000") << "shares left"
                                                       << "Sell"
                                                       << "Prec Sort"
                                                       << "40000" << 6;
    QTest::newRow("shares left, Buy Prec Sort -32769") << "shares left"
                                                       << "Buy"
                                                       << "Prec Sort"
                                                       << "-32769" << 6;
    QTest::newRow("shares left, Split Prec Sort a 64-bit number") << "shares left"
                                                                  << "Split"
                                                                  << "Prec Sort"
                                                                  << "1099511627776" << 6;
    QTest::newRow("shares left, Adjust Prec Sort 30.5") << "shares left"
                                                        << "Adjust"
                                                        << "Prec Sort"
                                                        << "30.5" << 13;
    QTest::newRow("shares left, Sell Block No 1.5") << "shares left"
                                                    << "Sell"
                                                    << "Block No"
                                                    << "1.5" << 13;
    QTest::newRow("shares left, Sell Block No 0") << "shares left"
                                                  << "Sell"
                                                  << "Block No"
                                                  << "0" << 3201;
    QTest::newRow("shares left, Sell Block No 2147483648") << "shares left"
                                                           << "Sell"
                                                           << "Block No"
                                                           << "2147483648" << 6;
    QTest::newRow("shares left, Adjust Block No text") << "shares left"
                                                       << "Adjust"
                                                       << "Block No"
                                                       << "'one'" << 13;
    QTest::newRow("shares left, Sell Shares with a Unicode minus") << "shares left"
                                                                   << "Sell"
                                                                   << "Shares"
                                                                   << "'−25'" << 13;
    QTest::newRow("shares left, Sell Shares inf") << "shares left"
                                                  << "Sell"
                                                  << "Shares"
                                                  << "'inf'" << 13;

    // Share counts beyond what a row may hold, wherever they are counted.
    const QList<QList<const char*>> beyond = {
        { "show", "Sell", "-1e20" },           { "show", "Buy", "1e308" },
        { "show", "Split", "-1e999" },         { "shares left", "Sell", "-1e15" },
        { "shares left", "Adjust", "1e13" },   { "split", "Sell", "-1e308" },
        { "split", "Buy", "1000000000000.5" }, { "modify entire", "Sell", "-1e20" },
    };
    for (const QList<const char*>& row : beyond) {
        QTest::addRow("%s, %s Shares %s", row[0], row[1], row[2])
            << row[0] << row[1] << "Shares" << row[2] << 6;
    }
}

void TestUnreadableRows::readersNameTheRow()
{
    QFETCH(QString, operation);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);

    Damaged w;
    if (operation != QLatin1String("show")) {
        w.show(QStringLiteral("ALPH"));
    }
    const std::int32_t id = w.plant(table, field, stored);
    const QByteArray before = Damaged::bytes();
    const QStringList rows = Damaged::everything();

    performFailing(w, operation, table, field, error);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QString shown = w.script.asked().filter(QStringLiteral("Error Number")).value(0);
    const QString wanted = Damaged::place(table, QString::number(id), field);
    QVERIFY2(shown.contains(wanted), qPrintable(shown + QStringLiteral("\nwanted: ") + wanted));
    verifyWayOut(shown, table, field);
    QCOMPARE(Damaged::everything(), rows);
    QCOMPARE(Damaged::bytes(), before);
}

void TestUnreadableRows::rowsThatCannotBeToldApart_data()
{
    QTest::addColumn<QString>("damage"); // SQL run on the Buy table once it has lost its key
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("row");

    const QString shared = QStringLiteral("INSERT INTO [Buy] SELECT * FROM [Buy] WHERE [Unique ID] = 1");
    const QString none = QStringLiteral("UPDATE [Buy] SET [Unique ID] = NULL WHERE [Unique ID] = 1");
    QTest::newRow("Modify, a shared Unique ID") << shared << "modify" << 3022 << "1";
    QTest::newRow("Modify, a Null Unique ID") << none << "modify" << 94 << "Null";
    QTest::newRow("Modify's OK, a shared Unique ID") << shared << "modify's OK" << 3022 << "1";
    QTest::newRow("Modify's OK, a table without its key") << QString() << "modify's OK" << 3027 << "1";
    QTest::newRow("Delete, a shared Unique ID") << shared << "delete" << 3022 << "1";
    QTest::newRow("Delete, a Null Unique ID") << none << "delete" << 94 << "Null";
}

// After the Buy table lost its key, a Unique ID that names no single row is refused with the row
// named, and nothing is written: no other row is changed or deleted in its place.
void TestUnreadableRows::rowsThatCannotBeToldApart()
{
    QFETCH(QString, damage);
    QFETCH(QString, operation);
    QFETCH(int, error);
    QFETCH(QString, row);

    Damaged w;
    Damaged::dropKey(QStringLiteral("Buy"));
    const bool atOK = operation == QLatin1String("modify's OK");
    if (!atOK && !damage.isEmpty()) {
        Damaged::execute(damage);
    }
    w.show(QStringLiteral("ALPH"));
    Damaged::selectTransaction(QStringLiteral("Buy"));
    QStringList rows = Damaged::everything();
    const QByteArray before = Damaged::bytes();

    if (operation == QLatin1String("delete")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QString(),
                                        vbYesNo + vbQuestion, vbYes);
        expectUnreadable(w, error);
        w.mainWindow()->RunCommand(QStringLiteral("mnuDeleteTrans"));
    } else if (!atOK) {
        expectUnreadable(w, error);
        w.mainWindow()->RunCommand(QStringLiteral("mnuModifyTrans"));
    } else {
        w.expect("dlgModifyTrans", [&](QWidget* d) {
            // Meanwhile another program damages the row.
            if (!damage.isEmpty()) {
                Damaged::execute(damage);
            }
            rows = Damaged::everything();
            LotsWorld::type(d, "CurrCostOfShares", QStringLiteral("7"));
            LotsWorld::click(d, "btnOK");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        expectUnreadable(w, error);
        w.script.expectMsgBoxContaining(QStringLiteral("Error!"),
                                        QStringLiteral("not completed successfully"), vbOKOnly + vbCritical,
                                        vbOK);
        w.mainWindow()->RunCommand(QStringLiteral("mnuModifyTrans"));
    }

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QString shown = w.script.asked().filter(QStringLiteral("Error Number")).value(0);
    const QString wanted = Damaged::place(QStringLiteral("Buy"), row, QStringLiteral("Unique ID"));
    QVERIFY2(shown.contains(wanted), qPrintable(shown + QStringLiteral("\nwanted: ") + wanted));
    verifyWayOut(shown, QStringLiteral("Buy"), QStringLiteral("Unique ID"));
    QCOMPARE(Damaged::everything(), rows);
    if (!atOK) {
        QCOMPARE(Damaged::bytes(), before);
    }
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgModifyTrans")));
}

void TestUnreadableRows::blockWithoutItsPurchase_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* operation : { "show", "shares left", "split", "adjust", "rollback" }) {
        QTest::newRow(operation) << operation;
    }
}

// Another program deleted the first block's purchase and left its other rows: every reader names the
// block, the program goes on, and nothing is written.
void TestUnreadableRows::blockWithoutItsPurchase()
{
    QFETCH(QString, operation);

    Damaged w;
    if (operation != QLatin1String("show")) {
        w.show(QStringLiteral("ALPH"));
    }
    Damaged::asOutsideTool(QStringLiteral("DELETE FROM [Buy] WHERE [Block No] = %1").arg(w.block));
    const QByteArray before = Damaged::bytes();
    const QStringList rows = Damaged::everything();

    performFailing(w, operation, QStringLiteral("Sell"), QString(), 3201);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QString shown = w.script.asked().filter(QStringLiteral("Error Number")).value(0);
    const QString wanted = QStringLiteral("The block holds transactions but not its purchase.")
        + Damaged::place(QStringLiteral("Blocks"), QString::number(w.block), QStringLiteral("Block No"));
    QVERIFY2(shown.contains(wanted), qPrintable(shown + QStringLiteral("\nwanted: ") + wanted));
    QVERIFY2(shown.section(QStringLiteral("\n\n"), -1)
                 == QStringLiteral(
                     "The row is Block 03/15/2004-1 of ALPH (portfolio Growth). To take it out, "
                     "select the block and delete it, with all its transactions, with Delete Block."),
             qPrintable(shown));
    QCOMPARE(Damaged::everything(), rows);
    QCOMPARE(Damaged::bytes(), before);
}

void TestUnreadableRows::rowsBeyondTheBoundGo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // SQL for the count written over the row's
    QTest::addColumn<QStringList>("kinds"); // the rollback's kinds, rolled back after March 15, 2004
    QTest::addColumn<QString>("refusal"); // the title of the refusal, when the row stays
    QTest::addColumn<bool>("other"); // the second block's purchase holds a count beyond the largest too

    const QStringList none;
    // As written by a 1,000,000,000,000 to 1 split of 85 shares, by an outside tool, by an older build.
    for (const char* stored : { "85000000000000", "1e999", "-1e13", "1000000000000" }) {
        QTest::addRow("Delete Transaction, Split Shares %s", stored)
            << "delete"
            << "Split" << stored << none << QString() << false;
        QTest::addRow("Rollback of the splits, Split Shares %s", stored)
            << "rollback"
            << "Split" << stored << QStringList { "chkSplits" } << QString() << false;
    }
    // The other block's row, which these posts do not change, does not keep this one in.
    QTest::newRow("Delete Transaction, Split Shares 1e13, another block's purchase 1e13")
        << "delete"
        << "Split"
        << "1e13" << none << QString() << true;
    QTest::newRow("Rollback of this block's splits, Split Shares 1e13, another block's purchase 1e13")
        << "rollback"
        << "Split"
        << "1e13" << QStringList { "chkSplits" } << QString() << true;
    QTest::newRow("Rollback of the adjustment, the sale and the split, Adjust Shares 1e13")
        << "rollback"
        << "Adjust"
        << "1e13" << QStringList { "chkAdjusts", "chkSells", "chkSplits" } << QString() << false;
    QTest::newRow("Rollback of the adjustment and the split, Adjust Shares 1e999")
        << "rollback"
        << "Adjust"
        << "1e999" << QStringList { "chkAdjusts", "chkSplits" } << QString() << false;
    // The rest of the block still keeps its rules: the split was figured from what the adjustment gave.
    QTest::newRow("Delete Transaction, Adjust Shares 1e13 before the split")
        << "delete"
        << "Adjust"
        << "1e13" << none << "Later Stock Split" << false;
    QTest::newRow("Rollback of the adjustment alone, Adjust Shares -1e13 before the split")
        << "rollback"
        << "Adjust"
        << "-1e13" << QStringList { "chkAdjusts" } << "Later Stock Split" << false;
}

// A row whose count no row may hold, once met by a reading, can be taken out by Delete Transaction or
// by Rollback: that row goes, the rest of the block stays and is checked, and the security shows
// again.
void TestUnreadableRows::rowsBeyondTheBoundGo()
{
    QFETCH(QString, operation);
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(QStringList, kinds);
    QFETCH(QString, refusal);
    QFETCH(bool, other);

    Damaged w;
    const std::int32_t id = w.plant(table, QStringLiteral("Shares"), stored);
    if (other) {
        Damaged::asOutsideTool(
            QStringLiteral("UPDATE [Buy] SET [Shares] = 1e13 WHERE [Block No] <> %1").arg(w.block));
    }
    QHash<QString, QStringList> rowsPlanted;
    for (const char* t : { "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
        rowsPlanted[QLatin1String(t)]
            = Damaged::column(QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(t)), true);
    }
    const QStringList planted = Damaged::everything();
    expectUnreadable(w, 6);
    w.show(QStringLiteral("ALPH"));
    const QString shown = w.script.asked().filter(QStringLiteral("Error Number")).value(0);
    // The other block's purchase is met first.
    QVERIFY2(other || shown.contains(Damaged::place(table, QString::number(id), QStringLiteral("Shares"))),
             qPrintable(shown));
    if (!other) {
        verifyWayOut(shown, table, QStringLiteral("Shares"));
    }

    if (operation == QLatin1String("delete")) {
        UpdateTransInBlock(0);
        Damaged::selectTransaction(table == QLatin1String("Split") ? QStringLiteral("Stock Split")
                                                                   : QStringLiteral("Adjust"));
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QString(),
                                        vbYesNo + vbQuestion, vbYes);
    } else {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("rolled back"),
                                        vbOKCancel + vbExclamation, vbOK);
        w.expect("dlgRollback", [&](QWidget* d) {
            LotsWorld::type(d, "dtDate", QStringLiteral("03152004"));
            for (const QString& kind : kinds) {
                auto* box = control<QCheckBox>(d, qPrintable(kind));
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_Space);
            }
            LotsWorld::click(d, "btnOK");
            if (d->isVisible()) {
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
    }
    if (!refusal.isEmpty()) {
        w.script.expectMsgBoxContaining(refusal, QString(), vbOKOnly + vbExclamation, vbOK);
    }
    if (refusal.isEmpty() && other) {
        // The security's total meets the other block's row once this one is gone.
        expectUnreadable(w, 6);
    }
    w.mainWindow()->RunCommand(operation == QLatin1String("delete") ? QStringLiteral("mnuDeleteTrans")
                                                                    : QStringLiteral("mnuRollback"));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (!refusal.isEmpty()) {
        QCOMPARE(Damaged::everything(), planted);
        return;
    }
    // Only the rows taken out are gone (the fixture's block holds one of each kind); the security's
    // total counts again.
    QStringList gone { table };
    for (const QString& kind : kinds) {
        gone << kind.mid(3, kind.size() - 4);
    }
    for (const char* t : { "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
        const QString all = QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(t));
        QCOMPARE(Damaged::column(all, true),
                 gone.contains(QLatin1String(t)) ? QStringList() : rowsPlanted[t]);
    }
    if (other) {
        return;
    }
    UpdateSharesInSec();
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(w.find<QObject>("pnlTotalShares")->property("text").toString() != QLatin1String("Recalculate"));
}

namespace {

// The transaction list of the selected block as the grid shows it, shown columns joined by "|".
QStringList listed()
{
    const DataSource& list = dcTransactions();
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c) {
            cells << list.index(r, c).data().toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows of a transaction table, whole, by Unique ID.
QStringList tableRows(const QString& table)
{
    return Damaged::column(QStringLiteral("SELECT * FROM [%1] ORDER BY [Unique ID]").arg(table), true);
}

// The Delete Transaction command on the first transaction listed so, its question answered Yes.
void deleteListed(Damaged& w, const QString& transaction)
{
    Damaged::selectTransaction(transaction);
    w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QString(), vbYesNo + vbQuestion,
                                    vbYes);
    w.mainWindow()->RunCommand(QStringLiteral("mnuDeleteTrans"));
}

// The command's dialog as the user works it: filled, then OK, and Escape when it stays open; what the
// program shows once the dialog is shown is queued by then.
void workDialog(Damaged& w, const char* command, const char* dialog, const LotsWorld::Driver& fill,
                const std::function<void()>& then = {})
{
    w.expect(dialog, [fill](QWidget* d) {
        fill(d);
        LotsWorld::click(d, "btnOK");
        if (d->isVisible()) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    if (then) {
        then();
    }
    w.mainWindow()->RunCommand(QLatin1String(command));
}

// The Rollback command on the selected block after the day (typed "mmddyyyy"), of the kinds ticked.
void rollBack(Damaged& w, const QString& day, const QStringList& kinds,
              const std::function<void()>& then = {})
{
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("rolled back"),
                                    vbOKCancel + vbExclamation, vbOK);
    workDialog(
        w, "mnuRollback", "dlgRollback",
        [=](QWidget* d) {
            LotsWorld::type(d, "dtDate", day);
            for (const QString& kind : kinds) {
                auto* box = control<QCheckBox>(d, qPrintable(kind));
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_Space);
            }
        },
        then);
}

// Modify Transaction on the first transaction listed so: the boxes show what they are given (a box not
// given is not looked at), then take what is typed into them.
void modifyListed(Damaged& w, const QString& transaction, const QHash<QString, QString>& shown,
                  const QHash<QString, QString>& typed, const std::function<void()>& then = {})
{
    Damaged::selectTransaction(transaction);
    workDialog(
        w, "mnuModifyTrans", "dlgModifyTrans",
        [=](QWidget* d) {
            for (auto box = shown.cbegin(); box != shown.cend(); ++box) {
                QCOMPARE(LotsWorld::text(d, qPrintable(box.key())), box.value());
            }
            for (auto box = typed.cbegin(); box != typed.cend(); ++box) {
                LotsWorld::type(d, qPrintable(box.key()), box.value());
            }
        },
        then);
}

QString totalShares(const Damaged& w)
{
    return w.find<QObject>("pnlTotalShares")->property("text").toString();
}

} // namespace

void TestUnreadableRows::datesWithATime_data()
{
    QTest::addColumn<QString>("form"); // the stored text of a day, %1 standing for "yyyy-MM-dd"
    QTest::addColumn<QString>("operation");
    const QList<QPair<const char*, const char*>> forms = {
        { "a T and seconds", "%1T12:00:00" },
        { "a T and milliseconds", "%1T12:00:00.000" },
        { "a blank and minutes", "%1 12:00" },
        { "a T and minutes", "%1T23:59" },
    };
    for (const auto& [name, form] : forms) {
        for (const char* operation : { "show", "delete", "rollback", "modify", "shares left", "split" }) {
            QTest::addRow("%s, %s", operation, name) << form << operation;
        }
    }
}

// Another tool wrote every date of the security with a time of day in a common form: each reads as its
// day, wherever the program reads it, as the date alone does.
void TestUnreadableRows::datesWithATime()
{
    QFETCH(QString, form);
    QFETCH(QString, operation);

    Damaged w;
    for (const char* table : { "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
        Damaged::asOutsideTool(
            QStringLiteral("UPDATE [%1] SET [Date] = replace('%2', '%3', substr([Date], 1, 10))")
                .arg(QLatin1String(table), form, QStringLiteral("%1")));
    }
    QCOMPARE(Damaged::column(QStringLiteral("SELECT [Date] || '' FROM [Sell]")),
             QStringList { form.arg(QStringLiteral("2004-03-17")) });

    w.show(QStringLiteral("ALPH"));
    QCOMPARE(w.script.asked(), QStringList());
    QCOMPARE(totalShares(w), QStringLiteral("210"));
    const QString split = QStringLiteral("03/18/2004|Stock Split (2 to 1)|85|$0.00|$0.00|$0.00");
    QCOMPARE(listed(),
             (QStringList { "03/15/2004|Buy|100|$1,000.00|$0.00|$0.00",
                            "03/16/2004|Adjustment|5|$0.00|$0.00|$0.00",
                            "03/17/2004|Sell|-20|$0.00|$500.00|$0.00", split }));

    QStringList after = listed();
    if (operation == QLatin1String("delete")) {
        deleteListed(w, QStringLiteral("Stock Split"));
        after.removeAll(split);
    } else if (operation == QLatin1String("rollback")) {
        // The split's day is after the 17th, and not after the 18th, whatever its time.
        rollBack(w, QStringLiteral("03182004"), { QStringLiteral("chkSplits") });
        QCOMPARE(listed(), after);
        rollBack(w, QStringLiteral("03172004"), { QStringLiteral("chkSplits") });
        after.removeAll(split);
    } else if (operation == QLatin1String("modify")) {
        // The day shows; kept, it is no change.
        w.selectBlock(QStringLiteral("04/01/2004-1"));
        modifyListed(w, QStringLiteral("Buy"), { { QStringLiteral("dtDate"), QStringLiteral("04/01/2004") } },
                     { { QStringLiteral("DblNumShares"), QStringLiteral("45") } });
        QCOMPARE(Damaged::changes().size(), 1);
        QVERIFY2(Damaged::changes().first().endsWith(QLatin1String("field 'Shares' from 40 to 45")),
                 qPrintable(Damaged::changes().first()));
        QCOMPARE(Damaged::column(QStringLiteral("SELECT [Date] || '' FROM [Buy] WHERE [Shares] = 45")),
                 QStringList { form.arg(QStringLiteral("2004-04-01")) });
        QCOMPARE(totalShares(w), QStringLiteral("215"));
        w.selectBlock(QStringLiteral("03/15/2004-1"));
    } else if (operation == QLatin1String("shares left")) {
        QCOMPARE(int(BuildSharesLeftList()), 2);
        QCOMPARE(gaSharesLeft.first().Shares, 170.0);
        QCOMPARE(gaSharesLeft.last().Shares, 40.0);
    } else if (operation == QLatin1String("split")) {
        // The split of every block reads each block's rows by their days: it would come before the
        // block's split of the 18th.
        workDialog(
            w, "mnuStockSplit", "dlgSplitDiv",
            [](QWidget* d) {
                LotsWorld::type(d, "dtDate", QStringLiteral("03172004"));
                LotsWorld::type(d, "DblPreRatio", QStringLiteral("2"));
                LotsWorld::type(d, "DblPostRatio", QStringLiteral("1"));
            },
            [&] {
                w.script.expectMsgBoxContaining(QStringLiteral("Later Stock Split"),
                                                QStringLiteral("03/18/2004"), vbOKOnly + vbExclamation, vbOK);
            });
    }
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(w.script.asked().filter(QStringLiteral("Error Number")), QStringList());
    QCOMPARE(listed(), after);
}

void TestUnreadableRows::unreadableRowsGo_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error"); // what showing the security meets, 0 for nothing
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("outcome"); // "gone", "kept" (refused, named) or the row's new fields

    // A count no number holds (NaN, which SQLite stores as Null) or one of another script, a date that
    // is none: the row goes with Delete Transaction, whatever its place in the block.
    const QList<QList<const char*>> deleted = {
        { "Sell", "Shares", "NULL", "94" },      { "Sell", "Shares", "'−25'", "13" },
        { "Sell", "Date", "'garbage'", "0" },    { "Split", "Shares", "NULL", "94" },
        { "Split", "Date", "NULL", "0" },        { "Adjust", "Date", "38062.5", "0" },
        { "Adjust", "Shares", "X'00FF'", "13" }, { "Split", "Prec Sort", "'sixty'", "0" },
    };
    for (const QList<const char*>& row : deleted) {
        QTest::addRow("Delete Transaction, %s %s %s", row[0], row[1], row[2])
            << row[0] << row[1] << row[2] << QString::fromLatin1(row[3]).toInt() << "delete"
            << "gone";
    }
    // A rollback takes out such a row when its day is in its range, and stops at one whose day cannot
    // be read, which might be either side: that row names Delete Transaction.
    const QList<QList<const char*>> rolledBack = {
        { "Sell", "Shares", "NULL", "94", "gone" },
        { "Split", "Shares", "NULL", "94", "gone" },
        { "Sell", "Date", "'garbage'", "0", "kept" },
        { "Sell", "Date", "38063", "0", "kept" },
    };
    for (const QList<const char*>& row : rolledBack) {
        QTest::addRow("Rollback, %s %s %s", row[0], row[1], row[2])
            << row[0] << row[1] << row[2] << QString::fromLatin1(row[3]).toInt() << "rollback" << row[4];
    }
    // Modify writes the count or date typed over one that cannot be read or is beyond the bound.
    const QList<QList<const char*>> modified = {
        { "Sell", "Shares", "NULL", "94", "-20" },          { "Sell", "Shares", "-1e20", "6", "-20" },
        { "Sell", "Shares", "'−25'", "13", "-20" },         { "Sell", "Date", "'garbage'", "0", "03172004" },
        { "Buy", "Shares", "NULL", "94", "100" },           { "Buy", "Shares", "1e13", "6", "100" },
        { "Buy", "Date", "'2004-13-45'", "0", "03142004" }, { "Sell", "Sale Price", "NULL", "0", "500" },
        { "Adjust", "Shares", "NULL", "94", "5" },
    };
    for (const QList<const char*>& row : modified) {
        QTest::addRow("Modify, %s %s %s", row[0], row[1], row[2])
            << row[0] << row[1] << row[2] << QString::fromLatin1(row[3]).toInt() << "modify" << row[4];
    }
}

// A row another tool wrote that the program cannot read is listed in its block, its unreadable field
// shown as such, and the command its message names takes it out or writes it anew; the rest of the
// block stays and is checked, and the security counts again.
void TestUnreadableRows::unreadableRowsGo()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);
    QFETCH(QString, operation);
    QFETCH(QString, outcome);

    Damaged w;
    if (operation == QLatin1String("modify")) {
        // A split after the row would hold the row's count: the modification would be refused.
        Damaged::execute(QStringLiteral("DELETE FROM [Split]"));
    }
    const std::int32_t id = w.plant(table, field, stored);
    const QStringList planted = Damaged::everything();
    const QStringList rowsPlanted = tableRows(table);
    if (error != 0) {
        expectUnreadable(w, error);
    }
    w.show(QStringLiteral("ALPH"));
    QCOMPARE(w.script.mismatches(), QString());
    const QString transaction = table == QLatin1String("Buy") ? QStringLiteral("Buy")
        : table == QLatin1String("Sell")                      ? QStringLiteral("Sell")
        : table == QLatin1String("Split")                     ? QStringLiteral("Stock Split")
                                                              : QStringLiteral("Adjustment");
    // Listed, what cannot be read shown as such.
    const int column = field == QLatin1String("Date") ? 0 : field == QLatin1String("Shares") ? 2 : -1;
    const QStringList rows = listed();
    if (column >= 0 && error != 6) {
        QVERIFY2(std::any_of(rows.cbegin(), rows.cend(),
                             [&](const QString& row) {
                                 return row.section(QLatin1Char('|'), 1, 1).startsWith(transaction)
                                     && row.section(QLatin1Char('|'), column, column)
                                     == QLatin1String("(unreadable)");
                             }),
                 qPrintable(rows.join(QLatin1Char('\n'))));
    }

    if (operation == QLatin1String("delete")) {
        deleteListed(w, transaction);
    } else if (operation == QLatin1String("rollback")) {
        rollBack(
            w, QStringLiteral("03162004"),
            { table == QLatin1String("Sell") ? QStringLiteral("chkSells") : QStringLiteral("chkSplits") },
            [&] {
                if (outcome == QLatin1String("kept")) {
                    expectUnreadable(w, 13);
                    w.script.expectMsgBoxContaining(QStringLiteral("Rollback not completed"), QString(),
                                                    vbOKOnly + vbExclamation, vbOK);
                }
            });
    } else {
        QHash<QString, QString> typed;
        typed.insert(field == QLatin1String("Date")         ? QStringLiteral("dtDate")
                         : field == QLatin1String("Shares") ? QStringLiteral("DblNumShares")
                                                            : QStringLiteral("CurrCostOfShares"),
                     outcome);
        // The box of what cannot be read, or is beyond the bound, is empty for the user to fill.
        QHash<QString, QString> shown;
        if (error != 6) {
            const QString box = typed.keys().first();
            shown.insert(box, box == QLatin1String("dtDate") ? QStringLiteral("__/__/____") : QString());
        }
        modifyListed(w, transaction, shown, typed, [&] {
            if (table == QLatin1String("Adjust")) {
                // The fixture's adjustment adds shares at no cost.
                w.script.expectMsgBoxContaining(QStringLiteral("Modify Transaction?"),
                                                QStringLiteral("The Cost of Shares is zero"),
                                                vbYesNo + vbQuestion, vbYes);
            }
        });
    }

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QStringList errors = w.script.asked().filter(QStringLiteral("Error Number"));
    if (outcome == QLatin1String("kept")) {
        // Named, with Delete Transaction, the only way out: its day is not known.
        const QString shown = errors.last();
        QVERIFY2(shown.contains(Damaged::place(table, QString::number(id), field)), qPrintable(shown));
        verifyWayOut(shown, table, field);
        QCOMPARE(Damaged::everything(), planted);
        return;
    }
    QCOMPARE(errors.size(), error != 0 ? 1 : 0);
    if (outcome == QLatin1String("gone")) {
        QStringList left = rowsPlanted;
        left.removeIf(
            [&](const QString& row) { return row.startsWith(QString::number(id) + QLatin1Char('|')); });
        QCOMPARE(tableRows(table), left);
        QCOMPARE(Damaged::everything().size(), planted.size() - 1);
    } else {
        QCOMPARE(tableRows(table).size(), rowsPlanted.size());
        QVERIFY2(tableRows(table) != rowsPlanted, qPrintable(tableRows(table).join(QLatin1Char('\n'))));
        const QString logged = Damaged::changes().join(QLatin1Char('\n'));
        QVERIFY2(logged.contains(
                     QStringLiteral("field '%1' from ")
                         .arg(field == QLatin1String("Sale Price") ? QStringLiteral("[Sale Price]") : field)),
                 qPrintable(logged));
    }
    // Nothing of the block is left that cannot be read: the security counts again.
    UpdateSharesInSec();
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(totalShares(w) != QLatin1String("Recalculate"));
}

void TestUnreadableRows::otherBlocksDoNotBlock_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("error"); // what showing the security meets, 0 for nothing
    QTest::addColumn<QString>("operation");
    for (const char* operation : { "delete", "rollback", "adjust" }) {
        QTest::addRow("%s in the other block, Sell Shares Null", operation) << "Sell"
                                                                            << "Shares"
                                                                            << "NULL" << 94 << operation;
        QTest::addRow("%s in the other block, Sell Date garbage", operation) << "Sell"
                                                                             << "Date"
                                                                             << "'garbage'" << 0 << operation;
        QTest::addRow("%s in the other block, Adjust Date a number", operation) << "Adjust"
                                                                                << "Date"
                                                                                << "38062" << 0 << operation;
        QTest::addRow("%s in the other block, Blocks Date garbage", operation)
            << "Blocks"
            << "Date"
            << "'garbage'" << 0 << operation;
    }
}

// A row that cannot be read in the first block keeps no post on the second block from its way:
// Delete Transaction, Rollback of this block, Adjust Block.
void TestUnreadableRows::otherBlocksDoNotBlock()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);
    QFETCH(QString, operation);

    Damaged w;
    const std::int32_t other = Damaged::blockNo(QStringLiteral("04/01/2004-1"));
    LotsWorld::setUp([&] { LotsWorld::addSell(other, QDate(2004, 4, 2), 100, -15, 0); });
    if (table == QLatin1String("Blocks")) {
        Damaged::asOutsideTool(
            QStringLiteral("UPDATE [Blocks] SET [Date] = %1 WHERE [Block No] = %2").arg(stored).arg(w.block));
    } else {
        w.plant(table, field, stored);
    }
    if (error != 0) {
        expectUnreadable(w, error);
    }
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(QStringLiteral("04/01/2004-1"));
    const QStringList firstBlock = Damaged::everything();
    // The security's total meets the first block's row again, once the post is done.
    const auto totalMeetsIt = [&] {
        if (error != 0) {
            expectUnreadable(w, error);
        }
    };
    if (operation == QLatin1String("delete")) {
        Damaged::selectTransaction(QStringLiteral("Sell"));
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QStringLiteral("04/01/2004-1"),
                                        vbYesNo + vbQuestion, vbYes);
        totalMeetsIt();
        w.mainWindow()->RunCommand(QStringLiteral("mnuDeleteTrans"));
    } else if (operation == QLatin1String("rollback")) {
        rollBack(w, QStringLiteral("04012004"), { QStringLiteral("chkSells") }, totalMeetsIt);
    } else {
        workDialog(
            w, "mnuAdjustBlock", "dlgAdjustBlock",
            [](QWidget* d) {
                LotsWorld::type(d, "dtDate", QStringLiteral("04052004"));
                LotsWorld::type(d, "DblNumShares", QStringLiteral("1"));
                LotsWorld::type(d, "CurrCostBasis", QStringLiteral("10"));
            },
            totalMeetsIt);
    }
    QCOMPARE(w.script.asked().filter(QStringLiteral("Error Number")).size(), error != 0 ? 2 : 0);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (operation == QLatin1String("adjust")) {
        QCOMPARE(
            Damaged::column(QStringLiteral("SELECT count(*) FROM [Adjust] WHERE [Block No] = %1").arg(other)),
            QStringList { "1" });
        QCOMPARE(Damaged::everything().size(), firstBlock.size() + 1);
        return;
    }
    QCOMPARE(Damaged::column(QStringLiteral("SELECT count(*) FROM [Sell] WHERE [Block No] = %1").arg(other)),
             QStringList { "0" });
    QCOMPARE(Damaged::everything().size(), firstBlock.size() - 1);
}

void TestUnreadableRows::doneTellsWhatItDid_data()
{
    QTest::addColumn<QString>("command"); // "rollback" (after the day, of the kinds), "delete" or "modify"
    QTest::addColumn<QString>("day"); // typed "mmddyyyy"
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("done"); // how the message starts
    QTest::addColumn<QStringList>("removed"); // the blocks listed as removed
    QTest::addColumn<int>("gone"); // rows of the file, the blocks' among them

    QTest::newRow("rollback of the other block's sale")
        << "rollback"
        << "04012004" << QStringList { "chkSells" }
        << "The rollback was done: 1 transaction after 04/01/2004 was removed from the file." << QStringList()
        << 1;
    QTest::newRow("rollback of the other block's purchase and sale, the block with them")
        << "rollback"
        << "03312004" << QStringList { "chkBuys", "chkSells" }
        << "The rollback was done: 2 transactions after 03/31/2004 were removed from the file, and so were "
           "the blocks left without transactions: 04/01/2004-1."
        << QStringList { "04/01/2004-1" } << 3;
    QTest::newRow("Delete Transaction of the other block's sale")
        << "delete" << QString() << QStringList()
        << "The Sell on 04/02/2004 was deleted from Block 04/01/2004-1." << QStringList() << 1;
    QTest::newRow("Modify Transaction of the other block's sale")
        << "modify" << QString() << QStringList() << "The modification was stored in the file."
        << QStringList() << 0;
}

// A post on the second block is stored; the display after it meets the first block's sale, whose
// count cannot be read. The message says what the post did, then names the row that could not be
// shown, once; nothing says that the post was not done, and its dialog closes.
void TestUnreadableRows::doneTellsWhatItDid()
{
    QFETCH(QString, command);
    QFETCH(QString, day);
    QFETCH(QStringList, kinds);
    QFETCH(QString, done);
    QFETCH(QStringList, removed);
    QFETCH(int, gone);

    Damaged w;
    const std::int32_t other = Damaged::blockNo(QStringLiteral("04/01/2004-1"));
    LotsWorld::setUp([&] { LotsWorld::addSell(other, QDate(2004, 4, 2), 100, -15, 0); });
    const std::int32_t id = w.plant(QStringLiteral("Sell"), QStringLiteral("Shares"), QStringLiteral("NULL"));
    expectUnreadable(w, 94);
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(QStringLiteral("04/01/2004-1"));
    const qsizetype before = Damaged::everything().size();
    const qsizetype shownBefore = w.script.asked().size();

    const auto told = [&] {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), done + QStringLiteral("\n\n"),
                                        vbOKOnly + vbExclamation, vbOK);
        if (!removed.isEmpty()) {
            w.expect("dlgRemBlocks", [](QWidget* d) { LotsWorld::click(d, "btnClose"); });
        }
    };
    if (command == QLatin1String("rollback")) {
        rollBack(w, day, kinds, told);
    } else if (command == QLatin1String("delete")) {
        Damaged::selectTransaction(QStringLiteral("Sell"));
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QStringLiteral("04/01/2004-1"),
                                        vbYesNo + vbQuestion, vbYes);
        told();
        w.mainWindow()->RunCommand(QStringLiteral("mnuDeleteTrans"));
    } else {
        modifyListed(w, QStringLiteral("Sell"), {},
                     { { QStringLiteral("CurrCostOfShares"), QStringLiteral("110") } }, told);
    }

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    const QStringList errors = w.script.asked().mid(shownBefore).filter(QStringLiteral("Error Number"));
    QCOMPARE(errors.size(), 1);
    const QString shown = errors.first();
    const QString wanted
        = Damaged::place(QStringLiteral("Sell"), QString::number(id), QStringLiteral("Shares"));
    QVERIFY2(shown.contains(wanted), qPrintable(shown + QStringLiteral("\nwanted: ") + wanted));
    QVERIFY2(shown.contains(QLatin1String("could not be shown")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("not done")), qPrintable(shown));
    verifyWayOut(shown, QStringLiteral("Sell"), QStringLiteral("Shares"));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgRollback")));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgModifyTrans")));
    QCOMPARE(Damaged::everything().size(), before - gone);
    if (command == QLatin1String("modify")) {
        QCOMPARE(Damaged::column(
                     QStringLiteral("SELECT [Sale Price] FROM [Sell] WHERE [Block No] = %1").arg(other)),
                 QStringList { "110" });
    }
}

namespace {

// Works the command's dialogs as a user would, on the block selected; `told` queues what the program
// shows once the post is stored.
void workPost(Damaged& w, const QString& command, const std::function<void()>& told)
{
    const auto typed = [](std::initializer_list<std::pair<const char*, const char*>> boxes) {
        return [boxes = QList(boxes)](QWidget* d) {
            for (const auto& [box, text] : boxes) {
                LotsWorld::type(d, box, QLatin1String(text));
            }
        };
    };
    const auto splitDiv = [&](const char* menu, bool thisBlock, const char* pre) {
        workDialog(
            w, menu, "dlgSplitDiv",
            [=](QWidget* d) {
                if (thisBlock) {
                    auto* scope = control<QWidget>(d, "CSoptBlocks");
                    QRadioButton* first = scope->findChildren<QRadioButton*>().first();
                    first->setFocus();
                    QTest::keyClick(first, Qt::Key_T);
                }
                LotsWorld::type(d, "dtDate", QStringLiteral("01012006"));
                LotsWorld::type(d, "DblPreRatio", QLatin1String(pre));
                LotsWorld::type(d, "DblPostRatio", QStringLiteral("1"));
            },
            told);
    };
    if (command == QLatin1String("Buy") || command == QLatin1String("Reinvestment")) {
        workDialog(
            w, command == QLatin1String("Buy") ? "mnuBuyShares" : "mnuReinvest", "dlgBuyReinvest",
            typed({ { "dtDate", "05032004" }, { "CurrCostOfShares", "100" }, { "DblNumShares", "10" } }),
            told);
    } else if (command == QLatin1String("Modify Transaction of a purchase's date")) {
        modifyListed(w, QStringLiteral("Buy"), {},
                     { { QStringLiteral("dtDate"), QStringLiteral("03312004") } }, told);
    } else if (command == QLatin1String("Sell, oldest first")) {
        workDialog(w, "mnuSellShares", "dlgSellShares",
                   typed({ { "dtDate", "03202004" }, { "DblNumShares", "10" }, { "CurrSalePrice", "100" } }),
                   told);
    } else if (command == QLatin1String("Sell, picked block by block")) {
        workDialog(
            w, "mnuSellShares", "dlgSellShares",
            [](QWidget* d) {
                LotsWorld::type(d, "dtDate", QStringLiteral("03202004"));
                LotsWorld::click(d, "btnSelect");
                LotsWorld::type(d, "CurrSalePrice", QStringLiteral("100"));
            },
            [&] {
                w.expect("dlgSellSpecific", [](QWidget* pick) {
                    control<QTableWidget>(pick, "SSdgSharesLeft")->setCurrentCell(0, 0);
                    LotsWorld::click(pick, "btnAdd");
                    LotsWorld::click(pick, "btnOK");
                });
                w.expect("dlgNumShares", [](QWidget* prompt) {
                    auto* box = control<QLineEdit>(prompt, "DblNumShares");
                    box->setFocus();
                    box->selectAll();
                    QTest::keyClicks(box, QStringLiteral("10"));
                    QTest::keyClick(box, Qt::Key_Return);
                });
                told();
            });
    } else if (command == QLatin1String("Modify Entire Sell")) {
        w.selectBlock(QStringLiteral("03/15/2004-1"));
        Damaged::selectTransaction(QStringLiteral("Sell"));
        w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"), QString(),
                                        vbYesNo + vbQuestion, vbYes);
        workDialog(w, "mnuModEntireSell", "dlgSellShares", typed({ { "CurrSalePrice", "110" } }), told);
    } else if (command == QLatin1String("Stock Split, all blocks")) {
        splitDiv("mnuStockSplit", false, "2");
    } else if (command == QLatin1String("Stock Split, this block")) {
        splitDiv("mnuStockSplit", true, "2");
    } else if (command == QLatin1String("Stock Dividend, all blocks")) {
        splitDiv("mnuStockDividend", false, "0.1");
    } else if (command.startsWith(QLatin1String("Modify Entire Split"))) {
        // To March 1, when no block held shares, the split goes without a new one.
        const bool none = command.endsWith(QLatin1String("no block held shares"));
        w.selectBlock(QStringLiteral("03/15/2004-1"));
        Damaged::selectTransaction(QStringLiteral("Stock Split"));
        w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Split"), QStringLiteral("stock split"),
                                        vbYesNo + vbQuestion, vbYes);
        workDialog(w, "mnuModEntSplit", "dlgSplitDiv",
                   none ? typed({ { "dtDate", "03012004" } }) : typed({ { "DblPreRatio", "3" } }), [&] {
                       if (none) {
                           w.script.expectMsgBoxContaining(
                               QStringLiteral("Please Note!"),
                               QStringLiteral("No Stock Splits (or Dividends) were added."),
                               vbOKOnly + vbInformation, vbOK);
                       }
                       told();
                   });
    } else if (command == QLatin1String("Adjust Block")) {
        workDialog(w, "mnuAdjustBlock", "dlgAdjustBlock",
                   typed({ { "dtDate", "04052004" }, { "DblNumShares", "1" }, { "CurrCostBasis", "10" } }),
                   told);
    } else if (command == QLatin1String("Delete Block")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Block?"), QStringLiteral("04/01/2004-1"),
                                        vbYesNo + vbQuestion, vbYes);
        told();
        w.mainWindow()->RunCommand(QStringLiteral("mnuDeleteBlock"));
    } else if (command == QLatin1String("Add a Security")) {
        workDialog(w, "mnuSecurityAdd", "dlgAddModSec",
                   typed({ { "txtSymbol", "GAMM" }, { "txtSecName", "Gamma Fund" }, { "txtCusip", "333" } }),
                   told);
    } else {
        QFAIL(qPrintable(QStringLiteral("no command ") + command));
    }
}

} // namespace

void TestUnreadableRows::postsTellWhatTheyStored_data()
{
    QTest::addColumn<QString>("command"); // worked on Block 04/01/2004-1, which holds a sale of 04/02
    QTest::addColumn<QString>("damaged"); // "table|block|field|value": written over the table's row there
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("stored"); // counts what the post stores: 1 once it is stored
    QTest::addColumn<bool>("meanwhile"); // the row is written the moment the post is stored, not before
    QTest::addColumn<QString>("done"); // how the message starts

    const QString firstSale = QStringLiteral("Sell|03/15/2004-1|Shares|NULL");
    const QString laterSale = QStringLiteral("Sell|04/01/2004-1|Shares|NULL");
    const QString splitsDate = QStringLiteral("Split|03/15/2004-1|Date|'garbage'");
    const auto count = [](const char* condition) {
        return QStringLiteral("SELECT count(*) > 0 FROM %1").arg(QLatin1String(condition));
    };
    const QString newBlock = count("[Blocks] WHERE [Block ID] = '05/03/2004-1'");
    const QString newSale = count("[Sell] WHERE [Date] = '2004-03-20'");
    const QString newSplits = count("[Split] WHERE [Date] = '2006-01-01'");

    // What the post reads leaves the row out; the total of shares, or the look for missing splits,
    // meets it.
    QTest::newRow("Buy")
        << "Buy" << firstSale << 94 << newBlock << false
        << "The Buy of 10 shares on 05/03/2004 was stored in the file as Block 05/03/2004-1.";
    QTest::newRow("Reinvestment")
        << "Reinvestment" << firstSale << 94 << newBlock << false
        << "The Reinvestment of 10 shares on 05/03/2004 was stored in the file as Block 05/03/2004-1.";
    QTest::newRow("Buy, the missing splits looked for")
        << "Buy" << splitsDate << 13 << newBlock << false
        << "The Buy of 10 shares on 05/03/2004 was stored in the file as Block 05/03/2004-1.";
    QTest::newRow("Modify Transaction of a purchase's date, the missing splits looked for")
        << "Modify Transaction of a purchase's date" << splitsDate << 13
        << count("[Blocks] WHERE [Block ID] = '03/31/2004-1'") << false
        << "The modification was stored in the file.";
    // A sale of March 20 reads no block bought after it.
    QTest::newRow("Sell, oldest first") << "Sell, oldest first" << laterSale << 94 << newSale << false
                                        << "The Sell of 10 shares on 03/20/2004 was stored in the file.";
    QTest::newRow("Sell, picked block by block")
        << "Sell, picked block by block" << laterSale << 94 << newSale << false
        << "The Sell of 10 shares on 03/20/2004 was stored in the file.";
    QTest::newRow("Modify Entire Sell")
        << "Modify Entire Sell" << laterSale << 94 << count("[Sell] WHERE [Sale Price] = 1100000") << false
        << "The Sell of 03/17/2004 was replaced in the file by a Sell of 20 shares on 03/17/2004.";
    QTest::newRow("Adjust Block")
        << "Adjust Block" << firstSale << 94 << count("[Adjust] WHERE [Date] = '2004-04-05'") << false
        << "The Adjustment on 04/05/2004 was stored in the file, in Block 04/01/2004-1.";
    QTest::newRow("Delete Block")
        << "Delete Block" << firstSale << 94
        << QStringLiteral("SELECT count(*) = 0 FROM [Blocks] WHERE [Block ID] = '04/01/2004-1'") << false
        << "Block 04/01/2004-1 was deleted from the file, with all its transactions.";
    // Every row of the security counts a split, and any row that cannot be read stops it: only
    // another program's write after it is stored is left for the display to meet.
    QTest::newRow("Stock Split, all blocks")
        << "Stock Split, all blocks" << firstSale << 94 << newSplits << true
        << "The Stock Split (2 to 1) on 01/01/2006 was stored in the file.";
    QTest::newRow("Stock Split, this block")
        << "Stock Split, this block" << firstSale << 94 << newSplits << true
        << "The Stock Split (2 to 1) on 01/01/2006 was stored in the file.";
    QTest::newRow("Stock Dividend, all blocks")
        << "Stock Dividend, all blocks" << firstSale << 94 << newSplits << true
        << "The Stock Dividend (0.1 per 1) on 01/01/2006 was stored in the file.";
    QTest::newRow("Modify Entire Split")
        << "Modify Entire Split" << laterSale << 94 << count("[Split] WHERE [Pre Ratio] = 3") << true
        << "The Stock Split of 03/18/2004 was replaced in the file by a Stock Split (3 to 1) on 03/18/2004.";
    QTest::newRow("Modify Entire Split to a day when no block held shares")
        << "Modify Entire Split to a day when no block held shares" << laterSale << 94
        << QStringLiteral("SELECT count(*) = 0 FROM [Split]") << true
        << "The Stock Split of 03/18/2004 was removed from the file; no block held shares on 03/01/2004 "
           "for the new one.";
    // A row of another security that names no block is met by the new security's total.
    QTest::newRow("Add a Security") << "Add a Security"
                                    << "Sell|03/15/2004-1|Block No|99999" << 3201
                                    << count("[Security] WHERE [Sec Symbol] = 'GAMM'") << false
                                    << "The security GAMM was added to the portfolio Growth.";
}

// Each post is stored; the display after it meets a row of another block that cannot be read. The
// message says what the post stored, then names the row that could not be shown and its way out,
// once; nothing says that the post was not done.
void TestUnreadableRows::postsTellWhatTheyStored()
{
    QFETCH(QString, command);
    QFETCH(QString, damaged);
    QFETCH(int, error);
    QFETCH(QString, stored);
    QFETCH(bool, meanwhile);
    QFETCH(QString, done);

    Damaged w;
    const std::int32_t later = Damaged::blockNo(QStringLiteral("04/01/2004-1"));
    LotsWorld::setUp([&] { LotsWorld::addSell(later, QDate(2004, 4, 2), 100, -15, 0); });
    if (command == QLatin1String("Sell, picked block by block")) {
        Damaged::execute(
            QStringLiteral("UPDATE [Sell Method] SET [Sell Method] = 0 WHERE [Sec Symbol] = 'ALPH'"));
    }
    w.show(QStringLiteral("ALPH"));
    w.selectBlock(QStringLiteral("04/01/2004-1"));
    const QStringList row = damaged.split(QLatin1Char('|'));
    const QString table = row[0];
    const QString field = row[2];
    std::int32_t id = 0;
    const auto plant = [&] {
        id = w.plant(table, field, row[3], Damaged::blockNo(row[1]));
    };
    const auto holds = [&] {
        return Damaged::column(stored) == QStringList { "1" };
    };
    QTimer another;
    if (meanwhile) {
        another.setInterval(0);
        QObject::connect(&another, &QTimer::timeout, [&] {
            if (gwsMain->transactionLevel() == 0 && holds()) {
                another.stop();
                plant();
            }
        });
        another.start();
    } else {
        plant();
    }
    const qsizetype shownBefore = w.script.asked().size();

    workPost(w, command, [&] {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), done + QStringLiteral("\n\n"),
                                        vbOKOnly + vbExclamation, vbOK);
    });

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QVERIFY(holds());
    QVERIFY(id != 0);
    const QStringList errors = w.script.asked().mid(shownBefore).filter(QStringLiteral("Error Number"));
    QCOMPARE(errors.size(), 1);
    const QString shown = errors.first();
    QVERIFY2(shown.contains(QStringLiteral("Error Number:   %1\n").arg(error)), qPrintable(shown));
    const QString wanted = Damaged::place(table, QString::number(id), field);
    QVERIFY2(shown.contains(wanted), qPrintable(shown + QStringLiteral("\nwanted: ") + wanted));
    QVERIFY2(shown.contains(QLatin1String("could not be shown")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("not done")), qPrintable(shown));
    verifyWayOut(shown, table, field, row[1]);
    for (const char* dialog : { "dlgBuyReinvest", "dlgSellShares", "dlgSplitDiv", "dlgAdjustBlock",
                                "dlgModifyTrans", "dlgAddModSec" }) {
        QVERIFY2(!Forms::IsLoaded(QLatin1String(dialog)), dialog);
    }
}

void TestUnreadableRows::unreadableTypesListed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("listedAs");
    QTest::addColumn<QString>("command");
    for (const char* stored : { "NULL", "15", "'split'" }) {
        QTest::addRow("Split Type %s, Delete Transaction", stored)
            << "Split" << stored << "Split or Dividend (type unreadable)"
            << "mnuDeleteTrans";
        QTest::addRow("Buy Type %s, Modify Transaction", stored)
            << "Buy" << stored << "Purchase (type unreadable)"
            << "mnuModifyTrans";
    }
    QTest::newRow("Split Type 21.5, Modify Transaction") << "Split"
                                                         << "21.5"
                                                         << "Split or Dividend (type unreadable)"
                                                         << "mnuModifyTrans";
}

// A Buy or Split row whose Type is none the program knows is listed in its block all the same, so that
// the user can select it: Delete Transaction takes it out, and Modify names the way out.
void TestUnreadableRows::unreadableTypesListed()
{
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(QString, listedAs);
    QFETCH(QString, command);

    Damaged w;
    const std::int32_t id = w.plant(table, QStringLiteral("Type"), stored);
    const QStringList planted = Damaged::everything();
    w.show(QStringLiteral("ALPH"));
    QCOMPARE(listed().filter(listedAs).size(), 1);
    Damaged::selectTransaction(listedAs);
    if (command == QLatin1String("mnuDeleteTrans")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), listedAs, vbYesNo + vbQuestion,
                                        vbYes);
    } else {
        expectUnreadable(w, stored == QLatin1String("NULL") ? 94 : 13);
    }
    w.mainWindow()->RunCommand(command);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (command == QLatin1String("mnuDeleteTrans")) {
        QCOMPARE(tableRows(table).filter(QStringLiteral("%1|").arg(id)).size(), 0);
        QCOMPARE(Damaged::everything().size(), planted.size() - 1);
        QCOMPARE(listed().filter(listedAs).size(), 0);
        return;
    }
    const QString shown = w.script.asked().filter(QStringLiteral("Error Number")).value(0);
    QVERIFY2(shown.contains(Damaged::place(table, QString::number(id), QStringLiteral("Type"))),
             qPrintable(shown));
    verifyWayOut(shown, table, QStringLiteral("Type"));
    QCOMPARE(Damaged::everything(), planted);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgModifyTrans")));
}

QTEST_MAIN(TestUnreadableRows)
#include "test_unreadablerows.moc"
