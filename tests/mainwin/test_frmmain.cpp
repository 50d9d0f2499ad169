/*
 * Tests the main window's menus, tool bar, option marks, state-driven visibility, help bar hints
 * and progress gauge, command dispatch, busy guard, tab order and layout. TestWindow overrides the
 * current taxpayer and portfolio lookups, so state changes can show names without opening files.
 * init points the application path at a temporary directory and installs a scripted interaction.
 * cleanup destroys the window, disconnects every command the test connected through MainCommands,
 * and checks that the script saw no mismatches. connectAll wires every disabled menu item to a
 * recorder and then refreshes the window's commands, so tests can see which commands run and in
 * what order.
 */
#include "core/shell/state.h"
#include "layoutcheck.h"
#include "mainwin/frmmain.h"
#include "mainwin/maincommands.h"
#include "platform/db/lqerror.h"
#include "platform/ui/app.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <memory>

namespace {

// The main window with the current taxpayer and portfolio names a test gives.
class TestWindow : public FrmMain
{
public:
    // Only "[Client Name]" is answered; any other key gets an empty string.
    QString GetCurrClientInfo(const QString& key) const override
    {
        return key == QLatin1String("[Client Name]") ? client : QString();
    }
    // Only "[Port Name]" is answered, from the portfolio field.
    QString GetCurrPortInfo(const QString& key) const override
    {
        return key == QLatin1String("[Port Name]") ? portfolio : QString();
    }

    QString client;
    QString portfolio;
};

// The first 13 names are items some state enables or disables; navigationState_data takes exactly
// these with mid(0, 13). The rest are checked to stay as they are.
const QStringList stateItems = {
    QStringLiteral("mnuFileModifyClient"), QStringLiteral("mnuFileCloseClient"),
    QStringLiteral("mnuPortfolioClose"), QStringLiteral("mnuPortfolioModify"),
    QStringLiteral("mnuSecurityDelete"), QStringLiteral("mnuChangeMethod"), QStringLiteral("mnuDeleteBlock"),
    QStringLiteral("mnuModifyTrans"), QStringLiteral("mnuDeleteTrans"), QStringLiteral("mnuSecListing"),
    QStringLiteral("mnuTransListing"), QStringLiteral("mnuBasisAnalysis"), QStringLiteral("mnuScheduleD"),
    // Items no state touches.
    QStringLiteral("mnuFileNewClient"), QStringLiteral("mnuFileOpenClient"), QStringLiteral("mnuTaxpayerDel"),
    QStringLiteral("mnuTaxPayerReport"), QStringLiteral("mnuPortfolioNew"), QStringLiteral("mnuSecurityAdd"),
    QStringLiteral("mnuBuyShares"), QStringLiteral("mnuModEntireSell")
};

} // namespace

class TestFrmMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menus_data();
    void menus();
    void toolBar();
    void optionMarks_data();
    void optionMarks();
    void toolBarToggleMovesPanels();
    void navigationState_data();
    void navigationState();
    void placeholdersStayDisabled();
    void gauge_data();
    void gauge();
    void gaugeOverHiddenHelpBar_data();
    void gaugeOverHiddenHelpBar();
    void hints_data();
    void hints();
    void toolBarDispatch_data();
    void toolBarDispatch();
    void busyGuard();
    void exitEndsTheProgram();
    void helpContents();
    void tabOrder();
    void layout_data();
    void layout();
    void defaultSizeShowsEveryColumn();

private:
    // A missing control aborts the whole run with qFatal rather than failing one test, since every
    // later lookup by that name would fail too.
    template <typename T = QObject> T* find(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found) {
            qFatal("no control %s", qPrintable(name));
        }
        return found;
    }
    QAction* item(const QString& name) const { return find<QAction>(name); }
    QString helpBar() const { return find(QStringLiteral("pnlHelpBar"))->property("text").toString(); }
    // Connects every menu item that has no procedure of the window's own to one that records its run.
    void connectAll();

    // One temporary directory serves every test of the object; helpContents writes its help file
    // into it.
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedInteraction> m_script;
    std::unique_ptr<ScopedInteraction> m_scope;
    std::unique_ptr<TestWindow> m_window;
    // Names connected during a test, so cleanup can disconnect them even when the test fails
    // midway.
    QStringList m_connected;
    // Commands run, in order, by the recorders; cleared in init.
    QStringList m_ran;
};

void TestFrmMain::init()
{
    failOnQtWarnings();
    // Program paths, such as the help file's, resolve inside the temporary directory.
    App::setPathForTesting(m_dir.path());
    m_script = std::make_unique<ScriptedInteraction>();
    m_scope = std::make_unique<ScopedInteraction>(*m_script);
    m_window = std::make_unique<TestWindow>();
    setMainWindow(m_window.get());
    m_ran.clear();
}

void TestFrmMain::cleanup()
{
    // The window is destroyed first, and the check then reads whether it unloaded.
    m_window.reset();
    const bool unloaded = !isMainWindowLoaded();
    for (const QString& name : std::as_const(m_connected)) {
        // A connection left from one test would enable its item in the next one.
        MainCommands::Disconnect(name);
    }
    m_connected.clear();
    const QString mismatches = m_script->mismatches();
    m_scope.reset();
    m_script.reset();
    // The test path is cleared so later tests do not inherit it.
    App::setPathForTesting(QString());
    QVERIFY(unloaded);
    QCOMPARE(mismatches, QString());
}

void TestFrmMain::connectAll()
{
    for (QMenu* menu : m_window->menuBar()->findChildren<QMenu*>()) {
        for (QAction* a : menu->actions()) {
            const QString name = a->objectName();
            // Items already enabled have a procedure of their own and keep it; separators have no
            // command.
            if (!a->isSeparator() && !m_window->findChild<QAction*>(name)->isEnabled()) {
                MainCommands::Connect(name, [this, name] { m_ran << name; });
                m_connected << name;
            }
        }
    }
    // Enabled states are computed when commands refresh, so the new connections take effect only
    // after this call.
    m_window->refreshCommands();
}

