// Another program takes a data file from under the program: it removes it, renames a copy over it,
// or copies another taxpayer's file over it in place. Every writer of the taxpayer file and of the
// central file, driven as a user drives it, refuses with nothing written and the program going on,
// and works again once the file is opened again.

#include "core/datafiles/db_cent.h"
#include "core/lockedpost.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/dlgrollbackform.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "mainwin/taxpayerforms.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "sales/db_meth.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell2.h"
#include "saleworld.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace Gui;

namespace {

const QDate Bought(2004, 1, 5);

// SMITH's file, opened through the Open Taxpayer dialog as a user opens it, with ALPH shown: a block
// of 20 shares bought on January 5, 2004, adjusted on February 1, 2 of them sold on March 1.
struct TakenWorld : SaleWorld
{
    TakenWorld()
    {
        gdbCentral.Execute(SqlStatement(
            QStringLiteral("INSERT INTO Clients ([Client Name], [Sort Name], [Client Code], [File "
                           "Name]) VALUES ('John Smith', 'Smith, John', 'SMITH', 'SMIT0101.mdb')")));
        addCentral(QStringLiteral("DELT"), QStringLiteral("Delta Fund"), QStringLiteral("444"));
        setUp([this] {
            block = buy(alph, Bought, 20);
            addAdjust(block, QDate(2004, 2, 1), 0, 1);
            addSell(block, QDate(2004, 3, 1), 20, -2, 0);
        });
        others = othersFile();
        openTaxpayer();
    }

    // Another taxpayer's file, begun as a copy of SMITH's.
    static QString othersFile()
    {
        const QString path = gsTaxpayerPath + QStringLiteral("OTHE0101.mdb");
        QFile::copy(gdbClient.Name(), path);
        Workspace ws(QStringLiteral("Other"));
        Database other = ws.OpenDatabase(path);
        other.Execute(SqlStatement(QStringLiteral("UPDATE Client SET [Client Code] = 'OTH01', [Client Name] "
                                                  "= 'Other Taxpayer', [Sort Name] = 'Other'")));
        return path;
    }

    // Open Taxpayer, then the portfolio Growth and ALPH in it, as the user chooses them.
    void openTaxpayer()
    {
        script.expectModal(QStringLiteral("dlgOpenClient"), [](QObject* d) {
            QTest::keyClick(control<QTableView>(d, "SSdgClients"), Qt::Key_Return);
            return 1;
        });
        trigger("mnuFileOpenClient");
        script.expectModal(QStringLiteral("dlgOpenDelPort"), [](QObject* d) {
            QTest::keyClick(control<QTableView>(d, "SSdgPortfolios"), Qt::Key_Return);
            return 1;
        });
        trigger("mnuPortfolioOpen");
        show(QStringLiteral("ALPH"));
    }

    // What another program does to the file at path.
    void take(const QString& path, const QString& how) const
    {
        if (how == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        } else if (how == QLatin1String("replaced")) {
            const QString copy = path + QStringLiteral(".copy");
            QVERIFY(QFile::copy(path, copy));
            QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
                     0);
        } else {
            // In place: the file keeps its inode.
            QFile others(this->others);
            QFile target(path);
            QVERIFY(others.open(QIODevice::ReadOnly));
            QVERIFY(target.open(QIODevice::ReadWrite | QIODevice::Truncate));
            if (how == QLatin1String("copied over")) {
                QVERIFY(target.write(others.readAll()) > 0);
            } else if (how == QLatin1String("overwritten")) {
                QVERIFY(target.write(QByteArray(8192, '\x5a')) > 0);
            } else {
                QCOMPARE(how, QStringLiteral("emptied"));
            }
        }
    }

    // A second name of the file at path, which keeps the file the program opened whatever another
    // program does to the path.
    static QString heldBy(const QString& path)
    {
        const QString second = path + QStringLiteral(".held");
        return ::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0
            ? second
            : QString();
    }

    std::int32_t block = 0;
    QString others;
};

