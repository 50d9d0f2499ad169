/*
 * Drives the date and number boxes of the program's dialogs as a user would, with keystrokes,
 * clicks and focus changes, and checks what each box shows and where the focus lands. World builds
 * a holding of one purchase and opens a named dialog, handing it to a driver lambda while it is
 * active. Every driver ends with Cancel. Message boxes go through World's script, which each row
 * loads with the boxes it expects and which must report no mismatches at the end. Only
 * warningWindows swaps in real message box windows for one keystroke, answered by a timer.
 */
#include "../sales/saleworld.h"
#include "core/shell/lq1.h"
#include "lots/f_adjst.h"
#include "lots/f_buyrnv.h"
#include "lots/f_mtrns.h"
#include "lots/f_rollbk.h"
#include "lots/f_sptdiv.h"
#include "mainwin/f_client.h"
#include "mainwin/taxpayerforms.h"
#include "platform/ui/forms.h"
#include "platform/ui/widgetinteraction.h"
#include "reports/registerreports.h"
#include "sales/f_sell1.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// The date and number boxes of every dialog that takes them, driven as a user types and clicks.
class TestEntryBoxes : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the rows, registering the taxpayer and report forms that World::open shows
    // or loads by name.
    void initTestCase()
    {
        registerTaxpayerForms();
        registerReportForms();
    }
    void init() { failOnQtWarnings(); }
    void dateBoxes_data();
    void dateBoxes();
    void focusAfterAWarning_data();
    void focusAfterAWarning();
    void warningWindows_data();
    void warningWindows();
};

namespace {

using Driver = std::function<void(QWidget*)>;

// Cancel, pressed without the focus leaving the box, so that no leaving check runs.
void cancel(QWidget* dialog)
{
    control<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
}

// These are the dialogs that open reaches through Forms::Load rather than a Show function. The
// destructor unloads whichever are still loaded, so none stays loaded after a row ends.
const QString ReportForms[] = { QStringLiteral("dlgTransListing"), QStringLiteral("dlgBasisReportOpt"),
                                QStringLiteral("dlgSchedDOpt") };

// ALPH with one block of 100 shares bought on January 5, 2004, shown in the main window with its
// purchase selected; the report dialogs remember the dates given.
struct World : SaleWorld
{
    World()
    {
        // These 100 shares bought on 01/05/2004 are the block the rows measure against. An
        // adjustment dated 01/01/2004 falls before the purchase, and 150 picked shares exceed it.
        buy(alph, QDate(2004, 1, 5), 100);
        show(QStringLiteral("ALPH"));
    }
    ~World()
    {
        for (const QString& form : ReportForms) {
            if (Forms::IsLoaded(form)) {
                Forms::Unload(form);
            }
        }
    }
    // Shows the dialog as the program does and lets the driver work it while it is the active window.
    void open(const QString& dialog, const Driver& driver)
    {
        // The driver is registered for the named dialog before the Show call, so it is in place
        // when the dialog comes up inside that call.
        const auto modal = [&](const char* name, const std::function<void()>& show) {
            expect(name, driver);
            show();
        };
        if (dialog == QLatin1String("dlgNewModClient")) {
            modal("dlgNewModClient", [] { ShowNewClient(); });
        } else if (dialog == QLatin1String("dlgBuyReinvest")) {
            modal("dlgBuyReinvest", [] { ShowBuyShares(); });
        } else if (dialog == QLatin1String("dlgAdjustBlock")) {
            modal("dlgAdjustBlock", [] { ShowAdjustBlock(); });
        } else if (dialog == QLatin1String("dlgModifyTrans")) {
            modal("dlgModifyTrans", [] { ShowModifyTrans(); });
        } else if (dialog == QLatin1String("dlgSplitDiv")) {
            modal("dlgSplitDiv", [] { ShowSplit(QStringLiteral("Stock Split")); });
        } else if (dialog == QLatin1String("dlgRollback")) {
            // A confirmation box mentioning the roll back comes before the dialog. It is queued
            // here with OK as its answer so the dialog goes on to open.
            script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("rolled back"),
                                          vbOKCancel + vbExclamation, vbOK);
            modal("dlgRollback", [] { ShowRollBack(); });
        } else if (dialog == QLatin1String("dlgNumShares")) {
            // The count picked from a block, asked when Add is pressed in the pick of a Specific
            // Identification sale, which a click on the sale's share box opens.
            setMethod(QStringLiteral("ALPH"), 3);
            // The pick is nested three deep. The sale dialog's driver queues the pick dialog's
            // driver, and that one queues the test's driver for dlgNumShares before clicking Add.
            // Each expect comes before the action that opens its dialog, and each layer cancels
            // its own dialog once the inner one is done.
            expectSaleDialog([this, driver](QDialog* sale) {
                if (!activate(sale)) {
                    qWarning("the dialog does not become active");
                }
                expect("dlgSellSpecific", [this, driver](QWidget* pick) {
                    expect("dlgNumShares", driver);
                    control<QPushButton>(pick, QStringLiteral("btnAdd"))->click();
                    cancel(pick);
                });
                // The sale date is set before the click on the share box that opens the pick.
                control<QLineEdit>(sale, QStringLiteral("dtDate"))
                    ->setProperty("text", QStringLiteral("07/01/2004"));
                QTest::mouseClick(control<QWidget>(sale, QStringLiteral("DblNumShares")), Qt::LeftButton);
                cancel(sale);
            });
            ShowSellShares();
        } else if (dialog == QLatin1String("dlgSellShares")) {
            expectSaleDialog([driver](QDialog* d) {
                if (!activate(d)) {
                    qWarning("the dialog does not become active");
                }
                driver(d);
            });
            ShowSellShares();
        } else {
            // Any other name is loaded through Forms::Load and activated, and the driver runs on
            // it directly within this call.
            auto* d = qobject_cast<QWidget*>(Forms::Load(dialog));
            if (!activate(d)) {
                qWarning("the dialog does not become active");
            }
            driver(d);
        }
    }
};

