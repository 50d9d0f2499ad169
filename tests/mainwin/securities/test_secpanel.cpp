/*
 * Qt Test cases for the main window's securities panel: the list of securities, the blocks and
 * transactions grids, the transaction filter, the total-shares box and the name, CUSIP and
 * optional-line boxes. Each test builds a Portfolio fixture, which fills the central file and
 * portfolio Growth and then shows the main window. The tests drive the panel by simulated clicks
 * and keys, or by calling its global functions directly, and then compare grid texts, captions,
 * the State value and rows read back from the files. Message boxes and modal dialogs are scripted
 * on world.script before the step that raises them, and most tests end by expecting
 * script.mismatches() to be empty.
 */
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "mainwin/maincommands.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/ui/interaction.h"
#include "secfixture.h"

#include "support/holdings.h"
#include "support/otherprogram.h"
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sqlite3.h>

using namespace Gui;

namespace {

// Date shared by three ALPH blocks and the BETA block; later days in BETA's block are made from it
// with addDays.
const QDate Jan5(2005, 1, 5);

// Growth holds ALPH, with blocks of two dates and, in its oldest block, one transaction of every
// kind; BETA, whose shares sum to a total that needs rounding; and EMPT, without blocks. Income
// holds nothing.
struct Portfolio : SecWorld
{
    // Central rows come first, then securities, blocks and transactions, and only then is the
    // portfolio opened, so the first list read already holds every row built here.
    Portfolio()
    {
        // Symbol, name and CUSIP go to the central file; the panel's name and CUSIP boxes show
        // these values, as selectingShowsTheSecurity reads back "Alpha Fund" and "111".
        addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"), QStringLiteral("111"));
        addCentral(QStringLiteral("BETA"), QStringLiteral("Beta Fund"), QStringLiteral("NO CUSIP"));
        addCentral(QStringLiteral("EMPT"), QStringLiteral("Empty Fund"), QStringLiteral("333"));
        // ALPH's optional line keeps its trailing blank and its sell method is 1; the list row
        // "ALPH|Core holding " and the hidden lblSellMethod caption "1" show both as stored.
        const std::int32_t alph
            = addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), Value("Core holding "), Value(1));
        const QDate march(2004, 3, 15);
        const QDate june(2004, 6, 1);
        // Oldest block, labelled 03/15/2004-1; its id is kept so tests can add rows to it or
        // rewrite them. Types 10 and 20 list as Buy and Reinvestment, split types 11 and 21 list
        // as "Stock Split (2 to 1)" and "Stock Div. (5 per 100)", as oldestTransactions shows.
        oldest = Holdings::addBlock(gdbClient, alph, march, 1);
        Holdings::addBuy(gdbClient, oldest, march, 10, 1234.5, 100, 9.99, QStringLiteral("first"));
        Holdings::addBuy(gdbClient, oldest, march, 20, 50.25, 2.5, 0);
        Holdings::addSplit(gdbClient, oldest, june, 11, 2, 1, 102.5);
        Holdings::addSplit(gdbClient, oldest, june, 21, 5, 100, 10.25);
        // The sale's 4500.755 is stored unrounded and only displays as $4,500.76, a difference
        // gridsHoldTypedValues depends on.
        Holdings::addSell(gdbClient, oldest, june, 4500.755, -30, 5);
        Holdings::addAdjust(gdbClient, oldest, june, -12.5, -0.5);
        // Labels of one date list as text: 1, 10, 2.
        const std::int32_t second = Holdings::addBlock(gdbClient, alph, Jan5, 2);
        Holdings::addBuy(gdbClient, second, Jan5, 10, 0, 0, 0);
        // The tiny adjustment keeps ALPH's sum off a round value, so its total only matches after
        // rounding.
        Holdings::addAdjust(gdbClient, second, Jan5, 0, -0.000004);
        const std::int32_t tenth = Holdings::addBlock(gdbClient, alph, Jan5, 10);
        Holdings::addBuy(gdbClient, tenth, Jan5, 10, 100, 50.5, 0);
        const std::int32_t first = Holdings::addBlock(gdbClient, alph, Jan5, 1);
        Holdings::addBuy(gdbClient, first, Jan5, 20, 10, 0.25, 0);
        // Sold the day after Jan5, so this block's two rows fall on different dates: a
        // reinvestment, then a sale.
        Holdings::addSell(gdbClient, first, Jan5.addDays(1), 12, -0.25, 0);

        // Null optional line and null sell method; totalShares expects them to show as one blank
        // and 255.
        const std::int32_t beta
            = addSecurity(QStringLiteral("Growth"), QStringLiteral("BETA"), Value(), Value());
        const std::int32_t block = Holdings::addBlock(gdbClient, beta, Jan5, 1);
        Holdings::addBuy(gdbClient, block, Jan5, 10, 1000, 100, 0);
        Holdings::addBuy(gdbClient, block, Jan5, 20, 500, 50.5, 0);
        // The sale lands nine days and the adjustment ten days after the buys, so BETA's single
        // block lists Buy, Reinvestment, Sell, Adjustment in date order.
        Holdings::addSell(gdbClient, block, Jan5.addDays(9), 300, -30, 0);
        Holdings::addAdjust(gdbClient, block, Jan5.addDays(10), 0, -0.123456);
        // EMPT gets no blocks, so its total shows 0 and its transactions grid title names no
        // block.
        addSecurity(QStringLiteral("Growth"), QStringLiteral("EMPT"));