void TestFrmMain::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    // "name caption", or the name alone for a separator.
    QTest::addColumn<QStringList>("items");

    // Items are compared position by position, separators included, so the order here matters.
    QTest::newRow("File") << QStringLiteral("mnuFile") << QStringLiteral("&File")
                          << QStringList { QStringLiteral("mnuFileSecSymbol &Security Symbols File..."),
                                           QStringLiteral("mnuFileDash2"),
                                           QStringLiteral("mnuFilePrintSetup &Printer Setup..."),
                                           QStringLiteral("mnuFileDash3"),
                                           QStringLiteral("mnuFileCompress &Compress Files..."),
                                           QStringLiteral("mnuFileRepair &Repair Files..."),
                                           QStringLiteral("mnuFileDash6"),
                                           QStringLiteral("mnuFileLocate Designate File Locations..."),
                                           QStringLiteral("mnuFileDash4"),
                                           QStringLiteral("mnuBackupTP Backup Taxpayer &To Disk..."),
                                           QStringLiteral("mnuRestoreTP Restore Taxpayer &From Disk..."),
                                           QStringLiteral("mnuDash5"),
                                           QStringLiteral("mnuFileExit E&xit") };
    QTest::newRow("Taxpayer") << QStringLiteral("mnuTaxpayer") << QStringLiteral("&Taxpayer")
                              << QStringList { QStringLiteral("mnuFileNewClient &New Taxpayer File..."),
                                               QStringLiteral("mnuFileOpenClient &Open Taxpayer File..."),
                                               QStringLiteral("mnuFileCloseClient &Close Taxpayer File"),
                                               QStringLiteral("mnuFileModifyClient &Modify Taxpayer Info..."),
                                               QStringLiteral("mnuTaxpayerDel &Delete Taxpayer Info...") };
    QTest::newRow("Portfolio") << QStringLiteral("mnuPortfolio") << QStringLiteral("&Portfolio")
                               << QStringList { QStringLiteral("mnuPortfolioNew &New Portfolio..."),
                                                QStringLiteral("mnuPortfolioOpen &Open Portfolio..."),
                                                QStringLiteral("mnuPortfolioClose &Close Portfolio"),
                                                QStringLiteral("mnuPortfolioDelete &Delete a Portfolio..."),
                                                QStringLiteral(
                                                    "mnuPortfolioModify &Modify Portfolio Info...") };
    QTest::newRow("Security") << QStringLiteral("mnuSecurity") << QStringLiteral("&Security")
                              << QStringList { QStringLiteral("mnuSecurityAdd &Add a Security..."),
                                               QStringLiteral("mnuSecurityDelete Delete &Security"),
                                               QStringLiteral("mnuChangeMethod &Change Sell Method..."),
                                               QStringLiteral("mnuSecurityDash1"),
                                               QStringLiteral("mnuDeleteBlock Delete &Block"),
                                               QStringLiteral("mnuSecurityDash2"),
                                               QStringLiteral("mnuModifyTrans &Modify Transaction..."),
                                               QStringLiteral("mnuDeleteTrans Delete &Transaction"),
                                               QStringLiteral("mnuModEntireSell Modify &Entire Sell..."),
                                               QStringLiteral("mnuModEntSplit Modify Entire S&plit..."),
                                               QStringLiteral("mnuModEntSDiv Modify Entire &Dividend...") };
    QTest::newRow("Actions") << QStringLiteral("mnuActions") << QStringLiteral("&Actions")
                             << QStringList { QStringLiteral("mnuBuyShares &Buy Shares..."),
                                              QStringLiteral("mnuReinvest &Reinvestment..."),
                                              QStringLiteral("mnuSellShares &Sell Shares..."),
                                              QStringLiteral("mnuStockSplit S&tock Split..."),
                                              QStringLiteral("mnuStockDividend Stock &Dividend..."),
                                              QStringLiteral("mnuAdjustBlock &Adjust Block..."),
                                              QStringLiteral("mnuRollback Rollbac&k...") };
    QTest::newRow("Reports") << QStringLiteral("mnuReports") << QStringLiteral("&Reports")
                             << QStringList { QStringLiteral("mnuTaxPayerReport &Taxpayer Listing..."),
                                              QStringLiteral("mnuSecListing &Security Listing..."),
                                              QStringLiteral("mnuTransListing T&ransaction Listing..."),
                                              QStringLiteral("mnuBasisAnalysis &Basis Analysis..."),
                                              QStringLiteral("mnuScheduleD Schedule &D Attachment...") };
    QTest::newRow("Options") << QStringLiteral("mnuOptions") << QStringLiteral("&Options")
                             << QStringList { QStringLiteral("mnuShowToolbar Show &Tool Bar"),
                                              QStringLiteral("mnuShowToolTips Show Tool Ti&ps"),
                                              QStringLiteral("mnuHelpBar Show &Help Bar"),
                                              QStringLiteral("mnuOpenOnlyPort &Open Only Portfolio"),
                                              QStringLiteral("mnuRecalcShares &Auto-Recalculate Shares"),
                                              QStringLiteral("mnuDelBackups &Delete Backup Files...") };
    QTest::newRow("Help") << QStringLiteral("mnuHelp") << QStringLiteral("&Help")
                          << QStringList { QStringLiteral("mnuHelpContents &Contents..."),
                                           QStringLiteral("mnuHelpOnHelp &Help on Help..."),
                                           QStringLiteral("mnuHelpDash1"),
                                           QStringLiteral("mnuAbout &About...") };
}

