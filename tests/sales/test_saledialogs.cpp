/*
 * Drives the sale dialogs through simulated keys and mouse clicks: the sell form, the specific
 * pick, the number prompt and the method form. Each test builds a SaleWorld with bought and sold
 * blocks. It then queues on its script the modal dialogs and message boxes it expects, in the
 * order they will open, and clicks Sell or a menu item so the queued handlers drive each dialog
 * while it is modal. A handler registered inside another dialog's handler covers a dialog that one
 * opens. After the click returns, an empty mismatches() shows the script was met in order, and the
 * gathered focus names, captions and posted sales are compared.
 */
#include "../mainwin/layoutcheck.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "platform/ui/forms.h"
#include "sales/dlgmethodform.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_selspc.h"
#include "saleworld.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <span>

using Contract = std::span<const Forms::ControlName>;
// Lets a span of control names travel in a data column; QTest::addColumn and QFETCH need the type
// registered as a metatype.
Q_DECLARE_METATYPE(Contract)

namespace {

using Handler = std::function<void(QWidget*)>;

// Purchase and sale dates; a block bought on Jan5 shows as "01/05/2004-1" in the lists and in
// sales().
const QDate Jan5(2004, 1, 5);
const QDate Mar15(2004, 3, 15);
const QDate Jul1(2004, 7, 1);

// The dialog the program shows next, driven by the handler while it is the active window, so that
// the focus moves as it does for a user.
void expect(ScriptedInteraction& script, const char* name, Handler handler)
{
    // The handler is queued under the form's name and runs once that modal dialog shows. The
    // dialog is activated first so key clicks land where a user's would; a failure there is only a
    // warning, which still fails the test because init turns warnings into failures.
    script.expectModal(QLatin1String(name), [handler](QObject* dialog) {
        auto* w = static_cast<QWidget*>(dialog);
        if (!activate(w)) {
            qWarning("the dialog does not become active");
        }
        handler(w);
        return 0;
    });
}

// Types into the box that has the focus, then leaves it with Tab.
void typeAndTab(QWidget* dialog, const QString& text)
{
    // Keys go to whatever holds the focus, not to a named control, so the tests follow the form's
    // real tab order.
    QWidget* box = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        // Selecting first makes the typed value replace the box's current text rather than add to
        // it.
        edit->selectAll();
    }
    QTest::keyClicks(box, text);
    // Leaving by Tab runs the box's check on leaving, which fieldChecks relies on to see its
    // warnings and the values set back.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
}

// An empty string when nothing has the focus keeps the seen lists comparable.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Each row as its column 0 and column 1 joined by '|', for example "01/05/2004-1|20.22066" for a
// block label and its shares; no other column is read.
QStringList gridRows(QWidget* dialog, const char* name)
{
    auto* grid = control<QTableWidget>(dialog, name);
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        rows << grid->item(r, 0)->text() + QLatin1Char('|') + grid->item(r, 1)->text();
    }
    return rows;
}

QString caption(QWidget* dialog, const char* name)
{
    return control<QLabel>(dialog, name)->text();
}

// Answers the number prompt by typing the number and pressing Enter once in its box, which answers
// it; a prompt still open afterwards is a warning, and so fails the test.
void answerPrompt(ScriptedInteraction& script, const QString& typed, QStringList* seen = nullptr)
{
    // Only queues the handler; the prompt opens later, from the Add, Remove or Enter that follows,
    // so the call must come before that action.
    expect(script, "dlgNumShares", [typed, seen](QWidget* prompt) {
        // Title and note are recorded before typing, for example "Add Shares" and a note ending in
        // "(0 - 50)".
        if (seen) {
            *seen << prompt->windowTitle() << caption(prompt, "lblNote");
        }
        auto* box = control<QLineEdit>(prompt, "DblNumShares");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        // Still visible means Enter did not accept the count; OK is clicked so the modal prompt
        // ends and the run can report the warning.
        if (prompt->isVisible()) {
            qWarning("one Enter in the number box leaves the prompt open");
            SaleWorld::click(prompt, "btnOK");
        }
    });
}

// The captions of a pick list's shown columns, each marked "cut" unless its caption and every
// cell show whole within the list.
QStringList shownColumns(QWidget* dialog, const char* name)
{
    auto* grid = control<QTableWidget>(dialog, name);
    QStringList shown;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) {
            continue;
        }
        // The needed width starts at the header's own hint and grows to the widest cell text plus
        // 8 pixels.
        int need = grid->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < grid->rowCount(); ++r) {
            need = std::max(need, grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()) + 8);
        }
        const int left = grid->columnViewportPosition(c);
        // Whole only if the column starts inside the viewport and the larger of needed and actual
        // width ends inside it: left 0, width 60, need 75, viewport 70 gives 75 > 70, so the
        // column is cut.
        const bool whole
            = left >= 0 && left + std::max(need, grid->columnWidth(c)) <= grid->viewport()->width();
        shown << grid->horizontalHeaderItem(c)->text() + (whole ? QString() : QStringLiteral(" cut"));
    }
    return shown;
}

