#include "mainwin/dlgaddmodsec.h"

#include "core/mainwindow.h"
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
#include <QMouseEvent>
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
    m_background = panel;

    m_symbol = edit(F::txtSymbol, panel);
    m_name = edit(F::txtSecName, panel);
    m_cusip = edit(F::txtCusip, panel);
    m_cusip->setMaxLength(15);
    m_line = edit(F::txt2ndLine, panel);
    const int chars = fontMetrics().averageCharWidth();
    m_symbol->setMinimumWidth(chars * 14);
    m_name->setMinimumWidth(chars * 60);
    m_cusip->setMinimumWidth(chars * 20);

    auto* portfolio = Forms::Named(new QLabel(panel), F::pnlPortfolio);
    portfolio->setTextFormat(Qt::PlainText);
    portfolio->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    portfolio->setMargin(2);
    m_portfolio = portfolio;

    m_ok = Forms::Named(new QPushButton(QStringLiteral("OK"), panel), F::btnOK);
    m_cancel = Forms::Named(new QPushButton(QStringLiteral("Cancel"), panel), F::btnCancel);
    m_find = Forms::Named(new QPushButton(QStringLiteral("Find"), panel), F::btnFind);
    for (QPushButton* b : { m_ok, m_cancel, m_find }) {
        b->setAutoDefault(false);
        b->setMinimumWidth(chars * 12);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(label(F::lblSymbol, QStringLiteral("Symbol:"), panel, m_symbol), 0, 0);
    fields->addWidget(m_symbol, 0, 1);
    fields->addWidget(m_find, 0, 2, Qt::AlignLeft);
    fields->addWidget(label(F::lblSecName, QStringLiteral("Name:"), panel, m_name), 1, 0);
    fields->addWidget(m_name, 1, 1, 1, 3);
    fields->addWidget(label(F::lblCusip, QStringLiteral("CUSIP:"), panel, m_cusip), 2, 0);
    fields->addWidget(m_cusip, 2, 1);
    fields->addWidget(label(F::lbl2ndLine, QStringLiteral("Optional Line:"), panel, m_line), 3, 0);
    fields->addWidget(m_line, 3, 1, 1, 3);
    fields->addWidget(label(F::lblPortfolio, QStringLiteral("Portfolio:"), panel, nullptr), 4, 0);
    fields->addWidget(portfolio, 4, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* inside = new QVBoxLayout(panel);
    inside->addLayout(fields);
    inside->addSpacing(8);
    inside->addStretch(1);
    inside->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_symbol, m_name);
    setTabOrder(m_name, m_cusip);
    setTabOrder(m_cusip, m_line);
    setTabOrder(m_line, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_find);

    for (QWidget* w : std::initializer_list<QWidget*> { panel, m_symbol, m_name, m_cusip, m_line, m_ok,
                                                        m_cancel, m_find, portfolio }) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(m_ok, &QPushButton::clicked, this, [] { AddModSec_Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_find, &QPushButton::clicked, this, [] { AddModSec_Find(); });
}

std::optional<QString> DlgAddModSec::hintOf(QObject* control, bool onFocus) const
{
    const QString mode = windowTitle();
    const bool adding = mode == QLatin1String(ADD_SEC) || mode == QLatin1String(ADD_SEC_SSF);
    const bool modifying = mode == QLatin1String(MOD_SEC_SSF);
    const bool reentering = mode == QLatin1String(REENTER_SEC_SSF);
    if (control == m_ok) {
        if (adding) {
            return QStringLiteral("Click here to add this Security");
        }
        if (modifying) {
            return QStringLiteral("Click here to save these modifications to the Security");
        }
    } else if (control == m_cancel) {
        if (adding) {
            return QStringLiteral("Click here to cancel adding this Security");
        }
        if (modifying) {
            return QStringLiteral("Click here to cancel these modifications to the Security");
        }
    } else if (control == m_find) {
        return QStringLiteral("Click here to find a Security in the Security Symbols File");
    } else if (control == m_symbol) {
        if (adding) {
            return QStringLiteral("Enter the Symbol for the Security you wish to Add");
        }
        if (modifying || (reentering && onFocus)) {
            return QStringLiteral("The Symbol can not be modified.");
        }
    } else if (control == m_name) {
        return QStringLiteral("Enter the name of the Security");
    } else if (control == m_cusip) {
        return QStringLiteral("Enter the CUSIP number for this Security");
    } else if (control == m_line) {
        return QStringLiteral("Enter any additional information about this Security");
    } else if (control == m_portfolio && !onFocus) {
        return QStringLiteral("This is the Portfolio you are currently working on");
    } else if (control == m_background && !onFocus) {
        return QString();
    }
    return std::nullopt;
}

bool DlgAddModSec::eventFilter(QObject* watched, QEvent* event)
{
    auto writeHint = [this, watched](bool onFocus) {
        const std::optional<QString> hint = hintOf(watched, onFocus);
        if (hint && isMainWindowLoaded()) {
            frmMain().SetHelpBar(*hint);
        }
    };
    auto* edit = qobject_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move a child passed up has had its own hint written.
        if (!static_cast<QWidget*>(watched)->childAt(
                static_cast<QMouseEvent*>(event)->position().toPoint())) {
            writeHint(false);
        }
        break;
    case QEvent::FocusIn:
        writeHint(true);
        if (watched == m_symbol && withinTheDialog(event)) {
            AddModSec_SymbolWarn();
        }
        break;
    case QEvent::FocusOut:
        if (withinTheDialog(event)) {
            if (watched == m_symbol) {
                FillInNameCusip();
            } else if (watched == m_name && m_name->text().isEmpty()) {
                m_name->setText(QStringLiteral(" "));
            }
        }
        break;
    case QEvent::KeyPress:
        if (edit) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            // Typed letters go into the symbol in upper case; pasted text keeps its case.
            const QString typed = key->text();
            if (edit == m_symbol && !edit->isReadOnly() && !typed.isEmpty() && typed.at(0).isPrint()
                && typed != typed.toUpper()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                edit->insert(typed.toUpper());
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