        // Waiting for the window to be exposed is what lets visualRect and the simulated clicks
        // land; if it never shows, qFatal stops the whole run instead of letting every test fail
        // on clicks.
        openPortfolio(QStringLiteral("Growth"));
        mainWindow()->show();
        if (!QTest::qWaitForWindowExposed(mainWindow())) {
            qFatal("the main window does not show");
        }
    }

    // Grids are found by object name; find is the SecWorld helper used for every widget lookup
    // here.
    DataGrid* grid(const char* name) const { return find<DataGrid>(name); }
    // Reads the "text" property, so it works for labels, panels and buttons alike without knowing
    // their class.
    QString caption(const char* name) const { return find<QObject>(name)->property("text").toString(); }

    // Clicks the centre of a row's first shown column; leading hidden columns are skipped because
    // a hidden column gives no usable rectangle to click.
    void clickRow(const char* gridName, int row) const
    {
        DataGrid* g = grid(gridName);
        int column = 0;
        while (g->isColumnHidden(column)) {
            ++column;
        }
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, column)).center());
    }
    // Rows count from 0 in list order: 0 is ALPH, 1 is BETA, 2 is EMPT, and 3 is a security added
    // later.
    void select(int listRow) const { clickRow("SSdgSecList", listRow); }

    // The texts a grid shows in its shown columns, one line per row.
    QStringList shown(const char* gridName) const
    {
        // Cells of one row are joined with '|' and hidden columns are left out, so "BETA|" means
        // BETA with an empty shown second column.
        const DataGrid* g = grid(gridName);
        QStringList rows;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                if (!g->isColumnHidden(c)) {
                    cells << g->model()->index(r, c).data().toString();
                }
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The row the grid shows selected, -1 for none.
    int selectedRow(const char* gridName) const
    {
        // Only fully selected rows count; no selection and a selection of several rows both give
        // -1.
        const QModelIndexList rows = grid(gridName)->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Reads one column from the transactions data source rather than the grid, so a filter is
    // checked on the rows the source holds, not on what is painted.
    QStringList transactionColumn(int column) const
    {
        QStringList values;
        // Column 1 is the transaction type text, the column every filter test reads.
        for (int r = 0; r < dcTransactions().RecordCount(); ++r) {
            values << dcTransactions().cell(r, column).toStringOrEmpty();
        }
        return values;
    }
    // Space on the filter button opens the option list, then the radio whose "Index" property
    // equals index is clicked; the list is expected to close and apply that filter.
    void chooseFilter(int index) const
    {
        QTest::keyClick(find<QToolButton>("btnTransSelect"), Qt::Key_Space);
        auto* list = find<QWidget>("CSoptDisplayTrans");
        for (QRadioButton* option : list->findChildren<QRadioButton*>()) {
            if (option->property("Index").toInt() == index) {
                // On the button and its text, which may be shorter than the list is wide.
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
            }
        }
    }

    // Id of ALPH's oldest block; stays 0 until the constructor sets it.
    std::int32_t oldest = 0;
};

// Blocks list by date, and blocks of one date by label as text, so label 10 comes before label 2.
const QStringList alphBlocks = { "03/15/2004-1", "01/05/2005-1", "01/05/2005-10", "01/05/2005-2" };

// Shown columns are date, type, shares, three money columns and the note. Money is rounded to
// cents and negatives show in parentheses: 4500.755 shows as $4,500.76 and -12.5 as ($12.50).
const QStringList oldestTransactions = { "03/15/2004|Buy|100|$1,234.50|$0.00|$9.99|first",
                                         "03/15/2004|Reinvestment|2.5|$50.25|$0.00|$0.00|",
                                         "06/01/2004|Adjustment|-0.5|($12.50)|$0.00|$0.00|",
                                         "06/01/2004|Sell|-30|$0.00|$4,500.76|$5.00|",
                                         "06/01/2004|Stock Div. (5 per 100)|10.25|$0.00|$0.00|$0.00|",
                                         "06/01/2004|Stock Split (2 to 1)|102.5|$0.00|$0.00|$0.00|" };

} // namespace

// Each slot builds its own Portfolio, so no test depends on another's changes to the files or the
// window.
class TestSecPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function; the dialog callbacks below report a wrong dialog only
    // through qWarning, so they rely on warnings failing the test.
    void init() { failOnQtWarnings(); }
    void selectingShowsTheSecurity();
    void securityDeletedByOtherProgram();
    void filter_data();
    void filter();
    void filterByKeys();
    void aDayInBlockRowOrder();
    void blocksOfADayByLabel();
    void noSecurityMarkedUntilChosen_data();
    void noSecurityMarkedUntilChosen();
    void largestAmountsShowWhole();
    void totalShares_data();
    void totalShares();
    void totalSharesTextGoes_data();
    void totalSharesTextGoes();
    void recalculateWhenTheOptionIsOff();
    void securityWithoutSellMethodRow();
    void unreadableSellMethod_data();
    void unreadableSellMethod();
    void gridsHoldTypedValues();
    void modelsPassTheTester();
    void selectionStaysOnWhatIsShown();
    void emptyListIsGuarded();
    void renamedPortfolioThenAdd();
    void deletingASecurity_data();
    void deletingASecurity();
    void symbolGoneFromTheCentralFile_data();
    void symbolGoneFromTheCentralFile();
    void reentryCancelledShowsTheWholeText();
    void deletingWithAnEditedBoxSavesNothing_data();
    void deletingWithAnEditedBoxSavesNothing();
    void panelBoxesSaveOnLeaving();
    void modifyEntireItemsFollowTheRow();
};

void TestSecPanel::selectingShowsTheSecurity()
{
    Portfolio world;
    // Before anything is chosen the panel stays hidden; a null optional line lists as empty
    // ("BETA|") while EMPT's lists as one blank.
    QCOMPARE(world.shown("SSdgSecList"), (QStringList { "ALPH|Core holding ", "BETA|", "EMPT| " }));
    QVERIFY(!world.find("pnlSecDisplay")->isVisible());

    // A click on the first row opens ALPH, which moves the state from PORTOPEN to SECOPEN.
    world.select(0);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), SECOPEN);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("ALPH"));
    QVERIFY(world.find("pnlSecDisplay")->isVisible());
    QCOMPARE(world.find<QLineEdit>("txtSecName")->text(), QStringLiteral("Alpha Fund"));
    QCOMPARE(world.find<QLineEdit>("txtSecCusip")->text(), QStringLiteral("111"));
    // The name box takes at most 80 characters.
    QCOMPARE(world.find<QLineEdit>("txtSecName")->maxLength(), 80);
    QCOMPARE(world.find<QLineEdit>("txt2ndLine")->text(), QStringLiteral("Core holding "));
    QCOMPARE(world.caption("lblSellMethod"), QStringLiteral("1"));
    // The sell method sits in a hidden label, so it can be read but is never shown.
    QVERIFY(!world.find("lblSellMethod")->isVisible());
    QCOMPARE(world.caption("lblDisplayTrans"), QStringLiteral("All"));
    QCOMPARE(DisplayTransIndex(), std::int16_t(0));
    QCOMPARE(world.shown("SSdgBlocks"), alphBlocks);
    // Opening a security selects its first block, and the transactions grid title names that
    // block's label.
    QCOMPARE(world.selectedRow("SSdgBlocks"), 0);
    QCOMPARE(world.grid("SSdgTransactions")->title(),
             QStringLiteral("Transaction List for Block - 03/15/2004-1"));
    QCOMPARE(world.shown("SSdgTransactions"), oldestTransactions);
    // 235.25 is ALPH's 235.249996 rounded, summed over all four of its blocks.
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("235.25"));
    QCOMPARE(world.helpBar(), QString());

    // A block of the list, by a click.
    world.clickRow("SSdgBlocks", 2);
    // Row 2 of the blocks list is 01/05/2005-10, because labels of one date sort as text.
    QCOMPARE(world.shown("SSdgTransactions"), QStringList { "01/05/2005|Buy|50.5|$100.00|$0.00|$0.00|" });
    QCOMPARE(world.grid("SSdgTransactions")->title(),
             QStringLiteral("Transaction List for Block - 01/05/2005-10"));
    QCOMPARE(world.helpBar(), QString());
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::noSecurityMarkedUntilChosen_data()
{
    QTest::addColumn<QString>("keys"); // typed into the list, or "" for a click on the second row
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("symbol");

    // An empty keys value means the second row is clicked instead of typed to.
    QTest::newRow("a click") << "" << 1 << "BETA";
    QTest::newRow("Enter on the first") << "Enter" << 0 << "ALPH";
    // Down only moves the cursor; Space then chooses the row the cursor is on.
    QTest::newRow("Down, then Space") << "Down Space" << 1 << "BETA";
}