// Makes the row current; in these tests that row is the one Add, Remove or Enter in the pick acts
// on.
void choose(QWidget* dialog, const char* grid, int row)
{
    auto* g = control<QTableWidget>(dialog, grid);
    g->setCurrentCell(row, 0);
}

} // namespace

// Private slots are the test functions; each _data slot feeds its rows to the slot of the same
// name without the suffix.
class TestSaleDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with Qt warnings turned into failures, which is what makes the qWarning
    // calls in the helpers fail a test.
    void init() { failOnQtWarnings(); }
    void contracts_data();
    void contracts();
    void saleFromTheKeyboard();
    void fieldChecks();
    void refusedCountTakesTheFocus_data();
    void refusedCountTakesTheFocus();
    void refusedEntryTakesTheFocus_data();
    void refusedEntryTakesTheFocus();
    void methodBoxLeft();
    void methodChosenInTheList_data();
    void methodChosenInTheList();
    void pickBlockByBlock();
    void pickRefusals();
    void pickWithNoShares();
    void pickClosedIsCancel();
    void pickAfterARefusedSaleStartsOnTheBlocks();
    void pickListsShowTheirColumnsWhole();
    void modifyEntireSellFromTheMenu();
};

// One row per form; each row's span is the controls list its form class declares.
void TestSaleDialogs::contracts_data()
{
    QTest::addColumn<Contract>("controls");
    QTest::newRow("dlgSellShares") << Contract(dlgSellSharesForm::controls);
    QTest::newRow("dlgSellSpecific") << Contract(dlgSellSpecificForm::controls);
    QTest::newRow("dlgNumShares") << Contract(dlgNumSharesForm::controls);
    QTest::newRow("dlgMethod") << Contract(dlgMethodForm::controls);
}

// Each form keeps the controls its header declares, and lays them out whole and readable.
void TestSaleDialogs::contracts()
{
    QFETCH(Contract, controls);
    SaleWorld w;
    // front() needs a non-empty list; the form to load is named by the first entry.
    QObject* form = Forms::Load(controls.front().form);
    const QStringList problems = Forms::ContractProblems(controls);
    QCOMPARE(problems, QStringList());
    auto* dialog = qobject_cast<QWidget*>(form);
    dialog->show();
    // Problems are joined into one string so a failure prints them all at once.
    QCOMPARE(layoutProblems(dialog).join(QLatin1Char('\n')), QString());
    // Unloading lets the next data row load its form afresh.
    Forms::UnloadAll();
}

// A FIFO sale typed from the keyboard: Enter moves on as Tab does, leaving the amounts shows the total,
// and Enter on OK posts it.
void TestSaleDialogs::saleFromTheKeyboard()
{
    SaleWorld w;
    // 100 shares on Jan5 and 50 on Mar15: under FIFO a sale of 120 takes all 100 from the first
    // block and 20 from the second.
    w.buy(w.alph, Jan5, 100);
    w.buy(w.alph, Mar15, 50);
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        seen << dialog->windowTitle() << caption(dialog, "pnlSecurity")
             << control<QComboBox>(dialog, "SScboSellMethod")->currentText()
             << QString::number(control<QWidget>(dialog, "btnSelect")->isEnabled());
        control<QLineEdit>(dialog, "dtDate")->setFocus();
        control<QLineEdit>(dialog, "dtDate")->home(false);
        // Typed from the start of the date box, the digits 07012004 read as 07/01/2004.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("07012004"));
        // Enter acts as Tab here: the focus moves on to the method box, recorded next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen << focusName();
        // Tab leaves the method box for the count, where 120 is typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeAndTab(dialog, QStringLiteral("120"));
        seen << focusName(); // Select is disabled under FIFO: the price is next
        // Price 1,200, then fee 12.5; leaving the fee shows the total 1,200 − 12.5 = $1,187.50.
        typeAndTab(dialog, QStringLiteral("1,200"));
        typeAndTab(dialog, QStringLiteral("12.5"));
        seen << control<QLineEdit>(dialog, "CurrTotalSale")->text() << focusName();
        typeAndTab(dialog, QStringLiteral("keyboard"));
        seen << focusName();
        // Enter with the focus on OK posts the sale and closes the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen,
             (QStringList { "Sell Shares", "Alpha & Omega Fund", "FIFO", "0", "SScboSellMethod",
                            "CurrSalePrice", "$1,187.50", "txtNotes", "btnOK" }));
    // Price and fee are shared by count: 1200 × 100/120 = 1000.00 and 12.5 × 100/120 ≈ 10.42 for
    // the first block, 1200 × 20/120 = 200.00 and 12.5 × 20/120 ≈ 2.08 for the second.
    QCOMPARE(SaleWorld::sales(),
             (QStringList { "01/05/2004-1|2004-07-01|1000.00|10.42|-100|keyboard",
                            "03/15/2004-1|2004-07-01|200.00|2.08|-20|keyboard" }));
    // 150 bought minus 120 sold leaves 30.
    QCOMPARE(w.find<QLabel>("pnlTotalShares")->text(), QStringLiteral("30"));
}

