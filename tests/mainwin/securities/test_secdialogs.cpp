/*
 * Drives the securities dialogs, the Security Symbols list (dlgSecSymbol) and the add or modify
 * dialog (dlgAddModSec), and checks what they show, ask and store. Each test builds a Symbols
 * world, then queues a handler for each modal dialog and message box in the order the program will
 * show it. It then opens the dialog through a menu command or a Show function. The handlers run
 * while their dialog is up: they work its controls and may queue the next dialog or box, which
 * must be queued before the click that raises it. After the opener returns, each test requires an
 * empty mismatches() from the script and then checks the central file's rows, the portfolio's
 * Security table, globals such as gsCurrSecSymbol, and that the forms are unloaded.
 */
#include "../layoutcheck.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datagrid.h"
#include "mainwin/f_amsec.h"
#include "mainwin/frmmain.h"
#include "mainwin/sec_sym.h"
#include "mainwin/seclist.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "secfixture.h"
#include "support/holdings.h"
#include "support/otherprogram.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Gui;

namespace {

using Handler = std::function<void(QWidget*)>;

// Title of the grid in manage mode; find mode shows FindCaption instead, so the two modes can be
// told apart.
const QString ManageCaption = QStringLiteral(
    "To Delete or Modify a Security, click on the Security, then click on the appropriate button");
const QString FindCaption = QStringLiteral("Locate and click on the Security you desire, then click Select");
// Text of the "Item not entered" box, raised when the name or CUSIP is left out. No keeps the
// dialog open for entry; Yes goes on and adds the security.
const QString NoItem = QStringLiteral(
    "It is a good idea to enter both a Security Name and a CUSIP; however, these are not required.\nClick "
    "YES if "
    "you want to add this security as is, or click NO if you want to add one of these items.");

// The central file holds ALPH and BETA; Growth, the open portfolio, holds ALPH.
struct Symbols : SecWorld
{
    // With withSecurities false, the central file and the portfolio both start empty, which
    // emptySymbolsFile needs. Growth is opened in either case.
    explicit Symbols(bool withSecurities = true)
    {
        if (withSecurities) {
            // BETA is added before ALPH, yet manageTheSymbolsFile expects Alpha Fund in the first
            // grid row, so the grid's order is not insertion order.
            addCentral(QStringLiteral("BETA"), QStringLiteral("Beta Fund"), QStringLiteral("NO CUSIP"));
            addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"), QStringLiteral("111"));
            addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"));
        }
        openPortfolio(QStringLiteral("Growth"));
    }
    // Queues a dialog the program will show, driven by the handler; the dialog is the active window
    // meanwhile, so that focus moves as for a user.
    void expect(const char* name, Handler handler)
    {
        // The handler's return value, 0, is what the scripted modal call returns. A dialog that
        // fails to activate is reported only as a Qt warning.
        script.expectModal(QLatin1String(name), [handler](QObject* dialog) {
            auto* w = static_cast<QWidget*>(dialog);
            if (!activate(w)) {
                qWarning("the dialog does not become active");
            }
            handler(w);
            return 0;
        });
    }
};

// Gives the object names of the visible push buttons in findChildren order. Manage mode gives Add,
// Modify, Delete and Close; find mode gives Select and Close.
QStringList visibleButtons(QWidget* dialog)
{
    QStringList names;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            names << b->objectName();
        }
    }
    return names;
}

QString text(QWidget* dialog, const char* box)
{
    return edit(dialog, box)->text();
}

// The add dialog's symbol, name and CUSIP, "|"-joined.
QString boxes(QWidget* dialog)
{
    // For example, "DELT|Delta Fund|444". An empty CUSIP leaves a trailing bar, as in "GONE|Gone
    // Fund|".
    return text(dialog, "txtSymbol") + QLatin1Char('|') + text(dialog, "txtSecName") + QLatin1Char('|')
        + text(dialog, "txtCusip");
}

// Those of the named controls that show.
QStringList shown(QWidget* dialog, const QStringList& names)
{
    // Keeps the order of names; an empty result means that none of the named controls shows.
    QStringList visible;
    for (const QString& name : names) {
        if (control(dialog, name)->isVisible()) {
            visible << name;
        }
    }
    return visible;
}

