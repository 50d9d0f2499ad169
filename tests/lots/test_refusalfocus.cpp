#include "lotsworld.h"
#include "mainwin/frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A post of a lots dialog refused by its block's rules leaves the dialog open with the focus on the box
// the user mends, so that a second Enter does not send the refused entry again.
namespace {

const QDate Mar15(2004, 3, 15);

// ALPH: block 03/15/2004-1 bought 100 shares on March 15, 2004, sold 60 on June 1, and was split
// 2 for 1 on October 1, the split adding 40.
struct Refusing : LotsWorld
{
    Refusing()
    {
        setUp([&] {
            const std::int32_t block = addBlock(alph, Mar15, 1);
            addBuy(block, Mar15, 10, 1000, 100, 0);
            addSell(block, QDate(2004, 6, 1), 600, -60, 0);
            addSplit(block, QDate(2004, 10, 1), 11, 2, 1, 40);
        });
        show(QStringLiteral("ALPH"));
    }
    static QStringList everything()
    {
        QStringList all = blocks(0);
        for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
            all += rows(QLatin1String(table));
        }
        return all + changes();
    }
};

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Enter on what has the focus, and what that starts, its boxes included, run to its end.
void enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace

class TestRefusalFocus : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void refusalTakesTheFocus_data();
    void refusalTakesTheFocus();
};

void TestRefusalFocus::refusalTakesTheFocus_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("transaction"); // the one selected, for a modification
    QTest::addColumn<QStringList>("typed"); // box|text, or a check box's name
    QTest::addColumn<QString>("refusal"); // its title
    QTest::addColumn<QString>("focus"); // after it

    QTest::newRow("adjustment below what the block holds")
        << "mnuAdjustBlock" << QString()
        << QStringList { "dtDate|10152004", "DblNumShares|-100", "CurrCostBasis|0" }
        << "Not enough shares in the Block"
        << "DblNumShares";
    QTest::newRow("split beyond the largest count")
        << "mnuStockSplit" << QString()
        << QStringList { "dtDate|10152004", "DblPreRatio|100000000000", "DblPostRatio|1" }
        << "Share count out of range"
        << "DblPreRatio";
    QTest::newRow("dividend before a later split")
        << "mnuStockDividend" << QString()
        << QStringList { "dtDate|05012004", "DblPreRatio|0.1", "DblPostRatio|1" } << "Later Stock Split"
        << "dtDate";
    QTest::newRow("sale moved past the split")
        << "mnuModifyTrans"
        << "Sell" << QStringList { "dtDate|11012004" } << "Later Stock Split"
        << "dtDate";
    QTest::newRow("sale of fewer shares, same date")
        << "mnuModifyTrans"
        << "Sell" << QStringList { "DblNumShares|-50" } << "Later Stock Split"
        << "DblNumShares";
    QTest::newRow("rollback of the sale a split was figured from")
        << "mnuRollback" << QString() << QStringList { "dtDate|03312004", "chkSells" } << "Later Stock Split"
        << "dtDate";
}

// The refusal shows once, alone, from the first Enter on OK; the second Enter lands in the box at
// fault, and nothing is written.
void TestRefusalFocus::refusalTakesTheFocus()
{
    QFETCH(QString, command);
    QFETCH(QString, transaction);
    QFETCH(QStringList, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);

    Refusing w;
    if (!transaction.isEmpty()) {
        Refusing::selectTransaction(transaction);
    }
    const QStringList before = Refusing::everything();
    const QString dialog = command == QLatin1String("mnuAdjustBlock") ? QStringLiteral("dlgAdjustBlock")
        : command == QLatin1String("mnuModifyTrans")                  ? QStringLiteral("dlgModifyTrans")
        : command == QLatin1String("mnuRollback")                     ? QStringLiteral("dlgRollback")
                                                                      : QStringLiteral("dlgSplitDiv");
    if (command == QLatin1String("mnuRollback")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("rolled back"),
                                        vbOKCancel + vbExclamation, vbOK);
    }
    QStringList seen;
    w.expect(qPrintable(dialog), [&](QWidget* d) {
        for (const QString& item : typed) {
            if (item.contains(QLatin1Char('|'))) {
                LotsWorld::type(d, qPrintable(item.section(QLatin1Char('|'), 0, 0)),
                                item.section(QLatin1Char('|'), 1));
            } else {
                auto* box = control<QCheckBox>(d, qPrintable(item));
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_Space);
            }
        }
        control<QPushButton>(d, "btnOK")->setFocus(Qt::TabFocusReason);
        w.script.expectMsgBoxContaining(refusal, QString(), vbOKOnly + vbExclamation, vbOK);
        enter();
        seen << focusName();
        enter();
        seen << QString::number(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });

    w.mainWindow()->RunCommand(command);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, (QStringList { focus, "1" }));
    QCOMPARE(Refusing::everything(), before);
}

QTEST_MAIN(TestRefusalFocus)
#include "test_refusalfocus.moc"