void TestSaleDialogs::refusedCountTakesTheFocus_data()
{
    QTest::addColumn<QString>("shares");
    QTest::addColumn<bool>("laterSplit"); // the block has a split on 10/01/2004, after the sale
    QTest::addColumn<QStringList>("told"); // "title|text" of the boxes OK shows

    const QString notCompleted = QStringLiteral(
        "Sale not completed!|The Sale of Shares was not completed. If there was an error message you should "
        "correct that problem first, if possible. You will need to add this Sale again by clicking the OK "
        "button.");
    // 150 asked against the 100 held brings only the shortage box, with no "not completed" box
    // after it.
    QTest::newRow("more than the blocks hold")
        << "150" << false
        << QStringList {
               "Not enough shares|There are 100 shares in this security. There are not enough shares "
               "to make the sale. If you think this is incorrect, please review your security for any "
               "incorrect, or missing transactions."
           };
    // 100 shares is within the block, so the refusal comes from the later split alone, followed by
    // the "not completed" box.
    QTest::newRow("shares a later split was figured from")
        << "100" << true
        << QStringList { "Later Stock Split|The Stock Split of 10/01/2004 in Block 01/05/2004-1 holds shares "
                         "figured from what the block held on that date, and this sale would change that. To "
                         "make this sale, delete that Stock Split first, then make this sale, and enter that "
                         "Stock Split again.",
                         notCompleted };
}

// A sale refused for its count puts the focus back in the count, so that a second Enter does not send
// the same sale again but moves on as it does from the count.
void TestSaleDialogs::refusedCountTakesTheFocus()
{
    QFETCH(QString, shares);
    QFETCH(bool, laterSplit);
    QFETCH(QStringList, told);

    SaleWorld w;
    const std::int32_t block = w.buy(w.alph, Jan5, 100);
    // The split arguments are passed as they stand; this row only needs a split dated after the
    // sale.
    if (laterSplit) {
        SaleWorld::addSplit(block, QDate(2004, 10, 1), 11, 1, 2, 100);
    }
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setFocus();
        control<QLineEdit>(dialog, "dtDate")->home(false);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("07012004"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeAndTab(dialog, shares);
        typeAndTab(dialog, QStringLiteral("1,500"));
        typeAndTab(dialog, QStringLiteral("0"));
        typeAndTab(dialog, QStringLiteral("twice"));
        // After the notes and Tab the focus is on OK.
        seen << focusName();
        // The boxes are queued in the order OK shows them; the "Sale not completed!" box carries
        // the critical icon and the others the exclamation icon.
        for (const QString& box : told) {
            const int icon = box.startsWith(QLatin1String("Sale not")) ? vbCritical : vbExclamation;
            w.script.expectMsgBox(box.section(QLatin1Char('|'), 0, 0), box.section(QLatin1Char('|'), 1),
                                  vbOKOnly + icon, vbOK);
        }
        // The first Enter presses OK and is refused; processEvents lets the focus change settle
        // before it is read.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        seen << focusName();
        // A second Enter from the count moves on to the price rather than sending the sale again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        seen << focusName();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "btnOK", "DblNumShares", "CurrSalePrice" }));
    // Neither refusal posted anything.
    QCOMPARE(SaleWorld::sales(), QStringList());
}

void TestSaleDialogs::refusedEntryTakesTheFocus_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("told"); // "title|fragment"
    QTest::addColumn<QString>("focus"); // after the refusal

    // The row's name gives method 0 as specific identification; OK with nothing picked names
    // Select as the place to mend it.
    QTest::newRow("specific identification, nothing picked")
        << 0 << "No Shares|To select shares click on the 'Select' button."
        << "btnSelect";
}

// A sale refused at OK for no shares picked puts the focus where the user mends it,
// so that a second Enter does not send the same sale again.
void TestSaleDialogs::refusedEntryTakesTheFocus()
{
    QFETCH(int, method);
    QFETCH(QString, told);
    QFETCH(QString, focus);

    SaleWorld w;
    w.buy(w.alph, Jan5, 100);
    w.setMethod(QStringLiteral("ALPH"), method);
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        // Text is set directly, not typed, so no leave-checks run before OK is pressed.
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        control<QLineEdit>(dialog, "CurrSalePrice")->setText(QStringLiteral("100"));
        auto* ok = control<QPushButton>(dialog, "btnOK");
        ok->setFocus();
        // Only the title and a fragment of the text are matched.
        w.script.expectMsgBoxContaining(told.section(QLatin1Char('|'), 0, 0),
                                        told.section(QLatin1Char('|'), 1), vbOKOnly + vbExclamation, vbOK);
        QTest::keyClick(ok, Qt::Key_Return);
        QApplication::processEvents();
        seen << focusName();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, QStringList { focus });
    QCOMPARE(SaleWorld::sales(), QStringList());
}