// An opened portfolio lists its securities with none marked, as none is shown; the cursor waits on
// the first. The one chosen is marked and shown.
void TestSecPanel::noSecurityMarkedUntilChosen()
{
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(QString, symbol);

    Portfolio world;
    DataGrid* list = world.grid("SSdgSecList");
    // A freshly opened portfolio is in PORTOPEN with no row selected, though the cursor already
    // sits on row 0.
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QCOMPARE(world.selectedRow("SSdgSecList"), -1);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(!world.find("pnlSecDisplay")->isVisible());

    if (keys.isEmpty()) {
        world.select(row);
    } else {
        list->setFocus();
        for (const QString& key : keys.split(QLatin1Char(' '))) {
            // Each word of keys becomes one key press: Enter is sent as Return, Down as the arrow,
            // and any other word as Space.
            QTest::keyClick(list,
                            key == QLatin1String("Enter")      ? Qt::Key_Return
                                : key == QLatin1String("Down") ? Qt::Key_Down
                                                               : Qt::Key_Space);
            // Moving the cursor must not select anything, so the check runs after each Down.
            if (key == QLatin1String("Down")) {
                QCOMPARE(world.selectedRow("SSdgSecList"), -1);
            }
        }
    }

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), SECOPEN);
    QCOMPARE(world.selectedRow("SSdgSecList"), row);
    QCOMPARE(gsCurrSecSymbol, symbol);
    QVERIFY(world.find("pnlSecDisplay")->isVisible());

    // Back in the portfolio without a security, nothing is marked again.
    State(PORTOPEN);
    // Setting the state back to PORTOPEN must clear the list's selection as well.
    QCOMPARE(world.selectedRow("SSdgSecList"), -1);
}

void TestSecPanel::filter_data()
{
    // index is the radio button's Index property; label is the caption lblDisplayTrans shows
    // afterwards, which for index 5 is "Dividend", not the radio's full name.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("transactions"); // of the oldest block
    // Block 01/05/2005-1 holds only a reinvestment and a sale, so most filters leave it empty.
    QTest::addColumn<QStringList>("inBlock1"); // of the block 01/05/2005-1

    QTest::newRow("All") << 0 << "All"
                         << QStringList { "Buy",  "Reinvestment",           "Adjustment",
                                          "Sell", "Stock Div. (5 per 100)", "Stock Split (2 to 1)" }
                         << QStringList { "Reinvestment", "Sell" };
    QTest::newRow("Buy") << 1 << "Buy" << QStringList { "Buy" } << QStringList();
    QTest::newRow("Reinvestment") << 2 << "Reinvestment" << QStringList { "Reinvestment" }
                                  << QStringList { "Reinvestment" };
    QTest::newRow("Sell") << 3 << "Sell" << QStringList { "Sell" } << QStringList { "Sell" };
    QTest::newRow("Stock Split") << 4 << "Stock Split" << QStringList { "Stock Split (2 to 1)" }
                                 << QStringList();
    QTest::newRow("Stock Dividend") << 5 << "Dividend" << QStringList { "Stock Div. (5 per 100)" }
                                    << QStringList();
    QTest::newRow("Adjustment") << 6 << "Adjustment" << QStringList { "Adjustment" } << QStringList();
}

void TestSecPanel::filter()
{
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QStringList, transactions);
    QFETCH(QStringList, inBlock1);

    Portfolio world;
    world.select(0);
    // Choosing a filter must also close the option list, checked just below.
    world.chooseFilter(index);

    QCOMPARE(world.caption("lblDisplayTrans"), label);
    QVERIFY(!world.find("CSoptDisplayTrans")->isVisible());
    // Filtered rows are gone from the data source, not merely hidden in the grid.
    QCOMPARE(world.transactionColumn(1), transactions);
    // Another block keeps the filter; another security goes back to All.
    world.clickRow("SSdgBlocks", 1);
    QCOMPARE(world.transactionColumn(1), inBlock1);
    // The filter index is kept while only the block changes.
    QCOMPARE(DisplayTransIndex(), std::int16_t(index));
    // Changing security resets the filter, so all four of BETA's rows come back.
    world.select(1);
    QCOMPARE(world.caption("lblDisplayTrans"), QStringLiteral("All"));
    QCOMPARE(world.transactionColumn(1), (QStringList { "Buy", "Reinvestment", "Sell", "Adjustment" }));
    QCOMPARE(world.script.mismatches(), QString());
}

// Times of day another program wrote change nothing in the list: the rows of a day come by Prec Sort,
// then by table, an adjustment before a sale of the same Prec Sort.
void TestSecPanel::aDayInBlockRowOrder()
{
    Portfolio world;
    // The adjustment gets the latest time of day and a higher Prec Sort, and the type-11 split the
    // earliest time; if times counted, the split would move up and the adjustment to the end, yet
    // the list must come out unchanged.
    QCOMPARE(executeAsOtherProgram(
                 gdbClient.Name(),
                 QStringLiteral(
                     "UPDATE Adjust SET Date = '2004-06-01 23:59:00', [Prec Sort] = 40 WHERE [Block No] "
                     "= %1; UPDATE Split SET Date = '2004-06-01 08:00:00' WHERE [Block No] = %1 AND "
                     "Type = 11; UPDATE Sell SET Date = '2004-06-01 12:00:00' WHERE [Block No] = %1;")
                     .arg(world.oldest)),
             QString());
    world.select(0);
    QCOMPARE(world.shown("SSdgTransactions"), oldestTransactions);
    QCOMPARE(world.script.mismatches(), QString());
}