void TestFrmMain::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QStringList, items);

    auto* m = find<QMenu>(menu);
    QCOMPARE(m->title(), caption);
    // The menu must sit on the menu bar itself and be visible in the starting state.
    QVERIFY(m_window->menuBar()->actions().contains(m->menuAction()));
    QVERIFY(m->menuAction()->isVisible());
    const QList<QAction*> actions = m->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        // section(' ', 1) keeps everything after the first space: "mnuFileExit E&xit" gives
        // "mnuFileExit" and "E&xit". A lone name gives empty text, which marks a separator.
        const QString name = items[i].section(QLatin1Char(' '), 0, 0);
        const QString text = items[i].section(QLatin1Char(' '), 1);
        QCOMPARE(actions[i]->objectName(), name);
        QCOMPARE(actions[i]->isSeparator(), text.isEmpty());
        QCOMPARE(actions[i]->text(), text);
        // No item carries a keyboard shortcut.
        QVERIFY2(actions[i]->shortcut().isEmpty(), qPrintable(name));
    }
}

void TestFrmMain::toolBar()
{
    const QList<QAction*> buttons = find<QToolBar>(QStringLiteral("tbMain"))->actions();
    QStringList keys;
    QStringList tips;
    QStringList enabled;
    // Separators are skipped, so the lists hold only buttons.
    for (QAction* b : buttons) {
        if (!b->isSeparator()) {
            keys << b->objectName();
            tips << b->toolTip();
            QVERIFY(b->isVisible());
            if (b->isEnabled()) {
                enabled << b->objectName();
            }
        }
    }
    QCOMPARE(
        keys,
        (QStringList { "SecSymbol", "NewTP", "OpenTP", "NewPort", "OpenPort", "AddSec", "Help", "Exit" }));
    QCOMPARE(tips,
             (QStringList { "Security symbols", "New taxpayer", "Open taxpayer", "New portfolio",
                            "Open portfolio", "Add security", "Help", "Exit" }));
    // Only what runs a procedure that exists is enabled.
    QCOMPARE(enabled, (QStringList { "Help", "Exit" }));
    // The window's title and starting help text, as they are before any state change.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("OTS - Quillon"));
    QCOMPARE(helpBar(), QStringLiteral("Welcome to Quillon!"));
}

void TestFrmMain::optionMarks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bar"); // the panel the mark shows and hides

    // The second column names the panel the mark shows and hides; an empty name means the mark has
    // no panel.
    QTest::newRow("tool bar") << QStringLiteral("mnuShowToolbar") << QStringLiteral("pnlToolbar");
    QTest::newRow("tool tips") << QStringLiteral("mnuShowToolTips") << QString();
    QTest::newRow("help bar") << QStringLiteral("mnuHelpBar") << QStringLiteral("pnlHelpBar");
    QTest::newRow("open only portfolio") << QStringLiteral("mnuOpenOnlyPort") << QString();
    QTest::newRow("recalculate shares") << QStringLiteral("mnuRecalcShares") << QString();
}

void TestFrmMain::optionMarks()
{
    QFETCH(QString, name);
    QFETCH(QString, bar);
    MainWindow& window = *m_window;

    QAction* mark = item(name);
    QVERIFY(mark->isCheckable());
    // Every mark starts checked.
    QVERIFY(window.OptionMark(name));
    // The first trigger unchecks the mark and the second checks it again. Mark, stored option and
    // any panel visibility follow each step.
    for (const bool expected : { false, true }) {
        mark->trigger();
        QCOMPARE(window.OptionMark(name), expected);
        QCOMPARE(mark->isChecked(), expected);
        if (!bar.isEmpty()) {
            // isVisibleTo is used because the window is not shown in this test.
            QCOMPARE(find<QWidget>(bar)->isVisibleTo(m_window.get()), expected);
        }
    }
    // Setting the mark directly updates both the check and the stored option.
    window.SetOptionMark(name, false);
    QVERIFY(!mark->isChecked());
    QVERIFY(!window.OptionMark(name));
}

void TestFrmMain::toolBarToggleMovesPanels()
{
    // Shown and exposed so geometry is real before measuring.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    State(PORTOPEN);
    // Lays the window out for the portfolio state before the list is measured.
    m_window->RecordSizeAndLayout();
    auto* list = find<QWidget>(QStringLiteral("SSdgSecList"));
    const QRect before(list->mapTo(m_window.get(), QPoint(0, 0)), list->size());
    const int toolBarHeight = find<QWidget>(QStringLiteral("pnlToolbar"))->height();

    // Hiding the tool bar moves the list up by exactly the bar's height and grows it by the same
    // amount. The second toggle restores the original rectangle exactly.
    m_window->ToggleToolBar();
    const QRect after(list->mapTo(m_window.get(), QPoint(0, 0)), list->size());
    QCOMPARE(after.top(), before.top() - toolBarHeight);
    QCOMPARE(after.height(), before.height() + toolBarHeight);
    QVERIFY(!m_window->OptionMark(QStringLiteral("mnuShowToolbar")));

    m_window->ToggleToolBar();
    QCOMPARE(QRect(list->mapTo(m_window.get(), QPoint(0, 0)), list->size()), before);
    QCOMPARE(layoutProblems(m_window.get()), QStringList());
}

