/*
 * Builds the program's main window from static tables of menus, menu items, toolbar buttons and
 * hint texts, and routes every menu item, toolbar button and security-panel button to a command by
 * item name. Commands come from this file's own table in m_commands, or else from MainCommands,
 * and m_runs ties each control name to the item it runs. Whether a control is enabled follows from
 * m_allowed together with whether its item has a command at all. RunCommand and tbMain_ButtonClick
 * hold m_busy while a command runs, so a close requested meanwhile waits in m_closePending. The
 * help bar is placed by hand over the bottom edge on each resize and also serves as a progress
 * gauge.
 */
#include "mainwin/frmmain.h"

#include "core/dialoghints.h"
#include "core/errhndlr.h"
#include "core/maintenance/bkuprest.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/delbckup.h"
#include "core/shell/f_fileloc.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgaboutform.h"
#include "mainwin/helpbar.h"
#include "mainwin/helpviewer.h"
#include "mainwin/main_dcs.h"
#include "mainwin/maincommands.h"
#include "mainwin/mainparts.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "mainwin/secpanel.h"
#include "platform/db/lqerror.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The margin between the panels.
constexpr int M = 6;

// One entry of the menu bar; name becomes the menu's object name and is the key that menuItems use
// to pick their menu.
struct TopMenu
{
    const char* name;
    const char* caption;
};

// The menus appear in the menu bar in this order.
const TopMenu topMenus[] = {
    { "mnuFile", "&File" },         { "mnuTaxpayer", "&Taxpayer" }, { "mnuPortfolio", "&Portfolio" },
    { "mnuSecurity", "&Security" }, { "mnuActions", "&Actions" },   { "mnuReports", "&Reports" },
    { "mnuOptions", "&Options" },   { "mnuHelp", "&Help" },
};

// A null caption is a separator.
struct MenuItem
{
    // Must equal a name in topMenus, since createMenus finds the menu by this name.
    const char* menu;
    // Object name of the action, and also the key in m_runs and the item name that commands are
    // looked up by.
    const char* name;
    const char* caption;
};

// Items appear in their menu in table order; separators get names too, so control() can find them
// like any item.
const MenuItem menuItems[] = {
    { "mnuFile", "mnuFileSecSymbol", "&Security Symbols File..." },
    { "mnuFile", "mnuFileDash2", nullptr },
    { "mnuFile", "mnuFilePrintSetup", "&Printer Setup..." },
    { "mnuFile", "mnuFileDash3", nullptr },
    { "mnuFile", "mnuFileCompress", "&Compress Files..." },
    { "mnuFile", "mnuFileRepair", "&Repair Files..." },
    { "mnuFile", "mnuFileDash6", nullptr },
    { "mnuFile", "mnuFileLocate", "Designate File Locations..." },
    { "mnuFile", "mnuFileDash4", nullptr },
    { "mnuFile", "mnuBackupTP", "Backup Taxpayer &To Disk..." },
    { "mnuFile", "mnuRestoreTP", "Restore Taxpayer &From Disk..." },
    { "mnuFile", "mnuDash5", nullptr },
    { "mnuFile", "mnuFileExit", "E&xit" },
    { "mnuTaxpayer", "mnuFileNewClient", "&New Taxpayer File..." },
    { "mnuTaxpayer", "mnuFileOpenClient", "&Open Taxpayer File..." },
    { "mnuTaxpayer", "mnuFileCloseClient", "&Close Taxpayer File" },
    { "mnuTaxpayer", "mnuFileModifyClient", "&Modify Taxpayer Info..." },
    { "mnuTaxpayer", "mnuTaxpayerDel", "&Delete Taxpayer Info..." },
    { "mnuPortfolio", "mnuPortfolioNew", "&New Portfolio..." },
    { "mnuPortfolio", "mnuPortfolioOpen", "&Open Portfolio..." },
    { "mnuPortfolio", "mnuPortfolioClose", "&Close Portfolio" },
    { "mnuPortfolio", "mnuPortfolioDelete", "&Delete a Portfolio..." },
    { "mnuPortfolio", "mnuPortfolioModify", "&Modify Portfolio Info..." },
    { "mnuSecurity", "mnuSecurityAdd", "&Add a Security..." },
    { "mnuSecurity", "mnuSecurityDelete", "Delete &Security" },
    { "mnuSecurity", "mnuChangeMethod", "&Change Sell Method..." },
    { "mnuSecurity", "mnuSecurityDash1", nullptr },
    { "mnuSecurity", "mnuDeleteBlock", "Delete &Block" },
    { "mnuSecurity", "mnuSecurityDash2", nullptr },
    { "mnuSecurity", "mnuModifyTrans", "&Modify Transaction..." },
    { "mnuSecurity", "mnuDeleteTrans", "Delete &Transaction" },
    { "mnuSecurity", "mnuModEntireSell", "Modify &Entire Sell..." },
    { "mnuSecurity", "mnuModEntSplit", "Modify Entire S&plit..." },
    { "mnuSecurity", "mnuModEntSDiv", "Modify Entire &Dividend..." },
    { "mnuActions", "mnuBuyShares", "&Buy Shares..." },
    { "mnuActions", "mnuReinvest", "&Reinvestment..." },
    { "mnuActions", "mnuSellShares", "&Sell Shares..." },
    { "mnuActions", "mnuStockSplit", "S&tock Split..." },
    { "mnuActions", "mnuStockDividend", "Stock &Dividend..." },
    { "mnuActions", "mnuAdjustBlock", "&Adjust Block..." },
    { "mnuActions", "mnuRollback", "Rollbac&k..." },
    { "mnuReports", "mnuTaxPayerReport", "&Taxpayer Listing..." },
    { "mnuReports", "mnuSecListing", "&Security Listing..." },
    { "mnuReports", "mnuTransListing", "T&ransaction Listing..." },
    { "mnuReports", "mnuBasisAnalysis", "&Basis Analysis..." },
    { "mnuReports", "mnuScheduleD", "Schedule &D Attachment..." },
    { "mnuOptions", "mnuShowToolbar", "Show &Tool Bar" },
    { "mnuOptions", "mnuShowToolTips", "Show Tool Ti&ps" },
    { "mnuOptions", "mnuHelpBar", "Show &Help Bar" },
    { "mnuOptions", "mnuOpenOnlyPort", "&Open Only Portfolio" },
    { "mnuOptions", "mnuRecalcShares", "&Auto-Recalculate Shares" },
    { "mnuOptions", "mnuDelBackups", "&Delete Backup Files..." },
    { "mnuHelp", "mnuHelpContents", "&Contents..." },
    { "mnuHelp", "mnuHelpOnHelp", "&Help on Help..." },
    { "mnuHelp", "mnuHelpDash1", nullptr },
    { "mnuHelp", "mnuAbout", "&About..." },
};

