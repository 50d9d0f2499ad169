#include "sales/f_sell1.h"
#include "saleworld.h"

#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>

// The number, money and date boxes of the Sell window as a user types into them.
class TestSaleBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void boxesSelectWhenFocused_data();
    void boxesSelectWhenFocused();
    void amountsBeyondTheLargest_data();
    void amountsBeyondTheLargest();
    void emptyDateAskedOnce();
};

namespace {

const QDate Jan5(2004, 1, 5);

// Opens the Sell window on ALPH (FIFO, one block of 100 shares) and lets the handler drive it while
// it is the active window.
void sell(SaleWorld& w, const std::function<void(QDialog*)>& handler)
{
    w.buy(w.alph, Jan5, 100);
    w.show(QStringLiteral("ALPH"));
    w.expectSaleDialog([handler](QDialog* d) {
        if (!activate(d)) {
            qWarning("the dialog does not become active");
        }
        handler(d);
    });
    ShowSellShares();
}

} // namespace

void TestSaleBoxes::boxesSelectWhenFocused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("from"); // the control Tab leaves, or none: the program sets the focus
    QTest::addColumn<QString>("shown"); // once typed in and left

    // As after choosing FIFO: the program puts the focus into a box showing "0.00000".
    QTest::newRow("shares, from the program") << "DblNumShares"
                                              << ""
                                              << "25.00000";
    QTest::newRow("sale price, from the program") << "CurrSalePrice"
                                                  << ""
                                                  << "$25.00";
    QTest::newRow("fee, from the program") << "CurrFee"
                                           << ""
                                           << "$25.00";
    QTest::newRow("shares, by Tab") << "DblNumShares"
                                    << "SScboSellMethod"
                                    << "25.00000";
    QTest::newRow("sale price, by Shift+Tab") << "CurrSalePrice"
                                              << "CurrFee"
                                              << "$25.00";
}

// A box that takes the focus from the program or from Tab selects what it shows, so that what is
// typed replaces it.
void TestSaleBoxes::boxesSelectWhenFocused()
{
    QFETCH(QString, box);
    QFETCH(QString, from);
    QFETCH(QString, shown);

    SaleWorld w;
    QString typed;
    QString left;
    sell(w, [&](QDialog* d) {
        control<QLineEdit>(d, "dtDate")->setText(QStringLiteral("07/01/2004"));
        auto* edit = control<QLineEdit>(d, box);
        if (from.isEmpty()) {
            QMetaObject::invokeMethod(edit, "setFocus");
        } else {
            control<QWidget>(d, from)->setFocus();
            const bool back = from == QLatin1String("CurrFee");
            QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCOMPARE(Gui::focusedName(), box);
        QTest::keyClicks(edit, QStringLiteral("25"));
        typed = edit->text();
        control<QWidget>(d, "txtNotes")->setFocus(Qt::MouseFocusReason);
        left = edit->text();
        SaleWorld::click(d, "btnCancel");
    });
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(typed, QStringLiteral("25"));
    QCOMPARE(left, shown);
}

void TestSaleBoxes::amountsBeyondTheLargest_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaves"); // the box is left with Tab; else OK is pressed at once
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("total"); // the sale's total afterwards, with a price of 100

    const QString price = QStringLiteral(
        "The Sale Price can not be more than 999,999,999,999.99. Please re-enter the Sale Price");
    const QString fee
        = QStringLiteral("The Fee can not be more than 999,999,999,999.99. Please re-enter the Fee");
    QTest::newRow("sale price, left") << "CurrSalePrice"
                                      << "1000000000000" << true << price << "$0.00";
    QTest::newRow("sale price, OK at once") << "CurrSalePrice"
                                            << "1,000,000,000,000.00" << false << price << "$0.00";
    // Once read as a large negative amount.
    QTest::newRow("sale price past what an amount holds") << "CurrSalePrice"
                                                          << "922337203685478" << true << price << "$0.00";
    QTest::newRow("fee, left") << "CurrFee"
                               << "99999999999999999999" << true << fee << "$100.00";
    QTest::newRow("fee, OK at once") << "CurrFee"
                                     << "999999999999.995" << false << fee << "$100.00";
    // The count, beyond the largest a row may hold. Leaving it does not figure the total.
    const QString more = QStringLiteral("The Number of Shares can not be more than 999,999,999,999.99999. "
                                        "Please re-enter the Number of Shares");
    const QString less = QStringLiteral("The Number of Shares can not be less than -999,999,999,999.99999. "
                                        "Please re-enter the Number of Shares");
    QTest::newRow("shares, left") << "DblNumShares"
                                  << "1000000000000" << true << more << "$0.00";
    QTest::newRow("shares, OK at once") << "DblNumShares"
                                        << "10,000,000,000,000" << false << more << "$100.00";
    QTest::newRow("shares of 308 digits, left")
        << "DblNumShares" << QStringLiteral("9").repeated(308) << true << more << "$0.00";
    QTest::newRow("shares below the lowest, left") << "DblNumShares"
                                                   << "-1000000000000" << true << less << "$0.00";
}

// An amount beyond 999,999,999,999.99, or a count beyond 999,999,999,999.99999, is refused once, with a
// message naming the limit, and set back to 0; nothing is stored.
void TestSaleBoxes::amountsBeyondTheLargest()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, leaves);
    QFETCH(QString, refusal);
    QFETCH(QString, total);

    SaleWorld w;
    QStringList seen;
    sell(w, [&](QDialog* d) {
        SaleWorld::fill(QStringLiteral("07/01/2004"), QStringLiteral("10"), QStringLiteral("100"), QString());
        auto* edit = control<QLineEdit>(d, box);
        QMetaObject::invokeMethod(edit, "setFocus");
        QTest::keyClicks(edit, typed);
        w.script.expectMsgBox(QStringLiteral("Warning"), refusal, vbOKOnly + vbExclamation, vbOK);
        if (leaves) {
            QTest::keyClick(edit, Qt::Key_Tab);
        } else {
            control<QPushButton>(d, "btnOK")->click();
        }
        seen << edit->text() << control<QLineEdit>(d, "CurrTotalSale")->text();
        SaleWorld::click(d, "btnCancel");
    });
    QCOMPARE(w.script.mismatches(), QString());
    const QString cleared
        = box == QLatin1String("DblNumShares") ? QStringLiteral("0.00000") : QStringLiteral("$0.00");
    QCOMPARE(seen, (QStringList { cleared, total }));
    QCOMPARE(SaleWorld::sales(), QStringList());
}

// An empty date is asked for once when the box is left, and never quoted.
void TestSaleBoxes::emptyDateAskedOnce()
{
    SaleWorld w;
    sell(w, [&](QDialog* d) {
        QMetaObject::invokeMethod(control<QLineEdit>(d, "dtDate"), "setFocus");
        w.script.expectMsgBox(QStringLiteral("WARNING"), QStringLiteral("Please enter a date."),
                              vbOKOnly + vbExclamation, vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(w.script.mismatches(), QString());
        w.script.expectMsgBox(QStringLiteral("WARNING"), QStringLiteral("Please enter a date."),
                              vbOKOnly + vbExclamation, vbOK);
        control<QPushButton>(d, "btnOK")->click();
        SaleWorld::click(d, "btnCancel");
    });
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(SaleWorld::sales(), QStringList());
}

QTEST_MAIN(TestSaleBoxes)
#include "test_saleboxes.moc"
