/*
 * Drives dlgBuyReinvest, the dialog behind ShowBuyShares, ShowReinvest and the main window's Buy
 * button, through real keys and direct setText calls. Each case registers a callback with w.expect
 * to work the dialog when it shows, and queues the expected message boxes and answers on w.script.
 * It then calls the entry point and compares the Buy and Split rows, the selected block and the
 * main window with what should result. The cases cover refusals on leaving a box and again on OK,
 * the zero questions, Next, date typing, the notice about splits and dividends a new block lacks,
 * and a security deleted by another program while the dialog is open.
 */
#include "core/mainwindow.h"
#include "lots/f_buyrnv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString NotAdded = QStringLiteral("This transaction was not added. If an error message was displayed "
                                        "you should try to correct the error first. "
                                        "you will need to add this transaction again.");

// Fills in the name of the field that is zero; for example, "Cost of Shares" gives "The Cost of
// Shares entered is zero. ..." — the question zeroQuestions expects for each listed answer.
QString zeroQuestion(const char* what)
{
    return QStringLiteral("The %1 entered is zero. This is probably a mistake. Do you still want to add this "
                          "transaction?")
        .arg(QLatin1String(what));
}

// ALPH's blocks: 01/03/2005-1 holds a 0.1:1 dividend on 06/01/2005, a 3:2 split on 09/01/2005 and a
// 0.05:1 dividend on 11/15/2005; 07/01/2005-1 holds the split and the later dividend; BETA's block
// holds a split of its own, later than all of them.
struct SplitHistory : LotsWorld
{
    // The last argument of each addSplit matches the shares the event adds. Block a's 100 shares
    // gain 10 from the 0.1:1 dividend, its 110 gain 55 from the 3:2 split, and its 165 gain 8.25
    // from the 0.05:1 dividend. Block b's 40 gain 20 and then 3.
    SplitHistory()
    {
        setUp([this] {
            const QDate jan3(2005, 1, 3);
            const std::int32_t a = addBlock(alph, jan3, 1);
            addBuy(a, jan3, 10, 1000, 100, 0);
            addSplit(a, QDate(2005, 6, 1), 21, 0.1, 1, 10);
            addSplit(a, QDate(2005, 9, 1), 11, 3, 2, 55);
            addSplit(a, QDate(2005, 11, 15), 21, 0.05, 1, 8.25);
            const QDate july1(2005, 7, 1);
            const std::int32_t b = addBlock(alph, july1, 1);
            addBuy(b, july1, 10, 400, 40, 0);
            addSplit(b, QDate(2005, 9, 1), 11, 3, 2, 20);
            addSplit(b, QDate(2005, 11, 15), 21, 0.05, 1, 3);
            const std::int32_t c = addBlock(beta, jan3, 1);
            addBuy(c, jan3, 10, 100, 10, 0);
            // Every purchase date in purchaseBeforeSplits_data precedes this split, yet no
            // expected notice names it: only the bought security's events count.
            addSplit(c, QDate(2006, 3, 1), 11, 2, 1, 10);
        });
        show(QStringLiteral("ALPH"));
    }
};

} // namespace

class TestBuyReinvest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void buyFromTheKeyboard();
    void reinvestmentsWithNext();
    void zeroQuestions_data();
    void zeroQuestions();
    void refusedValuesNeverStored_data();
    void refusedValuesNeverStored();
    void boxesTakeTheirForm_data();
    void boxesTakeTheirForm();
    void boxesSelectWhenFocused_data();
    void boxesSelectWhenFocused();
    void typingAfterNext_data();
    void typingAfterNext();
    void datesAsTyped_data();
    void datesAsTyped();
    void invalidDate();
    void reinvestmentNeedsABlock();
    void purchaseBeforeSplits_data();
    void purchaseBeforeSplits();
    void securityRemovedMeanwhile();
};