// The blocks of a day list by label whatever times of day another program stored with their dates.
void TestSecPanel::blocksOfADayByLabel()
{
    Portfolio world;
    // Block -1 gets 18:00 and block -2 gets 07:00; sorting by time would put -2 before -1, but
    // alphBlocks must still come out.
    QCOMPARE(
        executeAsOtherProgram(gdbClient.Name(),
                              QStringLiteral("UPDATE Blocks SET Date = '2005-01-05 18:00:00' WHERE [Block "
                                             "ID] = '01/05/2005-1'; UPDATE Blocks SET Date = '2005-01-05 "
                                             "07:00:00' WHERE [Block ID] = '01/05/2005-2';")),
        QString());
    world.select(0);
    QCOMPARE(world.shown("SSdgBlocks"), alphBlocks);
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::filterByKeys()
{
    Portfolio world;
    world.select(0);
    // The main window must be active so the key presses below reach the focused widget.
    QVERIFY(activate(world.mainWindow()));
    auto* button = world.find<QToolButton>("btnTransSelect");
    auto* list = world.find("CSoptDisplayTrans");
    QTest::keyClick(button, Qt::Key_Space);
    // After Space opens the list, A picks Adjustment, applies it and closes the list in one press.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QCOMPARE(world.caption("lblDisplayTrans"), QStringLiteral("Adjustment"));
    QVERIFY(!list->isVisible());
    QCOMPARE(world.transactionColumn(1), QStringList { "Adjustment" });

    // A letter of no item does nothing; Enter applies the item chosen.
    QTest::keyClick(button, Qt::Key_Space);
    // X matches no item, so the list stays open and the caption keeps Adjustment.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QVERIFY(list->isVisible());
    QCOMPARE(world.caption("lblDisplayTrans"), QStringLiteral("Adjustment"));
    // Shift+L applies All, as the caption shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ShiftModifier);
    QCOMPARE(world.caption("lblDisplayTrans"), QStringLiteral("All"));
    QTest::keyClick(button, Qt::Key_Space);
    // Enter applies the item already chosen, All, giving back all six rows of the oldest block.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(world.transactionColumn(1).size(), 6);

    // Leaving the list closes it.
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(list->isVisible());
    // Moving focus to another widget closes the list without applying anything.
    world.find("txtSecName")->setFocus();
    QVERIFY(!list->isVisible());
    QCOMPARE(world.script.mismatches(), QString());
}

// The transactions grid shows the largest amounts a box takes, and an adjustment's negative one,
// whole in their columns.
void TestSecPanel::largestAmountsShowWhole()
{
    Portfolio world;
    // The largest amount the boxes take, used as cost, sale amount, fee and, negated, as an
    // adjustment.
    const double largest = 999999999999.99;
    const QDate day(2004, 7, 1);
    // The buy uses it as both amount and fee, and the sale as both sale amount and fee, so every
    // money column holds one.
    Holdings::addBuy(gdbClient, world.oldest, day, 20, largest, 1, largest);
    Holdings::addSell(gdbClient, world.oldest, day, largest, -1, largest);
    Holdings::addAdjust(gdbClient, world.oldest, day, -largest, 0);
    world.select(0);

    DataGrid* grid = world.grid("SSdgTransactions");
    // A cell counts as cut when its text is wider than the column less a focus-frame margin plus
    // one pixel on each side.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    QStringList cut;
    QSet<QString> amounts;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        // Columns 3 to 5 are the three money columns of the transactions grid.
        for (int c = 3; c <= 5; ++c) {
            const QString text = grid->model()->index(r, c).data().toString();
            amounts << text;
            if (grid->fontMetrics().horizontalAdvance(text) > grid->columnWidth(c) - margins) {
                cut << text;
            }
        }
    }
    QVERIFY(amounts.contains(QStringLiteral("$999,999,999,999.99")));
    // The negative adjustment shows in parentheses, the widest text the money columns have to fit.
    QVERIFY(amounts.contains(QStringLiteral("($999,999,999,999.99)")));
    QCOMPARE(cut, QStringList());
}

void TestSecPanel::totalShares_data()
{
    // row picks the security: 1 is BETA with one block, 2 is EMPT with none.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("caption");

    // 100 + 50.5 - 30 - 0.123456 = 120.376544
    QTest::newRow("rounded to 5 decimals")
        << 1 << "120.37654" << QStringList { "01/05/2005-1" } << "Transaction List for Block - 01/05/2005-1";
    // Without blocks the total is 0 and the grid title carries no " - label" suffix.
    QTest::newRow("without blocks") << 2 << "0" << QStringList() << "Transaction List";
}

void TestSecPanel::totalShares()
{
    QFETCH(int, row);
    QFETCH(QString, total);
    QFETCH(QStringList, blocks);
    QFETCH(QString, caption);

    Portfolio world;
    world.select(row);
    QCOMPARE(world.caption("pnlTotalShares"), total);
    QCOMPARE(world.shown("SSdgBlocks"), blocks);
    QCOMPARE(world.grid("SSdgTransactions")->title(), caption);
    // A Null optional line and sell method show as one blank and 255.
    if (row == 1) {
        QCOMPARE(world.find<QLineEdit>("txt2ndLine")->text(), QStringLiteral(" "));
        QCOMPARE(world.caption("lblSellMethod"), QStringLiteral("255"));
        // Showing BETA must leave exactly one sell method row for it.
        QCOMPARE(SecWorld::column(
                     QStringLiteral("SELECT count(*) FROM [Sell Method] WHERE [Sec Symbol] = 'BETA'")),
                 QStringList { "1" });
    }
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::totalSharesTextGoes_data()
{
    QTest::addColumn<bool>("failing");
    QTest::newRow("summed") << false;
    QTest::newRow("the sum fails") << true;
}

// "Calculating Total Shares" shows while the total is summed, and goes when that ends, also when
// summing fails and the program goes on.
void TestSecPanel::totalSharesTextGoes()
{
    QFETCH(bool, failing);
    Portfolio world;
    world.select(1);
    // Another program holds the file: the sum cannot read it.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> other(nullptr, &sqlite3_close_v2);
    if (failing) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(gdbClient.Name()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        other.reset(db);
        // An exclusive transaction on a second connection keeps the sum from reading the file,
        // which must bring up a Warning box answered OK.
        QCOMPARE(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        world.script.expectMsgBoxContaining(QStringLiteral("Warning"), QString(), vbOKOnly + vbInformation,
                                            vbOK);
    }
    // The spy records every text set on the help bar while the sum runs.
    QSignalSpy texts(world.find<QObject>("pnlHelpBar"), SIGNAL(textChanged(QString)));
    UpdateSharesInSec();
    // The lock is released right after the sum, before the checks read the files.
    other.reset();
    QStringList shown;
    for (const QList<QVariant>& signal : std::as_const(texts)) {
        shown << signal.value(0).toString();
    }
    // Exactly two changes: the progress text, then an empty bar, whether the sum worked or failed.
    QCOMPARE(shown, (QStringList { QStringLiteral("Calculating Total Shares"), QString() }));
    QCOMPARE(world.helpBar(), QString());
    // BETA's 120.37654 was shown by select(1) before the lock; the same value is expected in both
    // rows of data.
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("120.37654"));
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::recalculateWhenTheOptionIsOff()
{
    Portfolio world;
    // With the recalculate option unmarked, the total is not summed on selection and the box
    // offers "Recalculate" instead.
    world.mainWindow()->SetOptionMark(QStringLiteral("mnuRecalcShares"), false);
    world.select(1);
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("Recalculate"));

    // A click sums once and shows the total, but leaves the option off.
    QTest::mouseClick(world.find("pnlTotalShares"), Qt::LeftButton);
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("120.37654"));
    QVERIFY(!world.mainWindow()->OptionMark(QStringLiteral("mnuRecalcShares")));

    // A later update goes back to "Recalculate", since the option is still off.
    UpdateSharesInSec();
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("Recalculate"));
    QCOMPARE(world.script.mismatches(), QString());
}

// The stored queries that read a security join its symbol's sell method row; a symbol that lost it
// gets it back with no method chosen, and shows as usual.
void TestSecPanel::securityWithoutSellMethodRow()
{
    Portfolio world;
    // Removing ALPH's sell method row must not stop it from being shown; selecting it writes the
    // row back with 255.
    gdbClient.Execute(SqlStatement(QStringLiteral("DELETE FROM [Sell Method] WHERE [Sec Symbol] = 'ALPH'")));
    world.select(0);
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.caption("lblSellMethod"), QStringLiteral("255"));
    QCOMPARE(world.find<QLineEdit>("txt2ndLine")->text(), QStringLiteral("Core holding "));
    QCOMPARE(world.shown("SSdgBlocks"), alphBlocks);
    QCOMPARE(SecWorld::column(
                 QStringLiteral("SELECT [Sell Method] FROM [Sell Method] WHERE [Sec Symbol] = 'ALPH'")),
             QStringList { "255" });
}

void TestSecPanel::unreadableSellMethod_data()
{
    QTest::addColumn<QString>("stored");
    // Two stored values of the wrong kind: a text literal and a blob literal.
    QTest::newRow("text") << "'fifo'";
    QTest::newRow("blob") << "X'00FF'";
}

