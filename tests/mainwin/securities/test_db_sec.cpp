/*
 * Tests the security procedures of the taxpayer and central files: adding a security to a
 * portfolio or only to the central file, changing its CUSIP, name or optional second line,
 * deleting it and adding sell method rows. Each case starts from World, registers the message
 * boxes it expects with their answers on the scripted seam, calls one procedure, then requires no
 * script mismatches and compares the central rows, the holdings and the sell methods with lists
 * built from the "Before" snapshots through plus.
 */
#include "core/datafiles/db_cent.h"
#include "core/shell/lq1.h"
#include "mainwin/db_sec.h"
#include "mainwin/secdisp.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"
#include "secfiles.h"
#include "support/fakemainwindow.h"
#include "support/holdings.h"

#include <QTest>

namespace {

// The message texts below are compared against what the procedures show, so a change in wording
// must be made in both places.
const QString AlreadyInPortfolio = QStringLiteral(
    "The Security you wish to add already exists in this Portfolio, therefore it can not be "
    "added again. If you wish to purchase Shares for this Security, click on the icon for the "
    "Security and click the 'Buy' button.");
const QString NameQuestion
    = QStringLiteral("The Security Name you entered already exists in another Security. If you still want to "
                     "use this name click OK, otherwise click Cancel.");
const QString CusipQuestion = QStringLiteral(
    "The CUSIP you entered already exists in another Security. If you still want to use this "
    "CUSIP click OK, otherwise click Cancel.");
const QString NotFound
    = QStringLiteral("The Security you have specified can't be found. You may need to Add it again.");

// Both %1 places take the same word; changed("CUSIP") says "the Security CUSIP" and "the CUSIP
// will be left as it was".
QString changed(const QString& what)
{
    return QStringLiteral(
               "You have changed the Security %1. This will change it for all Securities in all "
               "Taxpayer Files.\nIf you want to do this click YES, otherwise click NO and the %1 will "
               "be left as it was.")
        .arg(what);
}

// Growth holds ALPH (FIFO) and GONE, whose symbol the central file lost; Income holds BETA (average
// cost). BETA has no CUSIP.
struct World : SecFiles
{
    // GONE is added to Growth without a central row, with the default line " " and sell method
    // 255; the portfolio is left open on Growth, which the AddSec cases name.
    World()
        : SecFiles()
    {
        addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"), QStringLiteral("111"));
        addCentral(QStringLiteral("BETA"), QStringLiteral("Beta Fund"), QStringLiteral("NO CUSIP"));
        addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), Value(" "), Value(1));
        addSecurity(QStringLiteral("Growth"), QStringLiteral("GONE"));
        addSecurity(QStringLiteral("Income"), QStringLiteral("BETA"), Value("Roth "), Value(2));
        openPortfolio(QStringLiteral("Growth"));
    }
    // Each row reads "portfolio|symbol|2nd line", ordered by portfolio and then symbol, so
    // comparisons do not depend on insertion order.
    static QStringList holdings()
    {
        return column(QStringLiteral("SELECT [Port Name] || '|' || [Sec Symbol] || '|' || [2nd Line] FROM "
                                     "[Security] ORDER BY [Port Name], [Sec Symbol]"));
    }
    static QStringList methods()
    {
        return column(
            QStringLiteral("SELECT [Sec Symbol] || '|' || [Sell Method] FROM [Sell Method] ORDER BY "
                           "[Sec Symbol]"));
    }
};

// The rows World leaves, in the order the queries return them; GONE|255 comes from addSecurity's
// default sell method.
const QStringList centralBefore = { "ALPH|Alpha Fund|111", "BETA|Beta Fund|NO CUSIP" };
const QStringList holdingsBefore = { "Growth|ALPH| ", "Growth|GONE| ", "Income|BETA|Roth " };
const QStringList methodsBefore = { "ALPH|1", "BETA|2", "GONE|255" };

// The rows with more rows, in the order the file lists them.
QStringList plus(QStringList rows, const QStringList& more)
{
    // Sorting the strings gives the same order as the queries' ORDER BY for these rows, e.g.
    // "Growth|GAMM|IRA " lands between "Growth|ALPH| " and "Growth|GONE| ".
    rows += more;
    rows.sort();
    return rows;
}

} // namespace

class TestDbSec : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void addSecurity_data();
    void addSecurity();
    void addSecurityIsOnePost_data();
    void addSecurityIsOnePost();
    void updateCusip_data();
    void updateCusip();
    void updateName_data();
    void updateName();
    void optionalLine();
    void deleteKeepsTheSellMethod();
    void sellMethodRowIsAddedOnce();
};

