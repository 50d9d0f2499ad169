/*
 * Builds the security panel widget: the name, CUSIP and optional-line boxes, the total-shares
 * panel, the transaction-kind label with its "..." button and drop-down radio list, the blocks and
 * transactions grids, and a row of action buttons. The controls carry the object names that the
 * secdisp procedures use to find them and to write their captions. The constructor lays everything
 * out and then calls connectHandlers. connectHandlers sends grid clicks and cursor moves to the
 * secdisp refreshers, and each action button runs its menu item through the m_runItem callback. An
 * event filter turns a box's focus-out into a save, a left click on the total shares into a
 * one-off recalculation, and keys in the filter list into choosing a kind.
 */
#include "mainwin/secpanel.h"

#include "core/dialogkit.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/state.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/db_sec.h"
#include "mainwin/mainparts.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The margin between the panels.
constexpr int M = 6;

// Each entry gives the button's object name, its caption and the menu item its click runs.
struct ActionButton
{
    const char* name;
    const char* caption;
    const char* item;
};

// The buttons are created in this order; actionButtons reports the same name and item pairs.
const ActionButton actionButtonList[] = {
    { "btnBuy", "Buy", "mnuBuyShares" },
    { "btnReinvest", "Reinvest", "mnuReinvest" },
    { "btnSell", "Sell", "mnuSellShares" },
    { "btnSplit", "Split", "mnuStockSplit" },
    { "btnDividend", "Stock Dividend", "mnuStockDividend" },
    { "btnAdjust", "Adjust", "mnuAdjustBlock" },
    { "btnRollback", "Rollback", "mnuRollback" },
};

// Position i is the kind index 0 to 6 that DisplayTransIndex returns. The letter after each & is
// the one in the "LBRSTDA" table in filterListKey; for example, "S&tock Split" is T at index 4.
const char* const filterItems[]
    = { "A&ll", "&Buy", "&Reinvestment", "&Sell", "S&tock Split", "Stock &Dividend", "&Adjustment" };

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Moving to another window, onto the menu bar or into a menu is no leaving of a control: the focus
// comes back to it when the menu closes.
bool leavesWithinWindow(const QEvent* event)
{
    // The cast assumes a focus event; the only callers pass FocusOut events.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::MenuBarFocusReason;
}

} // namespace

