#include "core/shell/lq1.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "platform/db/recordset.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// No share count beyond the largest a row may hold (999,999,999,999.99999 either way) is typed into a
// box or figured by a post: the box or the post refuses it, names the largest count or the block, and
// nothing is written.
namespace {

const QDate Mar15(2004, 3, 15);

// ALPH: block 03/15/2004-1 bought on March 15, 2004, adjusted on June 1 when an adjustment is given.
struct Bounded : LotsWorld
{
    explicit Bounded(double shares = 100, double adjustment = 0)
    {
        setUp([&] {
            const std::int32_t block = addBlock(alph, Mar15, 1);
            addBuy(block, Mar15, 10, 1000, shares, 0);
            if (adjustment != 0) {
                addAdjust(block, QDate(2004, 6, 1), 0, adjustment);
            }
        });
        show(QStringLiteral("ALPH"));
    }
    static QStringList everything()
    {
        QStringList all = blocks(0);
        for (const char* table : { "Buy", "Sell", "Split", "Adjust" }) {
            all += rows(QLatin1String(table));
        }
        return all;
    }
    // Expects the command's dialog, with every box but the one under test holding a value it takes.
    void expectDialog(const QString& command, const char* box, const std::function<void(QWidget*)>& typed)
    {
        const QString dialog = command == QLatin1String("mnuAdjustBlock") ? QStringLiteral("dlgAdjustBlock")
            : command == QLatin1String("mnuModifyTrans")                  ? QStringLiteral("dlgModifyTrans")
            : command.startsWith(QLatin1String("mnuStock"))               ? QStringLiteral("dlgSplitDiv")
                                                                          : QStringLiteral("dlgBuyReinvest");
        if (command == QLatin1String("mnuModifyTrans")) {
            selectTransaction(QStringLiteral("Buy"));
        }
        expect(qPrintable(dialog), [=](QWidget* d) {
            const auto fill = [&](const char* other, const QString& text) {
                if (qstrcmp(other, box) != 0 && d->findChild<QLineEdit*>(QLatin1String(other))) {
                    control<QLineEdit>(d, other)->setText(text);
                }
            };
            if (dialog != QLatin1String("dlgModifyTrans")) {
                fill("dtDate", QStringLiteral("09/01/2005"));
            }
            fill("CurrCostOfShares", QStringLiteral("10"));
            fill("CurrCostBasis", QStringLiteral("0"));
            fill("DblPreRatio", QStringLiteral("1"));
            fill("DblPostRatio", QStringLiteral("1"));
            typed(d);
        });
    }
};

// Types the text into the box from the keyboard, the box's text replaced.
void typeInto(QWidget* d, const char* box, const QString& text)
{
    auto* edit = control<QLineEdit>(d, box);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

const QString Largest = QStringLiteral("999,999,999,999.99999");

} // namespace

class TestShareBounds : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void boxesRefuseBeyondTheLargest_data();
    void boxesRefuseBeyondTheLargest();
    void largestCountTaken();
    void postsRefuseCountsBeyondTheLargest_data();
    void postsRefuseCountsBeyondTheLargest();
};