// Sets the four remembered report dates at once. dateBoxes gives them "1/5/2024", which the report
// dialogs then show; focusAfterAWarning gives them the empty mask.
void remember(const QString& date)
{
    gsXactStart = date;
    gsXactEnd = date;
    gsBasisYE = date;
    gsSchDFye = date;
}

} // namespace

void TestEntryBoxes::dateBoxes_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("from"); // the control Tab (or Shift+Tab, "<" first) leaves for the box
    QTest::addColumn<QString>(
        "before"); // "box=text" set as the program sets it, so that leaving it warns of nothing

    QTest::newRow("taxpayer") << "dlgNewModClient"
                              << "dtYearEnd"
                              << "txtOptLine" << QString();
    QTest::newRow("buy") << "dlgBuyReinvest"
                         << "dtDate"
                         << "btnCancel" << QString();
    QTest::newRow("adjustment") << "dlgAdjustBlock"
                                << "dtDate"
                                << "<DblNumShares" << QString();
    QTest::newRow("modify") << "dlgModifyTrans"
                            << "dtDate"
                            << "<CurrCostOfShares" << QString();
    QTest::newRow("split") << "dlgSplitDiv"
                           << "dtDate"
                           << "CSoptBlocks" << QString();
    QTest::newRow("rollback") << "dlgRollback"
                              << "dtDate"
                              << "<chkBuys" << QString();
    QTest::newRow("sale") << "dlgSellShares"
                          << "dtDate"
                          << "btnCancel"
                          << "DblNumShares=10";
    // The ending-date row starts from the beginning date, so Tab moves between the listing's two
    // date boxes.
    QTest::newRow("transaction listing, beginning") << "dlgTransListing"
                                                    << "CSdtBegDate"
                                                    << "CSoptSelect" << QString();
    QTest::newRow("transaction listing, ending") << "dlgTransListing"
                                                 << "CSdtEndDate"
                                                 << "CSdtBegDate" << QString();
    QTest::newRow("basis analysis") << "dlgBasisReportOpt"
                                    << "dtYearEnd"
                                    << "CSoptReportType" << QString();
    QTest::newRow("schedule D") << "dlgSchedDOpt"
                                << "dtYearEnd"
                                << "CSoptReportType" << QString();
}