SecPanel::SecPanel(DataSource* blocks, DataSource* transactions, RunItem runItem, QWidget* parent)
    : QFrame(parent)
    , m_runItem(std::move(runItem))
{
    // ShowSecDisplay and HideSecDisplay find the panel by this object name.
    setObjectName(QStringLiteral("pnlSecDisplay"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    keepPlaceWhenHidden(this);
    // The panel starts hidden and only shows once ShowSecDisplay has filled it.
    hide();

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(M);
    auto* txtSecName = new QLineEdit(this);
    txtSecName->setObjectName(QStringLiteral("txtSecName"));
    txtSecName->setMinimumWidth(220);
    auto* txtSecCusip = new QLineEdit(this);
    txtSecCusip->setObjectName(QStringLiteral("txtSecCusip"));
    // This maximum of 15 holds only until the first load, because showInPanelBox sets maxLength
    // from the central field's size each time.
    txtSecCusip->setMaxLength(15);
    txtSecCusip->setMinimumWidth(120);
    auto* txt2ndLine = new QLineEdit(this);
    txt2ndLine->setObjectName(QStringLiteral("txt2ndLine"));
    QLabel* lblSecName = plainLabel(QStringLiteral("lblSecName"), QStringLiteral("Name:"), this);
    QLabel* lblSecCusip = plainLabel(QStringLiteral("lblSecCusip"), QStringLiteral("Cusip:"), this);
    QLabel* lblOptLine = plainLabel(QStringLiteral("lblOptLine"), QStringLiteral("Optional Line:"), this);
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
        = plainLabel(QStringLiteral("lblTotalShares"), QStringLiteral("Total Shares:"), this);
    auto* pnlTotalShares = new NamePanel(this);
    pnlTotalShares->setObjectName(QStringLiteral("pnlTotalShares"));
    pnlTotalShares->setMinimumWidth(140);
    pnlTotalShares->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The pointer is kept so that the event filter can recognise clicks on the total shares.
    m_totalShares = pnlTotalShares;
    QLabel* lblDisplay
        = plainLabel(QStringLiteral("lblDisplay"), QStringLiteral("Display Transaction Type:"), this);
    QLabel* lblDisplayTrans = plainLabel(QStringLiteral("lblDisplayTrans"), QStringLiteral("All"), this);
    // The label is sized once to the width of "Stock Dividend", so the row keeps its width when
    // SetDisplayTrans swaps the label text.
    lblDisplayTrans->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Stock Dividend")));
    QFont bold = lblDisplayTrans->font();
    bold.setBold(true);
    lblDisplayTrans->setFont(bold);
    m_transSelect = new QToolButton(this);
    m_transSelect->setText(QStringLiteral("..."));
    m_transSelect->setObjectName(QStringLiteral("btnTransSelect"));
    m_transSelect->setAccessibleName(QStringLiteral("Select the type of transaction to display"));
    m_transSelect->setFocusPolicy(Qt::StrongFocus);
    QLabel* lblSellMethod = plainLabel(QStringLiteral("lblSellMethod"), QStringLiteral("Sell Method"), this);
    // The label stays hidden; ShowSecDisplay writes the sell method code into its caption, so it
    // holds the code without showing it.
    lblSellMethod->hide();
    shares->addWidget(lblTotalShares);
    shares->addWidget(pnlTotalShares);
    shares->addStretch(1);
    shares->addWidget(lblDisplay);
    shares->addWidget(lblDisplayTrans);
    shares->addWidget(m_transSelect);

    auto* grids = new QHBoxLayout;
    grids->setSpacing(M);
    QWidget* blocksFrame = captionedGrid(QStringLiteral("SSdgBlocks"), QStringLiteral("Block List"), blocks,
                                         DataGrid::Cursor::ChoosesRecord, &m_blocks);
    // Moving through the blocks with the keys also chooses a block, which reloads its transactions
    // through SSdgBlocks_Choose.
    m_blocks->setChoosesOnKeys(true);
    blocksFrame->setFixedWidth(170);
    QWidget* transFrame
        = captionedGrid(QStringLiteral("SSdgTransactions"), QStringLiteral("Transaction List"), transactions,
                        DataGrid::Cursor::MovesRecord, &m_transactions);
    // Wide enough for the longest texts the columns show, so that the grid rarely needs scrolling.
    auto widthOf = [this](const char* sample) {
        return fontMetrics().horizontalAdvance(QLatin1String(sample)) + 16;
    };
    QHeaderView* header = m_transactions->horizontalHeader();
    // Column 0 is sized for a date, column 1 for the longest transaction type text, and column 2
    // for a signed share count with five decimals.
    header->resizeSection(0, widthOf("00/00/0000"));
    header->resizeSection(1, widthOf("Stock Div. (10 per 100)"));
    header->resizeSection(2, widthOf("-00000.00000"));
    for (int c = 3; c <= 5; ++c) {
        // Room for the usual amounts; a larger one, up to the largest a box takes, widens its column.
        m_transactions->fitColumnToValues(c, widthOf("($000,000.00)"));
    }
    // Every column shows at the panel's own width, the notes with room for a few words.
    m_transactions->fitShownColumns(fontMetrics().averageCharWidth() * 16, false);
    grids->addWidget(blocksFrame);
    grids->addWidget(transFrame, 1);

    auto* pnlSecButtons = new QFrame(this);
    pnlSecButtons->setObjectName(QStringLiteral("pnlSecButtons"));
    auto* buttons = new QHBoxLayout(pnlSecButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(M);
    for (const ActionButton& b : actionButtonList) {
        auto* button = new QPushButton(text(b.caption), pnlSecButtons);
        button->setObjectName(text(b.name));
        button->setAutoDefault(false);
        const QString item = text(b.item);
        // The item name is captured by value, so each button runs its own menu item however the
        // list outlives the loop.
        connect(button, &QPushButton::clicked, this, [this, item] { m_runItem(item); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(M + 2, M + 2, M + 2, M + 2);
    layout->setSpacing(M);
    layout->addLayout(fields);
    layout->addLayout(shares);
    layout->addLayout(grids, 1);
    layout->addWidget(pnlSecButtons);

    // The filter list is created after the layout and never added to it, so it floats over the
    // panel where placeFilterList puts it.
    m_filterList = createFilterList();

    setTabOrder(txtSecName, txtSecCusip);
    setTabOrder(txtSecCusip, txt2ndLine);
    setTabOrder(txt2ndLine, m_transSelect);
    setTabOrder(m_transSelect, m_blocks);
    setTabOrder(m_blocks, m_transactions);
    QWidget* previous = m_transactions;
    // The action buttons follow the transactions grid in the tab order, in the order findChildren
    // returns them.
    for (QPushButton* button : pnlSecButtons->findChildren<QPushButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }
    connectHandlers();
}

// The filter list drops down over the transactions grid when the "..." button asks for it.
QWidget* SecPanel::createFilterList()
{
    // As a child of the panel with no layout, the frame overlaps the other controls instead of
    // taking space.
    auto* filter = new QFrame(this);
    filter->setObjectName(QStringLiteral("CSoptDisplayTrans"));
    filter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    filter->setAutoFillBackground(true);
    auto* filterLayout = new QVBoxLayout(filter);
    filterLayout->setContentsMargins(M, M, M, M);
    for (int i = 0; i < int(std::size(filterItems)); ++i) {
        auto* option = new QRadioButton(text(filterItems[i]), filter);
        // The secdisp functions find the radio buttons by this Index property, and the first one
        // starts checked to match the "All" label.
        option->setProperty("Index", i);
        option->setChecked(i == 0);
        filterLayout->addWidget(option);
    }
    filter->adjustSize();
    filter->hide();
    return filter;
}

QList<std::pair<QString, QString>> SecPanel::actionButtons()
{
    QList<std::pair<QString, QString>> list;
    for (const ActionButton& b : actionButtonList) {
        list.append({ text(b.name), text(b.item) });
    }
    return list;
}

void SecPanel::placeFilterList()
{
    // The list's top is 2 pixels below the "..." button.
    const QPoint below = m_transSelect->mapTo(this, QPoint(0, m_transSelect->height() + 2));
    const int right = m_transactions->mapTo(this, QPoint(m_transactions->width(), 0)).x();
    m_filterList->adjustSize();
    // The list's right edge lines up with the transactions grid's right edge, and its left edge is
    // clamped at 0. For example, with right at 500 and a width of 150, x is 350; with a width of
    // 600, x is 0.
    m_filterList->move(std::max(0, right - m_filterList->width()), below.y());
}

void SecPanel::hideEvent(QHideEvent* event)
{
    // Hiding the panel also hides the drop-down, so the list is not open when the panel shows
    // again.
    m_filterList->hide();
    QFrame::hideEvent(event);
}

void SecPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The list is placed again after each resize, so it follows the grid's right edge.
    placeFilterList();
}

// Each handler calls the procedure that does the work; the procedures report their own failures.
void SecPanel::connectHandlers()
{
    connect(m_transSelect, &QToolButton::clicked, this, [this] { btnTransSelect_Click(); });
    connect(m_blocks, &DataGrid::clickedRow, this, [this](int row) { SSdgBlocks_Choose(row); });
    // A click and the keys go through the same handler, so both choose the row and reload its
    // transactions.
    connect(m_blocks, &DataGrid::enteredRow, this, [this](int row) { SSdgBlocks_Choose(row); });
    // The Modify Entire items follow the row the user puts the cursor on, by a click or by the keys.
    connect(m_transactions, &DataGrid::clickedRow, this, [this] { SSdgTransactions_Click(); });
    connect(m_transactions, &DataGrid::cursorMoved, this, [this] { SSdgTransactions_Click(); });
    connect(m_transactions, &QAbstractItemView::doubleClicked, this,
            [this] { m_runItem(QStringLiteral("mnuModifyTrans")); });
    // The transactions grid is watched so that its focus-out can disable the Modify Entire Sell
    // item.
    m_transactions->installEventFilter(this);
    for (QRadioButton* option : m_filterList->findChildren<QRadioButton*>()) {
        connect(option, &QRadioButton::clicked, this, [] { SetDisplayTrans(); });
        // Each option is watched for its letter keys and for Enter, through filterListKey.
        option->installEventFilter(this);
    }
    auto* enterMovesOn = new EnterMovesOn(this);
    // Only direct children are taken, which are the three panel boxes; each saves on focus-out and
    // moves on with Enter.
    for (QLineEdit* box : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        box->installEventFilter(this);
        enterMovesOn->watch(box);
    }
    m_totalShares->installEventFilter(this);
    // The filter list closes when the focus leaves it. The list is the connection's context: the
    // window may be part destroyed when its closing moves the focus.
    QWidget* filterList = m_filterList;
    connect(qApp, &QApplication::focusChanged, filterList, [filterList](QWidget* old, QWidget* now) {
        // The list hides only when the focus goes from inside it to somewhere outside it; moving
        // between its options keeps it open.
        if (old && filterList->isAncestorOf(old) && !(now && filterList->isAncestorOf(now))) {
            filterList->hide();
        }
    });
}

void SecPanel::btnTransSelect_Click()
{
    // The button toggles the list, so a second click closes it without changing the kind.
    m_filterList->setVisible(!m_filterList->isVisible());
    if (m_filterList->isVisible()) {
        placeFilterList();
        m_filterList->raise();
        // The keys choose in the list at once.
        for (QRadioButton* option : m_filterList->findChildren<QRadioButton*>()) {
            if (option->isChecked()) {
                // Focusing the checked option lets the arrow keys move from the current kind.
                option->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

void SecPanel::SSdgBlocks_Choose(int row)
{
    try {
        // A negative row leaves the current block unchanged, but the transactions are still loaded
        // again.
        if (row >= 0) {
            dcBlocks().setCurrentRow(row);
        }
        const HelpBarText helpBar(QStringLiteral("Loading Transactions"));
        const std::int16_t kind = DisplayTransIndex();
        UpdateTransInBlock(kind);
    } catch (const LqError& e) {
        ErrorExit(e, "SSdgBlocks_Click");
    }
}

void SecPanel::SSdgTransactions_Click()
{
    try {
        const DataSource& transactions = dcTransactions();
        // With no current transaction the type is empty, so all three items are disabled.
        const QString type
            = transactions.hasCurrent() ? transactions.Columns(1).toStringOrEmpty() : QString();
        // "Sell" must match exactly, while the split and dividend items only need the text to
        // appear in the type; for example, "Stock Div. (10 per 100)" enables Modify Entire Stock
        // Dividend.
        frmMain().SetControlEnabled(QStringLiteral("mnuModEntireSell"), type == QLatin1String("Sell"));
        frmMain().SetControlEnabled(QStringLiteral("mnuModEntSplit"),
                                    type.contains(QLatin1String("Stock Split")));
        frmMain().SetControlEnabled(QStringLiteral("mnuModEntSDiv"),
                                    type.contains(QLatin1String("Stock Div.")));
    } catch (const LqError& e) {
        ErrorExit(e, "SSdgTransactions_Click");
    }
}

// A box of the panel saves its text when it is left with a text other than the one last loaded.
void SecPanel::panelBox_LostFocus(QLineEdit* box)
{
    // Hiding the panel (closing the portfolio or the taxpayer, deleting the security or its last
    // block) takes the focus from the box: nothing is saved then, whatever the state still reads.
    if (State(STATE_QUERY) != SECOPEN || !box->isVisible()) {
        return;
    }
    // The third branch takes any other box, which in this panel is the optional-line box.
    const QString name = box->objectName();
    if (name == QLatin1String("txtSecName")) {
        // The text is compared with the text last loaded, so leaving an unchanged box writes
        // nothing.
        if (box->text() != gsSecDispName) {
            UpdateSecName(gsCurrSecSymbol, box->text());
        }
    } else if (name == QLatin1String("txtSecCusip")) {
        if (box->text() != gsSecDispCusip) {
            UpdateSecCusip(gsCurrSecSymbol, box->text());
        }
    } else if (box->text() != gsSecDisp2ndLine) {
        // A text of 50 or more characters is cut to 49, and the box shows the cut text; for
        // example, 60 characters become 49.
        if (box->text().size() >= 50) {
            box->setText(box->text().left(49));
        }
        // Only the optional line is saved with the portfolio name as well as the symbol.
        UpdateSec2ndLine(frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), gsCurrSecSymbol,
                         box->text());
    }
}

void SecPanel::pnlTotalShares_Click()
{
    MainWindow& window = frmMain();
    const bool recalculating = window.OptionMark(QStringLiteral("mnuRecalcShares"));
    // The option is forced on for this one calculation and then set back to the user's mark, so a
    // click counts the shares even while Auto-Recalculate is off.
    window.SetOptionMark(QStringLiteral("mnuRecalcShares"), true);
    UpdateSharesInSec();
    window.SetOptionMark(QStringLiteral("mnuRecalcShares"), recalculating);
}

bool SecPanel::filterListKey(QObject* option, QEvent* event)
{
    // Only key presses on the direct children of the filter list are handled here.
    if (option->parent() != m_filterList || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter applies the checked kind, and SetDisplayTrans hides the list.
        SetDisplayTrans();
        return true;
    }
    // The underlined letter of each item chooses it, upper or lower case alike, and applies it at
    // once, as the arrow keys do: the list never holds a kind the grid does not show.
    static const QString letters = QStringLiteral("LBRSTDA");
    // A single character is upper-cased before the lookup; for example, "d" becomes "D" at index
    // 5, Stock Dividend. Any other text gives -1.
    const int index = key->text().size() == 1 ? int(letters.indexOf(key->text().toUpper())) : -1;
    // With Ctrl or Alt held, the key is left alone, so window shortcuts still work from the list.
    if (index >= 0 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QRadioButton* item : m_filterList->findChildren<QRadioButton*>()) {
            if (item->property("Index").toInt() == index) {
                item->setChecked(true);
            }
        }
        SetDisplayTrans();
        return true;
    }
    // Other keys, such as the arrows, go on to the radio button's own handling.
    return false;
}

bool SecPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only line edits whose parent is the panel itself are treated as panel boxes.
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->parentWidget() == this) {
        if (event->type() == QEvent::FocusOut && leavesWithinWindow(event)) {
            panelBox_LostFocus(box);
        }
    } else if (watched == m_transactions) {
        if (event->type() == QEvent::FocusOut && leavesWithinWindow(event)) {
            // Leaving the grid disables only Modify Entire Sell; the split and dividend items keep
            // their state.
            frmMain().SetControlEnabled(QStringLiteral("mnuModEntireSell"), false);
        }
    } else if (watched == m_totalShares) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pnlTotalShares_Click();
            // The release is consumed once the recalculation has run.
            return true;
        }
    } else if (filterListKey(watched, event)) {
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