void TestShareBounds::boxesRefuseBeyondTheLargest_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("onLeaving"); // refused as the box is left, else on OK
    QTest::addColumn<QString>("refusal"); // title|text|style

    const auto more = [](const QString& title, const QString& box, int style) {
        return title + QStringLiteral("|The ") + box + QStringLiteral(" can not be more than ") + Largest
            + QStringLiteral(". Please re-enter the ") + box + QLatin1Char('|') + QString::number(style);
    };
    const QString buy = more(QStringLiteral("Warning"), QStringLiteral("Number of Shares"), vbExclamation);
    const QString ratio = QString(
        QStringLiteral("Please Re-enter|The %1 part of the Ratio can not be more than ") + Largest
        + QStringLiteral(". Please re-enter the %1 part of the Ratio|") + QString::number(vbInformation));
    const QString nines308 = QStringLiteral("9").repeated(308);

    QTest::newRow("a buy of 1,000,000,000,000") << "mnuBuyShares"
                                                << "DblNumShares"
                                                << "1000000000000" << true << buy;
    QTest::newRow("a buy of 10,000,000,000,000") << "mnuBuyShares"
                                                 << "DblNumShares"
                                                 << "10000000000000" << true << buy;
    QTest::newRow("a reinvestment of 1,000,000,000,000.5") << "mnuReinvest"
                                                           << "DblNumShares"
                                                           << "1000000000000.5" << true << buy;
    QTest::newRow("an adjustment of +10,000,000,000,000")
        << "mnuAdjustBlock"
        << "DblNumShares"
        << "10000000000000" << false
        << more(QStringLiteral("Warning"), QStringLiteral("Adjustment to Shares"), vbExclamation);
    QTest::newRow("an adjustment of -1,000,000,000,000")
        << "mnuAdjustBlock"
        << "DblNumShares"
        << "-1000000000000" << false
        << QStringLiteral("Warning|The Adjustment to Shares can not be less than -") + Largest
            + QStringLiteral(". Please re-enter the Adjustment to Shares|") + QString::number(vbExclamation);
    QTest::newRow("a purchase modified to 10,000,000,000,000")
        << "mnuModifyTrans"
        << "DblNumShares"
        << "10000000000000" << true
        << more(QStringLiteral("Invalid Number of Shares"), QStringLiteral("Number of Shares"),
                vbExclamation);
    QTest::newRow("a split ratio of 308 digits")
        << "mnuStockSplit"
        << "DblPreRatio" << nines308 << true << ratio.arg(QStringLiteral("first"));
    QTest::newRow("a split ratio's second part of 1,000,000,000,000")
        << "mnuStockSplit"
        << "DblPostRatio"
        << "1000000000000" << true << ratio.arg(QStringLiteral("second"));
    QTest::newRow("a dividend ratio of 1,000,000,000,000")
        << "mnuStockDividend"
        << "DblPreRatio"
        << "1000000000000" << true << ratio.arg(QStringLiteral("first"));
}