// Leaving a field checks it: the warnings, the values set back to 0, the total.
void TestSaleDialogs::fieldChecks()
{
    SaleWorld w;
    w.buy(w.alph, Jan5, 100);
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setFocus();
        control<QLineEdit>(dialog, "dtDate")->home(false);
        // Both date boxes are queued before typing: 13/01/2004 is refused as invalid, then a
        // second box asks for a date.
        w.script.expectMsgBox(
            QStringLiteral("Invalid Date"),
            QStringLiteral("The Date entered as 13/01/2004 is not valid.  Please re-enter the "
                           "Date. If you are cancelling, click OK, and then click Cancel again."),
            vbOKOnly + vbExclamation, vbOK);
        w.script.expectMsgBox(QStringLiteral("WARNING"), QStringLiteral("Please enter a date."),
                              vbOKOnly + vbExclamation, vbOK);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("13012004"));
        // The two Tabs end in the count box, as the DblNumShares value read below shows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        w.script.expectMsgBox(
            QStringLiteral("Warning"),
            QStringLiteral("The Number Of Shares can not be less than zero. Please re-enter the "
                           "Number of Shares"),
            vbOKOnly + vbExclamation, vbOK);
        // -3 is refused and the count is set back to 0, shown as 0.00000.
        typeAndTab(dialog, QStringLiteral("-3"));
        seen << control<QLineEdit>(dialog, "DblNumShares")->text();
        w.script.expectMsgBox(QStringLiteral("Warning!"),
                              QStringLiteral("The Sale Price entered is zero. This is probably a mistake."),
                              vbOKOnly + vbExclamation, vbOK);
        // A zero price is only warned about and stays zero.
        typeAndTab(dialog, QStringLiteral("0"));
        w.script.expectMsgBox(QStringLiteral("Warning"),
                              QStringLiteral("The Fee can not be less than zero. Please re-enter the Fee"),
                              vbOKOnly + vbExclamation, vbOK);
        // -5 is refused and the fee set back to $0.00; with price and fee both zero the total is
        // $0.00.
        typeAndTab(dialog, QStringLiteral("-5"));
        seen << control<QLineEdit>(dialog, "CurrFee")->text()
             << control<QLineEdit>(dialog, "CurrTotalSale")->text();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "0.00000", "$0.00", "$0.00" }));
    QCOMPARE(SaleWorld::sales(), QStringList());
}

// Choosing another method in the box and leaving it asks; No puts the stored method back.
void TestSaleDialogs::methodBoxLeft()
{
    SaleWorld w;
    w.buy(w.alph, Jan5, 100);
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        auto* combo = control<QComboBox>(dialog, "SScboSellMethod");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up); // from FIFO to Specific Identification
        // The change is answered No.
        w.script.expectMsgBoxContaining(QStringLiteral("Sell Method changed!"),
                                        QStringLiteral("Are you sure you want to change"),
                                        vbYesNo + vbQuestion, vbNo);
        // Leaving the box is what asks; after No the box shows FIFO again and the focus goes on to
        // the count.
        QTest::keyClick(combo, Qt::Key_Tab);
        seen << combo->currentText() << focusName();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "FIFO", "DblNumShares" }));
    // The stored method is still 1, the one the box showed as FIFO.
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), 1);
}

void TestSaleDialogs::methodChosenInTheList_data()
{
    QTest::addColumn<QString>("method");
    // byMouse picks by a click in the dropped-down list; otherwise Down keys and Enter pick.
    QTest::addColumn<bool>("byMouse");
    const QString specific = QStringLiteral("Specific Identification");
    const QString averageDouble = QStringLiteral("Average Cost - Double Cat.");
    QTest::newRow("specific identification, keys") << specific << false;
    QTest::newRow("specific identification, mouse") << specific << true;
    QTest::newRow("average cost double category, keys") << averageDouble << false;
    QTest::newRow("average cost double category, mouse") << averageDouble << true;
}