// A method written as something no window writes: showing the security fails on its own, with the
// row named, and the program goes on with the file as it was.
void TestSecPanel::unreadableSellMethod()
{
    QFETCH(QString, stored);
    Portfolio world;
    gdbClient.Execute(
        SqlStatement(QStringLiteral("UPDATE [Sell Method] SET [Sell Method] = %1 WHERE [Sec Symbol] = 'ALPH'")
                         .arg(stored)));
    // The file's bytes are kept so the end of the test can show that the failed display wrote
    // nothing.
    QFile file(gdbClient.Name());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The message must name the file, table, row and field of the unreadable value.
    const QString place
        = QStringLiteral(" (file %1, table Sell Method, row Sec Symbol ALPH, field Sell Method)")
              .arg(QFileInfo(gdbClient.Name()).fileName());
    // The box's title and the "Error Number:   13" text are matched, answered OK.
    world.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("Error Number:   13\n"),
                                        vbOKOnly + vbExclamation, vbOK);

    world.select(0);

    QCOMPARE(world.script.mismatches(), QString());
    // asked() gives the texts of the boxes shown; the first is checked for the place text.
    const QString shown = world.script.asked().value(0);
    QVERIFY2(shown.contains(place), qPrintable(shown));
    // No call to end the program: after the failure it goes on running.
    QCOMPARE(world.script.endProcessCalls(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same file, so nothing was written while showing failed.
    QCOMPARE(file.readAll(), before);
}

// Later work reads dates, share counts and money from the grids, never their display text.
void TestSecPanel::gridsHoldTypedValues()
{
    Portfolio world;
    world.select(0);
    const DataSource& transactions = dcTransactions();
    // The current row of the source is the oldest block's first transaction, so Fields reads its
    // date as a Date value.
    QCOMPARE(transactions.Fields(QStringLiteral("Date")).kind(), Value::Kind::Date);
    QCOMPARE(transactions.Fields(QStringLiteral("Date")).toDate(), QDate(2004, 3, 15));
    QCOMPARE(transactions.Columns(2).toDouble(), 100.0);
    QCOMPARE(transactions.Columns(3).toCurrency(), CCur(1234.5));
    // Row 3 is the sale: the cell keeps 4500.755 as currency though the grid shows $4,500.76.
    QCOMPARE(transactions.cell(3, 4).toCurrency(), CCur(4500.755));
    QCOMPARE(transactions.cell(3, 2).toDouble(), -30.0);
    // Row 5 is the stock split, whose Prec Sort is 60.
    QCOMPARE(transactions.rowField(5, QStringLiteral("Prec Sort")).toLong(), 60);
    // The edit role gives the typed value, a QDate or a double, not display text.
    QCOMPARE(transactions.index(0, 0).data(Qt::EditRole), QVariant(QDate(2004, 3, 15)));
    QCOMPARE(transactions.index(0, 2).data(Qt::EditRole), QVariant(100.0));
    // Column 7 is hidden yet holds an integer that later work reads.
    QVERIFY(world.grid("SSdgTransactions")->isColumnHidden(7));
    QCOMPARE(transactions.Columns(7).kind(), Value::Kind::Integer);
    // The blocks source's hidden column 1 holds the block id, here the oldest block's.
    QCOMPARE(dcBlocks().Columns(1).toLong(), world.oldest);
    QVERIFY(world.grid("SSdgBlocks")->isColumnHidden(1));
    QCOMPARE(dcSecList().Columns(0).toString(), QStringLiteral("ALPH"));
    QCOMPARE(dcSecList().Columns(2).kind(), Value::Kind::Integer);
    QVERIFY(world.grid("SSdgSecList")->isColumnHidden(2));

    // The sources walk as the later work walks them, and the grid follows.
    DataSource& walked = dcTransactions();
    // MoveFirst, MoveNext and Eof walk all six rows of the oldest block.
    walked.MoveFirst();
    int rows = 0;
    for (; !walked.Eof(); walked.MoveNext()) {
        ++rows;
    }
    QCOMPARE(rows, 6);
    // Setting the bookmark on the blocks source moves the grid's selection to the same row.
    dcBlocks().setBookmark(3);
    QCOMPARE(world.selectedRow("SSdgBlocks"), 3);
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::modelsPassTheTester()
{
    Portfolio world;
    // The testers are attached before anything is selected, so every change the sequence below
    // makes to the three models is checked; QtTest mode turns a broken model rule into a test
    // failure.
    QAbstractItemModelTester list(&dcSecList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester blocks(&dcBlocks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester transactions(&dcTransactions(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    world.select(0);
    world.chooseFilter(5);
    world.clickRow("SSdgBlocks", 3);
    world.select(2);
    // Reading the list again and then closing the client empties the sources under the testers.
    ShowSecList();
    State(CLIENTCLOSED);
    QCOMPARE(dcSecList().RecordCount(), 0);
    QCOMPARE(dcTransactions().RecordCount(), 0);
    QCOMPARE(world.script.mismatches(), QString());
}

// What a command acts on is what the panel shows: moving a grid's cursor does not change it, and
// a refresh that cannot find what it was asked for leaves the shown row selected.
void TestSecPanel::selectionStaysOnWhatIsShown()
{
    Portfolio world;
    world.select(0);
    DataGrid* list = world.grid("SSdgSecList");
    list->setFocus();
    // Two Downs put the cursor on EMPT, but selection and source stay on ALPH.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(world.selectedRow("SSdgSecList"), 0);
    QCOMPARE(dcSecList().Columns(0).toString(), QStringLiteral("ALPH"));
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("235.25"));
    // The update sums for the shown security, so the total stays at ALPH's 235.25 instead of
    // EMPT's 0.
    UpdateSharesInSec();
    QCOMPARE(world.caption("pnlTotalShares"), QStringLiteral("235.25"));

    DataGrid* blocks = world.grid("SSdgBlocks");
    blocks->setFocus();
    QTest::keyClick(blocks, Qt::Key_Down);
    // The arrow moves only the grid's cursor; the source stays on row 0 and the transactions on
    // the oldest block.
    QCOMPARE(dcBlocks().currentRow(), 0);
    QCOMPARE(world.selectedRow("SSdgBlocks"), 0);
    QCOMPARE(world.shown("SSdgTransactions"), oldestTransactions);
    // Enter chooses the cursor's block.
    QTest::keyClick(blocks, Qt::Key_Return);
    QCOMPARE(world.selectedRow("SSdgBlocks"), 1);
    QCOMPARE(world.transactionColumn(1), (QStringList { "Reinvestment", "Sell" }));

    // A label absent from the list changes nothing: row 1 stays selected and its transactions stay
    // shown.
    DisplayBlock(QStringLiteral("12/31/1999-1"));
    QCOMPARE(world.selectedRow("SSdgBlocks"), 1);
    QCOMPARE(dcBlocks().Columns(0).toString(), QStringLiteral("01/05/2005-1"));
    QCOMPARE(world.transactionColumn(1), (QStringList { "Reinvestment", "Sell" }));

    // An unknown symbol leaves ALPH selected and current in the source.
    DisplaySecurity(QStringLiteral("ZZZZ"));
    QCOMPARE(world.selectedRow("SSdgSecList"), 0);
    QCOMPARE(dcSecList().Columns(0).toString(), QStringLiteral("ALPH"));

    // Enter in the list chooses the cursor's security (the cursor went down twice).
    list->setFocus();
    // The cursor is still on row 2, so Enter opens EMPT.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("EMPT"));
    QCOMPARE(world.selectedRow("SSdgSecList"), 2);

    // A key other than Enter or Space chooses nothing.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_A);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("EMPT"));
    QCOMPARE(world.script.mismatches(), QString());
}

// Another program deletes a security after the list was read: choosing it says so, shows no security
// and writes nothing for it, and the list is read again without it.
void TestSecPanel::securityDeletedByOtherProgram()
{
    Portfolio world;
    world.select(0);
    OtherProgram other(gdbClient.Name());
    // The delete goes through a separate connection to the same file; write is expected to return
    // 0.
    QCOMPARE(other.write([](Database& file) {
        file.Execute(SqlStatement(QStringLiteral("DELETE FROM [Security] WHERE [Sec Symbol] = 'BETA'")));
    }),
             0);
    // Sell method rows before the choice, compared at the end to show nothing was written for
    // BETA.
    const QStringList methods
        = SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM [Sell Method] ORDER BY 1"));
    world.script.expectMsgBox(QLatin1String(REMOVED_BY_OTHER_PROGRAM),
                              QStringLiteral("The security BETA was deleted from this portfolio by another "
                                             "program after this program listed it. The list of securities "
                                             "has been read again."),
                              vbOKOnly + vbExclamation, vbOK);
    // Choosing BETA brings the scripted box, returns the state to PORTOPEN and reads the list
    // again without BETA.
    world.select(1);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.script.endProcessCalls(), 0);
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QVERIFY(!world.find("pnlSecDisplay")->isVisible());
    QCOMPARE(world.shown("SSdgSecList"), (QStringList { "ALPH|Core holding ", "EMPT| " }));
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Symbol] FROM [Sell Method] ORDER BY 1")), methods);
}

void TestSecPanel::emptyListIsGuarded()
{
    Portfolio world;
    // Income has no securities, so the list source is empty.
    world.openPortfolio(QStringLiteral("Income"));
    QCOMPARE(dcSecList().RecordCount(), 0);
    world.script.expectMsgBox(QStringLiteral("No Securities!"),
                              QStringLiteral("There are no Securities to display. To Add a security to this "
                                             "portfolio, click on the 'Security' menu , then the 'Add a "
                                             "Security' menu item."),
                              vbOKOnly + vbInformation, vbOK);
    // A click on the empty list brings up "No Securities!".
    QTest::mouseClick(world.grid("SSdgSecList")->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    world.script.expectMsgBox(
        QStringLiteral("Can't delete"),
        QStringLiteral("There are no Securities to delete in this Portfolio. If you want to "
                       "create a new Security, click on the Security menu, and then click "
                       "on the Add Security menu item."),
        vbOKOnly + vbInformation, vbOK);
    // Deleting with nothing listed brings up "Can't delete".
    SecList_Delete();
    // Showing or modifying ALPH while Income is open has no box scripted, and the state must stay
    // PORTOPEN with the panel hidden.
    DisplaySecurity(QStringLiteral("ALPH"));
    ModifySecDisplay(QStringLiteral("ALPH"), QStringLiteral("x"), QStringLiteral("y"));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QVERIFY(!world.find("pnlSecDisplay")->isVisible());
    // The pointer must be back to default, not left busy by any of the calls above.
    QCOMPARE(ui().mousePointer(), MousePointer::Default);
}

// The portfolio is renamed while its list shows: adding a security then lists and shows it, under
// the new name.
void TestSecPanel::renamedPortfolioThenAdd()
{
    Portfolio world;
    world.select(0);
    // The portfolio is renamed in the file, and the main window is told the new name, before the
    // add command runs.
    gdbClient.Execute(SqlStatement(QStringLiteral(
        "UPDATE [Portfolio] SET [Port Name] = 'Growth & Value' WHERE [Port Name] = 'Growth'")));
    frmMain().UpdateCurrPort(QStringLiteral("Growth & Value"));

    world.script.expectModal(QStringLiteral("dlgAddModSec"), [](QObject* dialog) {
        auto* w = static_cast<QWidget*>(dialog);
        // The dialog is checked for the add title and the new portfolio name; a mismatch only
        // warns.
        if (w->windowTitle() != QLatin1String("Add a Security")
            || control<QObject>(dialog, "pnlPortfolio")->property("text")
                != QStringLiteral("Growth & Value")) {
            qWarning("not the add-a-security dialog of the renamed portfolio");
        }
        // The symbol is typed in lower case; the list below shows it as GAMM.
        QTest::keyClicks(control(dialog, "txtSymbol"), QStringLiteral("gamm"));
        control<QLineEdit>(dialog, "txtSecName")->setText(QStringLiteral("Gamma Fund"));
        control<QLineEdit>(dialog, "txtCusip")->setText(QStringLiteral("222"));
        QTest::mouseClick(control(dialog, "btnOK"), Qt::LeftButton);
        return 1;
    });
    world.mainWindow()->RunCommand(QStringLiteral("mnuSecurityAdd"));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.shown("SSdgSecList"), (QStringList { "ALPH|Core holding ", "BETA|", "EMPT| ", "GAMM| " }));
    // The new security is listed last, selected and opened.
    QCOMPARE(world.selectedRow("SSdgSecList"), 3);
    QCOMPARE(gsCurrSecSymbol, QStringLiteral("GAMM"));
    QCOMPARE(world.find<QLineEdit>("txtSecName")->text(), QStringLiteral("Gamma Fund"));
    QCOMPARE(State(STATE_QUERY), SECOPEN);
    // The new security is stored under the new portfolio name, with its & intact.
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Port Name] FROM Security WHERE [Sec Symbol] = 'GAMM'")),
             QStringList { "Growth & Value" });

    // Deleting it works under the new name too.
    world.script.expectMsgBoxContaining(QStringLiteral("Delete Security?"), QStringLiteral("Gamma Fund"),
                                        vbYesNo + vbExclamation, vbYes);
    world.mainWindow()->RunCommand(QStringLiteral("mnuSecurityDelete"));
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.shown("SSdgSecList"), (QStringList { "ALPH|Core holding ", "BETA|", "EMPT| " }));
}

