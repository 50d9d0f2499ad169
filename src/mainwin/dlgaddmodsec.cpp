/*
 * Builds the dialog for adding or modifying a security. A grid inside one panel holds the symbol,
 * name, CUSIP and optional line boxes, a portfolio label, and OK, Cancel and Find buttons. OK and
 * Find call the free functions AddModSec_Ok and AddModSec_Find. The dialog itself watches only the
 * symbol and name boxes. It warns when the symbol box gets focus, fills in the name and CUSIP when
 * the symbol box loses it, never leaves the name empty, and upper-cases letters typed into the
 * symbol. Hints depend on the window caption: ADD_SEC, ADD_SEC_SSF, MOD_SEC_SSF or
 * REENTER_SEC_SSF.
 */
#include "mainwin/dlgaddmodsec.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/f_amsec.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel* label(const Forms::Label& name, const QString& text, QWidget* parent, QWidget* buddy)
{
    auto* l = Forms::Named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

QLineEdit* edit(const Forms::TextBox& name, QWidget* parent)
{
    return Forms::Named(new QLineEdit(parent), name);
}

// Moving to another window, or into a menu, is no leaving or entering of a box.
bool withinTheDialog(const QEvent* event)
{
    // Callers pass only FocusIn and FocusOut events, which are QFocusEvent. Returns false when
    // focus moves because of a window switch or a popup, so opening a menu neither triggers the
    // symbol warning nor fills the name.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

DlgAddModSec::DlgAddModSec(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Modify Security"));

    namespace F = dlgAddModSecForm;
    auto* panel = Forms::Named(new QFrame(this), F::pnlAddModSec);

    m_symbol = edit(F::txtSymbol, panel);
    m_name = edit(F::txtSecName, panel);
    m_cusip = edit(F::txtCusip, panel);
    m_cusip->setMaxLength(15);
    m_line = edit(F::txt2ndLine, panel);
    // Widths are counted in average characters of the dialog's font. At 7 pixels a character, the
    // name box is at least 420 pixels wide.
    const int chars = fontMetrics().averageCharWidth();
    m_symbol->setMinimumWidth(chars * 14);
    m_name->setMinimumWidth(chars * 60);
    m_cusip->setMinimumWidth(chars * 20);

    auto* portfolio = Forms::Named(new QLabel(panel), F::pnlPortfolio);
    portfolio->setTextFormat(Qt::PlainText);
    portfolio->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    portfolio->setMargin(2);

    const OkCancelRow buttons(panel, F::btnOK, F::btnCancel);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_find = dialogButton(F::btnFind, QStringLiteral("Find"), panel);

    auto* fields = new QGridLayout;
    fields->addWidget(label(F::lblSymbol, QStringLiteral("Symbol:"), panel, m_symbol), 0, 0);
    fields->addWidget(m_symbol, 0, 1);
    fields->addWidget(m_find, 0, 2, Qt::AlignLeft);
    fields->addWidget(label(F::lblSecName, QStringLiteral("Name:"), panel, m_name), 1, 0);
    // Name, optional line and portfolio span columns 1 to 3. Only column 3 stretches, so the Find
    // button stays next to the symbol box.
    fields->addWidget(m_name, 1, 1, 1, 3);
    fields->addWidget(label(F::lblCusip, QStringLiteral("CUSIP:"), panel, m_cusip), 2, 0);
    fields->addWidget(m_cusip, 2, 1);
    fields->addWidget(label(F::lbl2ndLine, QStringLiteral("Optional Line:"), panel, m_line), 3, 0);
    fields->addWidget(m_line, 3, 1, 1, 3);
    fields->addWidget(label(F::lblPortfolio, QStringLiteral("Portfolio:"), panel, nullptr), 4, 0);
    fields->addWidget(portfolio, 4, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    auto* inside = new QVBoxLayout(panel);
    inside->addLayout(fields);
    inside->addSpacing(8);
    inside->addStretch(1);
    inside->addLayout(buttons.layout);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes from symbol to name, CUSIP, optional line, OK, Cancel and then Find, so Find comes
    // last although it sits beside the symbol box.
    setTabOrder(m_symbol, m_name);
    setTabOrder(m_name, m_cusip);
    setTabOrder(m_cusip, m_line);
    setTabOrder(m_line, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_find);

    // Only OK and Find are connected here.
    connect(m_ok, &QPushButton::clicked, this, [] { AddModSec_Ok(); });
    connect(m_find, &QPushButton::clicked, this, [] { AddModSec_Find(); });

    for (QWidget* w : { m_symbol, m_name }) {
        w->installEventFilter(this);
    }
    (new EnterMovesOn(this))->watchAll();

    // The hints come before the symbol's warning that getting the focus may bring.
    const QString adding = QStringLiteral("Enter the Symbol for the Security you wish to Add");
    const QString fixed = QStringLiteral("The Symbol can not be modified.");
    // byMode picks a text by the window caption: both adding captions get the first text and
    // MOD_SEC_SSF gets the second.
    const auto byMode = [this](const QString& whenAdding, const QString& whenModifying) {
        return DialogHints::byCaption(this,
                                      { { QLatin1String(ADD_SEC), whenAdding },
                                        { QLatin1String(ADD_SEC_SSF), whenAdding },
                                        { QLatin1String(MOD_SEC_SSF), whenModifying } });
    };
    auto* hints = new DialogHints(this);
    hints->set(m_ok,
               byMode(QStringLiteral("Click here to add this Security"),
                      QStringLiteral("Click here to save these modifications to the Security")));
    hints->set(m_cancel,
               byMode(QStringLiteral("Click here to cancel adding this Security"),
                      QStringLiteral("Click here to cancel these modifications to the Security")));
    hints->set(m_find, QStringLiteral("Click here to find a Security in the Security Symbols File"));
    // The focus hint also covers REENTER_SEC_SSF, where the symbol is fixed too. The mouse hint
    // below uses byMode, which has no entry for that caption.
    hints->set(m_symbol,
               DialogHints::byCaption(this,
                                      { { QLatin1String(ADD_SEC), adding },
                                        { QLatin1String(ADD_SEC_SSF), adding },
                                        { QLatin1String(MOD_SEC_SSF), fixed },
                                        { QLatin1String(REENTER_SEC_SSF), fixed } }),
               DialogHints::FocusOnly);
    hints->set(m_symbol, byMode(adding, fixed), DialogHints::MouseOnly);
    hints->set(m_name, QStringLiteral("Enter the name of the Security"));
    hints->set(m_cusip, QStringLiteral("Enter the CUSIP number for this Security"));
    hints->set(m_line, QStringLiteral("Enter any additional information about this Security"));
    hints->set(portfolio, QStringLiteral("This is the Portfolio you are currently working on"),
               DialogHints::MouseOnly);
    // The panel gets an empty hint.
    hints->set(panel, QString(), DialogHints::MouseOnly);
}

bool DlgAddModSec::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Runs each time the symbol box gets focus from inside the dialog, whether by Tab or by a
        // click.
        if (watched == m_symbol && withinTheDialog(event)) {
            AddModSec_SymbolWarn();
        }
        break;
    case QEvent::FocusOut:
        if (withinTheDialog(event)) {
            if (watched == m_symbol) {
                // Leaving the symbol box fills in the name and CUSIP. Leaving an empty name box
                // puts one space in it, so the box is never left empty.
                FillInNameCusip();
            } else if (watched == m_name && m_name->text().isEmpty()) {
                m_name->setText(QStringLiteral(" "));
            }
        }
        break;
    case QEvent::KeyPress:
        // When the symbol box is read-only, as when modifying, keys go on to the default handling
        // unchanged.
        if (watched == m_symbol && !m_symbol->isReadOnly()) {
            // Typed letters go into the symbol in upper case; pasted text keeps its case.
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // Only a printable character that changes when upper-cased, typed without Ctrl or Alt,
            // is replaced. For example, "a" is inserted as "A" and the key is consumed, while "A",
            // "1" or Ctrl+C pass through. Shift is allowed, and insert replaces any selection just
            // as typing would.
            if (!typed.isEmpty() && typed.at(0).isPrint() && typed != typed.toUpper()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_symbol->insert(typed.toUpper());
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
