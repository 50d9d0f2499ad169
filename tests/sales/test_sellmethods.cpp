/*
 * Tests the sell-method support with QtTest: turning method codes into names and back, the
 * per-symbol table that AddSellMethod and ModSellMethod write, the prompt behind
 * RetrieveSellMethod, the Change Sell Method menu command, and the method box of the sell-shares
 * dialog. Most tests build a SaleWorld fixture. Each interactive test queues its expected message
 * boxes and modal dialogs on a script before running the code that raises them, then checks that
 * the script's mismatches() is empty. drivePrompt answers the method prompt by first recording
 * what it shows and then playing a list of steps. Results are read back from the database through
 * SaleWorld helpers and from StoredSellMethod.
 */
#include "core/shell/lq1.h"
#include "mainwin/frmmain.h"
#include "platform/ui/forms.h"
#include "sales/db_meth.h"
#include "sales/dlgmethodform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_sell2.h"
#include "sales/sellmeth.h"
#include "saleworld.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

// The message-box expectations compare this text in full, so it must match the program's wording
// exactly, including the double space and the line breaks. The menu command asks this question.
const QString ChangeQuestion = QStringLiteral(
    "Once a sell method has been used for selling shares, it must be used for all additional sales of the "
    "stock.  Are you sure you want to change the method?");
// The question the sale dialog asks when its method box is left with a different method. It must
// match exactly, including the embedded newlines.
const QString SaleDialogQuestion = QStringLiteral(
    "You have changed the Sell Method for this Security. Once a Sell Method is used to sell shares, it must "
    "be used for all additional sales from that security. \nAre you sure you want to change the Sell Method "
    "for this security?");

// What the prompt's handler does: "ok", "cancel", "close", or a key typed into the option list and
// then "ok" ("key:d", or "alt:s" with Alt held); "tick" before either ticks the check box; "enter"
// presses Enter where the focus is after Tab has been pressed so many times ("enter:1").
int drivePrompt(QObject* dialog, const QString& action, QStringList* seen)
{
    // Records three entries before any step runs: the chosen option's code, read from the "Value"
    // property; the check box caption, or "-" while the box is hidden; and the message line. This
    // is the "seen" list the tests compare.
    auto* options = control<QWidget>(dialog, "CSoptMethod");
    auto* box = control<QCheckBox>(dialog, "chkOption1");
    *seen << QString::number(options->property("Value").toInt())
          << (box->isVisibleTo(qobject_cast<QWidget*>(dialog)) ? box->text() : QStringLiteral("-"))
          << control<QLabel>(dialog, "lblMessageLine")->text();
    // Steps run left to right, so "tick ok" ticks the box before OK is pressed. A step the chain
    // does not recognise is skipped silently.
    for (const QString& step : action.split(QLatin1Char(' '))) {
        if (step == QLatin1String("tick")) {
            box->setChecked(true);
        } else if (step.startsWith(QLatin1String("alt:"))) {
            // A shortcut works in the active window only.
            auto* window = qobject_cast<QWidget*>(dialog);
            if (!activate(window)) {
                qWarning("the prompt does not become active");
            }
            // Falls back to the dialog itself when nothing inside it has focus, so the Alt
            // shortcut always has a target widget.
            QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(focused, step.at(4).toLatin1(), Qt::AltModifier);
        } else if (step.startsWith(QLatin1String("key:"))) {
            // Letter keys go to the first radio button in the option list. The rows show that the
            // group reacts to them from there: "d" gives code 3, and "S" pressed while code 0 is
            // already chosen moves on to 2.
            QRadioButton* focused = options->findChildren<QRadioButton*>().first();
            QTest::keyClick(focused, step.at(4).toLatin1());
        } else if (step.startsWith(QLatin1String("enter"))) {
            auto* window = qobject_cast<QWidget*>(dialog);
            if (!activate(window)) {
                qWarning("the prompt does not become active");
            }
            // The text after the colon is the number of Tab presses, and a bare "enter" means
            // zero. Example: "enter:3" tabs three times, and the Cancel row expects the focus to
            // be on btnCancel.
            for (int tabs = step.section(QLatin1Char(':'), 1).toInt(); tabs > 0; --tabs) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            *seen << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (step == QLatin1String("ok")) {
            SaleWorld::click(dialog, "CSbtnOK");
        } else if (step == QLatin1String("cancel")) {
            SaleWorld::click(dialog, "btnCancel");
        } else if (step == QLatin1String("close")) {
            // Closing the window is expected to behave like Cancel, which returns code 255.
            qobject_cast<QWidget*>(dialog)->close();
        }
    }
    // The returned value is handed back to the script's modal expectation as the dialog's result.
    // The rows check the prompt's outcome through RetrieveSellMethod instead.
    return 0;
}

} // namespace

