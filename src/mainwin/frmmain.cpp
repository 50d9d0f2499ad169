#include "mainwin/frmmain.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/errhndlr.h"
#include "core/maintenance/bkuprest.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/delbckup.h"
#include "core/shell/f_fileloc.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/db_sec.h"
#include "mainwin/dlgaboutform.h"
#include "mainwin/helpbar.h"
#include "mainwin/helpviewer.h"
#include "mainwin/main_dcs.h"
#include "mainwin/maincommands.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The margin between the panels.
constexpr int M = 6;

struct TopMenu
{
    const char* name;
    const char* caption;
};

const TopMenu topMenus[] = {
    { "mnuFile", "&File" },         { "mnuTaxpayer", "&Taxpayer" }, { "mnuPortfolio", "&Portfolio" },
    { "mnuSecurity", "&Security" }, { "mnuActions", "&Actions" },   { "mnuReports", "&Reports" },
    { "mnuOptions", "&Options" },   { "mnuHelp", "&Help" },
};

// A null caption is a separator.
struct MenuItem
{
    const char* menu;
    const char* name;
    const char* caption;
};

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

const char* const optionItems[]
    = { "mnuShowToolbar", "mnuShowToolTips", "mnuHelpBar", "mnuOpenOnlyPort", "mnuRecalcShares" };

// Enabled by the selected transaction only.
const char* const modifyEntireItems[] = { "mnuModEntireSell", "mnuModEntSplit", "mnuModEntSDiv" };

struct ToolButton
{
    const char* key;
    const char* tip;
    const char* item;
    const char* icon;
    QStyle::StandardPixmap fallback;
};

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

struct ActionButton
{
    const char* name;
    const char* caption;
    const char* item;
};

const ActionButton actionButtons[] = {
    { "btnBuy", "Buy", "mnuBuyShares" },
    { "btnReinvest", "Reinvest", "mnuReinvest" },
    { "btnSell", "Sell", "mnuSellShares" },
    { "btnSplit", "Split", "mnuStockSplit" },
    { "btnDividend", "Stock Dividend", "mnuStockDividend" },
    { "btnAdjust", "Adjust", "mnuAdjustBlock" },
    { "btnRollback", "Rollback", "mnuRollback" },
};

struct HintText
{
    const char* control;
    const char* text;
    bool onFocus;
};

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

const char* const filterItems[]
    = { "A&ll", "&Buy", "&Reinvestment", "&Sell", "S&tock Split", "Stock &Dividend", "&Adjustment" };

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

const QString thankYou = QStringLiteral("Thank you for using the Orvalle Tax Software - Quillon");