// createMenus makes these checkable and checks all of them at start; OptionMark reads them.
const char* const optionItems[]
    = { "mnuShowToolbar", "mnuShowToolTips", "mnuHelpBar", "mnuOpenOnlyPort", "mnuRecalcShares" };

// Enabled by the selected transaction only.
const char* const modifyEntireItems[] = { "mnuModEntireSell", "mnuModEntSplit", "mnuModEntSDiv" };

// key is the button's object name and its key in m_runs; item names the menu item whose command
// the button runs; icon is a theme icon name, with fallback used when the theme lacks it.
struct ToolButton
{
    const char* key;
    const char* tip;
    const char* item;
    const char* icon;
    QStyle::StandardPixmap fallback;
};

// createToolBar puts a separator before "Help", which splits Help and Exit off from the rest.
const ToolButton toolButtons[] = {
    { "SecSymbol", "Security symbols", "mnuFileSecSymbol", "x-office-address-book",
      QStyle::SP_FileDialogDetailedView },
    { "NewTP", "New taxpayer", "mnuFileNewClient", "document-new", QStyle::SP_FileIcon },
    { "OpenTP", "Open taxpayer", "mnuFileOpenClient", "document-open", QStyle::SP_DialogOpenButton },
    { "NewPort", "New portfolio", "mnuPortfolioNew", "folder-new", QStyle::SP_FileDialogNewFolder },
    { "OpenPort", "Open portfolio", "mnuPortfolioOpen", "folder-open", QStyle::SP_DirOpenIcon },
    { "AddSec", "Add security", "mnuSecurityAdd", "list-add", QStyle::SP_FileDialogContentsView },
    { "Help", "Help", "mnuHelpContents", "help-contents", QStyle::SP_DialogHelpButton },
    { "Exit", "Exit", "mnuFileExit", "application-exit", QStyle::SP_DialogCloseButton },
};

// onFocus picks FocusAndMouse over MouseOnly for the hint.
struct HintText
{
    const char* control;
    const char* text;
    bool onFocus;
};