class TestSellMethods : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, and before each of its data rows, so
    // failOnQtWarnings applies to all of them. The qWarning calls in drivePrompt are made while it
    // is active.
    void init() { failOnQtWarnings(); }
    void names_data();
    void names();
    void storage();
    void prompt_data();
    void prompt();
    void menuCommand_data();
    void menuCommand();
    void changeInTheSaleDialog_data();
    void changeInTheSaleDialog();
    void changeThatFailsIsToldWithTheLockLetGo();
};

void TestSellMethods::names_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");

    // Codes 0 to 3 are the four methods, and 255 is "NOT SELECTED". Each known row is checked both
    // ways.
    QTest::newRow("0") << 0 << "Specific Identification" << true;
    QTest::newRow("1") << 1 << "FIFO" << true;
    QTest::newRow("2") << 2 << "Average Cost - Single Cat." << true;
    QTest::newRow("3") << 3 << "Average Cost - Double Cat." << true;
    QTest::newRow("255") << 255 << "NOT SELECTED" << true;
    // An empty name marks a row that looks up by code, so code 4 must raise the GetSellName error
    // and return an empty string.
    QTest::newRow("no code 4") << 4 << "" << false;
    // Name lookup is exact: a change of case or a trailing blank fails. It raises the
    // GetSellMethod error and returns 255, the "not selected" code.
    QTest::newRow("no name in other case") << 255 << "fifo" << false;
    QTest::newRow("no name with a blank") << 255 << "FIFO " << false;
}

// Names and codes translate both ways, exactly; a text that names no method is "not selected",
// never a method nobody chose.
void TestSellMethods::names()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, known);

    // The installed script stands in for message boxes while the test runs. The error message
    // boxes are expected only for the unknown rows.
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    if (!known) {
        const bool byCode = name.isEmpty();
        script.expectMsgBox(QStringLiteral("Error!"),
                            byCode ? QStringLiteral("Incorrect parameter passed to GetSellName")
                                   : QStringLiteral("Incorrect parameter passed to GetSellMethod"),
                            vbOKOnly + vbCritical, vbOK);
        // For an unknown code the result must be an empty string. For an unknown name the number
        // returned must equal the row's code, 255.
        QCOMPARE(byCode ? GetSellName(std::int16_t(code)) : QString::number(GetSellMethod(name)),
                 byCode ? QString() : QString::number(code));
    } else {
        QCOMPARE(GetSellName(std::int16_t(code)), name);
        QCOMPARE(int(GetSellMethod(name)), code);
    }
    QCOMPARE(script.mismatches(), QString());
}

// One row per symbol for the whole taxpayer file: ModSellMethod adds or changes it, AddSellMethod
// leaves an existing one alone, and every portfolio holding the symbol sees the same method.
void TestSellMethods::storage()
{
    SaleWorld w;
    SaleWorld::addSecurity(QStringLiteral("Income"), QStringLiteral("ALPH"));
    // ALPH already has method 1 stored, and the check after this call shows that AddSellMethod did
    // not overwrite it with SELL_NOT_SELECTED.
    AddSellMethod(QStringLiteral("ALPH"), SELL_NOT_SELECTED);
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), 1);
    ModSellMethod(QStringLiteral("GAMM"), 2);
    // The lower-case symbol updates the GAMM row written just before instead of adding a second
    // one. The query expects exactly one row, "GAMM|3".
    ModSellMethod(QStringLiteral("gamm"), 3);
    QCOMPARE(
        SaleWorld::column(QStringLiteral("SELECT [Sec Symbol] || '|' || [Sell Method] FROM [Sell Method] "
                                         "WHERE [Sec Symbol] = 'GAMM'")),
        QStringList { "GAMM|3" });
    // One update reaches ALPH in both portfolios, because the join is on the symbol alone. Growth
    // and Income both show 0.
    ModSellMethod(QStringLiteral("ALPH"), 0);
    QCOMPARE(SaleWorld::column(QStringLiteral(
                 "SELECT s.[Port Name] || '|' || m.[Sell Method] FROM [Security] s JOIN [Sell Method] m "
                 "ON m.[Sec Symbol] = s.[Sec Symbol] WHERE s.[Sec Symbol] = 'ALPH' ORDER BY s.[Port Name]")),
             (QStringList { "Growth|0", "Income|0" }));
}