// GAMM entered as "Alpha Fund", CUSIP 222, in the open add dialog: the question about the name,
// answered as given; once the portfolio takes GAMM, the question about the name and CUSIP the central
// file holds, answered No; and, when the central file lacks GAMM, the panel's offer to enter it again,
// answered No.
void enterGammAsAlpha(Symbols& world, QWidget* dialog, int nameAnswer,
                      const std::function<void()>& beforeTaken, bool centralLacksIt)
{
    // The texts are set directly rather than typed, so no key handling changes them. The
    // expectations below are queued in the order the program asks: the name question, whatever
    // beforeTaken queues, the changed-information question, then the optional re-enter offer.
    edit(dialog, "txtSymbol")->setText(QStringLiteral("GAMM"));
    edit(dialog, "txtSecName")->setText(QStringLiteral("Alpha Fund"));
    edit(dialog, "txtCusip")->setText(QStringLiteral("222"));
    // nameAnswer decides the central file's part: vbCancel declines the duplicate name, and vbOK
    // goes on to store it.
    world.script.expectMsgBoxContaining(QStringLiteral("Name already exists"),
                                        QStringLiteral("already exists in another"), vbOKCancel + vbQuestion,
                                        nameAnswer);
    // Hook for boxes that come between the name question and the changed-information question,
    // such as the "Symbol in use!" or "Error!" message in centralAnswerToldAfterTheLock.
    beforeTaken();
    world.script.expectMsgBoxContaining(QStringLiteral("Information has been changed!"),
                                        QStringLiteral("You have changed either the Security Name or CUSIP."),
                                        vbYesNo + vbExclamation, vbNo);
    // Pass true only when GAMM ends up missing from the central file. Only then does the panel
    // offer to enter it again.
    if (centralLacksIt) {
        world.script.expectMsgBoxContaining(QStringLiteral("Please Note!"),
                                            QStringLiteral("The Security (Symbol:GAMM) has been deleted"),
                                            vbYesNo + vbQuestion, vbNo);
    }
}

} // namespace

// Each private slot is a test, and each _data slot supplies the rows for the test of the same
// name.
class TestSecDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test.
    void init() { failOnQtWarnings(); }
    void manageTheSymbolsFile();
    void emptySymbolsFile_data();
    void emptySymbolsFile();
    void findFillsTheAddDialog_data();
    void findFillsTheAddDialog();
    void addDialogChecksItsEntries();
    void refusedEntriesComeBack();
    void centralFileDeclinesPortfolioTakes();
    void centralAnswerToldAfterTheLock_data();
    void centralAnswerToldAfterTheLock();
    void gridsShowFieldsWhole();
    void knownSymbolFillsNameAndCusip_data();
    void knownSymbolFillsNameAndCusip();
    void changedInformation_data();
    void changedInformation();
    void modifyModeFixesTheSymbol();
    void layouts_data();
    void layouts();
};