void TestDbSec::addSecurity_data()
{
    QTest::addColumn<bool>("central"); // AddSecToCDB alone, else AddSec to Growth
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cusip");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("nameAnswer"); // 0: not asked
    QTest::addColumn<int>("cusipAnswer");
    QTest::addColumn<QString>("told"); // the title of the refusal shown, if any
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("centralRows");
    QTest::addColumn<QStringList>("holdings");
    QTest::addColumn<QStringList>("methods");

    // A new symbol GAMM gets a central row, a Growth holding and a sell method row of 255.
    const QStringList gamma = plus(centralBefore, { "GAMM|Gamma Fund|222" });
    const QStringList held = plus(holdingsBefore, { "Growth|GAMM|IRA " });
    const QStringList newMethod = plus(methodsBefore, { "GAMM|255" });
    const QString none;

    // The typed line "IRA   " is expected stored as "IRA ", and an empty line as " " in a later
    // row: the line is kept trimmed with one trailing space.
    QTest::newRow("new everywhere") << false << "GAMM"
                                    << "Gamma Fund"
                                    << "222"
                                    << "IRA   " << 0 << 0 << none << true << gamma << held << newMethod;
    QTest::newRow("symbol exists in the portfolio") << false << "ALPH"
                                                    << "Alpha Fund"
                                                    << "111"
                                                    << "" << 0 << 0 << "Security Already Exists!" << false
                                                    << centralBefore << holdingsBefore << methodsBefore;
    // The portfolio refuses GONE, yet the central file is expected to gain the row "GONE|Gone
    // Fund|333" it lacked.
    QTest::newRow("in the portfolio, missing from the central file")
        << false << "GONE"
        << "Gone Fund"
        << "333"
        << "" << 0 << 0 << "Security Already Exists!" << false
        << plus(centralBefore, { "GONE|Gone Fund|333" }) << holdingsBefore << methodsBefore;
    // BETA already has the sell method 2 from Income, so Growth gets only a holding and the sell
    // methods stay as they were.
    QTest::newRow("held by another portfolio, keeps its method")
        << false << "BETA"
        << "Beta Fund"
        << "NO CUSIP"
        << "" << 0 << 0 << none << true << centralBefore
        << QStringList { "Growth|ALPH| ", "Growth|BETA| ", "Growth|GONE| ", "Income|BETA|Roth " }
        << methodsBefore;
    // "alpha fund" matches "Alpha Fund" regardless of case, so the name question is asked; OK
    // stores the name as typed, in lower case.
    QTest::newRow("same name under another symbol, OK")
        << false << "GAMM"
        << "alpha fund"
        << "222"
        << "IRA" << vbOK << 0 << none << true << plus(centralBefore, { "GAMM|alpha fund|222" }) << held
        << newMethod;
    // The central file declines the symbol; the portfolio takes it all the same, and the panel will
    // offer to enter it again.
    QTest::newRow("same name under another symbol, Cancel")
        << false << "GAMM"
        << "Alpha Fund"
        << "222"
        << "IRA" << vbCancel << 0 << none << true << centralBefore << held << newMethod;
    // A CUSIP equal to ALPH's "111" raises the CUSIP question; OK stores it a second time.
    QTest::newRow("same CUSIP, OK") << false << "GAMM"
                                    << "Gamma Fund"
                                    << "111"
                                    << "IRA" << 0 << vbOK << none << true
                                    << plus(centralBefore, { "GAMM|Gamma Fund|111" }) << held << newMethod;
    QTest::newRow("same CUSIP, Cancel")
        << false << "GAMM"
        << "Gamma Fund"
        << "111"
        << "IRA" << 0 << vbCancel << none << true << centralBefore << held << newMethod;
    // BETA already has NO CUSIP, yet no question is expected.
    QTest::newRow("NO CUSIP is never asked about")
        << false << "GAMM"
        << "Gamma Fund"
        << "NO CUSIP"
        << "IRA" << 0 << 0 << none << true << plus(centralBefore, { "GAMM|Gamma Fund|NO CUSIP" }) << held
        << newMethod;
    // An empty CUSIP is expected stored as NO CUSIP, and the empty line as " ".
    QTest::newRow("empty CUSIP stored as NO CUSIP")
        << false << "GAMM"
        << "Gamma Fund"
        << ""
        << "" << 0 << 0 << none << true << plus(centralBefore, { "GAMM|Gamma Fund|NO CUSIP" })
        << plus(holdingsBefore, { "Growth|GAMM| " }) << newMethod;
    // AddSecToCDB alone refuses an existing symbol with its own message, returns false and writes
    // nothing.
    QTest::newRow("central file: symbol exists") << true << "ALPH"
                                                 << "Other Fund"
                                                 << "999"
                                                 << "" << 0 << 0 << "Symbol already exists" << false
                                                 << centralBefore << holdingsBefore << methodsBefore;
    // AddSecToCDB writes only the central row, so the holdings and sell methods stay as before.
    QTest::newRow("central file: NO CUSIP shared")
        << true << "GAMM"
        << "Gamma Fund"
        << "NO CUSIP"
        << "" << 0 << 0 << none << true << plus(centralBefore, { "GAMM|Gamma Fund|NO CUSIP" })
        << holdingsBefore << methodsBefore;
}

