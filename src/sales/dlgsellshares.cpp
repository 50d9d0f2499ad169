/*
 * Builds the sale dialog's widgets and names each after a control in dlgSellSharesForm, so the
 * Forms calls in the sale logic reach them; it lays them out in a fixed-size grid above an
 * OK/Cancel row. An event filter on the editable fields routes the rest of the work. Losing focus,
 * when LeavesWithinDialog holds and the dialog is visible, runs that field's check through
 * leave(), and a left-button release on the shares box runs NumSharesSS_Click. OK passes the
 * caption's mode to SellShares_OK, and closing goes through reject() to SellShares_Cancel.
 */
#include "sales/dlgsellshares.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "platform/ui/forms.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_sell2.h"
#include "sales/f_selspc.h"
#include "sales/salewidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

namespace F = dlgSellSharesForm;

// The label is owned by parent, and its mnemonic moves the focus to buddy.
QLabel* labelFor(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

// Compared against the method box's text, so these strings must match the names the box shows
// exactly; the shares hint below treats these two methods as ones whose count comes from selected
// shares rather than typing.
bool picksByHand(const QString& method)
{
    return method == QLatin1String("Specific Identification")
        || method == QLatin1String("Average Cost - Double Cat.");
}

} // namespace

DlgSellShares::DlgSellShares(QWidget* parent)
    : QDialog(parent)
{
    // The dialog starts in new-sale mode; OK compares the caption against SELL_SHARES, so the
    // modify path has to set another caption.
    setWindowTitle(QLatin1String(SELL_SHARES));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    auto* security = Forms::Named(new QLabel(panel), F::pnlSecurity);
    security->setTextFormat(Qt::PlainText);
    security->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // About fifty average characters wide, so a long security name fits in the sunken panel.
    security->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    m_security = security;
    m_date = Forms::Named(new DateBox(panel), F::dtDate);
    m_method = Forms::Named(new MethodBox(panel), F::SScboSellMethod);
    // Wide enough for the longest method name plus 40 pixels.
    m_method->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Average Cost - Double Cat."))
                              + 40);
    m_shares = Forms::Named(SaleNumberBox(NumberBox::Kind::Shares, true, panel), F::DblNumShares);
    m_select = dialogButton(F::btnSelect, QStringLiteral("&Select"), panel);
    m_salePrice = Forms::Named(SaleNumberBox(NumberBox::Kind::Money, true, panel), F::CurrSalePrice);
    m_fee = Forms::Named(SaleNumberBox(NumberBox::Kind::Money, true, panel), F::CurrFee);
    m_totalSale = Forms::Named(SaleNumberBox(NumberBox::Kind::Money, true, panel), F::CurrTotalSale);
    // The total is derived as price minus fee by the sale logic, so it is not typed.
    m_totalSale->setReadOnly(true);
    m_notes = Forms::Named(new QLineEdit(panel), F::txtNotes);
    m_notes->setMaxLength(50);
    // One width is shared by the date and the amounts, sized to the widest formatted amount plus a
    // margin.
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("($000,000,000.00)")) + 16;
    for (QLineEdit* box :
         std::initializer_list<QLineEdit*> { m_date, m_shares, m_salePrice, m_fee, m_totalSale }) {
        box->setFixedWidth(numberWidth);
    }

    auto* dateLabel = Forms::Named(labelFor(QStringLiteral("&Date:"), m_date, panel), F::lblDate);
    m_dateLabel = dateLabel;
    // Column 0 holds labels, column 1 fields, and column 2 the Select button beside the shares.
    // Column 3 alone stretches, so the security panel and notes span to the edge while the other
    // fields stay left-aligned.
    auto* fields = new QGridLayout(panel);
    fields->addWidget(new QLabel(QStringLiteral("Security:"), panel), 0, 0);
    fields->addWidget(security, 0, 1, 1, 3);
    fields->addWidget(dateLabel, 1, 0);
    fields->addWidget(m_date, 1, 1, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("Sell &Method:"), m_method, panel), 2, 0);
    fields->addWidget(m_method, 2, 1, 1, 2, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("&Number of Shares:"), m_shares, panel), 3, 0);
    fields->addWidget(m_shares, 3, 1, Qt::AlignLeft);
    fields->addWidget(m_select, 3, 2, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("Sale &Price:"), m_salePrice, panel), 4, 0);
    fields->addWidget(m_salePrice, 4, 1, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("&Fee:"), m_fee, panel), 5, 0);
    fields->addWidget(m_fee, 5, 1, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("Total Sale:"), m_totalSale, panel), 6, 0);
    fields->addWidget(m_totalSale, 6, 1, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("N&otes:"), m_notes, panel), 7, 0);
    fields->addWidget(m_notes, 7, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    const OkCancelRow buttons(this, F::btnOK, F::btnCancel);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons.layout);
    // The dialog stays at the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_date, m_method);
    setTabOrder(m_method, m_shares);
    setTabOrder(m_shares, m_select);
    setTabOrder(m_select, m_salePrice);
    setTabOrder(m_salePrice, m_fee);
    setTabOrder(m_fee, m_totalSale);
    setTabOrder(m_totalSale, m_notes);
    setTabOrder(m_notes, m_ok);
    setTabOrder(m_ok, m_cancel);
    // With click focus only, Tab skips the read-only total despite its place in the chain; a click
    // can still focus it.
    m_totalSale->setFocusPolicy(Qt::ClickFocus);

    // Only these fields are watched; focus-out and mouse releases on the buttons and the security
    // panel never reach eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*> { m_date, m_method, m_shares, m_salePrice, m_fee,
                                                        m_totalSale, m_notes }) {
        w->installEventFilter(this);
    }
    connect(m_ok, &QPushButton::clicked, this,
            [this] { SellShares_OK(windowTitle() != QLatin1String(SELL_SHARES)); });
    connect(m_select, &QPushButton::clicked, this, [] { ShowSellSpecific(); });
    // A method chosen in the dropped-down list, by keys or the mouse, takes effect at once.
    connect(m_method, &MethodBox::chosenFromList, this, [this] { changeMethod(); });
    (new EnterMovesOn(this))->watchAll();
    // Hints come last because they refer to the widget pointers set above.
    createHints();
}