void TestFrmMain::navigationState_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("secShown"); // the security panel shown before the move
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("menus"); // of Portfolio, Security and Actions, those shown
    QTest::addColumn<QStringList>("enabled"); // of stateItems
    QTest::addColumn<QStringList>("buttons"); // of NewPort, OpenPort and AddSec, those shown
    QTest::addColumn<bool>("secList");
    QTest::addColumn<bool>("secDisplay");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("portfolio");

    // An ampersand, HTML tags and quotes check that names show as plain text, without mnemonics or
    // markup.
    const QString client = QStringLiteral("Smith & <b>Sons</b>");
    const QString port = QStringLiteral("R&D \"Fund\"");
    const QStringList untouched
        = { "mnuFileNewClient", "mnuFileOpenClient", "mnuTaxpayerDel", "mnuTaxPayerReport",
            "mnuPortfolioNew",  "mnuSecurityAdd",    "mnuBuyShares" };
    const QStringList reports = { "mnuSecListing", "mnuTransListing", "mnuBasisAnalysis", "mnuScheduleD" };
    // Row 4 enables every state item together with the untouched ones.
    const QStringList all = stateItems.mid(0, 13) + untouched;

    // Columns: the starting state, whether the security panel was shown, the target state, then
    // what must be shown or enabled there.
    QTest::newRow("1 at start") << 0 << false << 1 << QStringList()
                                << untouched
            + QStringList { "mnuPortfolioClose", "mnuPortfolioModify", "mnuSecurityDelete",
                            "mnuChangeMethod" }
                                << QStringList() << false << false << QString() << QString();
    QTest::newRow("2 from 1") << 1 << false << 2 << QStringList { "mnuPortfolio" }
                              << untouched + reports
            + QStringList { "mnuFileModifyClient", "mnuFileCloseClient", "mnuSecurityDelete",
                            "mnuChangeMethod" }
                              << QStringList { "NewPort", "OpenPort" } << false << false << client
                              << QString();
    QTest::newRow("3 from 2") << 2 << false << 3 << QStringList { "mnuPortfolio", "mnuSecurity" }
                              << untouched + reports
            + QStringList { "mnuFileModifyClient", "mnuFileCloseClient", "mnuPortfolioClose",
                            "mnuPortfolioModify" }
                              << QStringList { "NewPort", "OpenPort", "AddSec" } << true << false << client
                              << port;
    // These two rows differ only in the panel shown before the move, and the panel keeps that
    // visibility in state 4.
    QTest::newRow("4 from 3, panel shown")
        << 3 << true << 4 << QStringList { "mnuPortfolio", "mnuSecurity", "mnuActions" } << all
        << QStringList { "NewPort", "OpenPort", "AddSec" } << true << true << client << port;
    QTest::newRow("4 from 3, panel hidden")
        << 3 << false << 4 << QStringList { "mnuPortfolio", "mnuSecurity", "mnuActions" } << all
        << QStringList { "NewPort", "OpenPort", "AddSec" } << true << false << client << port;
    QTest::newRow("2 from 4") << 4 << true << 2 << QStringList { "mnuPortfolio" }
                              << untouched + reports
            + QStringList { "mnuFileModifyClient", "mnuFileCloseClient", "mnuSecurityDelete",
                            "mnuChangeMethod" }
                              << QStringList { "NewPort", "OpenPort" } << false << false << client
                              << QString();
    QTest::newRow("1 from 4") << 4 << true << 1 << QStringList()
                              << untouched
            + QStringList { "mnuPortfolioClose", "mnuPortfolioModify", "mnuSecurityDelete",
                            "mnuChangeMethod" }
                              << QStringList() << false << false << QString() << QString();
}