// A name panel: a sunken one-line field that shows a name as plain text, with an ellipsis when the
// name is wider than the panel, and the whole name as its tool tip.
class NamePanel : public QLabel
{
public:
    explicit NamePanel(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(120);
        setIndent(4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawFrame(&p);
        const QRect area = contentsRect().adjusted(indent(), 0, -indent(), 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        setToolTip(shown == text() ? QString() : text());
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
};

QLabel* plainLabel(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A data-bound grid under its caption. The grid carries the control name and shows its data
// source's rows; the caption is the grid's title.
QWidget* captionedGrid(const QString& name, const QString& caption, DataSource* source,
                       DataGrid::Cursor cursor, DataGrid** grid)
{
    auto* view = new DataGrid;
    view->setObjectName(name);
    view->setDataSource(source, cursor);
    view->setMinimumHeight(80);
    *grid = view;
    return view->captioned(caption);
}

void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

FrmMain::FrmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(App::title());
    createMenus();

    m_background = new QWidget(this);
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
    new DataSource(QStringLiteral("dcBlocks"), blocksColumns(), this);
    new DataSource(QStringLiteral("dcTransactions"), transactionsColumns(), this);
    DataGrid* secList = nullptr;
    QWidget* secListFrame = captionedGrid(QStringLiteral("SSdgSecList"), QStringLiteral("Security List"),
                                          dcSecList, DataGrid::Cursor::ChoosesRecord, &secList);
    secList->setChoosesOnKeys(true);
    secList->horizontalHeader()->resizeSection(0, fontMetrics().averageCharWidth() * 10);
    m_secList = secList;
    secListFrame->setFixedWidth(210);
    keepPlaceWhenHidden(secListFrame);
    secListFrame->hide();
    body->addWidget(secListFrame);
    body->addWidget(createSecDisplay(), 1);
    layout->addLayout(body, 1);

    setTabOrder(m_secList, findChild<QWidget*>(QStringLiteral("txtSecName")));

    m_helpBar = new HelpBar(m_background);
    m_helpBar->setObjectName(QStringLiteral("pnlHelpBar"));
    m_helpBar->setText(QStringLiteral("Welcome to Quillon"));
    m_background->installEventFilter(this);

    createHints();
    connectCommands();
    connectSecurityPanel();
    resize(1000, 680);
    LoadMain();
}

FrmMain::~FrmMain()
{
    if (isMainWindowLoaded() && &frmMain() == this) {
        setMainWindow(nullptr);
    }
}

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
        QAction* a = i.caption ? menu->addAction(text(i.caption)) : menu->addSeparator();
        a->setObjectName(name);
        if (!i.caption) {
            continue;
        }
        a->setMenuRole(QAction::NoRole);
        m_runs.insert(name, name);
        connect(a, &QAction::triggered, this, [this, a, name] {
            // Each option item's procedure reverses its own mark; Qt has reversed it already.
            if (a->isCheckable()) {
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
    for (const char* item : modifyEntireItems) {
        m_allowed.insert(text(item), false);
    }
}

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

QWidget* FrmMain::createSecDisplay()
{
    m_pnlSecDisplay = new QFrame(m_background);
    QFrame* panel = m_pnlSecDisplay;
    panel->setObjectName(QStringLiteral("pnlSecDisplay"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    keepPlaceWhenHidden(panel);
    panel->hide();
    panel->installEventFilter(this);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(M);
    auto* txtSecName = new QLineEdit(panel);
    txtSecName->setObjectName(QStringLiteral("txtSecName"));
    txtSecName->setMinimumWidth(220);
    auto* txtSecCusip = new QLineEdit(panel);
    txtSecCusip->setObjectName(QStringLiteral("txtSecCusip"));
    txtSecCusip->setMaxLength(15);
    txtSecCusip->setMinimumWidth(120);
    auto* txt2ndLine = new QLineEdit(panel);
    txt2ndLine->setObjectName(QStringLiteral("txt2ndLine"));
    QLabel* lblSecName = plainLabel(QStringLiteral("lblSecName"), QStringLiteral("Name:"), panel);
    QLabel* lblSecCusip = plainLabel(QStringLiteral("lblSecCusip"), QStringLiteral("Cusip:"), panel);
    QLabel* lblOptLine = plainLabel(QStringLiteral("lblOptLine"), QStringLiteral("Optional Line:"), panel);
    lblSecName->setBuddy(txtSecName);
    lblSecCusip->setBuddy(txtSecCusip);
    lblOptLine->setBuddy(txt2ndLine);
    fields->addWidget(lblSecName, 0, 0);
    fields->addWidget(txtSecName, 0, 1);
    fields->addWidget(lblSecCusip, 0, 2);
    fields->addWidget(txtSecCusip, 0, 3);
    fields->addWidget(lblOptLine, 1, 0);
    fields->addWidget(txt2ndLine, 1, 1, 1, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 2);

    auto* shares = new QHBoxLayout;
    shares->setSpacing(M);
    QLabel* lblTotalShares
        = plainLabel(QStringLiteral("lblTotalShares"), QStringLiteral("Total Shares:"), panel);
    auto* pnlTotalShares = new NamePanel(panel);
    pnlTotalShares->setObjectName(QStringLiteral("pnlTotalShares"));
    pnlTotalShares->setMinimumWidth(140);
    pnlTotalShares->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QLabel* lblDisplay
        = plainLabel(QStringLiteral("lblDisplay"), QStringLiteral("Display Transaction Type:"), panel);
    QLabel* lblDisplayTrans = plainLabel(QStringLiteral("lblDisplayTrans"), QStringLiteral("All"), panel);
    lblDisplayTrans->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Stock Dividend")));
    QFont bold = lblDisplayTrans->font();
    bold.setBold(true);
    lblDisplayTrans->setFont(bold);
    auto* btnTransSelect = new QToolButton(panel);
    btnTransSelect->setText(QStringLiteral("..."));
    btnTransSelect->setObjectName(QStringLiteral("btnTransSelect"));
    btnTransSelect->setAccessibleName(QStringLiteral("Select the type of transaction to display"));
    btnTransSelect->setFocusPolicy(Qt::StrongFocus);
    connect(btnTransSelect, &QToolButton::clicked, this, [this] { btnTransSelect_Click(); });
    QLabel* lblSellMethod = plainLabel(QStringLiteral("lblSellMethod"), QStringLiteral("Sell Method"), panel);
    lblSellMethod->hide();
    shares->addWidget(lblTotalShares);
    shares->addWidget(pnlTotalShares);
    shares->addStretch(1);
    shares->addWidget(lblDisplay);
    shares->addWidget(lblDisplayTrans);
    shares->addWidget(btnTransSelect);

    auto* grids = new QHBoxLayout;
    grids->setSpacing(M);
    DataGrid* blocks = nullptr;
    DataGrid* transactions = nullptr;
    QWidget* blocksFrame = captionedGrid(QStringLiteral("SSdgBlocks"), QStringLiteral("Block List"),
                                         findChild<DataSource*>(QStringLiteral("dcBlocks")),
                                         DataGrid::Cursor::ChoosesRecord, &blocks);
    blocks->setChoosesOnKeys(true);
    blocksFrame->setFixedWidth(170);
    QWidget* transFrame
        = captionedGrid(QStringLiteral("SSdgTransactions"), QStringLiteral("Transaction List"),
                        findChild<DataSource*>(QStringLiteral("dcTransactions")),
                        DataGrid::Cursor::MovesRecord, &transactions);
    // Wide enough for the longest texts the columns show, so that the grid rarely needs scrolling.
    auto widthOf = [this](const char* sample) {
        return fontMetrics().horizontalAdvance(QLatin1String(sample)) + 16;
    };
    QHeaderView* header = transactions->horizontalHeader();
    header->resizeSection(0, widthOf("00/00/0000"));
    header->resizeSection(1, widthOf("Stock Div. (10 per 100)"));
    header->resizeSection(2, widthOf("-00000.00000"));
    for (int c = 3; c <= 5; ++c) {
        header->resizeSection(c, widthOf("($000,000.00)"));
    }
    grids->addWidget(blocksFrame);
    grids->addWidget(transFrame, 1);

    auto* pnlSecButtons = new QFrame(panel);
    pnlSecButtons->setObjectName(QStringLiteral("pnlSecButtons"));
    auto* buttons = new QHBoxLayout(pnlSecButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(M);
    for (const ActionButton& b : actionButtons) {
        auto* button = new QPushButton(text(b.caption), pnlSecButtons);
        const QString name = text(b.name);
        button->setObjectName(name);
        button->setAutoDefault(false);
        m_runs.insert(name, text(b.item));
        const QString item = text(b.item);
        connect(button, &QPushButton::clicked, this, [this, item] { RunCommand(item); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(M + 2, M + 2, M + 2, M + 2);
    layout->setSpacing(M);
    layout->addLayout(fields);
    layout->addLayout(shares);
    layout->addLayout(grids, 1);
    layout->addWidget(pnlSecButtons);

    // The filter list drops down over the transactions grid when the "..." button asks for it.
    auto* filter = new QFrame(panel);
    filter->setObjectName(QStringLiteral("CSoptDisplayTrans"));
    filter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    filter->setAutoFillBackground(true);
    auto* filterLayout = new QVBoxLayout(filter);
    filterLayout->setContentsMargins(M, M, M, M);
    for (int i = 0; i < int(std::size(filterItems)); ++i) {
        auto* option = new QRadioButton(text(filterItems[i]), filter);
        option->setProperty("Index", i);
        option->setChecked(i == 0);
        filterLayout->addWidget(option);
    }
    filter->adjustSize();
    filter->hide();
    m_filterList = filter;

    setTabOrder(txtSecName, txtSecCusip);
    setTabOrder(txtSecCusip, txt2ndLine);
    setTabOrder(txt2ndLine, btnTransSelect);
    setTabOrder(btnTransSelect, blocks);
    setTabOrder(blocks, transactions);
    QWidget* previous = transactions;
    for (QPushButton* button : pnlSecButtons->findChildren<QPushButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }
    return panel;
}

void FrmMain::createHints()
{
    m_hints = new DialogHints(this, [this](const QString& text) { SetHelpBar(text); });
    for (const HintText& h : hintTexts) {
        auto* w = findChild<QWidget*>(text(h.control));
        Q_ASSERT(w);
        m_hints->set(w, text(h.text), h.onFocus ? DialogHints::FocusAndMouse : DialogHints::MouseOnly);
    }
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
            return m_hints->modifiers() == Qt::ControlModifier
                ? QStringLiteral("Quillon was designed and programmed by Martin Orvalle")
                : QStringLiteral("This is the Help Bar");
        },
        DialogHints::MouseOnly);
    m_hints->set(m_background, QStringLiteral("Quillon. ") + App::legalCopyright(), DialogHints::MouseOnly);
    for (QRadioButton* option : m_filterList->findChildren<QRadioButton*>()) {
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
        m_commands.insert(text(item), [this, procedure = procedure] { (this->*procedure)(); });
    }
    const std::pair<const char*, void (*)()> procedures[] = {
        { "mnuFileLocate", &RunDlgFileLoc },  { "mnuFileCompress", &ShowCompress },
        { "mnuFileRepair", &ShowRepair },     { "mnuBackupTP", &BackupToDisk },
        { "mnuRestoreTP", &RestoreFromDisk }, { "mnuDelBackups", &ShowDelBackups },
    };
    for (const auto& [item, procedure] : procedures) {
        m_commands.insert(text(item), procedure);
    }
    refreshCommands();
}

void FrmMain::refreshCommands()
{
    for (auto it = m_runs.constBegin(); it != m_runs.constEnd(); ++it) {
        applyEnabled(it.key());
    }
}

std::function<void()> FrmMain::commandOf(const QString& item) const
{
    const auto it = m_commands.constFind(item);
    if (it != m_commands.constEnd()) {
        return it.value();
    }
    const MainCommands::Handler* handler = MainCommands::Find(item);
    return handler ? *handler : std::function<void()>();
}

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

QAction* FrmMain::action(const QString& name) const
{
    auto* a = qobject_cast<QAction*>(control(name));
    if (!a) {
        throwError(Err::ItemNotFound, QStringLiteral("'%1' is no menu item of the main window.").arg(name));
    }
    return a;
}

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
    m_background->layout()->activate();
    ResizeSecControls();
}

void FrmMain::Show()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(size().boundedTo(available.size()).expandedTo(minimumSizeHint()));
        move(available.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

bool FrmMain::OptionMark(const QString& item) const
{
    return action(item)->isChecked();
}

void FrmMain::SetOptionMark(const QString& item, bool checked)
{
    action(item)->setChecked(checked);
}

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
    DoEvents();
    RecordSizeAndLayout();
}

void FrmMain::applyHelpBar()
{
    m_helpBar->setVisible(OptionMark(QStringLiteral("mnuHelpBar")));
    DoEvents();
    RecordSizeAndLayout();
}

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
    if (layout->contentsMargins().bottom() != reserve) {
        layout->setContentsMargins(0, 0, 0, reserve);
        layout->activate();
    }
    m_helpBar->setGeometry(0, m_background->height() - barHeight, m_background->width(), barHeight);
    m_helpBar->raise();

    // The filter list hangs below its button, its right edge on the transactions grid's.
    const auto* button = m_pnlSecDisplay->findChild<QWidget*>(QStringLiteral("btnTransSelect"));
    const auto* grid = m_pnlSecDisplay->findChild<QWidget*>(QStringLiteral("SSdgTransactions"));
    const QPoint below = button->mapTo(m_pnlSecDisplay, QPoint(0, button->height() + 2));
    const int right = grid->mapTo(m_pnlSecDisplay, QPoint(grid->width(), 0)).x();
    m_filterList->adjustSize();
    m_filterList->move(std::max(0, right - m_filterList->width()), below.y());
}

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
        if (w == m_pnlSecDisplay && !visible) {
            m_filterList->hide();
        }
        w->setVisible(visible);
    }
}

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

void FrmMain::CloseDataSources()
{
    for (const char* name : { "dcSecList", "dcBlocks", "dcTransactions" }) {
        findChild<DataSource*>(text(name))->Close();
    }
}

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

void colourFromHalfway(HelpBar* bar)
{
    if (bar->floodPercent() >= 49) {
        bar->setTextColor(Qt::yellow);
    }
}

} // namespace

void FrmMain::GaugePercent(float percent)
{
    m_helpBar->setFloodPercent(std::min(percent, 100.0f));
    colourFromHalfway(m_helpBar);
    DoEvents();
}

void FrmMain::GaugePercentAdd(float step)
{
    m_helpBar->setFloodPercent(std::min(float(m_helpBar->floodPercent()) + step, 100.0f));
    colourFromHalfway(m_helpBar);
    DoEvents();
}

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

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_background || watched == m_pnlSecDisplay) && event->type() == QEvent::Resize) {
        ResizeSecControls();
    }
    if (securityPanelEvent(watched, event)) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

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

void FrmMain::mnuAbout_Click()
{
    Forms::ShowModal(dlgAboutForm::form);
    Forms::Unload(dlgAboutForm::form);
}

void FrmMain::btnTransSelect_Click()
{
    m_filterList->setVisible(!m_filterList->isVisible());
    if (m_filterList->isVisible()) {
        ResizeSecControls();
        m_filterList->raise();
        // The keys choose in the list at once.
        for (QRadioButton* option : m_filterList->findChildren<QRadioButton*>()) {
            if (option->isChecked()) {
                option->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

namespace {

// Moving to another window, or into a menu, is no leaving of a control.
bool leavesWithinWindow(const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The handlers of the security list, the security panel and its grids. Each calls the procedure
// that does the work; the procedures report their own failures.
void FrmMain::connectSecurityPanel()
{
    auto* secList = static_cast<DataGrid*>(m_secList);
    connect(secList, &DataGrid::clickedRow, this, [this](int row) { SSdgSecList_Choose(row); });
    connect(secList, &DataGrid::enteredRow, this, [this](int row) { SSdgSecList_Choose(row); });
    auto* blocks = findChild<DataGrid*>(QStringLiteral("SSdgBlocks"));
    connect(blocks, &DataGrid::clickedRow, this, [this](int row) { SSdgBlocks_Choose(row); });
    connect(blocks, &DataGrid::enteredRow, this, [this](int row) { SSdgBlocks_Choose(row); });
    auto* transactions = findChild<DataGrid*>(QStringLiteral("SSdgTransactions"));
    // The Modify Entire items follow the row the user puts the cursor on, by a click or by the keys.
    connect(transactions, &DataGrid::clickedRow, this, [this] { SSdgTransactions_Click(); });
    connect(transactions, &DataGrid::cursorMoved, this, [this] { SSdgTransactions_Click(); });
    connect(transactions, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand(QStringLiteral("mnuModifyTrans")); });
    for (QRadioButton* option : m_filterList->findChildren<QRadioButton*>()) {
        connect(option, &QRadioButton::clicked, this, [] { SetDisplayTrans(); });
        option->installEventFilter(this);
    }
    auto* enterMovesOn = new EnterMovesOn(this);
    for (QLineEdit* box : m_pnlSecDisplay->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        box->installEventFilter(this);
        enterMovesOn->watch(box);
    }
    transactions->installEventFilter(this);
    findChild<QWidget*>(QStringLiteral("pnlTotalShares"))->installEventFilter(this);
    // The filter list closes when the focus leaves it.
    // The list is the connection's context: the window may be part destroyed when its closing moves
    // the focus.
    QWidget* filterList = m_filterList;
    connect(qApp, &QApplication::focusChanged, filterList, [filterList](QWidget* old, QWidget* now) {
        if (old && filterList->isAncestorOf(old) && !(now && filterList->isAncestorOf(now))) {
            filterList->hide();
        }
    });
}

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

void FrmMain::SSdgBlocks_Choose(int row)
{
    try {
        if (row >= 0) {
            dcBlocks().setCurrentRow(row);
        }
        SetHelpBar(QStringLiteral("Loading Transactions"));
        const std::int16_t kind = DisplayTransIndex();
        UpdateTransInBlock(kind);
    } catch (const LqError& e) {
        ErrorExit(e, "SSdgBlocks_Click");
    }
}

void FrmMain::SSdgTransactions_Click()
{
    try {
        const DataSource& transactions = dcTransactions();
        const QString type
            = transactions.hasCurrent() ? transactions.Columns(1).toStringOrEmpty() : QString();
        SetControlEnabled(QStringLiteral("mnuModEntireSell"), type == QLatin1String("Sell"));
        SetControlEnabled(QStringLiteral("mnuModEntSplit"), type.contains(QLatin1String("Stock Split")));
        SetControlEnabled(QStringLiteral("mnuModEntSDiv"), type.contains(QLatin1String("Stock Div.")));
    } catch (const LqError& e) {
        ErrorExit(e, "SSdgTransactions_Click");
    }
}

// A box of the panel saves its text when it is left with a text other than the one last loaded.
void FrmMain::panelBox_LostFocus(QLineEdit* box)
{
    // Hiding the panel (closing the portfolio or the taxpayer, deleting the security or its last
    // block) takes the focus from the box: nothing is saved then, whatever the state still reads.
    if (State(STATE_QUERY) != SECOPEN || !box->isVisible()) {
        return;
    }
    const QString name = box->objectName();
    if (name == QLatin1String("txtSecName")) {
        if (box->text() != gsSecDispName) {
            UpdateSecName(gsCurrSecSymbol, box->text());
        }
    } else if (name == QLatin1String("txtSecCusip")) {
        if (box->text() != gsSecDispCusip) {
            UpdateSecCusip(gsCurrSecSymbol, box->text());
        }
    } else if (box->text() != gsSecDisp2ndLine) {
        if (box->text().size() >= 50) {
            box->setText(box->text().left(49));
        }
        UpdateSec2ndLine(GetCurrPortInfo(QStringLiteral("[Port Name]")), gsCurrSecSymbol, box->text());
    }
}

void FrmMain::pnlTotalShares_Click()
{
    const bool recalculating = OptionMark(QStringLiteral("mnuRecalcShares"));
    SetOptionMark(QStringLiteral("mnuRecalcShares"), true);
    UpdateSharesInSec();
    SetOptionMark(QStringLiteral("mnuRecalcShares"), recalculating);
}

bool FrmMain::securityPanelEvent(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && box->parentWidget() == m_pnlSecDisplay) {
        if (event->type() == QEvent::FocusOut && leavesWithinWindow(event)) {
            panelBox_LostFocus(box);
        }
        return false;
    }
    if (watched->objectName() == QLatin1String("SSdgTransactions") && event->type() == QEvent::FocusOut
        && leavesWithinWindow(event)) {
        SetControlEnabled(QStringLiteral("mnuModEntireSell"), false);
        return false;
    }
    if (watched->objectName() == QLatin1String("pnlTotalShares")
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pnlTotalShares_Click();
        return true;
    }
    auto* option = qobject_cast<QRadioButton*>(watched);
    if (option && option->parentWidget() == m_filterList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SetDisplayTrans();
            return true;
        }
        // The underlined letter of each item chooses it, upper or lower case alike, and applies it
        // at once, as the arrow keys do: the list never holds a kind the grid does not show.
        static const QString letters = QStringLiteral("LBRSTDA");
        const int index = key->text().size() == 1 ? int(letters.indexOf(key->text().toUpper())) : -1;
        if (index >= 0 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            for (QRadioButton* item : m_filterList->findChildren<QRadioButton*>()) {
                if (item->property("Index").toInt() == index) {
                    item->setChecked(true);
                }
            }
            SetDisplayTrans();
            return true;
        }
    }
    return false;
}