void TestSecPanel::deletingASecurity_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("state");

    // Yes removes ALPH and leaves the portfolio open; No keeps the list and ALPH open.
    QTest::newRow("Yes") << vbYes << QStringList { "BETA|", "EMPT| " } << int(PORTOPEN);
    QTest::newRow("No") << vbNo << QStringList { "ALPH|Core holding ", "BETA|", "EMPT| " } << int(SECOPEN);
}

void TestSecPanel::deletingASecurity()
{
    QFETCH(int, answer);
    QFETCH(QStringList, listed);
    QFETCH(int, state);

    Portfolio world;
    world.select(0);
    // The question names the security as its name box shows it.
    world.find<QLineEdit>("txtSecName")->setText(QStringLiteral("Alpha & Co"));
    world.script.expectMsgBox(
        QStringLiteral("Delete Security?"),
        QStringLiteral("You are about to delete Security: Alpha & Co. The Security will be "
                       "removed from the Portfolio and all blocks in it will be deleted. Are "
                       "you sure you want to do this?"),
        vbYesNo + vbExclamation, answer);
    world.mainWindow()->RunCommand(QStringLiteral("mnuSecurityDelete"));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.shown("SSdgSecList"), listed);
    QCOMPARE(int(State(STATE_QUERY)), state);
    // The panel stays visible only when the deletion was refused.
    QCOMPARE(world.find("pnlSecDisplay")->isVisible(), answer == vbNo);
    QCOMPARE(world.selectedRow("SSdgSecList"), answer == vbYes ? -1 : 0);
    QCOMPARE(world.helpBar(), QString());
    // Blocks of securities still present: ALPH's 4 plus BETA's 1 give 5; after Yes only BETA's 1
    // remain.
    QCOMPARE(
        SecWorld::column(QStringLiteral("SELECT count(*) FROM Blocks WHERE [Sec ID] IN (SELECT [Sec ID] FROM "
                                        "Security)")),
        QStringList { answer == vbYes ? "1" : "5" });
    // ALPH's sell method row keeps its 1 in both cases.
    QCOMPARE(SecWorld::column(
                 QStringLiteral("SELECT [Sell Method] FROM [Sell Method] WHERE [Sec Symbol] = 'ALPH'")),
             QStringList { "1" });
    QCOMPARE(ui().mousePointer(), MousePointer::Default);
}