QByteArray bytesAt(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table of an open file.
QStringList rowsHeld(Database& file)
{
    QStringList all;
    for (const QString& table : file.TableNames()) {
        for (Recordset rs = file.OpenRecordset(
                 SqlStatement(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table)),
                 dbOpenSnapshot);
             !rs.Eof(); rs.MoveNext()) {
            QStringList fields { table };
            for (int i = 0; i < rs.fieldCount(); ++i) {
                fields << rs.Fields(i).toStringOrEmpty();
            }
            all << fields.join(QLatin1Char('|'));
        }
    }
    return all;
}

// The same as a reader of its own finds them at the path; none when no file is there.
QStringList rowsAt(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return {};
    }
    Workspace ws(QStringLiteral("Reader"));
    Database file = ws.OpenDatabase(path, false, true);
    return rowsHeld(file);
}

void expectBox(TakenWorld& w, const QString& title, int style, int answer)
{
    w.script.expectMsgBoxContaining(title, QString(), style, answer);
}

void expectRefusal(TakenWorld& w, const std::optional<PostBox>& refusal)
{
    if (refusal) {
        w.script.expectMsgBox(refusal->title, refusal->text, refusal->style, vbOK);
    }
}

// A dialog the writer shows: filled by fill, then OK; left with Cancel when it stays up.
void dialog(TakenWorld& w, const char* name, std::function<void(QWidget*)> fill)
{
    w.expect(name, [=](QWidget* d) {
        fill(d);
        LotsWorld::click(d, "btnOK");
        if (Forms::IsLoaded(QLatin1String(name)) && d->isVisible()) {
            LotsWorld::click(d, "btnCancel");
        }
    });
}

// A dialog shown again with what was entered, once its writer refused: left with Cancel.
void cancelAgain(TakenWorld& w, const std::optional<PostBox>& refusal, const char* name)
{
    if (refusal) {
        w.expect(name, [](QWidget* d) { LotsWorld::click(d, "btnCancel"); });
    }
}

void setText(QWidget* d, const char* box, const QString& text)
{
    control<QLineEdit>(d, box)->setText(text);
}