// A buy typed field by field: the fee typed below 0 is set back to 0, the total follows, and the new
// block is selected in the main window with the security's new total.
void TestBuyReinvest::buyFromTheKeyboard()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QString totalAfterFee;
    QString security;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Buy Shares"));
        security = Forms::Caption(d->findChild<QObject*>(QStringLiteral("pnlSecurity")));
        // The fee typed as -5 draws the Warning queued below and is set back to 0, so the total
        // read next is the cost alone, 1234.5678.
        LotsWorld::type(d, "dtDate", QStringLiteral("05032004"));
        LotsWorld::type(d, "CurrCostOfShares", QStringLiteral("1,234.5678"));
        LotsWorld::type(d, "DblNumShares", QStringLiteral("10.5"));
        LotsWorld::type(d, "CurrFee", QStringLiteral("-5"));
        totalAfterFee = LotsWorld::text(d, "CurrTotalCost");
        auto* notes = control<QLineEdit>(d, "txtNotes");
        // After the fee box the focus lands on the notes box; Return there moves it to OK, and
        // Space presses OK as a keyboard user would.
        QVERIFY(notes->hasFocus());
        QTest::keyClicks(notes, QStringLiteral("first lot"));
        QTest::keyClick(notes, Qt::Key_Return);
        QVERIFY(control<QPushButton>(d, "btnOK")->hasFocus());
        QTest::keyClick(control<QPushButton>(d, "btnOK"), Qt::Key_Space);
    });
    w.script.expectMsgBox(QStringLiteral("Warning"),
                          QStringLiteral("The Fee can not be less than zero. Please re-enter the Fee"),
                          vbOKOnly + vbExclamation, vbOK);

    // Unlike the other cases, the dialog here opens from a mouse click on the Buy button, which
    // needs the main window active first.
    QVERIFY(activate(w.windowWidget()));
    QTest::mouseClick(w.find<QPushButton>("btnBuy"), Qt::LeftButton);

    QCOMPARE(security, QStringLiteral("Alpha & Omega Fund"));
    QCOMPARE(totalAfterFee, QStringLiteral("1234.5678"));
    // The row is stored with fee 0.0000 rather than -5, the notes as typed, and 10 in both type
    // fields, against 20 for the reinvestments in other cases.
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")),
             QStringList { "05/03/2004-1|2004-05-03|10|1234.5678|10.5|0.0000|first lot|10" });
    QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("05/03/2004-1"));
    QCOMPARE(dcTransactions().RecordCount(), 1);
    // The new block's 10.5 shares are ALPH's whole total, since a plain LotsWorld gives ALPH no
    // blocks.
    QCOMPARE(w.find<QObject>("pnlTotalShares")->property("text").toString(), QStringLiteral("10.5"));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgBuyReinvest")));
    QCOMPARE(w.script.mismatches(), QString());
}