void TestDbSec::addSecurity()
{
    QFETCH(bool, central);
    QFETCH(QString, symbol);
    QFETCH(QString, name);
    QFETCH(QString, cusip);
    QFETCH(QString, line);
    QFETCH(int, nameAnswer);
    QFETCH(int, cusipAnswer);
    QFETCH(QString, told);
    QFETCH(bool, result);
    QFETCH(QStringList, centralRows);
    QFETCH(QStringList, holdings);
    QFETCH(QStringList, methods);

    World world;
    // An empty title, or an answer of 0, registers no box for that step.
    if (told == QLatin1String("Symbol already exists")) {
        world.script.expectMsgBox(
            told,
            QStringLiteral("The Symbol: %1 already exists. Please enter a new Symbol or use "
                           "the Security that already exists.")
                .arg(symbol),
            vbOKOnly + vbInformation, vbOK);
    }
    if (nameAnswer) {
        world.script.expectMsgBox(QStringLiteral("Name already exists"), NameQuestion,
                                  vbOKCancel + vbQuestion, nameAnswer);
    }
    if (cusipAnswer) {
        world.script.expectMsgBox(QStringLiteral("CUSIP already exists"), CusipQuestion,
                                  vbOKCancel + vbQuestion, cusipAnswer);
    }
    if (told == QLatin1String("Security Already Exists!")) {
        world.script.expectMsgBox(told, AlreadyInPortfolio, vbOKOnly + vbInformation, vbOK);
    }

    // AddSecToCDB takes the name first and no portfolio or line; AddSec always adds to Growth.
    const bool added = central ? AddSecToCDB(name, symbol, cusip)
                               : AddSec(QStringLiteral("Growth"), symbol, line, name, cusip);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(added, result);
    QCOMPARE(SecFiles::centralRows(), centralRows);
    QCOMPARE(World::holdings(), holdings);
    QCOMPARE(World::methods(), methods);
    // The last pointer change, or Default when there was none, must be Default, so a pointer
    // changed during the procedure is put back by its end.
    QCOMPARE(
        world.script.pointerChanges().value(world.script.pointerChanges().size() - 1, MousePointer::Default),
        MousePointer::Default);
}

void TestDbSec::addSecurityIsOnePost_data()
{
    // A table of the taxpayer file whose new row the database refuses, with an error the user may go
    // on from, as a full disk would.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("location"); // named in the error message
    // The location is part of the error message's text, which is all expectMsgBoxContaining
    // requires of the box.
    QTest::newRow("the portfolio's row") << "Security"
                                         << "AddSec";
    QTest::newRow("the sell method row") << "Sell Method"
                                         << "AddSellMethod";
}

// A new symbol goes into the central file, the portfolio and the sell methods together: when the
// taxpayer file refuses a row, the central file does not keep the symbol either.
void TestDbSec::addSecurityIsOnePost()
{
    QFETCH(QString, table);
    QFETCH(QString, location);
    World world;
    // The trigger makes every insert into the chosen table fail with an error, as SQLite's
    // RAISE(ABORT) does.
    gdbClient.Execute(SqlStatement(
        QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON [%1] BEGIN SELECT RAISE(ABORT, 'LQ68 refused'); END;")
            .arg(table)));
    world.script.expectMsgBoxContaining(QStringLiteral("Error!"), location, vbOKOnly + vbCritical, vbOK);

    QVERIFY(!AddSec(QStringLiteral("Growth"), QStringLiteral("GAMM"), QStringLiteral("IRA"),
                    QStringLiteral("Gamma Fund"), QStringLiteral("222")));

    QCOMPARE(world.script.mismatches(), QString());
    // The central file, which AddSec writes before the taxpayer file, being unchanged shows the
    // whole post was undone; a transaction level of 0 shows none was left open.
    QCOMPARE(SecFiles::centralRows(), centralBefore);
    QCOMPARE(World::holdings(), holdingsBefore);
    QCOMPARE(World::methods(), methodsBefore);
    QCOMPARE(gwsMain->transactionLevel(), 0);
}