// Opens the list in manage mode through mnuFileSecSymbol. It adds DELT, renames it, and deletes
// BETA, all inside one handler. The central file is checked once the dialog closes.
void TestSecDialogs::manageTheSymbolsFile()
{
    Symbols world;
    world.expect("dlgSecSymbol", [&world](QWidget* d) {
        CHECK_COMPARE(visibleButtons(d), QStringList({ "btnAdd", "btnModify", "btnDelete", "btnClose" }));
        CHECK_COMPARE(control<DataGrid>(d, "SSdgSecurities")->title(), ManageCaption);
        // Grid rows are "name|symbol|CUSIP", while SecWorld::centralRows gives
        // "symbol|name|CUSIP".
        CHECK_COMPARE(rows(d, "SSdgSecurities"),
                      QStringList({ "Alpha Fund|ALPH|111", "Beta Fund|BETA|NO CUSIP" }));
        // Focusing a button puts its hint in the help bar.
        control(d, "btnAdd")->setFocus();
        CHECK_COMPARE(world.helpBar(), QStringLiteral("Click here to add a Security"));

        // Add: a symbol typed in lower case arrives in upper case.
        world.expect("dlgAddModSec", [](QWidget* a) {
            CHECK_COMPARE(a->windowTitle(), QStringLiteral("Add a Security (SSF)"));
            // In symbols-file mode the second line, the portfolio panel and Find stay hidden.
            CHECK_COMPARE(shown(a, { "txt2ndLine", "pnlPortfolio", "btnFind" }), QStringList());
            QTest::keyClicks(control(a, "txtSymbol"), QStringLiteral("delt"));
            // Return moves on to the name box. The symbol typed as "delt" is stored as DELT.
            QTest::keyClick(control(a, "txtSymbol"), Qt::Key_Return);
            QTest::keyClicks(control(a, "txtSecName"), QStringLiteral("Delta Fund"));
            QTest::keyClick(control(a, "txtSecName"), Qt::Key_Return);
            QTest::keyClicks(control(a, "txtCusip"), QStringLiteral("444"));
            click(a, "btnOK");
        });
        click(d, "btnAdd");
        CHECK_VERIFY(rows(d, "SSdgSecurities").contains(QStringLiteral("Delta Fund|DELT|444")));

        // Modify the selected row.
        clickRow(d, "SSdgSecurities", 2);
        // The confirmation is queued before btnModify is clicked, because it comes ahead of the
        // modify dialog.
        world.script.expectMsgBox(
            QStringLiteral("Modify Security?"),
            QStringLiteral("Modifying information for a Security will change the Security "
                           "for all Taxpayer Files. Are you sure you want to do this?"),
            vbYesNo + vbQuestion, vbYes);
        world.expect("dlgAddModSec", [](QWidget* m) {
            CHECK_COMPARE(m->windowTitle(), QStringLiteral("Modify a Security (SSF)"));
            CHECK_COMPARE(boxes(m), QStringLiteral("DELT|Delta Fund|444"));
            // In modify mode the symbol box is read-only, so only the name and CUSIP can change.
            CHECK_VERIFY(control<QLineEdit>(m, "txtSymbol")->isReadOnly());
            control<QLineEdit>(m, "txtSecName")->setText(QStringLiteral("Delta Fund II"));
            click(m, "btnOK");
        });
        click(d, "btnModify");

        // Delete the selected row.
        clickRow(d, "SSdgSecurities", 1);
        world.script.expectMsgBox(
            QStringLiteral("Delete Security?"),
            QStringLiteral("You are about to delete 'Beta Fund'. Deleting it will delete it "
                           "for all Taxpayer Files. Are you sure you want to do this?"),
            vbYesNo + vbExclamation, vbYes);
        click(d, "btnDelete");
        CHECK_COMPARE(rows(d, "SSdgSecurities"),
                      QStringList({ "Alpha Fund|ALPH|111", "Delta Fund II|DELT|444" }));
        // The help bar still holds "Deleting Security" after the delete completes.
        CHECK_COMPARE(world.helpBar(), QStringLiteral("Deleting Security"));
        click(d, "btnClose");
    });
    // Returns only after the handler above has closed the dialog.
    world.mainWindow()->RunCommand(QStringLiteral("mnuFileSecSymbol"));

    QCOMPARE(world.script.mismatches(), QString());
    // BETA is gone and DELT carries the new name.
    QCOMPARE(SecWorld::centralRows(), (QStringList { "ALPH|Alpha Fund|111", "DELT|Delta Fund II|444" }));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgSecSymbol")));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgAddModSec")));
    // The wait cursor must not be left behind.
    QCOMPARE(ui().mousePointer(), MousePointer::Default);
}

void TestSecDialogs::emptySymbolsFile_data()
{
    QTest::addColumn<bool>("find");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");

    // find is true only for the Select row, which needs the list in find mode.
    QTest::newRow("Modify")
        << false << "btnModify"
        << "There are no Securities to modify. If you would like add a security click on the "
           "Add button.";
    QTest::newRow("Delete")
        << false << "btnDelete"
        << "There are no Securities to delete. If you would like add a security click on the "
           "Add button.";
    QTest::newRow("Select") << true << "btnSelect"
                            << "There are no Securities to select. Please click on the Cancel button.";
}

void TestSecDialogs::emptySymbolsFile()
{
    QFETCH(bool, find);
    QFETCH(QString, button);
    QFETCH(QString, text);

    Symbols world(false);
    world.expect("dlgSecSymbol", [&](QWidget* d) {
        // All three rows expect the same title, "No Securities to Modify", including Delete and
        // Select.
        world.script.expectMsgBox(QStringLiteral("No Securities to Modify"), text, vbOKOnly + vbInformation,
                                  vbOK);
        click(d, qPrintable(button));
        // The message does not close the list.
        CHECK_VERIFY(d->isVisible());
        // Enter in the grid selects in the find mode only.
        if (find) {
            world.script.expectMsgBox(QStringLiteral("No Securities to Modify"), text,
                                      vbOKOnly + vbInformation, vbOK);
        }
        QTest::keyClick(control(d, "SSdgSecurities"), Qt::Key_Return);
        click(d, "btnClose");
    });
    // ShowFindSecSymbol opens the list in find mode, and ShowSecSymbol opens it in manage mode.
    if (find) {
        ShowFindSecSymbol();
    } else {
        ShowSecSymbol();
    }
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(SecWorld::centralRows(), QStringList());
}

