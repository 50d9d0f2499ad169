/*
 * Builds the dialog that picks a sale's shares block by block: a grid of the blocks that can still
 * sell, a grid of the shares picked, their totals, and the buttons between them. Every action goes
 * to a free handler for Add, Remove, Reset, OK and Cancel, and choosing a row in a grid moves it
 * the same way as the button beside that grid. The left grid is kept so that each showing starts
 * with the focus there.
 */
#include "sales/dlgpickshares.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "platform/ui/forms.h"
#include "sales/dlgpicksharesform.h"
#include "sales/f_selspc.h"
#include "sales/salewidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace F = dlgSellSpecificForm;

// The read-only panels are sunken, plain text and right-aligned for the share totals; the security
// panel overrides the alignment.
QLabel* panel(const Forms::Label& name, QWidget* parent)
{
    auto* label = Forms::Named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

DlgSellSpecific::DlgSellSpecific(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sell Specific Shares"));

    auto* main = Forms::Named(new QFrame(this), F::pnlMain);
    auto* security = panel(F::pnlSecurity, main);
    security->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* left = Forms::Named(new SharesGrid(main), F::SSdgSharesLeft);
    // Kept for showEvent, which puts the focus back on this grid.
    m_blocks = left;
    auto* sold = Forms::Named(new SharesGrid(main), F::SSdgSharesSold);
    auto* leftTotal = panel(F::pnlSharesLeft, main);
    auto* soldTotal = panel(F::pnlSharesSold, main);
    auto* add = dialogButton(F::btnAdd, QStringLiteral("&Add >>"), main);
    auto* remove = dialogButton(F::btnRemove, QStringLiteral("<< &Remove"), main);
    auto* reset = dialogButton(F::btnReset, QStringLiteral("R&eset"), main);
    const OkCancelRow buttons(main, F::btnOK, F::btnCancel);
    QPushButton* ok = buttons.ok;
    QPushButton* cancel = buttons.cancel;
    // Each grid is at least 44 average characters wide and 14 lines high, so both grids have the
    // same floor whatever the font.
    const int gridWidth = fontMetrics().averageCharWidth() * 44;
    for (SharesGrid* grid : { left, sold }) {
        grid->setMinimumSize(gridWidth, fontMetrics().height() * 14);
    }

    auto* leftCaption = new QLabel(QStringLiteral("A&vailable Shares"), main);
    leftCaption->setBuddy(left);
    auto* soldCaption = new QLabel(QStringLiteral("Shares &Being Sold"), main);
    soldCaption->setBuddy(sold);
    for (QPushButton* b : { add, remove, reset }) {
        // A button is never narrower than its caption's size hint.
        b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
    }
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addSpacing(12);
    middle->addWidget(reset);
    middle->addStretch(1);

    // There are four columns: labels, left grid, buttons and sold grid. The left grid spans the
    // first two columns so that its total sits under it, beside the Total label. Rows run
    // security, captions, grids, totals, then OK and Cancel.
    auto* grid = new QGridLayout(main);
    grid->addWidget(Forms::Named(new QLabel(QStringLiteral("Security:"), main), F::lblSecurity), 0, 0);
    grid->addWidget(security, 0, 1, 1, 3);
    grid->addWidget(leftCaption, 1, 0, 1, 2);
    grid->addWidget(soldCaption, 1, 3);
    grid->addWidget(left, 2, 0, 1, 2);
    grid->addLayout(middle, 2, 2);
    grid->addWidget(sold, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Total:"), main), 3, 0, Qt::AlignRight);
    grid->addWidget(leftTotal, 3, 1);
    grid->addWidget(soldTotal, 3, 3);
    // Only the two grid columns stretch, so the grids share any extra width and the buttons stay
    // narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    grid->addLayout(buttons.layout, 4, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);

    // Tab runs left to right through the picking, then to OK and Cancel.
    setTabOrder(left, add);
    setTabOrder(add, remove);
    setTabOrder(remove, reset);
    setTabOrder(reset, sold);
    setTabOrder(sold, ok);
    setTabOrder(ok, cancel);

    // Choosing a row does what the button does: in the left grid it adds, and in the sold grid it
    // removes.
    connect(left, &SharesGrid::chosen, this, [] { SellSpecific_Add(); });
    connect(sold, &SharesGrid::chosen, this, [] { SellSpecific_Remove(); });
    connect(add, &QPushButton::clicked, this, [] { SellSpecific_Add(); });
    connect(remove, &QPushButton::clicked, this, [] { SellSpecific_Remove(); });
    connect(reset, &QPushButton::clicked, this, [] { ResetShareLists(); });
    connect(ok, &QPushButton::clicked, this, [] { SellSpecific_OK(); });
    (new EnterMovesOn(this))->watchAll();

    auto* hints = new DialogHints(this);
    hints->set(add, QStringLiteral("Click here to add shares from the selected block to the sale"));
    hints->set(remove, QStringLiteral("Click here to remove shares from the selected block from the sale"));
    hints->set(reset, QStringLiteral("Click here to clear this selection of shares"));
    hints->set(ok, QStringLiteral("Click here to accept the selected shares for sale"));
    hints->set(cancel, QStringLiteral("Click here to cancel this selection of shares"));
    hints->set(left, QStringLiteral("This is a list of all the blocks and shares that you can sell"));
    hints->set(sold,
               QStringLiteral("This is a list of all the blocks and shares that you have selected to sell"));
    hints->set(security, QStringLiteral("This is the Security that you are selling shares from"),
               DialogHints::MouseOnly);
    hints->set(leftTotal, QStringLiteral("This is the number of shares you have left that can be sold"),
               DialogHints::MouseOnly);
    hints->set(soldTotal, QStringLiteral("This is the number of shares you have selected to sell"),
               DialogHints::MouseOnly);
    hints->set(main, QString(), DialogHints::MouseOnly);
    hints->install();
}

void DlgSellSpecific::reject()
{
    // QDialog::reject is not called, so the window stays open unless SellSpecific_Cancel closes
    // it.
    SellSpecific_Cancel();
}

void DlgSellSpecific::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A hidden dialog would come back with the focus it had, on OK after a refused sale.
    m_blocks->setFocus(Qt::OtherFocusReason);
}