// A box of the security panel typed into and left, as a user saves it.
void typeIntoPanel(TakenWorld& w, const char* box, const QString& text)
{
    QVERIFY(activate(w.mainWindow()));
    auto* edit = w.find<QLineEdit>(box);
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The writers whose window reads the file before it asks anything: refused as they open.
bool refusedAsItOpens(const QString& writer, bool central)
{
    static const QStringList ofTaxpayer { "delete portfolio", "modify transaction", "modify whole sale",
                                          "rollback" };
    static const QStringList ofCentral { "add new symbol", "symbols file", "symbols file modify",
                                         "symbols file delete" };
    return (central ? ofCentral : ofTaxpayer).contains(writer);
}

// Opens such a writer as a user does.
void openWriter(TakenWorld& w, const QString& writer)
{
    if (writer == QLatin1String("modify portfolio")) {
        trigger("mnuPortfolioModify");
    } else if (writer == QLatin1String("delete portfolio")) {
        trigger("mnuPortfolioDelete");
    } else if (writer == QLatin1String("modify transaction")) {
        LotsWorld::selectTransaction(QStringLiteral("Adjustment"));
        trigger("mnuModifyTrans");
    } else if (writer == QLatin1String("modify whole sale")) {
        LotsWorld::selectTransaction(QStringLiteral("Sell"));
        w.mainWindow()->RunCommand(QStringLiteral("mnuModEntireSell"));
    } else if (writer == QLatin1String("add new symbol")) {
        trigger("mnuSecurityAdd");
    } else if (writer == QLatin1String("rollback")) {
        trigger("mnuRollback");
    } else {
        trigger("mnuFileSecSymbol");
    }
}

// Runs the writer as a user does; refusal is the box it must end with, none when it must write.
void runWriter(TakenWorld& w, const QString& writer, bool central, const std::optional<PostBox>& refusal)
{
    if (refusal && refusedAsItOpens(writer, central)) {
        expectRefusal(w, refusal);
        openWriter(w, writer);
    } else if (writer == QLatin1String("new portfolio")) {
        dialog(w, "dlgNewModPort", [](QWidget* d) { setText(d, "txtPortName", QStringLiteral("Bonds")); });
        expectRefusal(w, refusal);
        cancelAgain(w, refusal, "dlgNewModPort");
        trigger("mnuPortfolioNew");
    } else if (writer == QLatin1String("modify portfolio")) {
        dialog(w, "dlgNewModPort", [](QWidget* d) { setText(d, "txt2ndLine", QStringLiteral("IRA")); });
        expectRefusal(w, refusal);
        cancelAgain(w, refusal, "dlgNewModPort");
        trigger("mnuPortfolioModify");
    } else if (writer == QLatin1String("delete portfolio")) {
        w.expect("dlgOpenDelPort", [&](QWidget* d) {
            clickRow(d, "SSdgPortfolios", 1);
            expectBox(w, QStringLiteral("Delete Portfolio?"), vbYesNo + vbQuestion, vbYes);
            expectRefusal(w, refusal);
            LotsWorld::click(d, "btnDelete");
            LotsWorld::click(d, "btnClose");
        });
        trigger("mnuPortfolioDelete");
    } else if (writer == QLatin1String("add security") || writer == QLatin1String("add new symbol")) {
        const bool known = writer == QLatin1String("add security");
        dialog(w, "dlgAddModSec", [known](QWidget* d) {
            setText(d, "txtSymbol", known ? QStringLiteral("DELT") : QStringLiteral("GAMM"));
            setText(d, "txtSecName", known ? QStringLiteral("Delta Fund") : QStringLiteral("Gamma Fund"));
        });
        if (!known) {
            expectBox(w, QStringLiteral("Item not entered"), vbYesNo + vbQuestion, vbYes);
        }
        expectRefusal(w, refusal);
        cancelAgain(w, refusal, "dlgAddModSec");
        trigger("mnuSecurityAdd");
    } else if (writer == QLatin1String("delete security")) {
        expectBox(w, QStringLiteral("Delete Security?"), vbYesNo + vbExclamation, vbYes);
        expectRefusal(w, refusal);
        trigger("mnuSecurityDelete");
    } else if (writer == QLatin1String("security's line")) {
        expectRefusal(w, refusal);
        typeIntoPanel(w, "txt2ndLine", QStringLiteral("Core"));
    } else if (writer == QLatin1String("security's name") || writer == QLatin1String("security's CUSIP")) {
        const bool name = writer == QLatin1String("security's name");
        expectBox(w,
                  name ? QStringLiteral("Name has been changed!") : QStringLiteral("CUSIP has been changed!"),
                  vbYesNo + vbExclamation, vbYes);
        expectRefusal(w, refusal);
        typeIntoPanel(w, name ? "txtSecName" : "txtSecCusip", QStringLiteral("Renamed"));
    } else if (writer == QLatin1String("sell method in the sale")) {
        w.expectSaleDialog([&](QDialog* d) {
            Forms::SetCaption(dlgSellSharesForm::SScboSellMethod, QStringLiteral("Specific Identification"));
            expectBox(w, QStringLiteral("Sell Method changed!"), vbYesNo + vbQuestion, vbYes);
            expectBox(w, QStringLiteral("Sell Method Changed"), vbOKOnly + vbInformation, vbOK);
            expectRefusal(w, refusal);
            SellMethodChange();
            SaleWorld::click(d, "btnCancel");
        });
        trigger("mnuSellShares");
    } else if (writer == QLatin1String("change method")) {
        expectBox(w, QStringLiteral("Change Method?"), vbYesNo + vbQuestion, vbYes);
        w.expect("dlgMethod", [](QWidget* d) {
            QTest::keyClick(control<QWidget>(d, "CSoptMethod")->findChildren<QRadioButton*>().first(), 'd');
            LotsWorld::click(d, "CSbtnOK");
        });
        expectRefusal(w, refusal);
        trigger("mnuChangeMethod");
    } else if (writer == QLatin1String("sale")) {
        w.expectSaleDialog([](QDialog* d) {
            SaleWorld::fill(QStringLiteral("06/01/2004"), QStringLiteral("5"), QStringLiteral("100"),
                            QStringLiteral("0"));
            SaleWorld::click(d, "btnOK");
            if (Forms::IsLoaded(QStringLiteral("dlgSellShares"))) {
                SaleWorld::click(d, "btnCancel");
            }
        });
        expectRefusal(w, refusal);
        trigger("mnuSellShares");
    } else if (writer == QLatin1String("buy")) {
        dialog(w, "dlgBuyReinvest", [](QWidget* d) {
            setText(d, "dtDate", QStringLiteral("03/15/2004"));
            setText(d, "CurrCostOfShares", QStringLiteral("50"));
            setText(d, "DblNumShares", QStringLiteral("5"));
        });
        expectRefusal(w, refusal);
        trigger("mnuBuyShares");
    } else if (writer == QLatin1String("adjust")) {
        dialog(w, "dlgAdjustBlock", [](QWidget* d) {
            setText(d, "dtDate", QStringLiteral("05/15/2004"));
            setText(d, "DblNumShares", QStringLiteral("1"));
            setText(d, "CurrCostBasis", QStringLiteral("0"));
        });
        expectRefusal(w, refusal);
        trigger("mnuAdjustBlock");
    } else if (writer == QLatin1String("split")) {
        dialog(w, "dlgSplitDiv", [](QWidget* d) {
            setText(d, "dtDate", QStringLiteral("06/30/2004"));
            setText(d, "DblPreRatio", QStringLiteral("2"));
            setText(d, "DblPostRatio", QStringLiteral("1"));
        });
        expectRefusal(w, refusal);
        trigger("mnuStockSplit");
    } else if (writer == QLatin1String("modify transaction")) {
        LotsWorld::selectTransaction(QStringLiteral("Adjustment"));
        dialog(w, "dlgModifyTrans", [](QWidget* d) { setText(d, "txtNotes", QStringLiteral("noted")); });
        expectBox(w, QStringLiteral("Modify Transaction?"), vbYesNo + vbQuestion, vbYes);
        expectRefusal(w, refusal);
        trigger("mnuModifyTrans");
    } else if (writer == QLatin1String("delete transaction")) {
        LotsWorld::selectTransaction(QStringLiteral("Adjustment"));
        expectBox(w, QStringLiteral("Delete Transaction?"), vbYesNo + vbQuestion, vbYes);
        expectRefusal(w, refusal);
        trigger("mnuDeleteTrans");
    } else if (writer == QLatin1String("rollback")) {
        expectBox(w, QStringLiteral("Warning!"), vbOKCancel + vbExclamation, vbOK);
        dialog(w, "dlgRollback", [](QWidget* d) {
            setText(d, "dtDate", QStringLiteral("01/10/2004"));
            Forms::SetChecked(dlgRollbackForm::chkAdjusts, true);
        });
        expectRefusal(w, refusal);
        trigger("mnuRollback");
    } else if (writer == QLatin1String("delete block")) {
        expectBox(w, QStringLiteral("Delete Block?"), vbYesNo + vbQuestion, vbYes);
        expectRefusal(w, refusal);
        trigger("mnuDeleteBlock");
    } else if (writer == QLatin1String("modify taxpayer")) {
        dialog(w, "dlgNewModClient",
               [](QWidget* d) { setText(d, "txtClientName", QStringLiteral("John Q. Smith")); });
        expectRefusal(w, refusal);
        trigger("mnuFileModifyClient");
    } else if (writer == QLatin1String("new taxpayer")) {
        dialog(w, "dlgNewModClient", [](QWidget* d) {
            setText(d, "txtClientName", QStringLiteral("Jane Roe"));
            setText(d, "txtClientCode", QStringLiteral("ROE01"));
        });
        expectRefusal(w, refusal);
        trigger("mnuFileNewClient");
    } else if (writer == QLatin1String("symbols file")) {
        w.expect("dlgSecSymbol", [&](QWidget* d) {
            dialog(w, "dlgAddModSec", [](QWidget* a) {
                setText(a, "txtSymbol", QStringLiteral("GAMM"));
                setText(a, "txtSecName", QStringLiteral("Gamma Fund"));
            });
            expectBox(w, QStringLiteral("Item not entered"), vbYesNo + vbQuestion, vbYes);
            expectRefusal(w, refusal);
            cancelAgain(w, refusal, "dlgAddModSec");
            LotsWorld::click(d, "btnAdd");
            LotsWorld::click(d, "btnClose");
        });
        trigger("mnuFileSecSymbol");
    } else if (writer == QLatin1String("symbols file modify")
               || writer == QLatin1String("symbols file delete")) {
        const bool modify = writer == QLatin1String("symbols file modify");
        w.expect("dlgSecSymbol", [&, modify](QWidget* d) {
            clickRow(d, "SSdgSecurities", 2);
            if (modify) {
                expectBox(w, QStringLiteral("Modify Security?"), vbYesNo + vbQuestion, vbYes);
                dialog(w, "dlgAddModSec",
                       [](QWidget* a) { setText(a, "txtSecName", QStringLiteral("Delta II")); });
                expectRefusal(w, refusal);
                cancelAgain(w, refusal, "dlgAddModSec");
                LotsWorld::click(d, "btnModify");
            } else {
                expectBox(w, QStringLiteral("Delete Security?"), vbYesNo + vbExclamation, vbYes);
                expectRefusal(w, refusal);
                LotsWorld::click(d, "btnDelete");
            }
            LotsWorld::click(d, "btnClose");
        });
        trigger("mnuFileSecSymbol");
    } else if (writer == QLatin1String("modify whole sale")) {
        LotsWorld::selectTransaction(QStringLiteral("Sell"));
        expectBox(w, QStringLiteral("Modify Entire Sell?"), vbYesNo + vbQuestion, vbYes);
        w.expectSaleDialog([](QDialog* d) {
            SaleWorld::fill(QString(), QString(), QStringLiteral("12"), QString());
            SaleWorld::click(d, "btnOK");
            if (Forms::IsLoaded(QStringLiteral("dlgSellShares"))) {
                SaleWorld::click(d, "btnCancel");
            }
        });
        expectRefusal(w, refusal);
        // The item is offered while the transaction list has the focus on a sale.
        w.mainWindow()->RunCommand(QStringLiteral("mnuModEntireSell"));
    } else if (writer == QLatin1String("usage count")) {
        expectRefusal(w, refusal);
        AddUsage(gdbCentral);
    } else {
        QFAIL(qPrintable(writer));
    }
}

// Runs a reader of the taxpayer file as a user does, the refusal expected where it reads.
void runReader(TakenWorld& w, const QString& reader, const PostBox& refusal)
{
    if (reader == QLatin1String("portfolio list")) {
        expectRefusal(w, refusal);
        trigger("mnuPortfolioOpen");
    } else if (reader == QLatin1String("security panel")) {
        expectRefusal(w, refusal);
        clickRow(w.mainWindow(), QStringLiteral("SSdgSecList"), 1);
    } else if (reader == QLatin1String("share lookup")) {
        w.expectSaleDialog([&](QDialog* d) {
            expectRefusal(w, refusal);
            SaleWorld::click(d, "btnSelect");
            SaleWorld::click(d, "btnCancel");
        });
        trigger("mnuSellShares");
    } else if (reader == QLatin1String("transactions, then rollback")) {
        expectRefusal(w, refusal);
        w.show(QStringLiteral("ALPH"));
        // The list the refusal left empty is no reason to say there is nothing to roll back.
        expectRefusal(w, refusal);
        trigger("mnuRollback");
    } else {
        QFAIL(qPrintable(reader));
    }
}

} // namespace

class TestTakenFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTaxpayerForms(); }
    void init() { failOnQtWarnings(); }
    void writersRefuse_data();
    void writersRefuse();
    void readersRefuse_data();
    void readersRefuse();
    void anotherTaxpayersFileIsNotOpened_data();
    void anotherTaxpayersFileIsNotOpened();
};

void TestTakenFiles::writersRefuse_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file"); // "taxpayer" or "central": the one another program takes
    QTest::addColumn<QString>("how");
    const char* ofTaxpayer[] = { "new portfolio",
                                 "modify portfolio",
                                 "delete portfolio",
                                 "add security",
                                 "add new symbol",
                                 "delete security",
                                 "security's line",
                                 "sell method in the sale",
                                 "change method",
                                 "sale",
                                 "buy",
                                 "adjust",
                                 "split",
                                 "modify transaction",
                                 "delete transaction",
                                 "rollback",
                                 "delete block",
                                 "modify whole sale",
                                 "modify taxpayer" };
    for (const char* writer : ofTaxpayer) {
        for (const char* how : { "removed", "replaced", "copied over", "emptied", "overwritten" }) {
            QTest::addRow("%s, the taxpayer's file %s", writer, how) << writer << "taxpayer" << how;
        }
    }
    const char* ofCentral[] = { "add new symbol",  "security's name",     "security's CUSIP",
                                "symbols file",    "symbols file modify", "symbols file delete",
                                "modify taxpayer", "new taxpayer",        "usage count" };
    for (const char* writer : ofCentral) {
        for (const char* how : { "removed", "replaced", "emptied", "overwritten" }) {
            QTest::addRow("%s, the central file %s", writer, how) << writer << "central" << how;
        }
    }
}