void TestSecDialogs::findFillsTheAddDialog_data()
{
    QTest::addColumn<QString>("how"); // "Enter", "double-click", "Close"
    QTest::addColumn<QStringList>("boxes"); // symbol, name, CUSIP afterwards

    QTest::newRow("Enter") << "Enter" << QStringList { "BETA", "Beta Fund", "NO CUSIP" };
    QTest::newRow("double-click") << "double-click" << QStringList { "BETA", "Beta Fund", "NO CUSIP" };
    QTest::newRow("Close empties the boxes") << "Close" << QStringList { "", "", "" };
}

// Find in the add dialog opens the list in find mode. Enter or a double-click copies the chosen
// row's symbol, name and CUSIP into the add dialog. Close empties all three boxes.
void TestSecDialogs::findFillsTheAddDialog()
{
    QFETCH(QString, how);
    QFETCH(QStringList, boxes);

    Symbols world;
    QStringList found;
    world.expect("dlgAddModSec", [&](QWidget* a) {
        // "typed" is there so the Close row can show that the boxes are emptied rather than left
        // as they were.
        control<QLineEdit>(a, "txtSymbol")->setText(QStringLiteral("typed"));
        world.expect("dlgSecSymbol", [&](QWidget* d) {
            CHECK_COMPARE(visibleButtons(d), QStringList({ "btnSelect", "btnClose" }));
            CHECK_COMPARE(control<DataGrid>(d, "SSdgSecurities")->title(), FindCaption);
            auto* grid = control<DataGrid>(d, "SSdgSecurities");
            if (how == QLatin1String("Enter")) {
                grid->setFocus();
                // Down moves from row 0 (Alpha) to row 1 (BETA), and Return selects it.
                QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
            } else if (how == QLatin1String("double-click")) {
                // The centre of row 1's first cell; the single click selects the row before the
                // double-click.
                const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            } else {
                click(d, "btnClose");
            }
        });
        click(a, "btnFind");
        // The boxes are read after the find dialog has closed. Cancel then ensures nothing is
        // added, as the Security check at the end confirms.
        found = QStringList { text(a, "txtSymbol"), text(a, "txtSecName"), text(a, "txtCusip") };
        click(a, "btnCancel");
    });
    ShowAddSec();

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(found, boxes);
    // gsFindSecSymbol holds the chosen symbol. For the Close row, boxes.value(0) is "", so it must
    // be empty.
    QCOMPARE(gsFindSecSymbol, boxes.value(0));
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM Security")), QStringList { "ALPH" });
}

// mnuSecurityAdd opens the portfolio's add mode: the title has no "(SSF)" and the panel shows the
// open portfolio.
void TestSecDialogs::addDialogChecksItsEntries()
{
    Symbols world;
    world.expect("dlgAddModSec", [&](QWidget* a) {
        CHECK_COMPARE(a->windowTitle(), QStringLiteral("Add a Security"));
        CHECK_COMPARE(control<QObject>(a, "pnlPortfolio")->property("text"), QStringLiteral("Growth"));
        world.script.expectMsgBox(
            QStringLiteral("Symbol Missing!"),
            QStringLiteral("A symbol is required to create a security. Please enter one."),
            vbOKOnly + vbInformation, vbOK);
        // OK with no symbol only warns, and the dialog stays.
        click(a, "btnOK");
        CHECK_VERIFY(a->isVisible());

        // Typed letters in upper case, pasted text as it is; Enter moves on and inserts nothing.
        auto* symbol = control<QLineEdit>(a, "txtSymbol");
        symbol->setFocus();
        // Typed keys are raised to upper case, but insert() bypasses key handling, so "ga" plus
        // "mm" gives "GAmm".
        QTest::keyClicks(symbol, QStringLiteral("ga"));
        symbol->insert(QStringLiteral("mm"));
        CHECK_COMPARE(symbol->text(), QStringLiteral("GAmm"));
        symbol->setText(QStringLiteral("GAMM"));
        QTest::keyClick(symbol, Qt::Key_Return);
        // Return moves focus to the name box.
        CHECK_COMPARE(QApplication::focusWidget(), control(a, "txtSecName"));
        // A name box left empty holds one blank.
        QTest::keyClick(control(a, "txtSecName"), Qt::Key_Tab);
        CHECK_COMPARE(text(a, "txtSecName"), QStringLiteral(" "));
        // The CUSIP is still empty. The first answer, No, keeps the dialog; the second, Yes, adds
        // the security.
        world.script.expectMsgBox(QStringLiteral("Item not entered"), NoItem, vbYesNo + vbQuestion, vbNo);
        click(a, "btnOK");
        CHECK_VERIFY(a->isVisible());
        world.script.expectMsgBox(QStringLiteral("Item not entered"), NoItem, vbYesNo + vbQuestion, vbYes);
        control<QLineEdit>(a, "txtSecName")->setText(QStringLiteral("Gamma Fund"));
        // The second line is set with two trailing blanks, and the stored value has one: "IRA ".
        control<QLineEdit>(a, "txt2ndLine")->setText(QStringLiteral("IRA  "));
        click(a, "btnOK");
        // The CUSIP box stays empty even though the central row is stored with "NO CUSIP".
        CHECK_VERIFY(text(a, "txtCusip").isEmpty());
    });
    world.mainWindow()->RunCommand(QStringLiteral("mnuSecurityAdd"));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(SecWorld::centralRows(),
             (QStringList { "ALPH|Alpha Fund|111", "BETA|Beta Fund|NO CUSIP", "GAMM|Gamma Fund|NO CUSIP" }));
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [2nd Line] FROM Security WHERE [Sec Symbol] = 'GAMM'")),
             QStringList { "IRA " });
    // Adding the security leaves it open as the current security.
    QCOMPARE(State(STATE_QUERY), SECOPEN);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("GAMM"));
}