void TestSecPanel::symbolGoneFromTheCentralFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cusip");

    // No leaves both boxes empty; Yes re-enters ALPH with a new name and no CUSIP, which then
    // shows as "NO CUSIP".
    QTest::newRow("No") << vbNo << ""
                        << "";
    QTest::newRow("Yes, entered again") << vbYes << "Alpha Fund Again"
                                        << "NO CUSIP";
}

void TestSecPanel::symbolGoneFromTheCentralFile()
{
    QFETCH(int, answer);
    QFETCH(QString, name);
    QFETCH(QString, cusip);

    Portfolio world;
    // ALPH goes from the central file before it is first shown, so selecting it brings the
    // question.
    gdbCentral.Execute(SqlStatement(QStringLiteral("DELETE FROM Securities WHERE [Sec Symbol] = 'ALPH'")));
    world.script.expectMsgBox(
        QStringLiteral("Please Note!"),
        QStringLiteral("The Security (Symbol:ALPH) has been deleted from the Security Symbols "
                       "File. \nThis means that the Symbol and Name will be missing, however "
                       "any Transactions in the Security should be intact.\n\nWould you like "
                       "to Add the Security to the Security Symbols File again?"),
        vbYesNo + vbQuestion, answer);
    if (answer == vbYes) {
        world.script.expectModal(QStringLiteral("dlgAddModSec"), [&name](QObject* dialog) {
            auto* symbol = control<QLineEdit>(dialog, "txtSymbol");
            // The re-entry dialog must have a read-only ALPH symbol and no visible optional line.
            if (static_cast<QWidget*>(dialog)->windowTitle() != QLatin1String("Re-enter a Security (SSF)")
                || symbol->text() != QLatin1String("ALPH") || !symbol->isReadOnly()
                || control(dialog, "txt2ndLine")->isVisible()) {
                qWarning("not the re-entry of ALPH");
            }
            control<QLineEdit>(dialog, "txtSecName")->setText(name);
            QTest::mouseClick(control(dialog, "btnOK"), Qt::LeftButton);
            return 1;
        });
        // Leaving the CUSIP empty brings a second question, answered Yes to add the security as it
        // is.
        world.script.expectMsgBox(
            QStringLiteral("Item not entered"),
            QStringLiteral("It is a good idea to enter both a Security Name and a CUSIP; "
                           "however, these are not required.\nClick YES if you want to add "
                           "this security as is, or click NO if you want to add one of these "
                           "items."),
            vbYesNo + vbQuestion, vbYes);
    }
    world.select(0);

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.find<QLineEdit>("txtSecName")->text(), name);
    QCOMPARE(world.find<QLineEdit>("txtSecCusip")->text(), cusip);
    // Blocks and transactions show as usual whichever answer was given.
    QCOMPARE(world.shown("SSdgBlocks"), alphBlocks);
    QCOMPARE(world.shown("SSdgTransactions"), oldestTransactions);
}

void TestSecPanel::panelBoxesSaveOnLeaving()
{
    Portfolio world;
    world.select(0);
    // The window must be active for Return and Tab to move focus between the boxes.
    QVERIFY(activate(world.mainWindow()));
    auto* name = world.find<QLineEdit>("txtSecName");
    auto* cusip = world.find<QLineEdit>("txtSecCusip");
    auto* line = world.find<QLineEdit>("txt2ndLine");

    // The same text typed back saves nothing; Enter moves on and inserts nothing.
    name->setFocus();
    // The same name typed back has no box scripted, and Return moves focus to the CUSIP box.
    name->setText(QStringLiteral("Alpha Fund"));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), cusip);

    // Changing the CUSIP asks first; Yes lets the change be saved.
    world.script.expectMsgBoxContaining(QStringLiteral("CUSIP has been changed!"),
                                        QStringLiteral("You have changed the Security CUSIP."),
                                        vbYesNo + vbExclamation, vbYes);
    // An emptied CUSIP is saved empty, as the box shows it.
    cusip->setText(QString());
    QTest::keyClick(cusip, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), line);
    QCOMPARE(cusip->text(), QString());
    // The second argument to column is passed as true when reading the empty CUSIP back.
    QCOMPARE(
        SecWorld::column(QStringLiteral("SELECT Cusip FROM Securities WHERE [Sec Symbol] = 'ALPH'"), true),
        QStringList { "" });

    const QString fifty(50, QLatin1Char('x'));
    // Fifty characters: the box keeps 49, and the file stores those 49 with one blank added, 50
    // characters in all.
    line->setText(fifty);
    QTest::keyClick(line, Qt::Key_Tab);
    QCOMPARE(line->text(), fifty.left(49));
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [2nd Line] FROM Security WHERE [Sec Symbol] = 'ALPH'")),
             QStringList { fifty.left(49) + QLatin1Char(' ') });
    QCOMPARE(world.script.mismatches(), QString());
}