void TestFrmMain::navigationState()
{
    QFETCH(int, from);
    QFETCH(bool, secShown);
    QFETCH(int, to);
    QFETCH(QStringList, menus);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, buttons);
    QFETCH(bool, secList);
    QFETCH(bool, secDisplay);
    QFETCH(QString, client);
    QFETCH(QString, portfolio);

    connectAll();
    m_window->client = QStringLiteral("Smith & <b>Sons</b>");
    m_window->portfolio = QStringLiteral("R&D \"Fund\"");
    // Entering the starting state first, so the move under test is from it.
    State(std::int16_t(from));
    // The panel's visibility is set after entering the starting state, so the state change itself
    // cannot override it.
    find<QWidget>(QStringLiteral("pnlSecDisplay"))->setVisible(secShown);
    auto* grid = find<QAbstractItemView>(QStringLiteral("SSdgSecList"));

    // State returns the state it moved to.
    QCOMPARE(State(std::int16_t(to)), std::int16_t(to));

    for (const QString menu : { "mnuPortfolio", "mnuSecurity", "mnuActions" }) {
        QVERIFY2(find<QMenu>(menu)->menuAction()->isVisible() == menus.contains(menu), qPrintable(menu));
    }
    // These menus stay visible in every state.
    for (const char* menu : { "mnuFile", "mnuTaxpayer", "mnuReports", "mnuOptions", "mnuHelp" }) {
        QVERIFY(find<QMenu>(QString::fromUtf8(menu))->menuAction()->isVisible());
    }
    for (const QString& name : stateItems) {
        QVERIFY2(item(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    }
    // Tool bar buttons are looked up as actions by their keys.
    for (const QString key : { "NewPort", "OpenPort", "AddSec" }) {
        QVERIFY2(item(key)->isVisible() == buttons.contains(key), qPrintable(key));
    }
    // isVisibleTo is used because the window is never shown here.
    QCOMPARE(grid->isVisibleTo(m_window.get()), secList);
    QCOMPARE(find<QWidget>(QStringLiteral("pnlSecDisplay"))->isVisibleTo(m_window.get()), secDisplay);
    // Names show as plain text, exactly as typed.
    QCOMPARE(find(QStringLiteral("pnlClient"))->property("text").toString(), client);
    QCOMPARE(find(QStringLiteral("pnlPortfolio"))->property("text").toString(), portfolio);
    QCOMPARE(find(QStringLiteral("pnlClient"))->property("textFormat").value<Qt::TextFormat>(),
             Qt::PlainText);
    // With no taxpayer file open the grids have no rows to show in any state; that closing the
    // taxpayer empties them is tested over real files with the security panel.
    QCOMPARE(grid->model()->rowCount(), 0);
    // STATE_QUERY reads the current state without changing it.
    QCOMPARE(State(STATE_QUERY), std::int16_t(to));
}

void TestFrmMain::placeholdersStayDisabled()
{
    // SECOPEN allows these items, but nothing is connected to them yet.
    State(SECOPEN);
    // Allowed by the state, but their procedures come later.
    QVERIFY(!item(QStringLiteral("mnuDeleteBlock"))->isEnabled());
    QVERIFY(!find<QPushButton>(QStringLiteral("btnBuy"))->isEnabled());
    QVERIFY(!item(QStringLiteral("NewPort"))->isEnabled());

    // Connecting gives each item a procedure; refreshCommands is still needed before the item
    // becomes enabled.
    MainCommands::Connect(QStringLiteral("mnuDeleteBlock"),
                          [this] { m_ran << QStringLiteral("DeleteBlock"); });
    MainCommands::Connect(QStringLiteral("mnuBuyShares"),
                          [this] { m_ran << QStringLiteral("ShowBuyShares"); });
    m_connected << QStringLiteral("mnuDeleteBlock") << QStringLiteral("mnuBuyShares");
    m_window->refreshCommands();

    QVERIFY(item(QStringLiteral("mnuDeleteBlock"))->isEnabled());
    // The Buy button runs the same command as the Buy Shares menu item.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("btnBuy")), Qt::LeftButton);
    item(QStringLiteral("mnuDeleteBlock"))->trigger();
    // The recorded order matches the clicks.
    QCOMPARE(m_ran, (QStringList { "ShowBuyShares", "DeleteBlock" }));
    // Back in a state that does not allow Delete Block, the item is disabled again despite its
    // connection: both state and procedure are needed.
    State(PORTOPEN);
    QVERIFY(!item(QStringLiteral("mnuDeleteBlock"))->isEnabled());
}

void TestFrmMain::gauge_data()
{
    QTest::addColumn<QStringList>("steps"); // "=p" GaugePercent(p), "+p" GaugePercentAdd(p)
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("yellow");

    // 150 is clamped to 100. The rows put the colour change on the rounded value: 48 stays black,
    // 49 and above turn yellow.
    QTest::newRow("over 100 shows 100") << QStringList { "=150" } << QList<int> { 100 } << true;
    QTest::newRow("48.4 rounds down, black") << QStringList { "=48.4" } << QList<int> { 48 } << false;
    QTest::newRow("48.6 rounds up, yellow") << QStringList { "=48.6" } << QList<int> { 49 } << true;
    // Halves round to even: 48.5 shows 48 and 49.5 shows 50.
    QTest::newRow("48.5 rounds to even") << QStringList { "=48.5" } << QList<int> { 48 } << false;
    QTest::newRow("49.5 rounds to even") << QStringList { "=49.5" } << QList<int> { 50 } << true;
    // Once yellow, the text stays yellow when the percentage drops back.
    QTest::newRow("yellow stays when it drops")
        << QStringList { "=60", "=10" } << QList<int> { 60, 10 } << true;
    // Each add starts from the shown whole percentage and is capped: 30, 60, 90, then 120 clamped
    // to 100.
    QTest::newRow("adds 30 up to 100")
        << QStringList { "+30", "+30", "+30", "+30" } << QList<int> { 30, 60, 90, 100 } << true;
    // Fractions are lost on every add: 0 + 0.4 rounds to 0, and the next add starts from 0 again.
    QTest::newRow("adds to the whole percentage")
        << QStringList { "+0.4", "+0.4", "+0.4" } << QList<int> { 0, 0, 0 } << false;
    // 20.4 shows 20; then 20 + 28.6 = 48.6 rounds to 49, which turns the text yellow.
    QTest::newRow("adds to an absolute one")
        << QStringList { "=20.4", "+28.6" } << QList<int> { 20, 49 } << true;
}

void TestFrmMain::gauge()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, shown);
    QFETCH(bool, yellow);

    QObject* bar = find(QStringLiteral("pnlHelpBar"));
    m_window->SetHelpBar(QStringLiteral("Preparing report, Please wait..."));
    // Starting the gauge sets flood type 1 with the percentage shown, begins at 0 and uses black
    // text.
    m_window->StartHelpBarGauge();
    QCOMPARE(bar->property("floodType").toInt(), 1);
    QVERIFY(bar->property("floodShowPct").toBool());
    QCOMPARE(bar->property("floodPercent").toInt(), 0);
    QCOMPARE(bar->property("textColor").value<QColor>(), QColor(Qt::black));
    for (int i = 0; i < steps.size(); ++i) {
        // mid(1) drops the leading '=' or '+' before the number is parsed.
        const float value = steps[i].mid(1).toFloat();
        if (steps[i].startsWith(QLatin1Char('='))) {
            m_window->GaugePercent(value);
        } else {
            m_window->GaugePercentAdd(value);
        }
        // The shown percentage is checked after every step.
        QCOMPARE(bar->property("floodPercent").toInt(), shown[i]);
    }
    // The colour is checked only after the last step, so the drop row tests that yellow stays.
    QCOMPARE(bar->property("textColor").value<QColor>(), yellow ? QColor(Qt::yellow) : QColor(Qt::black));

    // Stopping resets type, percentage flag, value and colour, and the help text set before the
    // gauge is kept.
    m_window->StopHelpBarGauge();
    QCOMPARE(bar->property("floodType").toInt(), 0);
    QVERIFY(!bar->property("floodShowPct").toBool());
    QCOMPARE(bar->property("floodPercent").toInt(), 0);
    QCOMPARE(bar->property("textColor").value<QColor>(), QColor(Qt::black));
    QCOMPARE(helpBar(), QStringLiteral("Preparing report, Please wait..."));
}

void TestFrmMain::gaugeOverHiddenHelpBar_data()
{
    QTest::addColumn<bool>("helpBarOn");
    QTest::newRow("help bar on") << true;
    QTest::newRow("help bar off") << false;
}