// On a symbol without a method, a method that picks by hand chosen in the dropped-down list, with
// Alt+Down, Down and Enter or by a click, enables Select and gives it the focus when the choice is
// made; the choice stays when the box is left.
void TestSaleDialogs::methodChosenInTheList()
{
    QFETCH(QString, method);
    QFETCH(bool, byMouse);

    SaleWorld w;
    w.buy(w.alph, Jan5, 100);
    // With 255 stored, the box first reads "NOT SELECTED", as the first seen value checks.
    w.setMethod(QStringLiteral("ALPH"), 255);
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        auto* combo = control<QComboBox>(dialog, "SScboSellMethod");
        combo->setFocus();
        // The box's text is read through its "text" property.
        seen << combo->property("text").toString();
        // The offscreen platform says so when the list drops down.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = combo->view();
        // 1 here: Alt+Down opened the list.
        seen << QString::number(list->isVisible());
        const int row = combo->findText(method);
        if (byMouse) {
            // A release right after the list opens is the one of the click that opened it.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            QTest::mouseMove(list->viewport(), at);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Down until the wanted row is current, with at most 8 presses so a row that is never
            // reached cannot loop forever.
            for (int i = 0; i < 8 && list->currentIndex().row() != row; ++i) {
                QTest::keyClick(list, Qt::Key_Down);
            }
            QTest::keyClick(list, Qt::Key_Return);
        }
        // Once chosen, the list closes (0), the box shows the method, Select turns on and takes
        // the focus, and the count stays 0.00000.
        seen << QString::number(list->isVisible()) << combo->property("text").toString()
             << QString::number(control<QWidget>(dialog, "btnSelect")->isEnabled()) << focusName()
             << control<QLineEdit>(dialog, "DblNumShares")->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tabbing out of Select leaves the chosen method in the box.
        seen << combo->property("text").toString();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "NOT SELECTED", "1", "0", method, "1", "btnSelect", "0.00000", method }));
    // The dialog was cancelled, so 255 is still stored.
    QCOMPARE(SaleWorld::storedMethod(QStringLiteral("ALPH")), 255);
}

// Specific identification: Select opens the pick; Add and Remove move shares through the number
// prompt, one sold row per block; OK hands the total back, and the sale takes the picked blocks.
void TestSaleDialogs::pickBlockByBlock()
{
    SaleWorld w;
    // 20.22066 shares check five-decimal counts through the prompt and the lists.
    w.buy(w.alph, Jan5, 20.22066);
    w.buy(w.alph, Mar15, 50);
    const std::int32_t late = w.buy(w.alph, QDate(2004, 9, 1), 5);
    // The September block is sold out, so the pick lists only the other two: 20.22066 + 50 =
    // 70.22066 left.
    SaleWorld::addSell(late, QDate(2004, 9, 2), 1, -5, 0); // sold out
    w.setMethod(QStringLiteral("ALPH"), 0);
    QStringList seen;
    QStringList prompts;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        // Queued inside the sell dialog's handler and before Select is clicked below, so it covers
        // the pick that Select opens.
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            seen << gridRows(pick, "SSdgSharesLeft").join(QLatin1Char(' ')) << caption(pick, "pnlSharesLeft")
                 << caption(pick, "pnlSecurity");
            // 10 from the March block in row 1; its prompt offers 0 - 50.
            answerPrompt(w.script, QStringLiteral("10"), &prompts);
            choose(pick, "SSdgSharesLeft", 1);
            SaleWorld::click(pick, "btnAdd");
            answerPrompt(w.script, QStringLiteral("20"));
            choose(pick, "SSdgSharesLeft", 0);
            // Enter on the list acts as Add: 20 from the January block.
            QTest::keyClick(control<QWidget>(pick, "SSdgSharesLeft"), Qt::Key_Return);
            // 5 more from the March block join its sold row, making 15 rather than a second row;
            // sold total 15 + 20 = 35.
            answerPrompt(w.script, QStringLiteral("5"));
            choose(pick, "SSdgSharesLeft", 1);
            SaleWorld::click(pick, "btnAdd");
            seen << gridRows(pick, "SSdgSharesSold").join(QLatin1Char(' ')) << caption(pick, "pnlSharesSold");
            // Removing all 20 from the January sold row empties it; this prompt offers 0 - 20,
            // what was sold from that block.
            answerPrompt(w.script, QStringLiteral("20"), &prompts);
            choose(pick, "SSdgSharesSold", 1);
            SaleWorld::click(pick, "btnRemove");
            // The left list shows January whole again and March at 50 − 15 = 35.
            seen << gridRows(pick, "SSdgSharesLeft").join(QLatin1Char(' '))
                 << gridRows(pick, "SSdgSharesSold").join(QLatin1Char(' '));
            // All 20.22066 of January: sold 15 + 20.22066 = 35.22066.
            answerPrompt(w.script, QStringLiteral("20.22066"));
            choose(pick, "SSdgSharesLeft", 0);
            SaleWorld::click(pick, "btnAdd");
            seen << caption(pick, "pnlSharesSold");
            SaleWorld::click(pick, "btnOK");
        });
        SaleWorld::click(dialog, "btnSelect");
        // OK hands 35.22066 back to the count.
        seen << control<QLineEdit>(dialog, "DblNumShares")->text();
        control<QLineEdit>(dialog, "CurrSalePrice")->setText(QStringLiteral("352.21"));
        SaleWorld::click(dialog, "btnOK");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(prompts,
             (QStringList { "Add Shares", "Enter the number of shares you want to Add\n(0 - 50)",
                            "Remove Shares", "Enter the number of shares to remove\n(0 - 20)" }));
    QCOMPARE(seen,
             (QStringList { "01/05/2004-1|20.22066 03/15/2004-1|50", "70.22066", "Alpha & Omega Fund",
                            "03/15/2004-1|15 01/05/2004-1|20", "35", "01/05/2004-1|20.22066 03/15/2004-1|35",
                            "03/15/2004-1|15", "35.22066", "35.22066" }));
    // Price 352.21 is shared by shares: 352.21 × 15/35.22066 ≈ 150.00 and 352.21 ×
    // 20.22066/35.22066 ≈ 202.21. The September sale set up beforehand is listed as well.
    QCOMPARE(
        SaleWorld::sales(),
        (QStringList { "09/01/2004-1|2004-09-02|1.00|0.00|-5|", "03/15/2004-1|2004-07-01|150.00|0.00|-15|",
                       "01/05/2004-1|2004-07-01|202.21|0.00|-20.22066|" }));
}