// A store that refuses the entries shows the dialog again with them; the CUSIP box stays empty.
void TestSecDialogs::refusedEntriesComeBack()
{
    Symbols world;
    // Held by the portfolio, unknown to the central file: nothing fills the name and CUSIP.
    SecWorld::addSecurity(QStringLiteral("Growth"), QStringLiteral("GONE"));
    world.expect("dlgAddModSec", [&](QWidget* a) {
        control<QLineEdit>(a, "txtSymbol")->setText(QStringLiteral("GONE"));
        control<QLineEdit>(a, "txtSecName")->setText(QStringLiteral("Gone Fund"));
        // The empty CUSIP raises "Item not entered", answered Yes. The portfolio already holding
        // GONE then raises "Security Already Exists!".
        world.script.expectMsgBox(QStringLiteral("Item not entered"), NoItem, vbYesNo + vbQuestion, vbYes);
        world.script.expectMsgBoxContaining(QStringLiteral("Security Already Exists!"),
                                            QStringLiteral("already exists in this Portfolio"),
                                            vbOKOnly + vbInformation, vbOK);
        // Queued before OK, because the refusal shows the dialog again with the symbol and name
        // but not the CUSIP.
        world.expect("dlgAddModSec", [](QWidget* again) {
            CHECK_COMPARE(boxes(again), QStringLiteral("GONE|Gone Fund|"));
            click(again, "btnCancel");
        });
        click(a, "btnOK");
    });
    ShowAddSec();
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM Security ORDER BY 1")),
             (QStringList { "ALPH", "GONE" }));
    // The central row is written even though the portfolio refused the entries.
    QVERIFY(SecWorld::centralRows().contains(QStringLiteral("GONE|Gone Fund|NO CUSIP")));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgAddModSec")));
}

// The central file declines the symbol (its name is another security's): the portfolio takes it all
// the same, and the panel offers to enter it into the central file again.
void TestSecDialogs::centralFileDeclinesPortfolioTakes()
{
    Symbols world;
    world.expect("dlgAddModSec", [&](QWidget* a) {
        // Cancel declines the duplicate name, so the central file gets no GAMM row. The portfolio
        // still takes GAMM, and the re-enter offer comes and is answered No.
        enterGammAsAlpha(
            world, a, vbCancel, [] {}, true);
        click(a, "btnOK");
    });
    ShowAddSec();
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM Security ORDER BY 1")),
             (QStringList { "ALPH", "GAMM" }));
    QCOMPARE(SecWorld::centralRows(), (QStringList { "ALPH|Alpha Fund|111", "BETA|Beta Fund|NO CUSIP" }));
    QCOMPARE(State(STATE_QUERY), SECOPEN);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("GAMM"));
    QCOMPARE(world.find<QLineEdit>("txtSecName")->text(), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgAddModSec")));
}

void TestSecDialogs::centralAnswerToldAfterTheLock_data()
{
    QTest::addColumn<QString>("refusal"); // why the central file refuses the new symbol's row
    QTest::addColumn<QString>("told"); // "title|fragment" of what the program then tells
    QTest::addColumn<QStringList>("central"); // GAMM's central row afterwards, if any
    // "added": another program puts GAMM into the central file while the name question is up.
    // "error": a trigger makes every insert into the central Securities table fail.
    QTest::newRow("another program added the symbol meanwhile")
        << "added"
        << "Symbol in use!|The Symbol: GAMM is already in use." << QStringList { "GAMM|Gamma Other|333" };
    QTest::newRow("an error the user may go on from") << "error"
                                                      << "Error!|AddSecToCDB" << QStringList();
}

