/*
 * Drives the stock split and dividend dialog through the main window's commands, over a security
 * with two blocks, and checks the rows it leaves in the Split table. Each test queues its
 * expectations first: a driver for the dialog through expect, then the message boxes with their
 * answers. Only after that does it run the command, so the driver and the answers act inside that
 * call. Afterwards it compares the sorted Split rows and requires script.mismatches() to be empty,
 * meaning every queued expectation was met.
 */
#include "core/shell/lq1.h"
#include "lots/f_sptdiv.h"
#include "lotsworld.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDate Mar15(2004, 3, 15);
const QDate June30(2004, 6, 30);

// ALPH holds two blocks of 100 and 50 shares bought on March 15; a .1 per 1 dividend of June 30
// was posted to both.
struct Holding : LotsWorld
{
    Holding()
    {
        // The rows are written inside setUp before the security is shown, so the window opens on
        // them.
        setUp([this] {
            first = addBlock(alph, Mar15, 1);
            addBuy(first, Mar15, 10, 1000, 100, 0);
            // The last number is the shares the dividend added: 100 shares at 0.1 per 1 gives 10,
            // and 50 gives 5 on the second block.
            addSplit(first, June30, 21, 0.1, 1, 10, QStringLiteral("annual"));
            second = addBlock(alph, Mar15, 2);
            addBuy(second, Mar15, 10, 500, 50, 0);
            addSplit(second, June30, 21, 0.1, 1, 5, QStringLiteral("annual"));
        });
        show(QStringLiteral("ALPH"));
    }
    // Sorted so that the comparisons do not depend on the order the table returns its rows in.
    static QStringList splits()
    {
        QStringList all = rows(QStringLiteral("Split"));
        all.sort();
        return all;
    }
    // Block No of each block, set while setUp runs; modifyEntireDividend targets the first one's
    // row with SQL.
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Each %1 takes the same transaction name, such as "stock dividend", so one call gives the whole
// expected question.
QString modifyQuestion(const QString& t)
{
    return QStringLiteral(
               "In-order for the program to modify an entire %1 it must assume that any %1 transaction in "
               "the security with the same date is part of the original %1 on that date.  Therefore, if you "
               "entered two separate %1s that were on the same date as the %1 you are modifying, it will "
               "consider them to be one %1. If this is the case, you will need to adjust each %1 "
               "transaction separately.\n\nDo you want to continue?")
        .arg(t);
}

} // namespace

class TestSplitDiv : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so any Qt warning fails the test that caused it.
    void init() { failOnQtWarnings(); }
    void splitThroughTheDialog();
    void modifyEntireDividend_data();
    void modifyEntireDividend();
    void modifyEntireWithoutRows();
    void noBlocks();
};