// Next stores the entry and clears the dialog for another; two reinvestments of one day get labels
// 1 and 2, and the dialog keeps its mode.
void TestBuyReinvest::reinvestmentsWithNext()
{
    LotsWorld w;
    // A reinvestment needs an existing block (see reinvestmentNeedsABlock), so one buy is set up
    // first; rows(...).mid(1) skips it below.
    LotsWorld::setUp([&] {
        const std::int32_t block = LotsWorld::addBlock(w.alph, QDate(2004, 1, 2), 1);
        LotsWorld::addBuy(block, QDate(2004, 1, 2), 10, 100, 10, 0);
    });
    w.show(QStringLiteral("ALPH"));
    QStringList afterNext;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        for (const char* cost : { "12.5", "13" }) {
            LotsWorld::type(d, "dtDate", QStringLiteral("06302004"));
            LotsWorld::type(d, "CurrCostOfShares", QLatin1String(cost));
            LotsWorld::type(d, "DblNumShares", QStringLiteral("0.25"));
            LotsWorld::click(d, "btnNext");
            // Each entry joins the caption, the date, cost, shares and total boxes, and whether
            // the date box has focus, all read right after Next.
            afterNext << d->windowTitle() + QLatin1Char('|') + LotsWorld::text(d, "dtDate") + QLatin1Char('|')
                    + LotsWorld::text(d, "CurrCostOfShares") + QLatin1Char('|')
                    + LotsWorld::text(d, "DblNumShares") + QLatin1Char('|')
                    + LotsWorld::text(d, "CurrTotalCost") + QLatin1Char('|')
                    + (control<QWidget>(d, "dtDate")->hasFocus() ? QStringLiteral("focus")
                                                                 : QStringLiteral("-"));
        }
        QTest::keyClick(d, Qt::Key_Escape);
    });

    ShowReinvest();

    // Both rounds must find the dialog emptied to its date mask and zeros, the focus back on the
    // date box and the caption still Reinvestment.
    QCOMPARE(afterNext, QStringList(2, QStringLiteral("Reinvestment|__/__/____|0.00|0|0.00|focus")));
    // The same date is used twice, so the labels end in -1 and -2, and each row's type is 20.
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).mid(1),
             (QStringList { "06/30/2004-1|2004-06-30|20|12.5000|0.25|0.0000||20",
                            "06/30/2004-2|2004-06-30|20|13.0000|0.25|0.0000||20" }));
    // The block stored last is the one selected in the main window.
    QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("06/30/2004-2"));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::zeroQuestions_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QList<int>>("answers"); // to the cost question, then the shares question
    QTest::addColumn<bool>("stored");

    QTest::newRow("both zero, Yes, Yes") << "0"
                                         << "0" << QList<int> { vbYes, vbYes } << true;
    // No to the cost question ends the checks before the shares question is asked, so only one
    // answer is listed.
    QTest::newRow("both zero, No to the cost") << "0"
                                               << "0" << QList<int> { vbNo } << false;
    QTest::newRow("both zero, No to the shares") << "0"
                                                 << "0" << QList<int> { vbYes, vbNo } << false;
    // A cost of 5 draws no question, so the 0 in answers queues nothing and only the shares
    // question is expected.
    QTest::newRow("shares zero, No") << "5"
                                     << "0" << QList<int> { 0, vbNo } << false;
}

// The cost question comes first; No to either keeps the dialog with its values and stores nothing.
void TestBuyReinvest::zeroQuestions()
{
    QFETCH(QString, cost);
    QFETCH(QString, shares);
    QFETCH(QList<int>, answers);
    QFETCH(bool, stored);

    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    bool open = false;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("05/03/2004"));
        control<QLineEdit>(d, "CurrCostOfShares")->setText(cost);
        control<QLineEdit>(d, "DblNumShares")->setText(shares);
        control<QPushButton>(d, "btnOK")->click();
        // The state is checked right after OK; a dialog still open must show the typed cost, and
        // Cancel then closes it.
        open = Forms::IsLoaded(QStringLiteral("dlgBuyReinvest")) && d->isVisible();
        if (open) {
            QCOMPARE(LotsWorld::text(d, "CurrCostOfShares"), cost);
            LotsWorld::click(d, "btnCancel");
        }
    });
    const char* questions[] = { "Cost of Shares", "Number of Shares" };
    // Answers are queued in list order, cost first, matching the order in which the dialog asks.
    for (int i = 0; i < answers.size(); ++i) {
        if (answers[i] != 0) {
            w.script.expectMsgBox(QStringLiteral("Warning!"), zeroQuestion(questions[i]),
                                  vbYesNo + vbQuestion, answers[i]);
        }
    }

    ShowBuyShares();

    QCOMPARE(open, !stored);
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).size(), stored ? 1 : 0);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::refusedValuesNeverStored_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("cost")
        << "CurrCostOfShares"
        << "-100"
        << "The Cost Of Shares can not be less than zero. Please re-enter the Cost of Shares";
    QTest::newRow("fee") << "CurrFee"
                         << "-1.5"
                         << "The Fee can not be less than zero. Please re-enter the Fee";
    QTest::newRow("shares")
        << "DblNumShares"
        << "-3"
        << "The Number Of Shares can not be less than zero. Please re-enter the Number of "
           "Shares";
    QTest::newRow("shares not a number")
        << "DblNumShares"
        << "-"
        << "The Number of Shares entered is not a number. Please re-enter the "
           "Number of Shares";
    // Once stored as infinity, or below the boxes' five decimals.
    for (const char* shares : { "1e999", "1e400", "-1e400", "1.123456" }) {
        // Each of these values is refused with the same not-a-number text, and the format names
        // the rows, for example "shares 1e400".
        QTest::addRow("shares %s", shares) << "DblNumShares" << shares
                                           << "The Number of Shares entered is not a number. Please re-enter "
                                              "the Number of Shares";
    }
    // 1,000,000,000,000 is the first whole amount above the 999,999,999,999.99 limit.
    QTest::newRow("cost beyond the largest amount")
        << "CurrCostOfShares"
        << "1,000,000,000,000"
        << "The Cost of Shares can not be more than 999,999,999,999.99. Please re-enter the Cost of Shares";
    // Once read as a large negative amount.
    QTest::newRow("cost past what an amount holds")
        << "CurrCostOfShares"
        << "922337203685478"
        << "The Cost of Shares can not be more than 999,999,999,999.99. Please re-enter the Cost of Shares";
    // This value is only half a hundredth above the limit, and it is refused all the same.
    QTest::newRow("fee beyond the largest amount")
        << "CurrFee"
        << "999999999999.995"
        << "The Fee can not be more than 999,999,999,999.99. Please re-enter the Fee";
}