// The file goes before the writer starts. It refuses, naming the file and what to do, with nothing
// written to either file, whether the program's open file or what lies at the path; the program goes
// on. Once a copy renamed over it is opened again (the program started again, for the central
// file), the writer writes.
void TestTakenFiles::writersRefuse()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(QString, how);

    TakenWorld w;
    const bool central = file == QLatin1String("central");
    const QString path = central ? gdbCentral.Name() : gdbClient.Name();
    const QString held = TakenWorld::heldBy(path);
    QVERIFY(!held.isEmpty());
    w.take(path, how);
    const QByteArray atPath = bytesAt(path);
    const QByteArray heldBytes = bytesAt(held);
    const QStringList otherFile = central ? rowsAt(gdbClient.Name()) : rowsAt(gdbCentral.Name());

    runWriter(w, writer, central, central ? CentralFileReplacedRefusal(path) : FileReplacedRefusal(path));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(gwsMain->transactionLevel(), 0);
    QCOMPARE(bytesAt(path), atPath);
    QCOMPARE(bytesAt(held), heldBytes);
    QCOMPARE(central ? rowsAt(gdbClient.Name()) : rowsAt(gdbCentral.Name()), otherFile);
    if (how != QLatin1String("replaced")) {
        return; // nothing there to open again as this taxpayer's
    }

    if (central) {
        CloseCDB();
        OpenCDB(gsCentralFile);
    }
    w.openTaxpayer();
    const QStringList before = rowsAt(path);
    runWriter(w, writer, central, std::nullopt);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QVERIFY(rowsAt(path) != before);
}