void TestSellMethods::prompt_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("optionText");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("seen"); // chosen at opening, check box caption ("-" hidden), message
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("optionValue");

    const QString all = QStringLiteral("Use for all Securities without Sells");
    // With no method stored (255), the prompt opens with FIFO (1) chosen. The check box stays
    // hidden when no option text is passed.
    QTest::newRow("no method preselects FIFO")
        << 255 << ""
        << "ok" << QStringList { "1", "-", "Security: ALPH" } << 1 << 0;
    QTest::newRow("average cost double preselected")
        << 3 << ""
        << "ok" << QStringList { "3", "-", "Security: ALPH" } << 3 << 0;
    // Cancel returns 255 whatever is chosen, but the ticked box still comes back as option 1.
    QTest::newRow("Cancel whatever is chosen")
        << 0 << all << "tick cancel" << QStringList { "0", all, "Security: ALPH" } << 255 << 1;
    QTest::newRow("closing the window is Cancel")
        << 1 << ""
        << "close" << QStringList { "1", "-", "Security: ALPH" } << 255 << 0;
    QTest::newRow("the box ticked") << 255 << all << "tick ok" << QStringList { "1", all, "Security: ALPH" }
                                    << 1 << 1;
    QTest::newRow("the box left") << 255 << all << "ok" << QStringList { "1", all, "Security: ALPH" } << 1
                                  << 0;
    QTest::newRow("d chooses double category")
        << 1 << ""
        << "key:d ok" << QStringList { "1", "-", "Security: ALPH" } << 3 << 0;
    QTest::newRow("p chooses specific identification")
        << 1 << ""
        << "key:p ok" << QStringList { "1", "-", "Security: ALPH" } << 0 << 0;
    QTest::newRow("s, underlined in Specific, chooses it")
        << 1 << ""
        << "key:s ok" << QStringList { "1", "-", "Security: ALPH" } << 0 << 0;
    // S walks through the options whose label it marks. From single category (2) it goes to
    // specific identification (0), and from 0 it goes on to 2.
    QTest::newRow("S from single category chooses specific identification")
        << 2 << ""
        << "key:S ok" << QStringList { "2", "-", "Security: ALPH" } << 0 << 0;
    QTest::newRow("S again moves on to single category")
        << 0 << ""
        << "key:S ok" << QStringList { "0", "-", "Security: ALPH" } << 2 << 0;
    QTest::newRow("Alt+S chooses specific identification")
        << 3 << ""
        << "alt:s ok" << QStringList { "3", "-", "Security: ALPH" } << 0 << 0;
    QTest::newRow("Alt+S twice moves on to single category")
        << 1 << ""
        << "alt:s alt:s ok" << QStringList { "1", "-", "Security: ALPH" } << 2 << 0;
    QTest::newRow("Alt+D chooses double category")
        << 1 << ""
        << "alt:d ok" << QStringList { "1", "-", "Security: ALPH" } << 3 << 0;
    // One question: Enter accepts it from the options and the check box, as OK does.
    QTest::newRow("Enter on the chosen method")
        << 255 << all << "key:d enter" << QStringList { "1", all, "Security: ALPH", "" } << 3 << 0;
    // One Tab from the options reaches the ticked check box. Enter there accepts the prompt like
    // OK does and keeps option 1.
    QTest::newRow("Enter on the ticked box")
        << 255 << all << "tick enter:1" << QStringList { "1", all, "Security: ALPH", "chkOption1" } << 1 << 1;
    QTest::newRow("Enter on OK") << 1 << ""
                                 << "enter:1" << QStringList { "1", "-", "Security: ALPH", "CSbtnOK" } << 1
                                 << 0;
    // Three Tabs reach btnCancel, so Enter cancels: the answer is 255 and the box is left
    // unticked.
    QTest::newRow("Enter on Cancel") << 2 << all << "enter:3"
                                     << QStringList { "2", all, "Security: ALPH", "btnCancel" } << 255 << 0;
    QTest::newRow("another letter changes nothing")
        << 2 << ""
        << "key:x ok" << QStringList { "2", "-", "Security: ALPH" } << 2 << 0;
}

// The prompt as the basis run calls it, with its own message and check box.
void TestSellMethods::prompt()
{
    QFETCH(int, preset);
    QFETCH(QString, optionText);
    QFETCH(QString, action);
    QFETCH(QStringList, seen);
    QFETCH(int, answer);
    QFETCH(int, optionValue);

    SaleWorld w;
    QStringList got;
    // The handler runs when RetrieveSellMethod opens dlgMethod modally, so the steps act on the
    // live prompt before the call returns.
    w.script.expectModal(QStringLiteral("dlgMethod"),
                         [&](QObject* dialog) { return drivePrompt(dialog, action, &got); });
    // Starts at -1 so the comparison shows that RetrieveSellMethod wrote the check box result on
    // every path, Cancel and closing included.
    int option = -1;
    QCOMPARE(
        int(RetrieveSellMethod(std::int16_t(preset), QStringLiteral("Security: ALPH"), optionText, option)),
        answer);
    QCOMPARE(got, seen);
    QCOMPARE(option, optionValue);
    QCOMPARE(w.script.mismatches(), QString());
    // After any answer the prompt form must be unloaded, not just hidden.
    QVERIFY(!Forms::IsLoaded(dlgMethodForm::form));
}