// A ratio part typed below 0 is refused and set to 0 when the field is left; the split goes to
// every block by default, from the keyboard.
void TestSplitDiv::splitThroughTheDialog()
{
    Holding w;
    QString explanation;
    // The label is read inside the driver because the dialog is unloaded by the time RunCommand
    // returns.
    w.expect("dlgSplitDiv", [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Stock Split"));
        explanation = control<QLabel>(d, "lblExplanation")->text();
        LotsWorld::type(d, "dtDate", QStringLiteral("07012004"));
        LotsWorld::type(d, "DblPreRatio", QStringLiteral("-2"));
        // The -2 reads back as 0 only after focus leaves the box, which typing into DblPostRatio
        // does.
        QCOMPARE(LotsWorld::text(d, "DblPreRatio"), QStringLiteral("0"));
        LotsWorld::type(d, "DblPostRatio", QStringLiteral("1"));
        LotsWorld::type(d, "DblPreRatio", QStringLiteral("2"));
        auto* notes = control<QLineEdit>(d, "txtNotes");
        notes->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(notes, QStringLiteral("2 for 1"));
        QTest::keyClick(notes, Qt::Key_Return);
        // Space goes to whichever widget holds focus after Return in the notes, so the post
        // completes without a mouse click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    // Answers the single refusal raised by the -2.
    w.script.expectMsgBox(
        QStringLiteral("Please Re-enter"),
        QStringLiteral("The first part of the Ratio is either negative or zero. Please re-enter the "
                       "first part of the ratio."),
        vbOKOnly + vbInformation, vbOK);

    w.mainWindow()->RunCommand(QStringLiteral("mnuStockSplit"));

    QCOMPARE(explanation,
             QStringLiteral("For a 2 to 1 Stock Split, 'Ratio of Number of New Shares:' would be 2, and "
                            "'To Number of Old Shares:' would be 1."));
    // Each block was 110 and 55 shares after the dividend, so a 2 for 1 split on July 1 adds 110
    // to the first and 55 to the second.
    QCOMPARE(Holding::splits(),
             (QStringList { "03/15/2004-1|2004-06-30|21|0.1|1|10|annual|50",
                            "03/15/2004-1|2004-07-01|11|2|1|110|2 for 1|60",
                            "03/15/2004-2|2004-06-30|21|0.1|1|5|annual|50",
                            "03/15/2004-2|2004-07-01|11|2|1|55|2 for 1|60" }));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgSplitDiv")));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestSplitDiv::modifyEntireDividend_data()
{
    QTest::addColumn<QString>("firstBlocksDate"); // the date stored with the first block's row
    QTest::newRow("as the program stores it") << "2004-06-30";
    QTest::newRow("with a time of day another program stored") << "2004-06-30 10:30:00";
}

// The Modify Entire command asks first, opens with the stored event, keeps its blocks, and replaces
// its rows, all those of the day whatever time of day they hold; the shares held no longer count the
// rows replaced.
void TestSplitDiv::modifyEntireDividend()
{
    QFETCH(QString, firstBlocksDate);
    Holding w;
    // The empty string compared here is what executeAsOtherProgram returns when the statement ran.
    QCOMPARE(executeAsOtherProgram(gdbClient.Name(),
                                   QStringLiteral("UPDATE Split SET Date = '%1' WHERE [Block No] = %2;")
                                       .arg(firstBlocksDate)
                                       .arg(w.first)),
             QString());
    // Selecting the second block lets the last checks show that the command leaves this selection
    // as it was.
    w.selectBlock(QStringLiteral("03/15/2004-2"));
    DataSource& list = dcTransactions();
    // Row 1 is the dividend, listed after the purchase in row 0, as the next check confirms.
    list.setCurrentRow(1);
    QCOMPARE(list.Columns(1).toString(), QStringLiteral("Stock Div. (0.1 per 1)"));
    w.script.expectMsgBox(QStringLiteral("Modify Entire Stock Dividend"),
                          modifyQuestion(QStringLiteral("stock dividend")), vbYesNo + vbQuestion, vbYes);
    QString opened;
    w.expect("dlgSplitDiv", [&](QWidget* d) {
        auto* scope = d->findChild<QWidget*>(QStringLiteral("CSoptBlocks"));
        opened = QStringList { d->windowTitle(),
                               LotsWorld::text(d, "dtDate"),
                               LotsWorld::text(d, "DblPreRatio"),
                               LotsWorld::text(d, "DblPostRatio"),
                               LotsWorld::text(d, "txtNotes"),
                               QString::number(scope->property("Value").toInt()),
                               scope->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("fixed") }
                     .join(QLatin1Char('|'));
        LotsWorld::type(d, "DblPreRatio", QStringLiteral(".2"));
        LotsWorld::click(d, "btnOK");
    });

    w.mainWindow()->RunCommand(QStringLiteral("mnuModEntSDiv"));

    QCOMPARE(opened, QStringLiteral("Modify Entire Stock Dividend|06/30/2004|0.1|1|annual|1|fixed"));
    // At 0.2 per 1 the shares become 100 × 0.2 = 20 and 50 × 0.2 = 10, and both old rows are gone,
    // the one dated with a time of day included.
    QCOMPARE(Holding::splits(),
             (QStringList { "03/15/2004-1|2004-06-30|21|0.2|1|20|annual|50",
                            "03/15/2004-2|2004-06-30|21|0.2|1|10|annual|50" }));
    QCOMPARE(LotsWorld::selectedBlock(), QStringLiteral("03/15/2004-2"));
    QCOMPARE(w.script.mismatches(), QString());
}

// With no stored row the dialog opens with both ratio parts 0, and OK asks for the first.
void TestSplitDiv::modifyEntireWithoutRows()
{
    Holding w;
    w.script.expectMsgBoxContaining(QStringLiteral("Modify Entire Split"), QStringLiteral("stock split"),
                                    vbYesNo + vbQuestion, vbYes);
    w.expect("dlgSplitDiv", [&](QWidget* d) {
        QCOMPARE(LotsWorld::text(d, "DblPreRatio"), QStringLiteral("0"));
        control<QPushButton>(d, "btnOK")->click();
        // OK is refused with both ratios at 0, so the dialog stays open and Escape closes it
        // without a post.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w.script.expectMsgBoxContaining(QStringLiteral("Please Re-enter"), QStringLiteral("first part"),
                                    vbOKOnly + vbInformation, vbOK);

    // Type 11 on June 30 matches no stored row, since the fixture holds only type 21 rows that
    // day, so the dialog opens with empty ratios.
    ShowModEntSplitDiv(11, w.alph, June30);

    // The two dividend rows survive unchanged because nothing was posted.
    QCOMPARE(Holding::splits().size(), 2);
    QCOMPARE(w.script.mismatches(), QString());
}

void TestSplitDiv::noBlocks()
{
    // BETA is shown on a bare LotsWorld with no blocks added.
    LotsWorld w;
    w.show(QStringLiteral("BETA"));
    // Queued in the same order as the two calls below, since each call shows its own wording.
    w.script.expectMsgBox(
        QStringLiteral("No Blocks"),
        QStringLiteral("There are no Blocks to enter a Stock Split or Stock Dividend for. To enter a "
                       "purchase of Shares click on the Buy button."),
        vbOKOnly + vbInformation, vbOK);
    w.script.expectMsgBox(
        QStringLiteral("No Blocks"),
        QStringLiteral("There are no Blocks to enter a Stock Split for. To enter a purchase of "
                       "Shares click on the Buy button."),
        vbOKOnly + vbInformation, vbOK);
    ShowSplit(QStringLiteral("Stock Dividend"));
    ShowModEntSplitDiv(21, w.beta, June30);
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestSplitDiv)
#include "test_splitdiv.moc"