// OK checks every box again, so a value typed and never left is refused all the same: below 0, no
// number in the boxes' form, an amount beyond the largest.
void TestBuyReinvest::refusedValuesNeverStored()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QString after;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("05/03/2004"));
        control<QLineEdit>(d, "CurrCostOfShares")->setText(QStringLiteral("10"));
        control<QLineEdit>(d, "DblNumShares")->setText(QStringLiteral("1"));
        auto* edit = control<QLineEdit>(d, qPrintable(box));
        edit->setFocus();
        // The text is set while the box keeps the focus, so the box is never left and only OK's
        // own check can refuse it.
        edit->setText(typed);
        control<QPushButton>(d, "btnOK")->click();
        // A refused box is reset, shares to "0" and money boxes to "0.00", hence the two texts
        // accepted below.
        after = edit->text();
        LotsWorld::click(d, "btnCancel");
    });
    w.script.expectMsgBox(QStringLiteral("Warning"), refusal, vbOKOnly + vbExclamation, vbOK);

    ShowBuyShares();

    QVERIFY(after == QLatin1String("0") || after == QLatin1String("0.00"));
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

// A date that is no date draws DateValid's message alone: no question, nothing stored.
void TestBuyReinvest::invalidDate()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        // Month 13 and day 45 are refused by the date check alone, with no zero question about the
        // untouched cost and shares.
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("13/45/2004"));
        control<QPushButton>(d, "btnOK")->click();
        LotsWorld::click(d, "btnCancel");
    });
    w.script.expectMsgBox(
        QStringLiteral("Invalid Date"),
        QStringLiteral("The date entered as 13/45/2004 is not valid.  Please re-enter the date. If you "
                       "are cancelling, click OK, and then click Cancel again."),
        vbOKOnly + vbExclamation, vbOK);
    ShowBuyShares();
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")), QStringList());
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::boxesTakeTheirForm_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // The e is not taken, so "1e999" shows only its digits, "1999".
    QTest::newRow("no exponent") << "DblNumShares"
                                 << "1e999"
                                 << "1999";
    // Only five decimals are taken, so the last two keys are dropped.
    QTest::newRow("five decimals") << "DblNumShares"
                                   << "2.1234567"
                                   << "2.12345";
    // The smallest five-decimal count is kept as typed, with its leading point.
    QTest::newRow("ratio-like count") << "DblNumShares"
                                      << ".00001"
                                      << ".00001";
    // Money boxes take four decimals, so the fifth key is dropped.
    QTest::newRow("money, four decimals") << "CurrFee"
                                          << "1.23456"
                                          << "1.2345";
}