// createHints looks up every control named here and asserts that it exists, so each one must
// already be built when it runs; entries with empty text are still registered.
const HintText hintTexts[] = {
    { "btnBuy", "Click here to enter a new purchase of shares for this Security", false },
    { "btnReinvest", "Click here to enter a Reinvestment for this Security", false },
    { "btnSell", "Click here to enter a Sale of Shares for this Security", false },
    { "btnSplit", "Click here to enter a Stock Split for this Security", false },
    { "btnDividend", "Click here to enter Stock Dividend for this Security", false },
    { "btnAdjust", "Click here to enter an Adjustment to this Security", false },
    { "btnRollback", "Click here to Rollback transactions in this Security", false },
    { "btnTransSelect", "Click here to select the type of Transaction to display", true },
    { "lblDisplay", "This shows the type of Transaction that is listed below, for the current Block", false },
    { "lblDisplayTrans", "This shows the type of Transaction that is listed below, for the current Block",
      false },
    { "SSdgSecList", "Click on a Security Symbol to view that Security", true },
    { "SSdgBlocks", "Click on a Block to view the Transactions for that Block", false },
    { "SSdgTransactions", "This shows all the transactions for the Block selected to the left", false },
    { "txtSecName", "The Name of the Security you are viewing", false },
    { "txtSecCusip", "The CUSIP of the Security you are viewing", false },
    { "txt2ndLine", "Use this for any extra information you want to keep about the Security", false },
    { "pnlClient", "This shows the name of the Taxpayer you are currently working on", false },
    { "pnlPortfolio", "This shows the name of the Portfolio you are currently working on", false },
    { "pnlToolbar", "Use the Tool Bar to access menu items quickly.", false },
    { "pnlStatus2", "", false },
    { "pnlSecDisplay", "", false },
    { "pnlSecButtons", "", false },
};

// Converts the tables' UTF-8 strings to QString.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Shown in the help bar by both exit paths, mnuFileExit_Click and closeEvent.
const QString thankYou = QStringLiteral("Thank you for using the Orvalle Tax Software - Quillon");

} // namespace

// Builds the window top to bottom: menus, toolbar, status strip, then the list and security panel
// side by side. The order matters: createHints finds controls by object name, so it runs after
// every panel exists, and connectCommands ends by enabling each entry of m_runs, which the menus,
// the toolbar and the panel buttons must have filled first.
FrmMain::FrmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(App::title());
    createMenus();

    m_background = new QWidget(this);
    // Mouse tracking lets the background get move events with no button pressed, which a
    // mouse-only hint on it relies on.
    m_background->setMouseTracking(true);
    setCentralWidget(m_background);
    auto* layout = new QVBoxLayout(m_background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pnlToolbar = new QFrame(m_background);
    m_pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    m_pnlToolbar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    createToolBar(m_pnlToolbar);
    layout->addWidget(m_pnlToolbar);
    layout->addWidget(createStatusStrip());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(M, M, M, M);
    body->setSpacing(M);
    // The data sources of the three grids; the security panel's procedures fill them.
    auto* dcSecList = new DataSource(QStringLiteral("dcSecList"), secListColumns(), this);
    auto* dcBlocks = new DataSource(QStringLiteral("dcBlocks"), blocksColumns(), this);
    auto* dcTransactions = new DataSource(QStringLiteral("dcTransactions"), transactionsColumns(), this);
    // Filled in by captionedGrid with the grid inside the captioned frame it returns.
    DataGrid* secList = nullptr;
    QWidget* secListFrame = captionedGrid(QStringLiteral("SSdgSecList"), QStringLiteral("Security List"),
                                          dcSecList, DataGrid::Cursor::ChoosesRecord, &secList);
    secList->setChoosesOnKeys(true);
    // A symbol shows whole; the optional line takes what the list's width leaves, its caption whole
    // at the least, and more as the window grows.
    secList->fitColumn(0, 10, QLatin1Char('W'));
    m_secList = secList;
    secList->fitShownColumns(0, true);
    // The list starts hidden; SetControlVisible on the grid's name shows the frame later.
    keepPlaceWhenHidden(secListFrame);
    secListFrame->hide();
    body->addWidget(secListFrame);
    // The panel's buttons run their items through RunCommand, so they share its busy guard and
    // command lookup.
    m_pnlSecDisplay = new SecPanel(
        dcBlocks, dcTransactions, [this](const QString& item) { RunCommand(item); }, m_background);
    // Recording each panel button in m_runs lets refreshCommands and SetControlEnabled handle them
    // like menu items.
    for (const auto& [button, item] : SecPanel::actionButtons()) {
        m_runs.insert(button, item);
    }
    // Each side keeps the width it asks for; what the window has beyond that, they share.
    for (QWidget* side : { secListFrame, static_cast<QWidget*>(m_pnlSecDisplay) }) {
        QSizePolicy policy = side->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        side->setSizePolicy(policy);
    }
    body->addWidget(m_pnlSecDisplay);
    layout->addLayout(body, 1);

    // Tab moves from the security list to the name field inside the security panel.
    setTabOrder(m_secList, findChild<QWidget*>(QStringLiteral("txtSecName")));

    // The help bar is a child of the background but is not in its layout; ResizeSecControls places
    // it by hand.
    m_helpBar = new HelpBar(m_background);
    m_helpBar->setObjectName(QStringLiteral("pnlHelpBar"));
    m_helpBar->setText(QStringLiteral("Welcome to Quillon"));
    // The filter passes the background's resizes to ResizeSecControls, so the help bar follows the
    // window.
    m_background->installEventFilter(this);

    createHints();
    connectCommands();
    connectSecurityList();
    // Wide enough for the panels to show every column of their grids, where the screen allows it.
    ensurePolished();
    // At least 1000 pixels wide and 680 high; Show later fits this to the screen.
    resize(std::max(1000, sizeHint().width()), 680);
    LoadMain();
}