// Every dialog's date box: a date set or remembered as "1/5/2024" shows as 01/05/2024; reached by Tab
// it selects its text; a click on the right half of the empty box puts the cursor where typed digits
// land; one-digit months and days typed take their leading zero.
void TestEntryBoxes::dateBoxes()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(QString, from);
    QFETCH(QString, before);

    World w;
    // The report dialogs are not given a date below, so these remembered values must hold the same
    // text the other dialogs are given directly.
    remember(QStringLiteral("1/5/2024"));
    QStringList seen;
    w.open(dialog, [&](QWidget* d) {
        auto* date = control<QLineEdit>(d, box);
        // Dialogs other than the transaction listing and the ...Opt report dialogs get their date
        // set here; those report dialogs show the remembered one.
        if (!dialog.startsWith(QLatin1String("dlgTransListing")) && !dialog.endsWith(QLatin1String("Opt"))) {
            date->setProperty("text", QStringLiteral("1/5/2024")); // as the program sets it
        }
        // First entry: the unpadded "1/5/2024" must show as "01/05/2024".
        seen << date->displayText();
        if (!before.isEmpty()) {
            control<QLineEdit>(d, before.section(QLatin1Char('='), 0, 0))
                ->setProperty("text", before.section(QLatin1Char('='), 1));
        }

        // For "<CurrCostOfShares", back is true and the control is CurrCostOfShares, which is left
        // with Shift+Tab.
        const bool back = from.startsWith(QLatin1Char('<'));
        QWidget* previous = control<QWidget>(d, back ? from.mid(1) : from);
        const QList<QRadioButton*> choices = previous->findChildren<QRadioButton*>();
        if (!choices.isEmpty()) {
            previous = choices.last(); // an option list's last choice Tab leaves
        }
        previous->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(previous, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        // Second and third entries: the focus must be in the date box, with its whole text
        // "01/05/2024" selected.
        seen << Gui::focusedName() << date->selectedText();

        // Delete removes the selected text, leaving the box empty before the click.
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() * 3 / 4, date->height() / 2));
        // Fourth entry: the eight digits typed after that click must fill the box as "01/05/2024".
        QTest::keyClicks(date, QStringLiteral("01052024"));
        seen << date->displayText();

        // Fifth and sixth entries: retyping with slashes and a one-digit month and day must pad
        // both, on screen and in the text property.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QStringLiteral("1/5/2024"));
        seen << date->displayText() << date->property("text").toString();
        cancel(d);
    });

    QCOMPARE(w.script.mismatches(), QString());
    const QString date = QStringLiteral("01/05/2024");
    QCOMPARE(seen, (QStringList { date, box, date, date, date, date }));
}