// The method and shares hints are lambdas evaluated when shown, so their text follows the method
// currently in the box. The security panel and date label get hints only on the mouse.
void DlgSellShares::createHints()
{
    m_hints = new DialogHints(this);
    m_hints->set(m_ok, QStringLiteral("Click here to enter the sale for this security"));
    m_hints->set(m_cancel, QStringLiteral("Click here to cancel entering this sale"));
    m_hints->set(m_select, QStringLiteral("Click here to select which shares to sell"));
    m_hints->set(m_date, QStringLiteral("Enter the date the shares were sold"));
    m_hints->set(m_method, [this]() -> std::optional<QString> {
        return m_method->text() == QLatin1String("NOT SELECTED")
            ? QStringLiteral("Click the button to the right to select the Sell Method")
            : QStringLiteral("This is the Sell Method for this security");
    });
    m_hints->set(m_shares, [this]() -> std::optional<QString> {
        return picksByHand(m_method->text())
            ? QStringLiteral("This is the number of shares you have selected for sale")
            : QStringLiteral("Enter the Number of Shares that are being sold");
    });
    m_hints->set(m_salePrice, QStringLiteral("Enter the Sale Price of the shares"));
    m_hints->set(m_fee, QStringLiteral("Enter any Fees that were charged to make the Sale"));
    m_hints->set(m_totalSale, QStringLiteral("This is the total amount of the sale"));
    m_hints->set(m_notes, QStringLiteral("Enter any additional information about the sale here"));
    m_hints->set(m_security, QStringLiteral("This is the Security you are selling shares from"),
                 DialogHints::MouseOnly);
    m_hints->set(m_dateLabel, QString(), DialogHints::MouseOnly);
    m_hints->install();
}

// Escape and the window's close button both end here instead of in QDialog's default.
// SellShares_Cancel does nothing while a post is running.
void DlgSellShares::reject()
{
    SellShares_Cancel();
}

// The method box counts as left only when its list is not dropped down. A pick from the open list
// runs the change through chosenFromList instead.
void DlgSellShares::leave(QObject* field)
{
    if (field == m_date) {
        CheckDateSS();
    } else if (field == m_salePrice) {
        CheckSalePriceSS();
    } else if (field == m_fee) {
        CheckFeeSS();
    } else if (field == m_shares) {
        CheckNumSharesSS();
    } else if (field == m_method && !m_method->listShown()) {
        changeMethod();
    }
}

void DlgSellShares::changeMethod()
{
    // The change moves the focus out of the box, which would run it again from within.
    if (m_changingMethod) {
        return;
    }
    // The rollback resets the flag on every return, including when SellMethodChange throws.
    const QScopedValueRollback changing(m_changingMethod, true);
    SellMethodChange();
}

// Always forwards to QDialog::eventFilter, so no event is consumed. The visibility test keeps the
// field checks from running while the dialog is being hidden.
bool DlgSellShares::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        if (LeavesWithinDialog(event) && isVisible()) {
            leave(watched);
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only a left-button release counts. NumSharesSS_Click then opens the pick only for the
        // two hand-picked methods.
        if (watched == m_shares && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            NumSharesSS_Click();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