// Clears the global main-window pointer only while it still points at this window, so another
// window that was set is left alone.
FrmMain::~FrmMain()
{
    if (isMainWindowLoaded() && &frmMain() == this) {
        setMainWindow(nullptr);
    }
}

// Builds the menu bar from topMenus and menuItems. Each captioned item runs itself: its name maps
// to itself in m_runs, and a click goes to RunCommand. Option items become checkable and checked,
// and the modify-entire items start disallowed.
void FrmMain::createMenus()
{
    QHash<QString, QMenu*> menus;
    for (const TopMenu& m : topMenus) {
        QMenu* menu = menuBar()->addMenu(text(m.caption));
        menu->setObjectName(text(m.name));
        menus.insert(text(m.name), menu);
    }
    for (const MenuItem& i : menuItems) {
        QMenu* menu = menus.value(text(i.menu));
        const QString name = text(i.name);
        // A null caption gives a separator, which is named but never connected.
        QAction* a = i.caption ? menu->addAction(text(i.caption)) : menu->addSeparator();
        a->setObjectName(name);
        if (!i.caption) {
            continue;
        }
        // NoRole stops Qt from moving items such as About or Exit into a platform application menu
        // by their text.
        a->setMenuRole(QAction::NoRole);
        m_runs.insert(name, name);
        connect(a, &QAction::triggered, this, [this, a, name] {
            // Each option item's procedure reverses its own mark; Qt has reversed it already.
            if (a->isCheckable()) {
                // Example: an unchecked option is clicked, Qt checks it, this line unchecks it,
                // and its procedure such as mnuShowToolTips_Click then checks it once.
                a->setChecked(!a->isChecked());
            }
            RunCommand(name);
        });
    }
    for (const char* item : optionItems) {
        QAction* a = action(text(item));
        a->setCheckable(true);
        a->setChecked(true);
    }
    // These stay disabled until SetControlEnabled allows them, whether or not a command exists.
    for (const char* item : modifyEntireItems) {
        m_allowed.insert(text(item), false);
    }
}

// Adds one action per toolButtons entry. Each maps in m_runs to the menu item it mirrors, so it is
// enabled exactly when that item's command exists, and its clicks go through tbMain_ButtonClick.
void FrmMain::createToolBar(QFrame* pnlToolbar)
{
    auto* tbMain = new QToolBar(pnlToolbar);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setIconSize(QSize(24, 24));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolButton& b : toolButtons) {
        const QString key = text(b.key);
        if (key == QLatin1String("Help")) {
            tbMain->addSeparator();
        }
        const QIcon icon = QIcon::fromTheme(text(b.icon), style()->standardIcon(b.fallback));
        QAction* a = tbMain->addAction(icon, text(b.tip));
        a->setObjectName(key);
        a->setToolTip(text(b.tip));
        m_runs.insert(key, text(b.item));
        connect(a, &QAction::triggered, this, [this, key] { tbMain_ButtonClick(key); });
    }
    auto* layout = new QHBoxLayout(pnlToolbar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(tbMain);
    layout->addStretch(1);
}

// A strip with taxpayer and portfolio name panels that share the spare width equally, since both
// have stretch 1; 3*M, 18 pixels, separates the two pairs.
QWidget* FrmMain::createStatusStrip()
{
    auto* strip = new QFrame(m_background);
    strip->setObjectName(QStringLiteral("pnlStatus2"));
    strip->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(M + 2, 4, M + 2, 4);
    layout->setSpacing(M);
    QLabel* lblClient = plainLabel(QStringLiteral("lblClient"), QStringLiteral("Taxpayer:"), strip);
    auto* pnlClient = new NamePanel(strip);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setAccessibleName(QStringLiteral("Taxpayer"));
    QLabel* lblPortfolio = plainLabel(QStringLiteral("lblPortfolio"), QStringLiteral("Portfolio:"), strip);
    auto* pnlPortfolio = new NamePanel(strip);
    pnlPortfolio->setObjectName(QStringLiteral("pnlPortfolio"));
    pnlPortfolio->setAccessibleName(QStringLiteral("Portfolio"));
    layout->addWidget(lblClient);
    layout->addWidget(pnlClient, 1);
    layout->addSpacing(3 * M);
    layout->addWidget(lblPortfolio);
    layout->addWidget(pnlPortfolio, 1);
    return strip;
}