void TestSellMethods::menuCommand_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("action"); // of the prompt, "" when it must not open
    QTest::addColumn<int>("stored");

    // Answering No to the warning must not open the prompt, so no modal dialog is queued and the
    // stored method stays at FIFO (1).
    QTest::newRow("No opens no prompt") << vbNo << "" << 1;
    QTest::newRow("a method chosen") << vbYes << "key:d ok" << 3;
    QTest::newRow("Cancel keeps the method") << vbYes << "key:d cancel" << 1;
    // OK with nothing changed stores the same method, 1. As in every row, no change-log row is
    // written.
    QTest::newRow("the same method again") << vbYes << "ok" << 1;
}

// Security > Change Sell Method: warned, then prompted from the stored method; the answer is stored
// for the symbol and shown in the panel's hidden field. It writes no change log row.
void TestSellMethods::menuCommand()
{
    QFETCH(int, question);
    QFETCH(QString, action);
    QFETCH(int, stored);

    SaleWorld w;
    // Shows ALPH in the main window so that the menu item is enabled and the command acts on that
    // security.
    w.show(QStringLiteral("ALPH"));
    auto* item = w.windowWidget()->findChild<QAction*>(QStringLiteral("mnuChangeMethod"));
    QVERIFY(item->isEnabled());
    w.script.expectMsgBox(QStringLiteral("Change Method?"), ChangeQuestion, vbYesNo + vbQuestion, question);
    QStringList seen;
    if (!action.isEmpty()) {
        w.script.expectModal(QStringLiteral("dlgMethod"),
                             [&](QObject* dialog) { return drivePrompt(dialog, action, &seen); });
    }
    // The menu command runs synchronously: it raises the queued warning and then the prompt before
    // this line returns.
    Gui::trigger(item->objectName());

    QCOMPARE(w.script.mismatches(), QString());
    // The stored row and the panel's hidden field are both checked, so the two must agree after
    // the command.
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), stored);
    QCOMPARE(int(StoredSellMethod()), stored);
    QCOMPARE(SaleWorld::changes(), QStringList());
}

void TestSellMethods::changeInTheSaleDialog_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("answer"); // 0: not asked
    QTest::addColumn<QString>("combo"); // the method box afterwards
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<bool>("select"); // the Select button enabled
    QTest::addColumn<QString>("shares"); // the count afterwards
    QTest::addColumn<QStringList>("logged");

    const QString change = QStringLiteral("Sell Method changed from \nFIFO\n to \nSpecific Identification.");
    // When no method was stored before (255), the first choice asks nothing and is not stored yet.
    // The share count stays as typed and Select stays disabled.
    QTest::newRow("a first method is not stored yet")
        << 255 << "FIFO" << 0 << "FIFO" << 255 << false << "12.5" << QStringList();
    // A confirmed change is stored at once, enables Select and resets the share count to
    // "0.00000". It also writes one change-log row whose text is shown in an information box.
    QTest::newRow("a change confirmed")
        << 1 << "Specific Identification" << vbYes << "Specific Identification" << 0 << true << "0.00000"
        << QStringList { change };
    // A declined change puts FIFO back in the method box and leaves both the stored method and the
    // share count untouched.
    QTest::newRow("a change declined")
        << 1 << "Specific Identification" << vbNo << "FIFO" << 1 << false << "12.5" << QStringList();
    QTest::newRow("the method kept") << 1 << "FIFO" << 0 << "FIFO" << 1 << false << "12.5" << QStringList();
}