// The prompt refuses a count beyond the largest or above the block's shares and keeps asking; a block emptied
// by the pick offers nothing more; OK with nothing picked asks first.
void TestSaleDialogs::pickRefusals()
{
    SaleWorld w;
    w.buy(w.alph, Jan5, 20);
    // Method 3 with a single block of 20.
    w.setMethod(QStringLiteral("ALPH"), 3);
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        // No Select click comes first; the pick opens from focusing or clicking the count box at
        // the end of this handler.
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            expect(w.script, "dlgNumShares", [&](QWidget* prompt) {
                auto* box = control<QLineEdit>(prompt, "DblNumShares");
                box->setFocus();
                box->selectAll();
                // Beyond any count a block can hold, named as such.
                QTest::keyClicks(box, QStringLiteral("1000000000000"));
                w.script.expectMsgBox(
                    QStringLiteral("Invalid number of shares"),
                    QStringLiteral("The number of shares can not be more than "
                                   "999,999,999,999.99999. Please re-enter the number of shares"),
                    vbOKOnly + vbInformation, vbOK);
                // OK on a count beyond the limit shows the box and keeps the prompt open and
                // focused, read as "11".
                SaleWorld::click(prompt, "btnOK");
                QCoreApplication::processEvents();
                seen << QString::number(prompt->isVisible()) + QString::number(box->hasFocus());
                box->selectAll();
                QTest::keyClicks(box, QStringLiteral("-20.5"));
                // The minus sign is not taken; the box holds 20.5.
                seen << box->text();
                w.script.expectMsgBox(
                    QStringLiteral("Too many shares"),
                    QStringLiteral("The Block you are selecting shares from only has 20 shares in "
                                   "it. The number you select must be less than this amount. "
                                   "Please re-enter the number of shares"),
                    vbOKOnly + vbInformation, vbOK);
                // 20.5 is above the block's 20, so the prompt stays open ("1").
                SaleWorld::click(prompt, "btnOK");
                seen << QString::number(prompt->isVisible());
                box->setText(QStringLiteral("20"));
                // 20 is accepted and empties the block.
                SaleWorld::click(prompt, "btnOK");
            });
            SaleWorld::click(pick, "btnAdd");
            w.script.expectMsgBox(
                QStringLiteral("No shares"),
                QStringLiteral("There are no more shares in this block. Please select another "
                               "block to sell shares from."),
                vbOKOnly + vbInformation, vbOK);
            // The emptied block gives the No shares box instead of a prompt.
            SaleWorld::click(pick, "btnAdd");
            answerPrompt(w.script, QStringLiteral("20"));
            // Removing all 20 leaves nothing sold, so the next Remove is refused.
            SaleWorld::click(pick, "btnRemove");
            w.script.expectMsgBox(
                QStringLiteral("Can't remove shares"),
                QStringLiteral("There are no shares to remove from the sale. To add shares to the "
                               "sale select a Block and then click on the 'Add' button."),
                vbOKOnly + vbInformation, vbOK);
            SaleWorld::click(pick, "btnRemove");
            w.script.expectMsgBox(QStringLiteral("No shares selected"),
                                  QStringLiteral("You have not selected any shares to sell. This could be a "
                                                 "mistake.\nDo you still want to exit?"),
                                  vbYesNo + vbQuestion, vbYes);
            // OK with nothing picked asks first; Yes closes the pick.
            SaleWorld::click(pick, "btnOK");
        });
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        control<QLineEdit>(dialog, "DblNumShares")->setFocus();
        QTest::mouseClick(control<QWidget>(dialog, "DblNumShares"), Qt::LeftButton);
        // Nothing was picked, so the count stays 0.00000.
        seen << control<QLineEdit>(dialog, "DblNumShares")->text();
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "11", "20.5", "1", "0.00000" }));
}