void TestTakenFiles::readersRefuse_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("how");
    for (const char* reader :
         { "portfolio list", "security panel", "share lookup", "transactions, then rollback" }) {
        for (const char* how : { "removed", "replaced", "copied over", "emptied", "overwritten" }) {
            QTest::addRow("%s, the taxpayer's file %s", reader, how) << reader << how;
        }
    }
}

// The file goes while the taxpayer is open. What reads it to fill a list or a dialog says that the file
// was removed or replaced and what to do, as the writers do, instead of showing another file's rows
// or telling that there is nothing there; the program goes on, and nothing is written.
void TestTakenFiles::readersRefuse()
{
    QFETCH(QString, reader);
    QFETCH(QString, how);

    TakenWorld w;
    w.setMethod(QStringLiteral("ALPH"), SELL_SPECIFIC_ID);
    const QString path = gdbClient.Name();
    const QString held = TakenWorld::heldBy(path);
    QVERIFY(!held.isEmpty());
    w.take(path, how);
    const QByteArray atPath = bytesAt(path);
    const QByteArray heldBytes = bytesAt(held);
    const QByteArray central = bytesAt(gdbCentral.Name());

    runReader(w, reader, FileReplacedRefusal(path));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(gwsMain->transactionLevel(), 0);
    QCOMPARE(bytesAt(path), atPath);
    QCOMPARE(bytesAt(held), heldBytes);
    QCOMPARE(bytesAt(gdbCentral.Name()), central);
}

void TestTakenFiles::anotherTaxpayersFileIsNotOpened_data()
{
    QTest::addColumn<QString>("whose"); // "listed" taxpayer's, or "nobody's" code
    QTest::addColumn<bool>("backup"); // SMITH's file has a .bak beside it
    QTest::addColumn<int>("answer"); // to the question about a code nobody has
    QTest::newRow("a listed taxpayer's: told whose, not opened") << "listed" << false << 0;
    QTest::newRow("a listed taxpayer's, a backup beside: told which") << "listed" << true << 0;
    QTest::newRow("a code nobody has, No: not opened") << "nobody's" << false << int(vbNo);
    QTest::newRow("a code nobody has, Yes: taken as this taxpayer's") << "nobody's" << false << int(vbYes);
}