// Registers every hint with DialogHints, which reports texts through SetHelpBar. install() is
// called only after all hints are set.
void FrmMain::createHints()
{
    m_hints = new DialogHints(this, [this](const QString& text) { SetHelpBar(text); });
    for (const HintText& h : hintTexts) {
        auto* w = findChild<QWidget*>(text(h.control));
        Q_ASSERT(w);
        m_hints->set(w, text(h.text), h.onFocus ? DialogHints::FocusAndMouse : DialogHints::MouseOnly);
    }
    // This hint is worked out each time it is shown, from the current state of the mnuRecalcShares
    // mark.
    m_hints->set(
        findChild<QWidget*>(QStringLiteral("pnlTotalShares")),
        [this]() -> std::optional<QString> {
            return OptionMark(QStringLiteral("mnuRecalcShares"))
                ? QStringLiteral("This is the total number of shares in this Portfolio")
                : QStringLiteral("Click here to recalculate the number of shares");
        },
        DialogHints::MouseOnly);
    m_hints->set(
        m_helpBar,
        [this]() -> std::optional<QString> {
            // A different text is shown only when Ctrl is the sole modifier held.
            return m_hints->modifiers() == Qt::ControlModifier
                ? QStringLiteral("Quillon was designed and programmed by Martin Orvalle")
                : QStringLiteral("This is the Help Bar");
        },
        DialogHints::MouseOnly);
    m_hints->set(m_background, QStringLiteral("Quillon. ") + App::legalCopyright(), DialogHints::MouseOnly);
    // Each transaction-type radio button under CSoptDisplayTrans gets a hint on focus only.
    for (QRadioButton* option : m_pnlSecDisplay->findChild<QWidget*>(QStringLiteral("CSoptDisplayTrans"))
                                    ->findChildren<QRadioButton*>()) {
        m_hints->set(option, QStringLiteral("Click on the Type of Transaction you would like displayed"),
                     DialogHints::FocusOnly);
    }
    m_hints->install();
}

// What each menu item runs, in one place. An item whose procedure comes later stays disabled until
// its line is added here (procedures of the core and of this subsystem) or its subsystem connects it
// through MainCommands.
void FrmMain::connectCommands()
{
    // This window's own procedures, as member function pointers wrapped into commands below.
    const std::pair<const char*, void (FrmMain::*)()> own[] = {
        { "mnuFileExit", &FrmMain::mnuFileExit_Click },
        { "mnuShowToolbar", &FrmMain::ToggleToolBar },
        { "mnuShowToolTips", &FrmMain::mnuShowToolTips_Click },
        { "mnuHelpBar", &FrmMain::ToggleHelpBar },
        { "mnuOpenOnlyPort", &FrmMain::mnuOpenOnlyPort_Click },
        { "mnuRecalcShares", &FrmMain::mnuRecalcShares_Click },
        { "mnuHelpContents", &FrmMain::mnuHelpContents_Click },
        { "mnuHelpOnHelp", &FrmMain::mnuHelpOnHelp_Click },
        { "mnuAbout", &FrmMain::mnuAbout_Click },
    };
    for (const auto& [item, procedure] : own) {
        // The init-capture copies the pointer, since structured bindings cannot be captured by a
        // lambda before C++20.
        m_commands.insert(text(item), [this, procedure = procedure] { (this->*procedure)(); });
    }
    // Free procedures from the core, stored as they are.
    const std::pair<const char*, void (*)()> procedures[] = {
        { "mnuFileLocate", &RunDlgFileLoc },  { "mnuFileCompress", &ShowCompress },
        { "mnuFileRepair", &ShowRepair },     { "mnuBackupTP", &BackupToDisk },
        { "mnuRestoreTP", &RestoreFromDisk }, { "mnuDelBackups", &ShowDelBackups },
    };
    for (const auto& [item, procedure] : procedures) {
        m_commands.insert(text(item), procedure);
    }
    // The table is now complete, so every control in m_runs can get its enabled state.
    refreshCommands();
}

// Recomputes the enabled state of every control in m_runs: menu items, toolbar buttons and
// security-panel buttons.
void FrmMain::refreshCommands()
{
    for (auto it = m_runs.constBegin(); it != m_runs.constEnd(); ++it) {
        applyEnabled(it.key());
    }
}

// This file's own table wins over MainCommands for the same item; an item found in neither gives
// an empty function, which callers treat as "no command".
std::function<void()> FrmMain::commandOf(const QString& item) const
{
    const auto it = m_commands.constFind(item);
    if (it != m_commands.constEnd()) {
        return it.value();
    }
    const MainCommands::Handler* handler = MainCommands::Find(item);
    return handler ? *handler : std::function<void()>();
}