void TestFrmMain::gaugeOverHiddenHelpBar()
{
    QFETCH(bool, helpBarOn);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    State(PORTOPEN);
    // With the help bar option off, the bar starts hidden.
    if (!helpBarOn) {
        m_window->ToggleHelpBar();
    }
    auto* bar = find<QWidget>(QStringLiteral("pnlHelpBar"));
    auto* list = find<QWidget>(QStringLiteral("SSdgSecList"));
    const QRect listBefore = list->geometry();
    QCOMPARE(bar->isVisible(), helpBarOn);

    m_window->StartHelpBarGauge();
    // The gauge shows the bar even when its option is off.
    QVERIFY(bar->isVisible());
    // Over the bottom edge, with no new layout.
    QCOMPARE(list->geometry(), listBefore);
    // The bar's bottom edge sits just below the central widget's bottom.
    QCOMPARE(bar->mapTo(m_window.get(), QPoint(0, bar->height())).y(),
             m_window->centralWidget()->geometry().bottom() + 1);
    const QRect listOnWindow(list->mapTo(m_window.get(), QPoint(0, 0)), list->size());
    const QRect barOnWindow(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size());
    // When the bar is normally hidden, it covers the bottom of the list; when it is on, it has its
    // own strip and does not overlap.
    QCOMPARE(listOnWindow.intersects(barOnWindow), !helpBarOn);

    m_window->StopHelpBarGauge();
    // Stopping the gauge returns the bar to the visibility its option gives.
    QCOMPARE(bar->isVisible(), helpBarOn);
}

void TestFrmMain::hints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("event"); // "move", "focus"
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("hint"); // null: the bar keeps its text

    // A null string: these rows expect the bar to keep its text.
    const QString kept;
    QTest::newRow("action button") << "btnBuy"
                                   << "move" << 0
                                   << "Click here to enter a new purchase of shares for this Security";
    QTest::newRow("action button, focus") << "btnBuy"
                                          << "focus" << 0 << kept;
    QTest::newRow("filter button, focus")
        << "btnTransSelect"
        << "focus" << 0 << "Click here to select the type of Transaction to display";
    QTest::newRow("security list, focus")
        << "SSdgSecList"
        << "focus" << 0 << "Click on a Security Symbol to view that Security";
    // A ":viewport" suffix targets the grid's viewport, where mouse events over the rows arrive.
    QTest::newRow("security list rows") << "SSdgSecList:viewport"
                                        << "move" << 0 << "Click on a Security Symbol to view that Security";
    QTest::newRow("blocks, focus") << "SSdgBlocks"
                                   << "focus" << 0 << kept;
    QTest::newRow("transactions") << "SSdgTransactions:viewport"
                                  << "move" << 0
                                  << "This shows all the transactions for the Block selected to the left";
    // ":0" targets the first child of the filter list.
    QTest::newRow("filter list item")
        << "CSoptDisplayTrans:0"
        << "focus" << 0 << "Click on the Type of Transaction you would like displayed";
    QTest::newRow("filter list item, mouse") << "CSoptDisplayTrans:0"
                                             << "move" << 0 << kept;
    QTest::newRow("optional line")
        << "txt2ndLine"
        << "move" << 0 << "Use this for any extra information you want to keep about the Security";
    QTest::newRow("filter label")
        << "lblDisplayTrans"
        << "move" << 0 << "This shows the type of Transaction that is listed below, for the current Block";
    QTest::newRow("taxpayer panel") << "pnlClient"
                                    << "move" << 0
                                    << "This shows the name of the Taxpayer you are currently working on";
    // Labels in these places clear the bar, and an empty hint is expected rather than a null one.
    QTest::newRow("label in the status strip") << "lblClient"
                                               << "move" << 0 << "";
    QTest::newRow("label in the security panel") << "lblSecName"
                                                 << "move" << 0 << "";
    // ":Exit" targets the tool button for the Exit action.
    QTest::newRow("tool bar button") << "tbMain:Exit"
                                     << "move" << 0 << "Use the Tool Bar to access menu items quickly.";
    QTest::newRow("total shares, recalculating")
        << "pnlTotalShares"
        << "move" << 0 << "This is the total number of shares in this Portfolio";
    // ":off" turns the recalculate option off before the move.
    QTest::newRow("total shares, not recalculating")
        << "pnlTotalShares:off"
        << "move" << 0 << "Click here to recalculate the number of shares";
    QTest::newRow("help bar") << "pnlHelpBar"
                              << "move" << 0 << "This is the Help Bar";
    // Ctrl alone shows a credit line. With Shift as well, the ordinary hint returns, so the
    // modifiers must match exactly.
    QTest::newRow("help bar, Ctrl") << "pnlHelpBar"
                                    << "move" << int(Qt::ControlModifier)
                                    << "Quillon was designed and programmed by Martin Orvalle";
    QTest::newRow("help bar, Ctrl and Shift")
        << "pnlHelpBar"
        << "move" << int(Qt::ControlModifier | Qt::ShiftModifier) << "This is the Help Bar";
    // "background" targets the central widget itself.
    QTest::newRow("background") << "background"
                                << "move" << 0 << QStringLiteral("Quillon. ") + App::legalCopyright();
}

void TestFrmMain::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, event);
    QFETCH(int, modifiers);
    QFETCH(QString, hint);

    connectAll();
    State(PORTOPEN);
    find<QWidget>(QStringLiteral("pnlSecDisplay"))->show();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (control.endsWith(QLatin1String(":off"))) {
        m_window->SetOptionMark(QStringLiteral("mnuRecalcShares"), false);
    }
    // Everything before the first ':' is the control's name.
    const QString name = control.section(QLatin1Char(':'), 0, 0);
    QWidget* target = name == QLatin1String("background") ? m_window->centralWidget() : find<QWidget>(name);
    if (control.endsWith(QLatin1String(":viewport"))) {
        target = qobject_cast<QAbstractScrollArea*>(target)->viewport();
    } else if (control.endsWith(QLatin1String(":0"))) {
        // The list is shown first, and value(0) takes its first child widget.
        target->show(); // the filter list, dropped down
        target = target->findChildren<QWidget*>().value(0);
    } else if (control.endsWith(QLatin1String(":Exit"))) {
        // widgetForAction gives the tool button that carries the Exit action.
        target = qobject_cast<QToolBar*>(target)->widgetForAction(item(QStringLiteral("Exit")));
    }
    const QString before = QStringLiteral("Loading Transactions");
    // A known starting text lets the null-hint rows see that the bar kept it.
    m_window->SetHelpBar(before);

    if (event == QLatin1String("move")) {
        const QPoint at
            = name == QLatin1String("background") ? QPoint(2, target->height() / 2) : target->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(target, &move);
    } else {
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(target, &focus);
    }
    QCOMPARE(helpBar(), hint.isNull() ? before : hint);
}