void TestSecPanel::modifyEntireItemsFollowTheRow()
{
    Portfolio world;
    // One item each for a sale, a stock split and a stock dividend row.
    const QStringList items = { "mnuModEntireSell", "mnuModEntSplit", "mnuModEntSDiv" };
    for (const QString& item : items) {
        // Each item gets a handler that does nothing, then the commands are refreshed before the
        // items are checked.
        MainCommands::Connect(item, [] {});
    }
    world.mainWindow()->refreshCommands();
    world.select(0);
    QVERIFY(activate(world.mainWindow()));
    auto enabled = [&] {
        QStringList on;
        for (const QString& item : items) {
            if (world.mainWindow()->findChild<QAction*>(item)->isEnabled()) {
                on << item;
            }
        }
        return on;
    };
    DataGrid* grid = world.grid("SSdgTransactions");
    // Row 3 is a sale, so only the sell item is on.
    world.clickRow("SSdgTransactions", 3);
    QCOMPARE(enabled(), QStringList { "mnuModEntireSell" });
    // Down moves the source to row 4, the stock dividend, and the items follow the cursor.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(dcTransactions().currentRow(), 4);
    QCOMPARE(enabled(), QStringList { "mnuModEntSDiv" });
    world.clickRow("SSdgTransactions", 5);
    QCOMPARE(enabled(), QStringList { "mnuModEntSplit" });
    world.clickRow("SSdgTransactions", 3);
    // Leaving the grid for the name box turns the sell item off.
    world.find("txtSecName")->setFocus();
    QCOMPARE(enabled(), QStringList());
    world.clickRow("SSdgTransactions", 5);
    // After row 5, leaving the grid leaves the split item on, as this check expects.
    world.find("txtSecName")->setFocus();
    QCOMPARE(enabled(), QStringList { "mnuModEntSplit" });

    // Going to the menu bar with Alt, and opening a menu by its letter, leaves the grid's item on.
    world.clickRow("SSdgTransactions", 3);
    QCOMPARE(enabled(), QStringList { "mnuModEntireSell" });
    // Alt moves focus off the grid to the menu bar, and Escape brings it back; the item stays on
    // throughout.
    QTest::keyClick(grid, Qt::Key_Alt);
    QVERIFY(QApplication::focusWidget() != grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(enabled(), QStringList { "mnuModEntireSell" });
    // The offscreen platform says so when a menu opens.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    // Alt+S opens the Security menu, and the item must stay on while it shows.
    QTest::keyClick(grid, Qt::Key_S, Qt::AltModifier);
    QMenu* menu = world.mainWindow()->findChild<QMenu*>(QStringLiteral("mnuSecurity"));
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QCOMPARE(enabled(), QStringList { "mnuModEntireSell" });
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(enabled(), QStringList { "mnuModEntireSell" });
    // The handlers added at the start are removed again.
    for (const QString& item : items) {
        MainCommands::Disconnect(item);
    }
    QCOMPARE(world.script.mismatches(), QString());
}

// Cancelling the re-entry of a symbol gone from the central file shows the missing-symbol text in
// both boxes, whole; passing through the boxes then asks nothing. Those boxes take no typing until
// the security is shown again, and then no more than the central file holds: a long CUSIP typed
// once the symbol is back never reaches the file.
void TestSecPanel::reentryCancelledShowsTheWholeText()
{
    Portfolio world;
    gdbCentral.Execute(SqlStatement(QStringLiteral("DELETE FROM Securities WHERE [Sec Symbol] = 'ALPH'")));
    // Yes to re-entering, then Cancel in the dialog, which leaves ALPH without a central row.
    world.script.expectMsgBoxContaining(QStringLiteral("Please Note!"), QStringLiteral("ALPH"),
                                        vbYesNo + vbQuestion, vbYes);
    world.script.expectModal(QStringLiteral("dlgAddModSec"), [](QObject* dialog) {
        QTest::mouseClick(control(dialog, "btnCancel"), Qt::LeftButton);
        return 0;
    });
    world.select(0);
    // Both boxes show this text whole, not cut to their length limits.
    const QString missing = QStringLiteral("SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE");
    QCOMPARE(world.find<QLineEdit>("txtSecName")->text(), missing);
    QCOMPARE(world.find<QLineEdit>("txtSecCusip")->text(), missing);

    QVERIFY(activate(world.mainWindow()));
    // Tabbing through both boxes has no box scripted, so mismatches() must stay empty.
    for (const char* box : { "txtSecName", "txtSecCusip" }) {
        auto* edit = world.find<QLineEdit>(box);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QCOMPARE(world.script.mismatches(), QString());

    // The symbol comes back to the central file; the boxes still show it missing and take nothing.
    world.addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"), QStringLiteral("111"));
    auto* cusip = world.find<QLineEdit>("txtSecCusip");
    const QString twenty = QStringLiteral("12345678901234567890");
    cusip->setFocus();
    cusip->selectAll();
    // Twenty digits typed into the missing-text box change nothing.
    QTest::keyClicks(cusip, twenty);
    QCOMPARE(cusip->text(), missing);
    QTest::keyClick(cusip, Qt::Key_Tab);

    // Shown again, the box takes 15 characters; the 15 are saved.
    world.select(0);
    QCOMPARE(cusip->text(), QStringLiteral("111"));
    world.script.expectMsgBoxContaining(QStringLiteral("CUSIP has been changed!"),
                                        QStringLiteral("You have changed the Security CUSIP."),
                                        vbYesNo + vbExclamation, vbYes);
    cusip->setFocus();
    cusip->selectAll();
    QTest::keyClicks(cusip, twenty);
    // Of the twenty digits typed, only the first 15 stay, and those 15 are what is saved.
    QCOMPARE(cusip->text(), twenty.left(15));
    QTest::keyClick(cusip, Qt::Key_Tab);
    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.script.endProcessCalls(), 0);
    // ALPH's central row ends with the 15-digit CUSIP and the original name.
    QCOMPARE(SecWorld::centralRows().filter(QStringLiteral("ALPH|")),
             QStringList { "ALPH|Alpha Fund|" + twenty.left(15) });
}

void TestSecPanel::deletingWithAnEditedBoxSavesNothing_data()
{
    // Each row names the box left with an unsaved edit when the delete runs.
    QTest::addColumn<QString>("box");
    QTest::newRow("name") << "txtSecName";
    QTest::newRow("CUSIP") << "txtSecCusip";
    QTest::newRow("optional line") << "txt2ndLine";
}

// Deleting the security hides the panel under a box that still has an edit: nothing is saved for
// the security that is gone, no question is asked about it, and the program goes on.
void TestSecPanel::deletingWithAnEditedBoxSavesNothing()
{
    QFETCH(QString, box);
    Portfolio world;
    world.select(0);
    QVERIFY(activate(world.mainWindow()));
    // Focus goes into the box and its text changes without leaving it, so the edit is still
    // pending.
    auto* edit = world.find<QLineEdit>(qPrintable(box));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->setText(QStringLiteral("Typed but not saved"));
    world.script.expectMsgBoxContaining(QStringLiteral("Delete Security?"),
                                        QStringLiteral("You are about to delete Security"),
                                        vbYesNo + vbExclamation, vbYes);
    // Deleting hides the panel while the edit is pending; only the delete question is scripted.
    world.mainWindow()->RunCommand(QStringLiteral("mnuSecurityDelete"));

    QCOMPARE(world.script.mismatches(), QString());
    QCOMPARE(world.script.endProcessCalls(), 0);
    QCOMPARE(int(State(STATE_QUERY)), int(PORTOPEN));
    // ALPH's central name and CUSIP are unchanged, so the pending edit was never written.
    QCOMPARE(SecWorld::column(QStringLiteral("SELECT [Sec Name] || '|' || Cusip FROM Securities "
                                             "WHERE [Sec Symbol] = 'ALPH'"),
                              true),
             QStringList { "Alpha Fund|111" });
}

// Creates the application object and runs every private slot above, each with its data rows.
QTEST_MAIN(TestSecPanel)
#include "test_secpanel.moc"