// Add Security stores the central row and the portfolio's row under the taxpayer file's write lock.
// What the central file answered is told once the lock is let go: another program writes the taxpayer
// file while the user reads it, without waiting. The portfolio takes the symbol all the same.
void TestSecDialogs::centralAnswerToldAfterTheLock()
{
    QFETCH(QString, refusal);
    QFETCH(QString, told);
    QFETCH(QStringList, central);

    Symbols world;
    if (refusal == QLatin1String("error")) {
        // A SQL trigger that aborts each insert into [Securities], so the program's central write
        // returns an error.
        gdbCentral.Execute(SqlStatement(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Securities] "
                                                       "BEGIN SELECT RAISE(ABORT, 'LQ68 refused'); END;")));
    }
    // One simulated other program writes the taxpayer file, and one writes the central file at
    // gsCentralFile.
    OtherProgram taxpayer;
    OtherProgram symbols(gsCentralFile);
    // -1 means no write was attempted. A finished write returns 0, which the final checks expect.
    int centralWritten = -1;
    int taxpayerWritten = -1;
    // The callback receives the text of each box while that box is shown.
    world.script.setWhileAsked([&](const QString& asked) {
        // Runs once, while the name question is up and before the program inserts its own row, so
        // the program finds GAMM already in use.
        if (refusal == QLatin1String("added") && centralWritten < 0
            && asked.contains(QLatin1String("Name already exists"))) {
            centralWritten = symbols.write([](Database& file) {
                Holdings::addCentral(file, QStringLiteral("GAMM"), QStringLiteral("Gamma Other"),
                                     QStringLiteral("333"));
            });
        }
        // While the told box is up, another program writes the taxpayer file. The write can return
        // 0 only if the program let go of its write lock before telling.
        if (asked.contains(told.section(QLatin1Char('|'), 0, 0))) {
            taxpayerWritten = taxpayer.write([](Database& file) {
                Holdings::addPortfolio(file, QStringLiteral("Other"), QStringLiteral("SMITH"));
            });
        }
    });
    world.expect("dlgAddModSec", [&](QWidget* a) {
        enterGammAsAlpha(
            world, a, vbOK,
            [&] {
                world.script.expectMsgBoxContaining(
                    told.section(QLatin1Char('|'), 0, 0), told.section(QLatin1Char('|'), 1),
                    vbOKOnly + (refusal == QLatin1String("added") ? vbInformation : vbCritical), vbOK);
            },
            central.isEmpty());
        click(a, "btnOK");
    });
    ShowAddSec();

    QCOMPARE(world.script.mismatches(), QString());
    // The error must not end the program.
    QCOMPARE(world.script.endProcessCalls(), 0);
    QCOMPARE(centralWritten, refusal == QLatin1String("added") ? 0 : -1);
    QCOMPARE(taxpayerWritten, 0);
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM Security ORDER BY 1")),
             (QStringList { "ALPH", "GAMM" }));
    // A [Sell Method] row of 255 for GAMM shows the portfolio's side was stored too.
    QCOMPARE(SecWorld::column(
                 QStringLiteral("SELECT [Sec Symbol] || '|' || [Sell Method] FROM [Sell Method] WHERE "
                                "[Sec Symbol] = 'GAMM'")),
             QStringList { "GAMM|255" });
    QStringList gamma = SecWorld::centralRows();
    // Keeps only GAMM rows. For "added" this is the other program's "GAMM|Gamma Other|333", not
    // the Alpha Fund name and 222 that were typed.
    gamma.removeIf([](const QString& row) { return !row.startsWith(QLatin1String("GAMM|")); });
    QCOMPARE(gamma, central);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("GAMM"));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgAddModSec")));
}

// The security list and the Security Symbols File show a symbol, a name and a CUSIP of the most
// characters their fields take, whole.
void TestSecDialogs::gridsShowFieldsWhole()
{
    Symbols world;
    // A 10-character symbol, a 50-character name and a 15-character CUSIP, all in the wide letter
    // W where the text allows.
    const QString symbol = QStringLiteral("WWWWWWWWWW");
    SecWorld::addCentral(symbol, QStringLiteral("VANGUARD WELLINGTON ADMIRAL SHARES GROWTH INDEX FD"),
                         QStringLiteral("WWWWWWWWWWWWWWW"));
    SecWorld::addSecurity(QStringLiteral("Growth"), symbol);
    // Opened again so that the security list shows the new symbol: ALPH plus this one, two rows.
    world.openPortfolio(QStringLiteral("Growth"));
    QVERIFY(activate(world.windowWidget()));
    QCOMPARE(rows(world.windowWidget(), "SSdgSecList").size(), 2);
    // Only column 0 of the security list is checked for clipped cells.
    QCOMPARE(cutOffCells(world.windowWidget(), "SSdgSecList", { 0 }), QStringList());

    QStringList cut;
    world.expect("dlgSecSymbol", [&](QWidget* d) {
        // Every column of the symbols grid is checked.
        cut = cutOffCells(d, "SSdgSecurities");
        click(d, "btnClose");
    });
    ShowSecSymbol();
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(cut, QStringList());
}