// A security whose blocks are all sold out has nothing to pick: the pick does not open.
void TestSaleDialogs::pickWithNoShares()
{
    SaleWorld w;
    // 10 bought on Jan5 and all 10 sold on Mar15.
    SaleWorld::addSell(w.buy(w.alph, Jan5, 10), Mar15, 1, -10, 0);
    w.setMethod(QStringLiteral("ALPH"), 0);
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        w.script.expectMsgBoxContaining(QStringLiteral("No shares"),
                                        QStringLiteral("There are no shares in this security to sell."),
                                        vbOKOnly + vbExclamation, vbOK);
        // Select only shows the box; no dlgSellSpecific is queued, so a pick that opened would not
        // match the script.
        SaleWorld::click(dialog, "btnSelect");
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();
    QCOMPARE(w.script.mismatches(), QString());
}

// Closing the pick's window drops the choice, as Cancel does; the next opening starts afresh.
void TestSaleDialogs::pickClosedIsCancel()
{
    SaleWorld w;
    w.buy(w.alph, Jan5, 10);
    w.setMethod(QStringLiteral("ALPH"), 0);
    QStringList seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            answerPrompt(w.script, QStringLiteral("4"));
            SaleWorld::click(pick, "btnAdd");
            // 4 shares were added before the window is closed.
            pick->close();
        });
        SaleWorld::click(dialog, "btnSelect");
        // The count is back at 0.00000 and both flags read true ("1").
        seen << control<QLineEdit>(dialog, "DblNumShares")->text()
             << QString::number(gbSharesSoldEmpty && gbSharesLeftEmpty);
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            // Reset on the second opening shows the full 10 left and nothing sold.
            SaleWorld::click(pick, "btnReset");
            seen << gridRows(pick, "SSdgSharesLeft").join(QLatin1Char(' '))
                 << gridRows(pick, "SSdgSharesSold").join(QLatin1Char(' '));
            SaleWorld::click(pick, "btnCancel");
        });
        SaleWorld::click(dialog, "btnSelect");
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { "0.00000", "1", "01/05/2004-1|10", "" }));
}

// After the sale was refused, Select opens the pick as a new window does: on the list of blocks, so
// that Enter picks from the block chosen rather than accepting nothing.
void TestSaleDialogs::pickAfterARefusedSaleStartsOnTheBlocks()
{
    SaleWorld w;
    const std::int32_t block = w.buy(w.alph, Jan5, 10);
    // The split is dated after the sale, which is what gets the first OK refused.
    SaleWorld::addSplit(block, QDate(2004, 10, 1), 11, 2, 1, 10);
    w.setMethod(QStringLiteral("ALPH"), 0);
    QStringList focused;
    QStringList prompts;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "dtDate")->setText(QStringLiteral("07/01/2004"));
        control<QLineEdit>(dialog, "CurrSalePrice")->setText(QStringLiteral("40"));
        // Opens the pick twice: before and after a refused OK.
        for (int opened = 0; opened < 2; ++opened) {
            expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
                // The focus on arrival is recorded; both openings must start on SSdgSharesLeft.
                focused << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                        : QString());
                answerPrompt(w.script, QStringLiteral("4"), &prompts);
                // Enter in the list opens the number prompt, answered with 4.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTest::mouseClick(control<QPushButton>(pick, "btnOK"), Qt::LeftButton);
            });
            SaleWorld::click(dialog, "btnSelect");
            if (opened == 0) {
                // The later split was figured from the 10 shares held then.
                w.script.expectMsgBoxContaining(QStringLiteral("Later Stock Split"), QString(),
                                                vbOKOnly + vbExclamation, vbOK);
                w.script.expectMsgBoxContaining(QStringLiteral("Sale not completed!"), QString(),
                                                vbOKOnly + vbCritical, vbOK);
                // OK is refused with both boxes, and the dialog stays open for the second Select.
                SaleWorld::click(dialog, "btnOK");
            }
        }
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(focused, (QStringList { "SSdgSharesLeft", "SSdgSharesLeft" }));
    // Two prompts, each recording a title and a note: 4 entries.
    QCOMPARE(prompts.size(), 4);
}