void TestEntryBoxes::focusAfterAWarning_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("before"); // "box=text" set as the program sets them
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leaving"); // Tab, or the button pressed with the focus left in the box
    QTest::addColumn<QString>(
        "warning"); // "title|text" with the exclamation icon; "i|title|text", information
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<QString>("shown");

    const QString date = QStringLiteral("dtDate=06/15/2004");
    QTest::newRow("buy, cost beyond the largest")
        << "dlgBuyReinvest" << QStringList { date } << "CurrCostOfShares"
        << "1000000000000"
        << "Tab"
        << "Warning|The Cost of Shares can not be more than 999,999,999,999.99. Please re-enter the Cost "
           "of Shares"
        << "250"
        << "250";
    QTest::newRow("buy, negative fee") << "dlgBuyReinvest" << QStringList { date } << "CurrFee"
                                       << "-5"
                                       << "Tab"
                                       << "Warning|The Fee can not be less than zero. Please re-enter the Fee"
                                       << "2"
                                       << "2";
    // Nothing is typed, so leaving the empty date box asks for a date. Retyping 06152004 then
    // shows 06/15/2004.
    QTest::newRow("buy, no date") << "dlgBuyReinvest" << QStringList() << "dtDate"
                                  << ""
                                  << "Tab"
                                  << "WARNING|Please enter a date."
                                  << "06152004"
                                  << "06/15/2004";
    QTest::newRow("adjustment, shares no number, OK")
        << "dlgAdjustBlock" << QStringList { date } << "DblNumShares"
        << "-"
        << "btnOK"
        << "Warning|The Adjustment to Shares entered is not a number. Please correct it."
        << "5"
        << "5";
    // 01/01/2004 lies before the block's 01/05/2004 purchase and is refused; 02/01/2004 lies after
    // it.
    QTest::newRow("adjustment, before the purchase, OK")
        << "dlgAdjustBlock" << QStringList { "DblNumShares=5" } << "dtDate"
        << "01012004"
        << "btnOK"
        << "Incorrect Date|You can't enter an Adjustment that is before the original purchase of this block "
           "of shares. Please correct the date, and make sure you are adding this to the correct block."
        << "02012004"
        << "02/01/2004";
    QTest::newRow("modify, negative cost")
        << "dlgModifyTrans" << QStringList() << "CurrCostOfShares"
        << "-5"
        << "Tab"
        << "Invalid Cost of Shares|The Cost of Shares can not be less than "
           "zero. Please correct this."
        << "7"
        << "7";
    QTest::newRow("modify, date not valid, OK")
        << "dlgModifyTrans" << QStringList() << "dtDate"
        << "13452004"
        << "btnOK"
        << "Warning|The date you have entered is invalid. Please correct the date. If you are cancelling, "
           "click on OK, and then click on Cancel again."
        << "01052004"
        << "01/05/2004";
    QTest::newRow("split, first ratio zero") << "dlgSplitDiv" << QStringList { date } << "DblPreRatio"
                                             << "0"
                                             << "Tab"
                                             << "i|Please Re-enter|The first part of the Ratio is either "
                                                "negative or zero. Please re-enter the first "
                                                "part of the ratio."
                                             << "2"
                                             << "2";
    // The rollback warning quotes the digits in the box's own form, 13/45/2004, not as they were
    // typed.
    QTest::newRow("rollback, date not valid")
        << "dlgRollback" << QStringList() << "dtDate"
        << "13452004"
        << "Tab"
        << "Invalid Date|The date entered as 13/45/2004 is not valid.  Please re-enter the date. If you are "
           "cancelling, click OK, and then click Cancel again."
        << "03012004"
        << "03/01/2004";
    QTest::newRow("sale, price beyond the largest")
        << "dlgSellShares" << QStringList { date } << "CurrSalePrice"
        << "1000000000000"
        << "Tab"
        << "Warning|The Sale Price can not be more than 999,999,999,999.99. Please re-enter the Sale Price"
        << "250"
        << "250";
    QTest::newRow("sale, negative shares, OK")
        << "dlgSellShares" << QStringList { date } << "DblNumShares"
        << "-5"
        << "btnOK"
        << "Warning|The Number Of Shares can not be less than zero. Please re-enter the Number of Shares"
        << "10"
        << "10";
    // The block holds the 100 shares World bought, so 150 is refused and 20 accepted.
    QTest::newRow("shares picked, more than the block holds, OK")
        << "dlgNumShares" << QStringList() << "DblNumShares"
        << "150"
        << "btnOK"
        << "i|Too many shares|The Block you are selecting shares from only has 100 shares in it. The number "
           "you "
           "select must be less than this amount. Please re-enter the number of shares"
        << "20"
        << "20";
    // The beginning date is 01/01/2006, so an ending date of 12/31/2005 is refused and 12/31/2006
    // accepted.
    QTest::newRow("transaction listing, ending before beginning")
        << "dlgTransListing" << QStringList { "CSdtBegDate=01/01/2006" } << "CSdtEndDate"
        << "12312005"
        << "Tab"
        << "i|Please Correct!|The Ending Date must be after the beginning date. Please correct this."
        << "12312006"
        << "12/31/2006";
    QTest::newRow("basis analysis, year end not valid, View")
        << "dlgBasisReportOpt" << QStringList() << "dtYearEnd"
        << "13452005"
        << "btnView"
        << "Invalid Date|The Year End Date entered as 13/45/2005 is not valid.  Please re-enter the Year End "
           "Date. If you are cancelling, click OK, and then click Cancel again."
        << "12312005"
        << "12/31/2005";
}