// Another taxpayer's file copied over the open one in place; the user closes the taxpayer and opens it
// again, as the writers' refusal says. The file is never relabelled without the user's word: another
// listed taxpayer's records are not opened as this one's, and the user is told whose they are and how
// to get this taxpayer's back; a code no taxpayer has is taken only when the user says so.
void TestTakenFiles::anotherTaxpayersFileIsNotOpened()
{
    QFETCH(QString, whose);
    QFETCH(bool, backup);
    QFETCH(int, answer);

    TakenWorld w;
    const QString path = gdbClient.Name();
    if (whose == QLatin1String("listed")) {
        gdbCentral.Execute(SqlStatement(QStringLiteral(
            "INSERT INTO Clients ([Client Name], [Sort Name], [Client Code], [File Name]) VALUES ('Other "
            "Taxpayer', 'Other', 'OTH01', 'OTHE0101.mdb')")));
    }
    if (backup) {
        QVERIFY(QFile::copy(path, gsTaxpayerPath + QStringLiteral("SMIT0101.bak")));
    }
    w.take(path, QStringLiteral("copied over"));
    const QByteArray taken = bytesAt(path);
    trigger("mnuFileCloseClient");

    w.script.expectModal(QStringLiteral("dlgOpenClient"), [](QObject* d) {
        auto* list = control<QTableView>(d, "SSdgClients");
        const QModelIndexList smith
            = list->model()->match(list->model()->index(0, 1), Qt::DisplayRole, QStringLiteral("SMITH"));
        CHECK_VERIFY(smith.size() == 1);
        clickRow(d, QStringLiteral("SSdgClients"), smith.first().row());
        QTest::keyClick(list, Qt::Key_Return);
        return 1;
    });
    const QString opening
        = QStringLiteral("The file of the taxpayer John Smith (taxpayer code SMITH), ") + path;
    if (whose == QLatin1String("listed")) {
        w.script.expectMsgBox(
            QStringLiteral("Another Taxpayer's File"),
            opening
                + QStringLiteral(
                    ", holds the records of the taxpayer Other Taxpayer (taxpayer code OTH01): that "
                    "taxpayer's file was copied over it. It was not opened, and nothing in it was "
                    "changed. To get the records of John Smith back, put in place of SMIT0101.mdb ")
                + (backup ? QStringLiteral("its backup SMIT0101.bak in the same folder, which Compress and "
                                           "Repair made, or ")
                          : QString())
                + QStringLiteral(
                    "a copy of the taxpayer's own file from your backups (File > Restore Taxpayer "
                    "From Disk names the folder). No taxpayer is open."),
            vbOKOnly + vbExclamation, vbOK);
    } else {
        w.script.expectMsgBox(
            QStringLiteral("Another Taxpayer's File?"),
            opening
                + QStringLiteral(
                    ", holds the records of Other Taxpayer with the taxpayer code OTH01, which no "
                    "taxpayer in the Security Symbols File has. Are these the records of John "
                    "Smith? Yes gives the file this taxpayer's name, sort name and code; No leaves "
                    "the file as it is and opens no taxpayer."),
            vbYesNo + vbQuestion + vbDefaultButton2, answer);
    }
    trigger("mnuFileOpenClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (answer != vbYes) {
        QCOMPARE(bytesAt(path), taken);
        QVERIFY(!gdbClient.isOpen());
        QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
        return;
    }
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")), QStringLiteral("John Smith"));
    Recordset own = gdbClient.OpenRecordset(QStringLiteral("Client"), dbOpenSnapshot);
    QCOMPARE(own[QStringLiteral("Client Code")].toString() + QLatin1Char('|')
                 + own[QStringLiteral("Client Name")].toString() + QLatin1Char('|')
                 + own[QStringLiteral("Sort Name")].toString(),
             QStringLiteral("SMITH|John Smith|Smith, John"));
}

QTEST_MAIN(TestTakenFiles)
#include "test_takenfiles.moc"
