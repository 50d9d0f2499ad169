/*
 * Checks that each lots write is all or nothing. A SQLite trigger made by refuse aborts one
 * statement of the write, and the whole file is compared before and after, each time read through
 * a fresh Workspace. The Failing fixture builds three ALPH blocks and keeps the file's path.
 * allOrNothing installs its row's trigger and snapshots the file. It then scripts the critical
 * Warning! box naming the failing function and runs the write. Finally it requires one process-end
 * call and an unchanged file.
 */
#include "core/datafiles/query.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "lots/dlgrollbackform.h"
#include "lots/f_mtrns.h"
#include "lots/f_rollbk.h"
#include "lots/f_sptdiv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/db/workspace.h"

#include <QTest>

// A write that fails part way, here by a trigger that refuses one row, leaves the taxpayer file as
// it was: the program reports the error and closes down, and the file read afresh holds nothing of
// the write.
namespace {

const QDate Mar15(2004, 3, 15);
const QDate June30(2004, 6, 30);

// ALPH: three blocks bought on March 15 with 100, 50 and 20 shares, each sold from on July 1; a
// dividend of June 30 on the first two.
struct Failing : LotsWorld
{
    Failing()
    {
        setUp([this] {
            for (int n = 1; n <= 3; ++n) {
                block << addBlock(alph, Mar15, n);
                addBuy(block.last(), Mar15, 10, 100, 100.0 / n, 0);
                addSell(block.last(), QDate(2004, 7, 1), 10, -1, 0);
                if (n < 3) {
                    // Only the first two blocks get the June 30 dividend, of 10 / n shares.
                    addSplit(block.last(), June30, 21, 0.1, 1, 10.0 / n);
                }
            }
        });
        show(QStringLiteral("ALPH"));
        // The path lets contentsNow open the same file apart from gdbClient.
        path = gdbClient.Name();
    }
    void refuse(const QString& trigger) const
    {
        // RAISE(ABORT) fails the statement the trigger matches, so the write meets the failure
        // part way.
        gdbClient.Execute(SqlStatement(QStringLiteral("CREATE TRIGGER refuse ") + trigger
                                       + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    }
    // Every row of the file's blocks, transactions and change log.
    static QStringList contents(Database& db)
    {
        QStringList all;
        // Each row is tagged with its table's letter and joined by bars, so one list compares all
        // the tables.
        for (const char* sql :
             { "SELECT 'B', * FROM [Blocks]", "SELECT 'b', * FROM [Buy]", "SELECT 's', * FROM [Sell]",
               "SELECT 'p', * FROM [Split]", "SELECT 'a', * FROM [Adjust]", "SELECT 'c', * FROM [Change]" }) {
            Recordset rs = db.OpenRecordset(SqlStatement(QLatin1String(sql)), dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList fields;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    fields << rs.Fields(i).toStringOrEmpty();
                }
                all << fields.join(QLatin1Char('|'));
            }
        }
        return all;
    }
    QStringList contentsNow() const
    {
        // A separate workspace opens the file again, so the snapshot comes from the file rather
        // than gdbClient's connection.
        Workspace fresh;
        Database db = fresh.OpenDatabase(path);
        const QStringList all = contents(db);
        db.Close();
        return all;
    }
    QList<std::int32_t> block;
    QString path;
};

} // namespace

class TestLotsFailures : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void allOrNothing_data();
    void allOrNothing();
};

void TestLotsFailures::allOrNothing_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("location");

    QTest::newRow("a buy's block and buy row") << "buy"
                                               << "BEFORE INSERT ON [Buy]"
                                               << "AddBuy";
    QTest::newRow("a purchase moved: its block, its log") << "modify"
                                                          << "BEFORE UPDATE ON [Buy]"
                                                          << "ModifyBuy";
    QTest::newRow("a transaction and its emptied block") << "delete"
                                                         << "BEFORE DELETE ON [Blocks]"
                                                         << "DeleteTransaction";
    // The highest block number is the third block's, so the split's rows for the first two blocks
    // come before the failure.
    QTest::newRow("a split over every block, failing at the third")
        << "split"
        << "BEFORE INSERT ON [Split] WHEN NEW.[Block No] = (SELECT max([Block No]) FROM [Blocks])"
        << "AddAllSplitDivs";
    // Only the replacing dividend has pre 0.2, so the trigger passes over the stored rows of 0.1
    // and fails the new ones.
    QTest::newRow("a whole dividend replaced") << "dividend"
                                               << "BEFORE INSERT ON [Split] WHEN NEW.[Pre Ratio] = 0.2"
                                               << "AddAllSplitDivs";
    // The trigger matches the block numbered one above the lowest, so the first block's sales are
    // deleted before the failure.
    QTest::newRow("a rollback over every block, failing at the second")
        << "rollback"
        << "BEFORE DELETE ON [Sell] WHEN OLD.[Block No] = (SELECT min([Block No]) + 1 FROM [Blocks])"
        << "RollBackTrans";
}

void TestLotsFailures::allOrNothing()
{
    QFETCH(QString, write);
    QFETCH(QString, trigger);
    QFETCH(QString, location);

    Failing w;
    if (write == QLatin1String("delete")) {
        // The third block keeps its purchase alone.
        gdbClient.Execute(
            SqlStatement(QStringLiteral("DELETE FROM [Sell] WHERE [Block No] = %1").arg(w.block[2])));
        // The bookmark goes on that block so DeleteTransaction acts on it.
        w.selectBlock(QStringLiteral("03/15/2004-3"));
    }
    w.refuse(trigger);
    const QStringList before = w.contentsNow();
    if (write == QLatin1String("delete")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Delete Transaction?"), QString(),
                                        vbYesNo + vbQuestion, vbYes);
    }
    // Every write must end in the critical Warning! whose Location names its function.
    w.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("Location:           ") + location, vbOKOnly + vbCritical,
                                    vbOK);

    if (write == QLatin1String("buy")) {
        QString blockID;
        QVERIFY(!AddBuy(w.alph, blockID, 10, June30, Currency::fromWhole(5), 1, Currency(), QString()));
    } else if (write == QLatin1String("modify")) {
        QVERIFY(ModifyBuy(QStringLiteral("Growth"), w.alph, 1, June30, Currency::fromWhole(7), Currency(),
                          100, QString())
                == ModifyEnd::NotModified);
    } else if (write == QLatin1String("delete")) {
        DeleteTransaction();
    } else if (write == QLatin1String("split")) {
        QVERIFY(!AddAllSplitDivs(11, June30.addDays(1), 2, 1, QString(), 1, 0));
    } else if (write == QLatin1String("dividend")) {
        QVERIFY(!AddAllSplitDivs(21, June30, 0.2, 1, QString(), 1, 0, SplitDivEvent { w.alph, June30, 21 }));
    } else {
        // RollBackTrans reads the date, the sales choice and the blocks option from the dialog's
        // controls.
        Forms::SetText(dlgRollbackForm::dtDate, QStringLiteral("06/30/2004"));
        Forms::SetChecked(dlgRollbackForm::chkSells, true);
        Forms::SetValue(dlgRollbackForm::CSoptBlocks, 1);
        QVERIFY(!RollBackTrans(June30));
    }

    // The failure shuts the program down exactly once.
    QCOMPARE(w.script.endProcessCalls(), 1);
    QCOMPARE(w.contentsNow(), before);
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestLotsFailures)
#include "test_lotsfailures.moc"