// Both conditions must hold. Example: the toolbar's "Help" maps to mnuHelpContents, which is in
// m_commands, so it is enabled; mnuModEntireSell stays disabled while m_allowed holds false for
// it, even if MainCommands has its command.
void FrmMain::applyEnabled(const QString& name)
{
    const bool enabled = m_allowed.value(name, true) && bool(commandOf(m_runs.value(name)));
    QObject* c = control(name);
    if (auto* a = qobject_cast<QAction*>(c)) {
        a->setEnabled(enabled);
    } else if (auto* w = qobject_cast<QWidget*>(c)) {
        w->setEnabled(enabled);
    }
}

// The window's own object name returns the window. Otherwise the search runs through all
// descendants, which finds menu actions too; an empty or unknown name throws Err::ItemNotFound.
QObject* FrmMain::control(const QString& name) const
{
    if (name == objectName()) {
        return const_cast<FrmMain*>(this);
    }
    QObject* c = name.isEmpty() ? nullptr : findChild<QObject*>(name);
    if (!c) {
        throwError(Err::ItemNotFound, QStringLiteral("The main window has no control '%1'.").arg(name));
    }
    return c;
}

// Also throws Err::ItemNotFound when the named control exists but is not an action, such as a menu
// or a panel.
QAction* FrmMain::action(const QString& name) const
{
    auto* a = qobject_cast<QAction*>(control(name));
    if (!a) {
        throwError(Err::ItemNotFound, QStringLiteral("'%1' is no menu item of the main window.").arg(name));
    }
    return a;
}

// The hourglass stays on only for the length of this call.
void FrmMain::LoadMain()
{
    HourglassGuard hourglass;
    SetHelpBar(QStringLiteral("Welcome to Quillon!"));
    setCursor(Qt::ArrowCursor);
}

void FrmMain::SetHelpFile(const QString& path)
{
    m_helpFile = path;
}

// The window cannot be made smaller than its layout needs, so no size is ever refused and there is
// no earlier size to go back to: laying out is all that is left to do.
void FrmMain::RecordSizeAndLayout()
{
    // Activates the layout first so ResizeSecControls places the help bar against current sizes.
    m_background->layout()->activate();
    ResizeSecControls();
}