// What the boxes take from the keyboard: a share count has at most five decimals and no exponent.
void TestBuyReinvest::boxesTakeTheirForm()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QString seen;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("05/03/2004"));
        auto* edit = control<QLineEdit>(d, qPrintable(box));
        // The box gets the focus as a Tab would give it, before the keys are typed.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, typed);
        seen = edit->text();
        LotsWorld::click(d, "btnCancel");
    });
    ShowBuyShares();
    QCOMPARE(seen, shown);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::boxesSelectWhenFocused_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("cost") << "CurrCostOfShares";
    QTest::newRow("shares") << "DblNumShares";
    QTest::newRow("fee") << "CurrFee";
}

// A box the program puts the focus in (as after a refusal) selects the 0 it shows, so that what is
// typed replaces it.
void TestBuyReinvest::boxesSelectWhenFocused()
{
    QFETCH(QString, box);

    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QString seen;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("05/03/2004"));
        auto* edit = control<QLineEdit>(d, qPrintable(box));
        // setFocus is invoked with no reason, unlike the Tab focus in boxesTakeTheirForm; typing
        // "7" must then replace the 0 the box shows rather than add to it.
        QMetaObject::invokeMethod(edit, "setFocus");
        QTest::keyClicks(edit, QStringLiteral("7"));
        seen = edit->text();
        LotsWorld::click(d, "btnCancel");
    });
    ShowBuyShares();
    QCOMPARE(seen, QStringLiteral("7"));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::typingAfterNext_data()
{
    QTest::addColumn<bool>("reinvestment");
    QTest::newRow("buy") << false;
    QTest::newRow("reinvestment") << true;
}

// Next, from the keyboard, leaves the date box ready: the next entry is typed straight in, and each
// typed box replaces the 0 it shows.
void TestBuyReinvest::typingAfterNext()
{
    QFETCH(bool, reinvestment);

    LotsWorld w;
    LotsWorld::setUp([&] {
        const std::int32_t block = LotsWorld::addBlock(w.alph, QDate(2004, 1, 2), 1);
        LotsWorld::addBuy(block, QDate(2004, 1, 2), 10, 100, 10, 0);
    });
    w.show(QStringLiteral("ALPH"));
    QStringList seen;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        // Real key events go to the focused widget, so the dialog must be the active window first.
        QVERIFY(activate(d));
        for (const char* date : { "06302004", "07312004" }) {
            // This is checked on each entry: the first time on opening, the second after Next.
            QCOMPARE(Gui::focusedName(), QStringLiteral("dtDate"));
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(date));
            seen << LotsWorld::text(d, "dtDate");
            for (const char* typed : { "12.5", "0.25" }) {
                // Tab moves from the date box to the cost box, then to the shares box.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
            }
            seen << LotsWorld::text(d, "CurrCostOfShares") + QLatin1Char('|')
                    + LotsWorld::text(d, "DblNumShares");
            // The focus is put on Next and Space is pressed, so Next runs from the keyboard.
            control<QPushButton>(d, "btnNext")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });

    if (reinvestment) {
        ShowReinvest();
    } else {
        ShowBuyShares();
    }

    // Each typed date shows with its slashes, and each typed box has replaced its 0.
    QCOMPARE(seen, (QStringList { "06/30/2004", "12.5|0.25", "07/31/2004", "12.5|0.25" }));
    // The type code is 10 for a buy and 20 for a reinvestment, in both type fields of the stored
    // row.
    const QString type = reinvestment ? QStringLiteral("20") : QStringLiteral("10");
    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).mid(1),
             (QStringList { "06/30/2004-1|2004-06-30|" + type + "|12.5000|0.25|0.0000||" + type,
                            "07/31/2004-1|2004-07-31|" + type + "|12.5000|0.25|0.0000||" + type }));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::datesAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages"); // "title|text" when the box is left, then on OK

    QTest::newRow("one-digit month and day") << "1/5/2024"
                                             << "01/05/2024" << QStringList();
    QTest::newRow("one-digit day") << "12/5/2024"
                                   << "12/05/2024" << QStringList();
    QTest::newRow("one-digit month") << "1/25/2024"
                                     << "01/25/2024" << QStringList();
    QTest::newRow("slashes typed after two digits") << "10/31/2024"
                                                    << "10/31/2024" << QStringList();
    QTest::newRow("digits only") << "01052024"
                                 << "01/05/2024" << QStringList();
    // With an empty date, the box is left with Tab and OK is then pressed, and each of these draws
    // this warning once.
    const QString ask = QStringLiteral("WARNING|Please enter a date.");
    QTest::newRow("nothing typed, asked once on leaving and once on OK")
        << ""
        << "__/__/____" << QStringList { ask, ask };
}