void TestSecDialogs::knownSymbolFillsNameAndCusip_data()
{
    QTest::addColumn<bool>("central"); // the Security Symbols File's add mode, else the portfolio's
    QTest::addColumn<QStringList>("boxes");

    // The portfolio's add mode replaces "typed" with BETA's central name and CUSIP. The
    // symbols-file mode leaves the name as typed and the CUSIP empty.
    QTest::newRow("Add a Security") << false << QStringList { "Beta Fund", "NO CUSIP" };
    QTest::newRow("Add a Security (SSF)") << true << QStringList { "typed", "" };
}

void TestSecDialogs::knownSymbolFillsNameAndCusip()
{
    QFETCH(bool, central);
    QFETCH(QStringList, boxes);

    Symbols world;
    QStringList seen;
    world.expect("dlgAddModSec", [&](QWidget* a) {
        auto* symbol = control<QLineEdit>(a, "txtSymbol");
        symbol->setFocus();
        // Typed as "beta"; the keys arrive in upper case, so the lookup is for BETA.
        QTest::keyClicks(symbol, QStringLiteral("beta"));
        control<QLineEdit>(a, "txtSecName")->setText(QStringLiteral("typed"));
        // Tab out of the symbol box is what triggers the lookup.
        QTest::keyClick(symbol, Qt::Key_Tab);
        seen = QStringList { text(a, "txtSecName"), text(a, "txtCusip") };
        click(a, "btnCancel");
    });
    if (central) {
        ShowAddSecToCDB(QString());
    } else {
        ShowAddSec();
    }
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(seen, boxes);
}

void TestSecDialogs::changedInformation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");

    // Yes rewrites BETA's central row with the new name and CUSIP, and No keeps the old one.
    QTest::newRow("Yes") << vbYes << "BETA|Beta Growth Fund|555";
    QTest::newRow("No") << vbNo << "BETA|Beta Fund|NO CUSIP";
}

// A symbol the central file knows by another name is added all the same, and its central row
// changes only on Yes.
void TestSecDialogs::changedInformation()
{
    QFETCH(int, answer);
    QFETCH(QString, stored);

    Symbols world;
    world.expect("dlgAddModSec", [&](QWidget* a) {
        // Leaving the symbol fills in the central name and CUSIP, which the user then changes.
        auto* symbol = control<QLineEdit>(a, "txtSymbol");
        symbol->setFocus();
        symbol->setText(QStringLiteral("BETA"));
        QTest::keyClick(symbol, Qt::Key_Tab);
        CHECK_COMPARE(text(a, "txtSecName"), QStringLiteral("Beta Fund"));
        control<QLineEdit>(a, "txtSecName")->setText(QStringLiteral("Beta Growth Fund"));
        control<QLineEdit>(a, "txtCusip")->setText(QStringLiteral("555"));
        world.script.expectMsgBox(
            QStringLiteral("Information has been changed!"),
            QStringLiteral(
                "You have changed either the Security Name or CUSIP. This will change it for all "
                "Securities in all Taxpayer Files.\nIf you want to do this click YES, otherwise click NO "
                "and the Name and CUSIP will be left as they were."),
            vbYesNo + vbExclamation, answer);
        click(a, "btnOK");
    });
    ShowAddSec();
    QCOMPARE(world.script.mismatches(), QString());
    // In centralRows, ALPH's row comes first, so value(1) is BETA's row.
    QCOMPARE(SecWorld::centralRows().value(1), stored);
    // The portfolio takes BETA whichever answer is given.
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM Security ORDER BY 1")),
             (QStringList { "ALPH", "BETA" }));
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("BETA"));
}