void TestFrmMain::toolBarDispatch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("error"); // raised by the procedure, 0 for none
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("title"); // of the error message
    QTest::addColumn<int>("ends");

    QTest::newRow("new taxpayer") << "NewTP" << 0 << QStringList { "mnuFileNewClient" } << QString() << 0;
    QTest::newRow("add security") << "AddSec" << 0 << QStringList { "mnuSecurityAdd" } << QString() << 0;
    // Keys match case-sensitively, so "newtp" runs nothing; neither does an unknown key.
    QTest::newRow("key in other letter case") << "newtp" << 0 << QStringList() << QString() << 0;
    QTest::newRow("unknown key") << "Bogus" << 0 << QStringList() << QString() << 0;
    // The recoverable row shows an "Error!" box and the program keeps running; the fatal one shows
    // "Warning!" and ends the program once.
    QTest::newRow("recoverable error passed over")
        << "OpenTP" << 68 << QStringList { "mnuFileOpenClient" } << QStringLiteral("Error!") << 0;
    QTest::newRow("fatal error not swallowed")
        << "SecSymbol" << int(Err::ObjectInvalid) << QStringList { "mnuFileSecSymbol" }
        << QStringLiteral("Warning!") << 1;
}

void TestFrmMain::toolBarDispatch()
{
    QFETCH(QString, key);
    QFETCH(int, error);
    QFETCH(QStringList, ran);
    QFETCH(QString, title);
    QFETCH(int, ends);

    connectAll();
    if (error) {
        for (const QString& name : ran) {
            // Reconnecting replaces the recorder with one that records and then raises the row's
            // error.
            MainCommands::Connect(name, [this, name, error] {
                m_ran << name;
                throwError(error, QStringLiteral("failed"));
            });
        }
        // The message must name tbMain_ButtonClick as its location and offer OK only with the
        // critical icon; the script answers OK.
        m_script->expectMsgBoxContaining(title, QStringLiteral("Location:           tbMain_ButtonClick"),
                                         vbOKOnly + vbCritical, vbOK);
    }

    m_window->tbMain_ButtonClick(key);

    QCOMPARE(m_ran, ran);
    QCOMPARE(m_script->endProcessCalls(), ends);
    // The busy flag is cleared even after an error.
    QVERIFY(!m_window->isBusy());
}

void TestFrmMain::busyGuard()
{
    connectAll();
    State(SECOPEN);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Starts true, so the test passes only if the command ran and found the window still visible
    // after close.
    bool closedDuring = true;
    MainCommands::Connect(QStringLiteral("mnuFileNewClient"), [this, &closedDuring] {
        m_ran << QStringLiteral("mnuFileNewClient");
        // Events that arrive while the work goes on start nothing.
        item(QStringLiteral("mnuFileOpenClient"))->trigger();
        item(QStringLiteral("OpenTP"))->trigger();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("btnBuy")), Qt::LeftButton);
        m_window->tbMain_ButtonClick(QStringLiteral("NewTP"));
        item(QStringLiteral("mnuShowToolbar"))->trigger();
        m_window->close();
        closedDuring = !m_window->isVisible();
    });

    item(QStringLiteral("mnuFileNewClient"))->trigger();

    QCOMPARE(m_ran, QStringList { "mnuFileNewClient" });
    // The Show Tool Bar trigger made during the command was ignored, so the mark is still checked.
    QVERIFY(m_window->OptionMark(QStringLiteral("mnuShowToolbar")));
    QVERIFY(!closedDuring);
    // The close waits for the command and then ends the program.
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_script->endProcessCalls(), 1);
    QVERIFY(!m_window->isBusy());
}

void TestFrmMain::exitEndsTheProgram()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The Exit tool bar action ends the program once, hides the window and leaves a farewell on
    // the help bar.
    item(QStringLiteral("Exit"))->trigger();

    QCOMPARE(m_script->endProcessCalls(), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(helpBar(), QStringLiteral("Thank you for using the Orvalle Tax Software - Quillon"));
}

void TestFrmMain::helpContents()
{
    // The help file is looked up in the application path, which init set to the temporary
    // directory.
    const QString helpFile = m_dir.filePath(QStringLiteral("quillon.HLP"));
    m_script->expectMsgBox(QStringLiteral("Help"),
                           QStringLiteral("The help file ") + helpFile
                               + QStringLiteral(" could not be found."),
                           vbOKOnly + vbExclamation, vbOK);
    // With no file present, the Contents item only shows the not-found message and opens no
    // viewer.
    item(QStringLiteral("mnuHelpContents"))->trigger();
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("HelpViewer")));

    QFile file(helpFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A minimal HTML page; the viewer's text must start with its heading.
    file.write("<html><body><h1>Contents</h1><p><a href=\"#1010\">Taxpayers</a></p></body></html>");
    file.close();
    // Every Qt warning fails the test, so the platform's warning about raise() is declared as
    // expected.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    // The tool bar's Help action opens the viewer now that the file exists.
    item(QStringLiteral("Help"))->trigger();
    auto* viewer = find<QWidget>(QStringLiteral("HelpViewer"));
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->findChild<QTextBrowser*>()->toPlainText().startsWith(QLatin1String("Contents")));
    viewer->close();
}