// Dates as people type them, with real keys: a one-digit month or day takes its leading zero, and an
// empty box is asked for once each time, never quoted as "__/__/____" or "//".
void TestBuyReinvest::datesAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);

    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QString seen;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        QVERIFY(activate(d));
        QCOMPARE(Gui::focusedName(), QStringLiteral("dtDate"));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        seen = LotsWorld::text(d, "dtDate");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        control<QPushButton>(d, "btnOK")->click();
        // With the empty date the dialog stays open after OK and is cancelled; in the other rows
        // it has already closed.
        if (Forms::IsLoaded(QStringLiteral("dlgBuyReinvest")) && d->isVisible()) {
            LotsWorld::click(d, "btnCancel");
        }
    });
    for (const QString& m : messages) {
        w.script.expectMsgBox(m.section(QLatin1Char('|'), 0, 0), m.section(QLatin1Char('|'), 1),
                              vbOKOnly + vbExclamation, vbOK);
    }

    ShowBuyShares();

    QCOMPARE(seen, shown);
    QCOMPARE(w.script.mismatches(), QString());
    const QStringList stored = LotsWorld::rows(QStringLiteral("Buy"));
    if (messages.isEmpty()) {
        // The stored row's second field must be the same day the box showed, in ISO form.
        const QDate date = QDate::fromString(shown, QStringLiteral("MM/dd/yyyy"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().section(QLatin1Char('|'), 1, 1), date.toString(Qt::ISODate));
    } else {
        QCOMPARE(stored, QStringList());
    }
}

void TestBuyReinvest::reinvestmentNeedsABlock()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    // ALPH has no blocks in a plain LotsWorld, so ShowReinvest stops at this box.
    w.script.expectMsgBox(
        QStringLiteral("No Blocks to add to"),
        QStringLiteral("There are no Blocks to enter a Reinvestment into. To enter a purchase of "
                       "Shares click on the Buy button."),
        vbOKOnly + vbInformation, vbOK);
    ShowReinvest();
    QCOMPARE(w.script.mismatches(), QString());
}

void TestBuyReinvest::purchaseBeforeSplits_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("caption"); // Buy Shares or Reinvestment
    QTest::addColumn<QStringList>("missing"); // the events named, none for no notice

    const QString split = QStringLiteral("09/01/2005 3:2 split");
    const QString firstDividend = QStringLiteral("06/01/2005 0.1:1 dividend");
    const QString lastDividend = QStringLiteral("11/15/2005 0.05:1 dividend");
    QTest::newRow("a split and a dividend after") << "08/01/2005"
                                                  << "Buy Shares" << QStringList { split, lastDividend };
    QTest::newRow("a dividend after") << "09/15/2005"
                                      << "Reinvestment" << QStringList { lastDividend };
    QTest::newRow("all after, by date") << "04/20/2005"
                                        << "Buy Shares" << QStringList { firstDividend, split, lastDividend };
    // A split on the purchase's own day counts as after the purchase, so the new block lacks it.
    QTest::newRow("the split of the purchase's own day, which comes after it")
        << "09/01/2005"
        << "Buy Shares" << QStringList { split, lastDividend };
    QTest::newRow("splits and dividends before the purchase") << "11/16/2005"
                                                              << "Buy Shares" << QStringList();
    QTest::newRow("another security's split alone after") << "12/31/2005"
                                                          << "Reinvestment" << QStringList();
}