void TestDbSec::updateCusip_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("changeAnswer"); // 0: not asked
    QTest::addColumn<int>("duplicateAnswer");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<QString>("stored"); // ALPH's central CUSIP afterwards
    QTest::addColumn<QString>("box"); // what the panel's box was set to, if anything
    QTest::addColumn<QString>("remembered");

    const QString untouched;
    // The remembered gsSecDispCusip is "111", so typing the same value asks nothing and writes
    // nothing.
    QTest::newRow("the loaded CUSIP: nothing asked")
        << "ALPH"
        << "111" << 0 << 0 << false << "111" << untouched << "111";
    // No keeps the stored "111" and sets the panel's box back to it.
    QTest::newRow("No puts the loaded one back") << "ALPH"
                                                 << "999" << vbNo << 0 << false << "111"
                                                 << "111"
                                                 << "111";
    QTest::newRow("a new CUSIP") << "ALPH"
                                 << "999" << vbYes << 0 << false << "999" << untouched << "999";
    QTest::newRow("another security's, Cancel")
        << "ALPH"
        << "222" << vbYes << vbCancel << false << "111" << untouched << "111";
    QTest::newRow("another security's, OK") << "ALPH"
                                            << "222" << vbYes << vbOK << false << "222" << untouched << "222";
    // Unlike AddSec, an emptied CUSIP is stored empty, not as NO CUSIP.
    QTest::newRow("emptied: stored empty") << "ALPH"
                                           << "" << vbYes << 0 << false << "" << untouched << "";
    // BETA holds NO CUSIP, so choosing it counts as another security's and is asked about.
    QTest::newRow("NO CUSIP, which another security has: asked, Cancel")
        << "ALPH"
        << "NO CUSIP" << vbYes << vbCancel << false << "111" << untouched << "111";
    QTest::newRow("NO CUSIP, which another security has: asked, OK")
        << "ALPH"
        << "NO CUSIP" << vbYes << vbOK << false << "NO CUSIP" << untouched << "NO CUSIP";
    // GONE has no central row: the procedure says so, ALPH's CUSIP stays "111" and the remembered
    // value is not changed.
    QTest::newRow("symbol gone from the central file")
        << "GONE"
        << "999" << vbYes << 0 << true << "111" << untouched << "111";
}

void TestDbSec::updateCusip()
{
    QFETCH(QString, symbol);
    QFETCH(QString, typed);
    QFETCH(int, changeAnswer);
    QFETCH(int, duplicateAnswer);
    QFETCH(bool, notFound);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, remembered);

    World world;
    // GAMM with "222" gives the duplicate rows a second security to collide with.
    SecFiles::addCentral(QStringLiteral("GAMM"), QStringLiteral("Gamma Fund"), QStringLiteral("222"));
    auto& window = static_cast<FakeMainWindow&>(frmMain());
    // The value the procedure compares the typed CUSIP with, as if ALPH had just been shown.
    gsSecDispCusip = QStringLiteral("111");
    if (changeAnswer) {
        world.script.expectMsgBox(QStringLiteral("CUSIP has been changed!"), changed(QStringLiteral("CUSIP")),
                                  vbYesNo + vbExclamation, changeAnswer);
    }
    if (duplicateAnswer) {
        world.script.expectMsgBox(QStringLiteral("CUSIP already exists"), CusipQuestion,
                                  vbOKCancel + vbQuestion, duplicateAnswer);
    }
    if (notFound) {
        world.script.expectMsgBox(QStringLiteral("Security not found"), NotFound, vbOKOnly + vbInformation,
                                  vbOK);
    }

    UpdateSecCusip(symbol, typed);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(
        SecFiles::column(QStringLiteral("SELECT Cusip FROM Securities WHERE [Sec Symbol] = 'ALPH'"), true),
        QStringList { stored });
    // A box the procedure never set reads as an empty string, which is what the untouched rows
    // expect.
    QCOMPARE(window.captions.value(QStringLiteral("txtSecCusip")), box);
    QCOMPARE(gsSecDispCusip, remembered);
}