// Without a primary screen the window is shown at its current size and place.
void FrmMain::Show()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Example: 1000x680 on a 1280x720 work area stays as it is; on 800x600 it shrinks to
        // 800x600, unless the minimum size hint is larger, which then wins.
        resize(size().boundedTo(available.size()).expandedTo(minimumSizeHint()));
        move(available.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// Throws through action() when the item is unknown or not a menu item.
bool FrmMain::OptionMark(const QString& item) const
{
    return action(item)->isChecked();
}

void FrmMain::SetOptionMark(const QString& item, bool checked)
{
    action(item)->setChecked(checked);
}

// Run by RunCommand after the menu lambda has undone Qt's toggle, so this flip is the only one.
void FrmMain::ToggleToolBar()
{
    SetOptionMark(QStringLiteral("mnuShowToolbar"), !OptionMark(QStringLiteral("mnuShowToolbar")));
    applyToolBar();
}

void FrmMain::ToggleHelpBar()
{
    SetOptionMark(QStringLiteral("mnuHelpBar"), !OptionMark(QStringLiteral("mnuHelpBar")));
    applyHelpBar();
}

void FrmMain::applyToolBar()
{
    m_pnlToolbar->setVisible(OptionMark(QStringLiteral("mnuShowToolbar")));
    // Lets the visibility change be processed before the layout is redone.
    DoEvents();
    RecordSizeAndLayout();
}

void FrmMain::applyHelpBar()
{
    m_helpBar->setVisible(OptionMark(QStringLiteral("mnuHelpBar")));
    DoEvents();
    RecordSizeAndLayout();
}

// Reserves room for the help bar at the bottom of the layout when the bar is on, and places the
// bar over the bottom edge. Nothing is done while the window is minimized.
void FrmMain::ResizeSecControls()
{
    if (isMinimized()) {
        return;
    }
    // The help bar lies along the bottom edge; while it is switched on the panels keep clear of it,
    // while it is off a running gauge shows over the bottom of the panels.
    const int barHeight = m_helpBar->sizeHint().height();
    const int reserve = OptionMark(QStringLiteral("mnuHelpBar")) ? barHeight : 0;
    QLayout* layout = m_background->layout();
    // The layout is redone only when the reserve changes, not on every resize.
    if (layout->contentsMargins().bottom() != reserve) {
        layout->setContentsMargins(0, 0, 0, reserve);
        layout->activate();
    }
    m_helpBar->setGeometry(0, m_background->height() - barHeight, m_background->width(), barHeight);
    // Raising keeps the bar above the panels when it overlaps them, as the gauge does while the
    // bar is off.
    m_helpBar->raise();
    m_pnlSecDisplay->placeFilterList();
}

// A menu is hidden through its entry in the menu bar. The security list is shown or hidden
// together with its captioned frame, and the list takes focus when shown unless a visible widget
// already has it.
void FrmMain::SetControlVisible(const QString& name, bool visible)
{
    QObject* c = control(name);
    if (auto* menu = qobject_cast<QMenu*>(c)) {
        menu->menuAction()->setVisible(visible);
    } else if (auto* a = qobject_cast<QAction*>(c)) {
        a->setVisible(visible);
    } else if (auto* w = qobject_cast<QWidget*>(c)) {
        if (w == m_secList) {
            w = w->parentWidget(); // the grid with its caption
        }
        w->setVisible(visible);
        // A portfolio just opened, however it was opened, is worked on from its list.
        if (c == m_secList && visible && !(focusWidget() && focusWidget()->isVisible())) {
            m_secList->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Controls in m_runs go through m_allowed, so enabling one still leaves it disabled while its item
// has no command. Menus use their menu-bar entry, and everything else goes to Forms::SetEnabled.
void FrmMain::SetControlEnabled(const QString& name, bool enabled)
{
    QObject* c = control(name);
    if (m_runs.contains(name)) {
        m_allowed.insert(name, enabled);
        applyEnabled(name);
    } else if (auto* menu = qobject_cast<QMenu*>(c)) {
        menu->menuAction()->setEnabled(enabled);
    } else {
        Forms::SetEnabled(c, enabled);
    }
}

void FrmMain::SetControlCaption(const QString& name, const QString& caption)
{
    Forms::SetCaption(control(name), caption);
}

// Closes the three grids' data sources, which the constructor created under these names.
void FrmMain::CloseDataSources()
{
    for (const char* name : { "dcSecList", "dcBlocks", "dcTransactions" }) {
        findChild<DataSource*>(text(name))->Close();
    }
}

// These members forward to the free procedures of the same names.
void FrmMain::ShowSecList()
{
    ::ShowSecList();
}

void FrmMain::HideSecList()
{
    ::HideSecList();
}

void FrmMain::HideSecDisplay()
{
    ::HideSecDisplay();
}

void FrmMain::SetHelpBar(const QString& text)
{
    m_helpBar->setText(text);
}

QString FrmMain::HelpBarCaption() const
{
    return m_helpBar->text();
}

// Resets the gauge to 0 with its percent shown. When the help bar option is off, the bar is shown
// just for the gauge, over the bottom of the panels; StopHelpBarGauge hides it again.
void FrmMain::StartHelpBarGauge()
{
    m_helpBar->setFloodPercent(0);
    m_helpBar->setFloodShowPct(true);
    m_helpBar->setFloodType(1);
    m_helpBar->setTextColor(Qt::black);
    m_helpBar->raise();
    if (!OptionMark(QStringLiteral("mnuHelpBar"))) {
        m_helpBar->show();
    }
    DoEvents();
}

namespace {

// From 49 percent up the text turns yellow; only StartHelpBarGauge and StopHelpBarGauge set it
// back to black.
void colourFromHalfway(HelpBar* bar)
{
    if (bar->floodPercent() >= 49) {
        bar->setTextColor(Qt::yellow);
    }
}

} // namespace

// Values above 100 are capped: 120 shows as 100. There is no lower bound.
void FrmMain::GaugePercent(float percent)
{
    m_helpBar->setFloodPercent(std::min(percent, 100.0f));
    colourFromHalfway(m_helpBar);
    DoEvents();
}

// Adds to the bar's current percent with the same cap: at 95, a step of 10 gives 100.
void FrmMain::GaugePercentAdd(float step)
{
    m_helpBar->setFloodPercent(std::min(float(m_helpBar->floodPercent()) + step, 100.0f));
    colourFromHalfway(m_helpBar);
    DoEvents();
}

// Undoes StartHelpBarGauge; the bar stays visible when its option is on.
void FrmMain::StopHelpBarGauge()
{
    m_helpBar->setFloodShowPct(false);
    m_helpBar->setFloodPercent(0);
    m_helpBar->setFloodType(0);
    if (!OptionMark(QStringLiteral("mnuHelpBar"))) {
        m_helpBar->hide();
    }
    m_helpBar->setTextColor(Qt::black);
}

void FrmMain::UpdateCurrClient(const QString& fileName, const QString& clientCode)
{
    ::UpdateCurrClient(fileName, clientCode);
}

void FrmMain::UpdateCurrPort(const QString& portName)
{
    ::UpdateCurrPort(portName);
}

QString FrmMain::GetCurrClientInfo(const QString& key) const
{
    return ::GetCurrClientInfo(key);
}

QString FrmMain::GetCurrPortInfo(const QString& key) const
{
    return ::GetCurrPortInfo(key);
}

QString FrmMain::GetCurrClientDBName() const
{
    return ::GetCurrClientDBName();
}

// Runs an item's command unless another command is still running; items with no command are
// ignored. The rollback clears m_busy even when the command throws, and ErrorExit is given a
// location such as "mnuAbout_Click". A close asked for during the command is carried out after it.
void FrmMain::RunCommand(const QString& item)
{
    if (m_busy) {
        return;
    }
    const std::function<void()> command = commandOf(item);
    if (!command) {
        return;
    }
    {
        const QScopedValueRollback<bool> busy(m_busy, true);
        const QByteArray location = (item + QStringLiteral("_Click")).toLatin1();
        try {
            command();
        } catch (...) {
            ErrorExit(location.constData());
        }
    }
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

// Runs the command of every toolButtons entry whose key matches; the table has one entry per key.
// Unlike RunCommand, an exception here lets ErrorExit decide whether to go on.
void FrmMain::tbMain_ButtonClick(const QString& key)
{
    if (m_busy) {
        return;
    }
    {
        const QScopedValueRollback<bool> busy(m_busy, true);
        for (const ToolButton& b : toolButtons) {
            if (key != QLatin1String(b.key)) {
                continue;
            }
            const std::function<void()> command = commandOf(text(b.item));
            if (!command) {
                continue;
            }
            // A recoverable error is passed over and the dispatch goes on; an error that ends the
            // program ends the dispatch too.
            try {
                command();
            } catch (...) {
                if (!ErrorExit("tbMain_ButtonClick")) {
                    return;
                }
            }
        }
    }
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

// On a real close, the thank-you text and hourglass are shown and ExitProgram runs before the
// event is accepted.
void FrmMain::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of a command would end the program under its feet: the window closes
    // once the command is done.
    if (m_busy) {
        m_closePending = true;
        event->ignore();
        return;
    }
    SetHelpBar(thankYou);
    ui().setMousePointer(MousePointer::Hourglass);
    ExitProgram();
    event->accept();
}

// Never swallows an event; it only reacts to the background's resizes.
bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_background && event->type() == QEvent::Resize) {
        ResizeSecControls();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Runs inside RunCommand or tbMain_ButtonClick, so m_busy is set and close() only marks
// m_closePending; the window then closes once the command returns.
void FrmMain::mnuFileExit_Click()
{
    ui().setMousePointer(MousePointer::Hourglass);
    SetHelpBar(thankYou);
    close();
}

void FrmMain::mnuShowToolTips_Click()
{
    SetOptionMark(QStringLiteral("mnuShowToolTips"), !OptionMark(QStringLiteral("mnuShowToolTips")));
}

void FrmMain::mnuOpenOnlyPort_Click()
{
    SetOptionMark(QStringLiteral("mnuOpenOnlyPort"), !OptionMark(QStringLiteral("mnuOpenOnlyPort")));
}

void FrmMain::mnuRecalcShares_Click()
{
    SetOptionMark(QStringLiteral("mnuRecalcShares"), !OptionMark(QStringLiteral("mnuRecalcShares")));
}

void FrmMain::mnuHelpContents_Click()
{
    // Always rebuilt from the program's folder and name with ".HLP", replacing any path given to
    // SetHelpFile.
    m_helpFile = App::path() + QLatin1Char('/') + App::exeName() + QStringLiteral(".HLP");
    if (!QFile::exists(m_helpFile)) {
        MsgBox(QStringLiteral("The help file ") + m_helpFile + QStringLiteral(" could not be found."),
               vbOKOnly + vbExclamation, QStringLiteral("Help"));
        return;
    }
    m_helpViewer = HelpViewer::of(this);
    m_helpViewer->showContents(m_helpFile);
}

void FrmMain::mnuHelpOnHelp_Click()
{
    m_helpViewer = HelpViewer::of(this);
    m_helpViewer->showHelpOnHelp();
}

// Shown modally, then unloaded once it is dismissed.
void FrmMain::mnuAbout_Click()
{
    Forms::ShowModal(dlgAboutForm::form);
    Forms::Unload(dlgAboutForm::form);
}

// The security list's handlers: a click, Enter or Space selects the row's security.
void FrmMain::connectSecurityList()
{
    // The constructor stored a DataGrid here, which makes this cast valid.
    auto* secList = static_cast<DataGrid*>(m_secList);
    connect(secList, &DataGrid::clickedRow, this, [this](int row) { SSdgSecList_Choose(row); });
    connect(secList, &DataGrid::enteredRow, this, [this](int row) { SSdgSecList_Choose(row); });
}

// A negative row leaves the current row as it is, but the selection still runs. An LqError while
// moving the row is reported and ends the choice; other exceptions pass to the caller.
void FrmMain::SSdgSecList_Choose(int row)
{
    try {
        if (row >= 0) {
            dcSecList().setCurrentRow(row);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SSdgSecList_Click");
        return;
    }
    SecList_Select();
}