// After a box's warning, on leaving it or on OK, the focus is back in that box with its text
// selected, so that what the user types next replaces it rather than landing in another box.
void TestEntryBoxes::focusAfterAWarning()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, before);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, leaving);
    QFETCH(QString, warning);
    QFETCH(QString, retyped);
    QFETCH(QString, shown);

    World w;
    // The report dialogs start with an empty date mask rather than a remembered date.
    remember(QStringLiteral("  /  /    "));
    QStringList seen;
    w.open(dialog, [&](QWidget* d) {
        for (const QString& set : before) {
            control<QLineEdit>(d, set.section(QLatin1Char('='), 0, 0))
                ->setProperty("text", set.section(QLatin1Char('='), 1));
        }
        auto* edit = control<QLineEdit>(d, box);
        // The text is replaced by selecting all and deleting, so typed is all the box holds before
        // it is left.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        // A warning starting with "i|" expects the information icon and drops the prefix. The rest
        // splits at its first "|" into title and text, so "Warning|The Fee ..." gives the title
        // "Warning".
        const bool information = warning.startsWith(QLatin1String("i|"));
        const QString message = information ? warning.mid(2) : warning;
        // The box is queued only now, after the typing and before the Tab or click that is
        // expected to raise it.
        w.script.expectMsgBox(message.section(QLatin1Char('|'), 0, 0), message.section(QLatin1Char('|'), 1),
                              vbOKOnly + (information ? vbInformation : vbExclamation), vbOK);
        if (leaving == QLatin1String("Tab")) {
            QTest::keyClick(edit, Qt::Key_Tab);
        } else {
            control<QPushButton>(d, leaving)->click();
        }
        // The warning must already have been shown by the time the Tab or click returns.
        QCOMPARE(w.script.mismatches(), QString());
        const auto selectedIn = [&] {
            return Gui::focusedName() + QLatin1Char('|') + edit->selectedText();
        };
        // QTRY_COMPARE retries while events are processed, since the focus may return to the box
        // only after the leaving call is done. The whole displayed text must then be selected.
        QTRY_COMPARE(selectedIn(), box + QLatin1Char('|') + edit->displayText());
        // Typing goes to whatever widget holds the focus, not to edit. If the focus had moved
        // elsewhere, the retyped text would not replace the box's text and shown would not match.
        QTest::keyClicks(QApplication::focusWidget(), retyped);
        seen << edit->displayText();
        cancel(d);
    });

    QCOMPARE(w.script.mismatches(), QString());
    // Exactly one entry, the box's text after retyping, for example "06/15/2004" from the digits
    // 06152004.
    QCOMPARE(seen, QStringList { shown });
}

void TestEntryBoxes::warningWindows_data()
{
    QTest::addColumn<QString>("typed"); // into the cost of a buy, then Tab
    QTest::addColumn<QString>("focused"); // the box the focus ends in

    // The note keeps the value, and the focus goes on where Tab sent it.
    QTest::newRow("zero cost, noted") << "0"
                                      << "DblNumShares";
    // Above 999,999,999,999.99 the cost is refused and the focus returns to the cost box.
    QTest::newRow("cost beyond the largest, refused") << "1000000000000"
                                                      << "CurrCostOfShares";
}

// The warning in a window of its own, as the user meets it: once it is answered and the dialog is
// active again, the box the focus ends in has its text selected, so that typing replaces it.
void TestEntryBoxes::warningWindows()
{
    QFETCH(QString, typed);
    QFETCH(QString, focused);

    World w;
    QStringList seen;
    w.open(QStringLiteral("dlgBuyReinvest"), [&](QWidget* d) {
        control<QLineEdit>(d, QStringLiteral("dtDate"))->setProperty("text", QStringLiteral("06/15/2004"));
        auto* cost = control<QLineEdit>(d, QStringLiteral("CurrCostOfShares"));
        cost->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(cost, typed);

        // Real message box windows replace the scripted interaction for the Tab alone. The
        // previous interaction is kept and restored right after, so the rest of the row goes
        // through w.script again.
        WidgetInteraction windows;
        Interaction* script = setInteraction(&windows);
        // Every 5 ms the timer clicks the first button of whatever message box is the active modal
        // widget and records its title. It fires from the event loop that runs while the shown box
        // waits during the Tab.
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->windowTitle();
                box->buttons().constFirst()->click();
            }
        });
        answer.start();
        QTest::keyClick(cost, Qt::Key_Tab);
        answer.stop();
        setInteraction(script);

        // The window manager's part: the dialog is active again.
        QVERIFY(activate(d));
        auto* box = control<QLineEdit>(d, focused);
        const auto selectedIn = [&] {
            return Gui::focusedName() + QLatin1Char('|') + box->selectedText();
        };
        // The focused box, either the cost or the share count, must hold the focus with all of its
        // text selected once the dialog is active again.
        QTRY_COMPARE(selectedIn(), focused + QLatin1Char('|') + box->displayText());
        // Typing 250 must then replace that whole text, which the check below reads back as 250.
        QTest::keyClicks(box, QStringLiteral("250"));
        seen << box->displayText();
        cancel(d);
    });

    QCOMPARE(w.script.mismatches(), QString());
    // One title from the answered box and the box's text after typing, so exactly one message box
    // came up.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1), QStringLiteral("250"));
}

// A full QApplication is needed, since the dialogs are real widgets.
QTEST_MAIN(TestEntryBoxes)
#include "test_entryboxes.moc"