void TestDbSec::updateName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("changeAnswer");
    QTest::addColumn<int>("duplicateAnswer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("remembered");

    QTest::newRow("No puts the loaded one back") << "Alpha Growth Fund" << vbNo << 0 << "Alpha Fund"
                                                 << "Alpha Fund"
                                                 << "Alpha Fund";
    // Double and single quotes must reach the file unchanged, the single one inside the SQL string
    // included.
    QTest::newRow("a new name with quotes")
        << "The \"A\" Fund's" << vbYes << 0 << "The \"A\" Fund's" << QString() << "The \"A\" Fund's";
    // "beta fund" matches BETA's "Beta Fund" regardless of case, so the duplicate question follows
    // Yes.
    QTest::newRow("another security's, Cancel")
        << "beta fund" << vbYes << vbCancel << "Alpha Fund" << QString() << "Alpha Fund";
    QTest::newRow("emptied") << "" << vbYes << 0 << "" << QString() << "";
}

void TestDbSec::updateName()
{
    QFETCH(QString, typed);
    QFETCH(int, changeAnswer);
    QFETCH(int, duplicateAnswer);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, remembered);

    World world;
    auto& window = static_cast<FakeMainWindow&>(frmMain());
    gsSecDispName = QStringLiteral("Alpha Fund");
    // Every row types a name unlike "Alpha Fund", so the change question is always expected.
    world.script.expectMsgBox(QStringLiteral("Name has been changed!"), changed(QStringLiteral("Name")),
                              vbYesNo + vbExclamation, changeAnswer);
    if (duplicateAnswer) {
        world.script.expectMsgBox(QStringLiteral("Name already exists"), NameQuestion,
                                  vbOKCancel + vbQuestion, duplicateAnswer);
    }

    UpdateSecName(QStringLiteral("ALPH"), typed);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(SecFiles::column(QStringLiteral("SELECT [Sec Name] FROM Securities WHERE [Sec Symbol] = 'ALPH'"),
                              true),
             QStringList { stored });
    QCOMPARE(window.captions.value(QStringLiteral("txtSecName")), box);
    QCOMPARE(gsSecDispName, remembered);
}

void TestDbSec::optionalLine()
{
    World world;
    // "Brokerage   " is expected stored as "Brokerage " and the empty line as " ", and
    // gsSecDisp2ndLine is left empty.
    UpdateSec2ndLine(QStringLiteral("Growth"), QStringLiteral("ALPH"), QStringLiteral("Brokerage   "));
    UpdateSec2ndLine(QStringLiteral("Income"), QStringLiteral("BETA"), QString());
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(World::holdings(), (QStringList { "Growth|ALPH|Brokerage ", "Growth|GONE| ", "Income|BETA| " }));
    QCOMPARE(gsSecDisp2ndLine, QString());
}

void TestDbSec::deleteKeepsTheSellMethod()
{
    World world;
    // BETA is also put in Growth, with one block, one buy and one sell, so the delete has rows to
    // remove.
    const std::int32_t beta = SecFiles::addSecurity(QStringLiteral("Growth"), QStringLiteral("BETA"));
    const std::int32_t block = Holdings::addBlock(gdbClient, beta, QDate(2005, 1, 5), 1);
    Holdings::addBuy(gdbClient, block, QDate(2005, 1, 5), 10, 1000, 100, 0);
    Holdings::addSell(gdbClient, block, QDate(2005, 2, 5), 500, -50, 0);

    // The portfolio and symbol are given in lower case and still match Growth and BETA.
    QVERIFY(DelSec(QStringLiteral("growth"), QStringLiteral("beta")));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(World::holdings(), holdingsBefore);
    // The delete removes the block and its buy and sell rows, yet BETA keeps its sell method row
    // of 2.
    QCOMPARE(SecFiles::column(QStringLiteral("SELECT count(*) FROM Blocks")), QStringList { "0" });
    QCOMPARE(
        SecFiles::column(QStringLiteral("SELECT (SELECT count(*) FROM Buy) + (SELECT count(*) FROM Sell)")),
        QStringList { "0" });
    QCOMPARE(World::methods(), methodsBefore);
}

void TestDbSec::sellMethodRowIsAddedOnce()
{
    World world;
    // ALPH already has a row, which keeps its 1; DELT gets a new row, stored as 3.
    AddSellMethod(QStringLiteral("ALPH"), SELL_NOT_SELECTED);
    AddSellMethod(QStringLiteral("DELT"), SELL_AVERAGE_DOUBLE);
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(World::methods(), plus(methodsBefore, { "DELT|3" }));
}

QTEST_MAIN(TestDbSec)
#include "test_db_sec.moc"