// A purchase dated before splits or dividends the security's other blocks hold is stored as typed; once
// the post is done and the file free again, the user is told which ones the new block lacks and how to
// give it them.
void TestBuyReinvest::purchaseBeforeSplits()
{
    QFETCH(QString, date);
    QFETCH(QString, caption);
    QFETCH(QStringList, missing);

    SplitHistory w;
    // The Split rows are taken before the purchase, to show that none are added for the new block.
    const QStringList splitsBefore = LotsWorld::rows(QStringLiteral("Split"));
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), caption);
        LotsWorld::type(d, "dtDate", QString(date).remove(QLatin1Char('/')));
        LotsWorld::type(d, "CurrCostOfShares", QStringLiteral("400"));
        LotsWorld::type(d, "DblNumShares", QStringLiteral("40"));
        LotsWorld::click(d, "btnOK");
    });
    // The first purchase on a date gets the label ending in -1.
    const QString block = date + QStringLiteral("-1");
    int otherProgramWrote = -1;
    if (!missing.isEmpty()) {
        w.script.expectMsgBox(QStringLiteral("Stock Splits and Dividends Missing"),
                              LotsWorld::missingSplitsNotice(block, date, missing), vbOKOnly + vbInformation,
                              vbOK);
        // This runs while the notice is on screen; the other program's buy must return 0, because
        // by then the post is done and the file free.
        w.script.setWhileAsked(
            [&](const QString&) { otherProgramWrote = OtherProgram().buy(w.beta, QDate(2006, 1, 2), 1); });
    }

    if (caption == QLatin1String("Reinvestment")) {
        ShowReinvest();
    } else {
        ShowBuyShares();
    }

    QCOMPARE(LotsWorld::rows(QStringLiteral("Buy")).filter(block).size(), 1);
    QCOMPARE(LotsWorld::rows(QStringLiteral("Split")), splitsBefore);
    QCOMPARE(LotsWorld::selectedBlock(), block);
    // A value of -1 means the notice never came, so the other program never ran.
    QCOMPARE(otherProgramWrote, missing.isEmpty() ? -1 : 0);
    QCOMPARE(w.script.mismatches(), QString());
}

// Another program deletes the security while the buy dialog is open: OK is refused with the reason
// named, nothing is written, the dialog closes and the main window no longer shows the security.
void TestBuyReinvest::securityRemovedMeanwhile()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    OtherProgram other;
    bool closed = false;
    w.expect("dlgBuyReinvest", [&](QWidget* d) {
        LotsWorld::type(d, "dtDate", QStringLiteral("05032004"));
        LotsWorld::type(d, "CurrCostOfShares", QStringLiteral("100"));
        LotsWorld::type(d, "DblNumShares", QStringLiteral("10"));
        // The other program deletes ALPH's row after the dialog is filled and before OK, and
        // returns 0 for a completed write.
        QCOMPARE(other.write([&](Database& file) {
            file.Execute(
                SqlStatement(QStringLiteral("DELETE FROM [Security] WHERE [Sec ID] = %1").arg(w.alph)));
        }),
                 0);
        LotsWorld::click(d, "btnOK");
        // The dialog must close by itself after the refusal; Escape is only there to clean up if
        // it has not.
        closed = !d->isVisible();
        if (!closed) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    w.script.expectMsgBox(QStringLiteral("Removed by another program"),
                          QStringLiteral("The security is no longer in the file: another program removed it "
                                         "after this program listed it. Nothing was written. The list of "
                                         "securities has been read again; please choose again from it."),
                          vbOKOnly + vbExclamation, vbOK);

    ShowBuyShares();

    QVERIFY(closed);
    // No block was written for the removed security.
    QCOMPARE(LotsWorld::column(QStringLiteral("SELECT count(*) FROM [Blocks]")), QStringList { "0" });
    // The list of securities has been read again, and only BETA is left in it.
    QCOMPARE(dcSecList().RecordCount(), 1);
    // The panel that showed the removed security is hidden.
    QVERIFY(!w.find<QWidget>("pnlSecDisplay")->isVisible());
    // The refusal does not end the program.
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestBuyReinvest)
#include "test_buyreinvest.moc"