// Leaving the sale dialog's method box: a change of a method chosen before is confirmed, stored at
// once and logged, and kept when the sale is then cancelled; the dialog follows the method.
void TestSellMethods::changeInTheSaleDialog()
{
    QFETCH(int, stored);
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(QString, combo);
    QFETCH(int, storedAfter);
    QFETCH(bool, select);
    QFETCH(QString, shares);
    QFETCH(QStringList, logged);

    using namespace dlgSellSharesForm;
    SaleWorld w;
    // Buys 20 ALPH shares so the sale dialog has holdings to sell from before the method is set.
    w.buy(w.alph, QDate(2004, 1, 5), 20);
    w.setMethod(QStringLiteral("ALPH"), stored);
    QStringList after;
    w.expectSaleDialog([&](QDialog* dialog) {
        Forms::SetText(DblNumShares, QStringLiteral("12.5"));
        Forms::SetCaption(SScboSellMethod, chosen);
        // The message-box expectations are queued inside the handler, right before
        // SellMethodChange, because that call is the one that raises them.
        if (answer != 0) {
            w.script.expectMsgBox(QStringLiteral("Sell Method changed!"), SaleDialogQuestion,
                                  vbYesNo + vbQuestion, answer);
            if (answer == vbYes) {
                w.script.expectMsgBox(QStringLiteral("Sell Method Changed"), logged.value(0),
                                      vbOKOnly + vbInformation, vbOK);
            }
        }
        SellMethodChange();
        after << Forms::Caption(SScboSellMethod) << QString::number(Forms::IsEnabled(btnSelect))
              << Forms::Text(DblNumShares);
        // Cancelling the sale after the change must not undo it. The stored method and the log row
        // are checked after the dialog closes.
        SaleWorld::click(dialog, "btnCancel");
    });
    // Opens the sale dialog modally. The handler queued above runs while the dialog is up and
    // closes it with Cancel.
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(after, (QStringList { combo, QString::number(select), shares }));
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), storedAfter);
    QCOMPARE(int(StoredSellMethod()), storedAfter);
    QCOMPARE(SaleWorld::changes(), logged);
    if (!logged.isEmpty()) {
        // The single change-log row is keyed by the date literal, the Growth portfolio and ALPH's
        // id from w.alph.
        QCOMPARE(SaleWorld::changeKeys(), QStringList { QStringLiteral("2006-07-31|Growth|%1").arg(w.alph) });
    }
}

// A change of method the file refuses is told once its transaction is rolled back, so that another
// program writes meanwhile; the method and the change log stay as they were, and so does the dialog.
void TestSellMethods::changeThatFailsIsToldWithTheLockLetGo()
{
    using namespace dlgSellSharesForm;
    SaleWorld w;
    w.buy(w.alph, QDate(2004, 1, 5), 20);
    w.setMethod(QStringLiteral("ALPH"), 1);
    // The trigger makes every update of the [Sell Method] table abort, so the stored change fails
    // inside its transaction.
    gdbClient.Execute(
        SqlStatement(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Sell Method] BEGIN "
                                    "SELECT RAISE(ABORT, 'LQ68 Sell Method'); END;")));
    OtherProgram other;
    int othersError = -1;
    // Runs while a message box is being asked. When the box is the error box, a second program
    // buys one share. That buy can only succeed, returning 0, if the failed transaction has
    // already released its lock.
    w.script.setWhileAsked([&](const QString& asked) {
        if (asked.contains(QLatin1String("\"Error!\""))) {
            othersError = other.buy(w.alph, QDate(2004, 2, 1), 1);
        }
    });
    QString after;
    w.expectSaleDialog([&](QDialog* dialog) {
        Forms::SetCaption(SScboSellMethod, QStringLiteral("Specific Identification"));
        w.script.expectMsgBox(QStringLiteral("Sell Method changed!"), SaleDialogQuestion,
                              vbYesNo + vbQuestion, vbYes);
        // The information box is expected before the error box, since the script checks the boxes
        // in the order they are queued.
        w.script.expectMsgBoxContaining(QStringLiteral("Sell Method Changed"),
                                        QStringLiteral("Sell Method changed from"), vbOKOnly + vbInformation,
                                        vbOK);
        w.script.expectMsgBoxContaining(QStringLiteral("Error!"), QStringLiteral("SellMethodChange"),
                                        vbCritical, vbOK);
        SellMethodChange();
        after = Forms::Caption(SScboSellMethod);
        SaleWorld::click(dialog, "btnCancel");
    });
    ShowSellShares();

    QCOMPARE(w.script.mismatches(), QString());
    // A result of 0 shows that the other program's buy went through while the error was shown,
    // proving the rollback came before the message.
    QCOMPARE(othersError, 0);
    // After the refusal the method box shows the stored FIFO again, not the rejected choice.
    QCOMPARE(after, QStringLiteral("FIFO"));
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), 1);
    QCOMPARE(int(StoredSellMethod()), 1);
    QCOMPARE(SaleWorld::changes(), QStringList());
}

// QTEST_MAIN creates the QApplication that the prompts and the sale dialog need, and then runs
// every private slot of TestSellMethods.
QTEST_MAIN(TestSellMethods)
#include "test_sellmethods.moc"