// Typed from the keyboard, a count or ratio beyond the largest is refused with the largest named,
// the focus back in the box, and nothing written.
void TestShareBounds::boxesRefuseBeyondTheLargest()
{
    QFETCH(QString, command);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, onLeaving);
    QFETCH(QString, refusal);

    Bounded w;
    const QStringList before = Bounded::everything();
    bool focusBack = false;
    const QByteArray name = box.toLatin1();
    w.expectDialog(command, name.constData(), [&](QWidget* d) {
        typeInto(d, name.constData(), typed);
        if (onLeaving) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else {
            LotsWorld::click(d, "btnOK");
        }
        QCoreApplication::processEvents();
        focusBack = control<QLineEdit>(d, name.constData())->hasFocus();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const QStringList parts = refusal.split(QLatin1Char('|'));
    w.script.expectMsgBox(parts[0], parts[1], vbOKOnly + parts[2].toInt(), vbOK);
    w.mainWindow()->RunCommand(command);

    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(focusBack);
    QCOMPARE(Bounded::everything(), before);
}

// The largest count as the user writes it is taken: its nearest double is 1,000,000,000,000 itself,
// so the largest count a row may hold is stored, and the security shows with it.
void TestShareBounds::largestCountTaken()
{
    Bounded w;
    w.expectDialog(QStringLiteral("mnuBuyShares"), "DblNumShares", [](QWidget* d) {
        typeInto(d, "DblNumShares", QStringLiteral("999999999999.99999"));
        LotsWorld::click(d, "btnOK");
    });
    w.mainWindow()->RunCommand(QStringLiteral("mnuBuyShares"));
    QCOMPARE(w.script.mismatches(), QString());
    const QList<double> stored = [] {
        QList<double> shares;
        Recordset rs
            = gdbClient.OpenRecordset(SqlStatement(QStringLiteral("SELECT [Shares] FROM [Buy] ORDER BY "
                                                                  "[Unique ID]")),
                                      dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            shares << rs.Fields(0).toShareCount();
        }
        return shares;
    }();
    QCOMPARE(stored, (QList<double> { 100, MaxShareCount }));
    QVERIFY(MaxShareCount < 1e12);
    QVERIFY(w.find<QObject>("pnlTotalShares")->property("text").toString() != QLatin1String("Recalculate"));
}

void TestShareBounds::postsRefuseCountsBeyondTheLargest_data()
{
    QTest::addColumn<double>("shares"); // bought on March 15, 2004
    QTest::addColumn<double>("adjustment"); // on June 1, 2004
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("typed"); // box|text
    QTest::addColumn<QString>("told"); // the refusal's text, less what every one ends with

    const QString block = QStringLiteral("Block 03/15/2004-1");
    QTest::newRow("a 1,000,000,000,000 to 1 split of 1,000 shares")
        << 1000.0 << 0.0 << "mnuStockSplit" << QStringList { "DblPreRatio|100000000000", "DblPostRatio|0.1" }
        << "This Stock Split would give " + block + " a row of 999999999999000 shares on 09/01/2005";
    QTest::newRow("a 1,000,000 to 1 stock dividend on 10,000,000 shares")
        << 10'000'000.0 << 0.0 << "mnuStockDividend"
        << QStringList { "DblPreRatio|1000000", "DblPostRatio|1" }
        << "This Stock Dividend would give " + block + " a row of 10000000000000 shares on 09/01/2005";
    QTest::newRow("a 2 for 1 split of 999,999,999,999 shares")
        << 999'999'999'999.0 << 0.0 << "mnuStockSplit" << QStringList { "DblPreRatio|2", "DblPostRatio|1" }
        << "After this Stock Split, " + block + " would hold 1999999999998 shares at the end of 09/01/2005";
    QTest::newRow("an adjustment of 999,999,999,999 to 1,000 shares")
        << 1000.0 << 0.0 << "mnuAdjustBlock" << QStringList { "DblNumShares|999999999999" }
        << "After this adjustment, " + block + " would hold 1000000000999 shares at the end of 09/01/2005";
    QTest::newRow("a purchase modified past the largest beside its adjustment")
        << 1000.0 << 999'999'998'999.0 << "mnuModifyTrans" << QStringList { "DblNumShares|1001" }
        << "After this modification, " + block + " would hold 1000000000000 shares at the end of 06/01/2004";
}

// A count a post figures beyond the largest, in a row or in a day's closing, is refused with the
// block and the count named, and nothing is written.
void TestShareBounds::postsRefuseCountsBeyondTheLargest()
{
    QFETCH(double, shares);
    QFETCH(double, adjustment);
    QFETCH(QString, command);
    QFETCH(QStringList, typed);
    QFETCH(QString, told);

    Bounded w(shares, adjustment);
    const QStringList before = Bounded::everything();
    bool stayed = false;
    w.expectDialog(command, "", [&](QWidget* d) {
        for (const QString& item : typed) {
            LotsWorld::type(d, qPrintable(item.section(QLatin1Char('|'), 0, 0)),
                            item.section(QLatin1Char('|'), 1));
        }
        LotsWorld::click(d, "btnOK");
        stayed = d->isVisible();
        if (stayed) {
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    w.script.expectMsgBox(QStringLiteral("Share count out of range"),
                          told + QStringLiteral(", beyond the largest count the program keeps (") + Largest
                              + QStringLiteral(" either way). Nothing was written. Please check the numbers "
                                               "entered."),
                          vbOKOnly + vbExclamation, vbOK);

    w.mainWindow()->RunCommand(command);

    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(stayed);
    QCOMPARE(Bounded::everything(), before);
}

QTEST_MAIN(TestShareBounds)
#include "test_sharebounds.moc"