// ShowModSecInCDB opens modify mode with ALPH's values. Clicking the fixed symbol raises a message
// and a help-bar hint, typed keys leave it as it is, and leaving it reloads the central name over
// the edited one.
void TestSecDialogs::modifyModeFixesTheSymbol()
{
    Symbols world;
    QString name;
    world.expect("dlgAddModSec", [&](QWidget* m) {
        control<QLineEdit>(m, "txtSecName")->setText(QStringLiteral("Edited"));
        // Queued before the mouse click, because the click itself raises this message.
        world.script.expectMsgBox(
            QStringLiteral("Can't modify Symbol!"),
            QStringLiteral("The Security Symbol can not be modified. If you wish to change to "
                           "a different security you must add a new security using the "
                           "Security menu."),
            vbOKOnly + vbInformation, vbOK);
        auto* symbol = control<QLineEdit>(m, "txtSymbol");
        QTest::mouseClick(symbol, Qt::LeftButton);
        CHECK_COMPARE(world.helpBar(), QStringLiteral("The Symbol can not be modified."));
        QTest::keyClicks(symbol, QStringLiteral("x"));
        // Leaving the symbol brings back the central name.
        control(m, "txtCusip")->setFocus(Qt::TabFocusReason);
        name = text(m, "txtSecName");
        CHECK_COMPARE(text(m, "txtSymbol"), QStringLiteral("ALPH"));
        click(m, "btnCancel");
    });
    ShowModSecInCDB(QStringLiteral("Alpha Fund"), QStringLiteral("ALPH"), QStringLiteral("111"));
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(name, QStringLiteral("Alpha Fund"));
    // Cancel leaves ALPH's central row unchanged.
    QCOMPARE(SecWorld::centralRows().value(0), QStringLiteral("ALPH|Alpha Fund|111"));
}

void TestSecDialogs::layouts_data()
{
    // opener picks the Show function, and tabOrder lists the focus chain from the dialog's first
    // focused widget.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("tabOrder");

    QTest::newRow("Security Symbols")
        << "manage" << QStringList { "SSdgSecurities", "btnAdd", "btnModify", "btnDelete", "btnClose" };
    QTest::newRow("Security Symbols, find")
        << "find" << QStringList { "SSdgSecurities", "btnSelect", "btnClose" };
    QTest::newRow("Add a Security") << "add"
                                    << QStringList { "txtSymbol", "txtSecName", "txtCusip", "txt2ndLine",
                                                     "btnOK",     "btnCancel",  "btnFind" };
    QTest::newRow("Add a Security (SSF)")
        << "add SSF" << QStringList { "txtSymbol", "txtSecName", "txtCusip", "btnOK", "btnCancel" };
    QTest::newRow("Modify a Security (SSF)")
        << "modify" << QStringList { "txtSecName", "txtCusip", "btnOK", "btnCancel" };
    QTest::newRow("Re-enter a Security (SSF)")
        << "re-enter" << QStringList { "txtSecName", "txtCusip", "btnOK", "btnCancel" };
}

void TestSecDialogs::layouts()
{
    QFETCH(QString, opener);
    QFETCH(QStringList, tabOrder);

    Symbols world;
    // "manage" and "find" open dlgSecSymbol; every other opener opens dlgAddModSec.
    const bool symbols = opener == QLatin1String("manage") || opener == QLatin1String("find");
    QStringList problems;
    QStringList order;
    world.expect(symbols ? "dlgSecSymbol" : "dlgAddModSec", [&](QWidget* d) {
        problems = layoutProblems(d);
        QWidget* first = QApplication::focusWidget();
        QWidget* w = first;
        // Stops when focus returns to the first widget, when no widget has focus, or after 12
        // names. The cap ends a chain that never returns to its start; the longest expected chain
        // has 7 names.
        do {
            order << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        } while (w && w != first && order.size() < 12);
        // Moving through the boxes must not have asked anything.
        click(d, symbols ? "btnClose" : "btnCancel");
    });
    if (opener == QLatin1String("manage")) {
        ShowSecSymbol();
    } else if (opener == QLatin1String("find")) {
        ShowFindSecSymbol();
    } else if (opener == QLatin1String("add")) {
        ShowAddSec();
    } else if (opener == QLatin1String("add SSF")) {
        ShowAddSecToCDB(QString());
    } else if (opener == QLatin1String("modify")) {
        ShowModSecInCDB(QStringLiteral("Alpha Fund"), QStringLiteral("ALPH"), QStringLiteral("111"));
    } else {
        // "re-enter" opens the dialog through ShowReplaceSecInCDB for ALPH.
        ShowReplaceSecInCDB(QStringLiteral("ALPH"));
    }
    QCOMPARE(world.script.mismatches(), QString());
    // The joined problems become the failure message.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QCOMPARE(order, tabOrder);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSecDialogs)
#include "test_secdialogs.moc"