// Each pick list shows a block's label and its shares whole, and no column beyond them; the rows
// still know their blocks.
void TestSaleDialogs::pickListsShowTheirColumnsWhole()
{
    SaleWorld w;
    w.buy(w.alph, Jan5, 20.22066);
    // A six-digit count with five decimals widens the Shares column; the fourth argument shows as
    // the label's suffix, 03/15/2004-12.
    w.buy(w.alph, Mar15, 123456.12345, 12);
    w.setMethod(QStringLiteral("ALPH"), 0);
    QList<QStringList> seen;
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            answerPrompt(w.script, QStringLiteral("5"));
            choose(pick, "SSdgSharesLeft", 1);
            SaleWorld::click(pick, "btnAdd");
            // For each list, its shown captions and then the first entry of its "rows" property:
            // four entries in all.
            for (const char* name : { "SSdgSharesLeft", "SSdgSharesSold" }) {
                seen << shownColumns(pick, name)
                     << Forms::Property(control<QObject>(pick, name), "rows").toStringList().mid(0, 1);
            }
            SaleWorld::click(pick, "btnCancel");
        });
        SaleWorld::click(dialog, "btnSelect");
        SaleWorld::click(dialog, "btnCancel");
    });
    w.find<QPushButton>("btnSell")->click();

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0], (QStringList { "Block", "Shares" }));
    QCOMPARE(seen[2], (QStringList { "Block", "Shares" }));
    // Row strings are tab-separated; from the third field on, the left list's first row holds the
    // January block's number.
    QCOMPARE(seen[1].value(0).section(QLatin1Char('\t'), 2),
             QString::number(LotsWorld::blockNo(QStringLiteral("01/05/2004-1"))));
    // The sold list's first row starts with the March label.
    QCOMPARE(seen[3].value(0).section(QLatin1Char('\t'), 0, 0), QStringLiteral("03/15/2004-12"));
}

// Modify Entire Sell follows the sale row selected in the transaction list; under specific
// identification the pick opens with the old sale's blocks being sold.
void TestSaleDialogs::modifyEntireSellFromTheMenu()
{
    SaleWorld w;
    const std::int32_t a = w.buy(w.alph, Jan5, 100);
    const std::int32_t b = w.buy(w.alph, Mar15, 20);
    // The old sale takes 30 from a and all 20 from b, 50 shares, both noted "old".
    SaleWorld::addSell(a, Jul1, 300, -30, 0, QStringLiteral("old"));
    SaleWorld::addSell(b, Jul1, 200, -20, 0, QStringLiteral("old"));
    w.setMethod(QStringLiteral("ALPH"), 0);
    QVERIFY(activate(w.mainWindow()));
    auto* item = w.windowWidget()->findChild<QAction*>(QStringLiteral("mnuModEntireSell"));
    // The item is disabled until a row is selected.
    QVERIFY(!item->isEnabled());
    auto* transactions = w.find<DataGrid>("SSdgTransactions");
    transactions->setFocus();
    // Clicking row 1 selects a sale row, which enables the item.
    QTest::mouseClick(transactions->viewport(), Qt::LeftButton, {},
                      transactions->visualRect(transactions->model()->index(1, 0)).center());
    QVERIFY(item->isEnabled());

    QStringList seen;
    // Queued before the trigger: the confirm box comes before the sell dialog.
    w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                    QStringLiteral("Do you want to continue?"), vbYesNo + vbQuestion, vbYes);
    expect(w.script, "dlgSellShares", [&](QWidget* dialog) {
        // The dialog opens with the old sale's 50 shares.
        seen << dialog->windowTitle() << control<QLineEdit>(dialog, "DblNumShares")->text();
        expect(w.script, "dlgSellSpecific", [&](QWidget* pick) {
            // The pick opens with a at 100 − 30 = 70 left and both old rows sold.
            seen << gridRows(pick, "SSdgSharesLeft").join(QLatin1Char(' '))
                 << gridRows(pick, "SSdgSharesSold").join(QLatin1Char(' '));
            // All 20 come off b in row 1, then 5 off a, leaving a at 25 sold and 75 left.
            answerPrompt(w.script, QStringLiteral("20"));
            choose(pick, "SSdgSharesSold", 1);
            SaleWorld::click(pick, "btnRemove");
            answerPrompt(w.script, QStringLiteral("5"));
            choose(pick, "SSdgSharesSold", 0);
            SaleWorld::click(pick, "btnRemove");
            seen << gridRows(pick, "SSdgSharesLeft").join(QLatin1Char(' '))
                 << gridRows(pick, "SSdgSharesSold").join(QLatin1Char(' '));
            SaleWorld::click(pick, "btnOK");
        });
        SaleWorld::click(dialog, "btnSelect");
        control<QLineEdit>(dialog, "CurrSalePrice")->setText(QStringLiteral("250"));
        SaleWorld::click(dialog, "btnOK");
    });
    // Fires the menu item by its object name.
    Gui::trigger(item->objectName());

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(
        seen,
        (QStringList { "Modify Entire Sell", "50.00000", "01/05/2004-1|70", "01/05/2004-1|30 03/15/2004-1|20",
                       "01/05/2004-1|75 03/15/2004-1|20", "01/05/2004-1|25" }));
    // One sale of 25 at 250 replaces both old rows and keeps the old note.
    QCOMPARE(SaleWorld::sales(), QStringList { "01/05/2004-1|2004-07-01|250.00|0.00|-25|old" });
}

// Creates the application object and runs the private slots as tests; the moc include builds the
// meta-object for the class declared in this file.
QTEST_MAIN(TestSaleDialogs)
#include "test_saledialogs.moc"