void TestFrmMain::tabOrder()
{
    connectAll();
    State(PORTOPEN);
    // PORTOPEN comes first, and SECOPEN follows from it.
    State(SECOPEN);
    find<QWidget>(QStringLiteral("pnlSecDisplay"))->show();
    m_window->show();
    // The window must be active for Tab key presses to move the focus.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    find<QWidget>(QStringLiteral("SSdgSecList"))->setFocus();

    QStringList order { QApplication::focusWidget()->objectName() };
    // Thirteen Tab presses give fourteen names, starting from the security list.
    for (int i = 0; i < 13; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order,
             (QStringList { "SSdgSecList", "txtSecName", "txtSecCusip", "txt2ndLine", "btnTransSelect",
                            "SSdgBlocks", "SSdgTransactions", "btnBuy", "btnReinvest", "btnSell", "btnSplit",
                            "btnDividend", "btnAdjust", "btnRollback" }));
}

void TestFrmMain::layout_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<bool>("helpBar");
    QTest::newRow("small") << QSize(320, 240) << true;
    QTest::newRow("small, help bar off") << QSize(320, 240) << false;
    QTest::newRow("large") << QSize(1600, 1100) << true;
}

void TestFrmMain::layout()
{
    QFETCH(QSize, asked);
    QFETCH(bool, helpBar);

    connectAll();
    // A name longer than its panel must not break the layout.
    m_window->client = QStringLiteral("A taxpayer whose name is much longer than the panel can hold at all");
    m_window->portfolio = QStringLiteral("Growth");
    State(PORTOPEN);
    State(SECOPEN);
    find<QWidget>(QStringLiteral("pnlSecDisplay"))->show();
    if (!helpBar) {
        m_window->ToggleHelpBar();
    }
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->resize(asked);
    QApplication::processEvents();
    // The window records its layout at the new size before it is checked.
    m_window->RecordSizeAndLayout();

    // The window never goes below its minimum size hint, so 320x240 is expanded to that hint and
    // the large size is kept as asked.
    QCOMPARE(m_window->size(), asked.expandedTo(m_window->minimumSizeHint()));
    const QStringList problems = layoutProblems(m_window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The panels keep clear of the help bar, and reach it.
    auto* panel = find<QWidget>(QStringLiteral("pnlSecDisplay"));
    auto* bar = find<QWidget>(QStringLiteral("pnlHelpBar"));
    const int panelBottom = panel->mapTo(m_window.get(), QPoint(0, panel->height())).y();
    // With the help bar on, the content ends at the bar's top; with it off, just below the central
    // widget.
    const int contentBottom = helpBar ? bar->mapTo(m_window.get(), QPoint(0, 0)).y()
                                      : m_window->centralWidget()->geometry().bottom() + 1;
    QVERIFY(panelBottom <= contentBottom);
    // The panel ends above that line and no more than 12 pixels short of it.
    QVERIFY(contentBottom - panelBottom <= 12);
}

// What of a grid's shown columns lies outside its view, each column needing at least its caption's
// width, with a vertical scroll bar taking its room as it does once the rows are many.
QStringList columnsCut(QTableView* grid)
{
    // The scroll bar is forced on so its width is taken from the viewport, as it would be once the
    // rows are many.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QApplication::processEvents();
    // Lays out items now, so column positions are current before they are read.
    grid->doItemsLayout();
    QStringList cut;
    const QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c)) {
            continue;
        }
        const int left = grid->columnViewportPosition(c);
        // A column counts only up to whichever is wider, its width or its caption's hint. For
        // example, left 0, width 40, hint 60 and viewport 50 give right 60, which is past 50, so
        // the column is cut.
        const int right = left + std::max(grid->columnWidth(c), header->sectionSizeHint(c));
        // A negative left means the column is scrolled out on the left.
        if (left < 0 || right > grid->viewport()->width()) {
            cut << QStringLiteral("%1 (%2 to %3 of %4)")
                       .arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                       .arg(left)
                       .arg(right)
                       .arg(grid->viewport()->width());
        }
    }
    return cut;
}

// At its first size, which fits a 1280x800 screen, the window shows every column of the
// transactions grid, and the security list its optional line's caption; the list grows with the
// window.
void TestFrmMain::defaultSizeShowsEveryColumn()
{
    connectAll();
    State(PORTOPEN);
    State(SECOPEN);
    find<QWidget>(QStringLiteral("pnlSecDisplay"))->show();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->RecordSizeAndLayout();

    // The frame, title and borders included, must be at most 1280 wide and 760 tall.
    QVERIFY2(m_window->frameGeometry().width() <= 1280 && m_window->frameGeometry().height() <= 800 - 40,
             qPrintable(QStringLiteral("%1x%2").arg(m_window->width()).arg(m_window->height())));
    auto* transactions = find<QTableView>(QStringLiteral("SSdgTransactions"));
    auto* secList = find<QTableView>(QStringLiteral("SSdgSecList"));
    QCOMPARE(columnsCut(transactions).join(QStringLiteral(", ")), QString());
    QCOMPARE(columnsCut(secList).join(QStringLiteral(", ")), QString());
    // Columns 5 and 6 of the transactions grid are shown at this size.
    QVERIFY(!transactions->isColumnHidden(5));
    QVERIFY(!transactions->isColumnHidden(6));

    const int listWidth = secList->width();
    // Widening by 400 must widen the security list, and the transactions grid must still show
    // every column.
    m_window->resize(m_window->width() + 400, m_window->height());
    QApplication::processEvents();
    QVERIFY2(secList->width() > listWidth, qPrintable(QString::number(secList->width())));
    QCOMPARE(columnsCut(transactions).join(QStringLiteral(", ")), QString());

    // Even at the minimum size hint, the security list shows all its columns.
    m_window->resize(m_window->minimumSizeHint());
    QApplication::processEvents();
    QCOMPARE(columnsCut(secList).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
