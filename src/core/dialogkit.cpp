/*
 * Sets the key, button and width behaviour that dialogs share. EnterMovesOn filters key presses on
 * the controls it is given, turning Enter into a button press or a Tab. TitleKeptWhole watches its
 * window's title and polish events and widens the window to fit the title. Both are children of
 * the window they serve, so Qt deletes them with it. watchAll sees only the controls that exist
 * when it is called, so any control made later needs its own watch call. dialogButton and
 * buttonRow build the buttons and the right-aligned row that OkCancelRow puts together.
 */
#include "core/dialogkit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The controls whose Enter moves on. A multi-line box or an item view is not listed here, so it
// keeps its own Enter.
bool isField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w);
}

} // namespace

EnterMovesOn::EnterMovesOn(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void EnterMovesOn::watchAll(std::initializer_list<const QWidget*> except)
{
    // findChildren searches all descendants, not only direct children. Each control on the except
    // list is matched by pointer.
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        const bool excepted = std::find(except.begin(), except.end(), w) != except.end();
        if (!excepted && (isField(w) || qobject_cast<QPushButton*>(w))) {
            watch(w);
        }
    }
}

void EnterMovesOn::watch(QWidget* control)
{
    control->installEventFilter(this);
}

bool EnterMovesOn::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and keypad Enter presses are taken; every other event goes on to the control
    // through the base filter.
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return QObject::eventFilter(watched, event);
    }
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (button->isEnabled()) {
            button->click();
        }
        // Consumed even when the button is disabled, so Enter on a disabled button does nothing.
        return true;
    }
    // The next control, just as Tab would find it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The synthetic Tab is delivered at once to the same control, and the control's own Tab
    // handling moves the focus. Returning true keeps the Enter from reaching the control or the
    // dialog.
    QApplication::sendEvent(watched, &tab);
    return true;
}

QPushButton* dialogButton(const Forms::ControlName& name, const QString& text, QWidget* parent)
{
    auto* button = Forms::Named(new QPushButton(text, parent), name);
    // A QDialog makes its push buttons auto-default, and one of them would then take Enter. This
    // is turned off so that EnterMovesOn alone decides what Enter does.
    button->setAutoDefault(false);
    button->setMinimumWidth(button->fontMetrics().averageCharWidth() * 12);
    return button;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch comes before the buttons, so they sit at the right end of the row.
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        row->addWidget(b);
    }
    return row;
}

// The members are built in declaration order: ok, then cancel, then layout. buttonRow needs both
// buttons, so layout must stay declared last.
OkCancelRow::OkCancelRow(QWidget* dialog, const Forms::ControlName& okName,
                         const Forms::ControlName& cancelName)
    : ok(dialogButton(okName, QStringLiteral("OK"), dialog))
    , cancel(dialogButton(cancelName, QStringLiteral("Cancel"), dialog))
    , layout(buttonRow({ ok, cancel }))
{
    // Cancel is wired only when the top-level window is a QDialog. OK is left for the caller to
    // connect.
    if (auto* d = qobject_cast<QDialog*>(dialog->window())) {
        QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    }
}

int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Each button, and the icon, about as wide as the bar is high: some one and a half lines.
    const int button = metrics.height() * 3 / 2;
    return metrics.horizontalAdvance(title) + 4 * button + 2 * metrics.averageCharWidth();
}

TitleKeptWhole::TitleKeptWhole(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    // Without a layout, fitting waits for the Polish event.
    if (window->layout()) {
        fit();
    }
}

bool TitleKeptWhole::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter returns false, so the window still handles these events itself.
    if (watched == m_window
        && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Polish)) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

void TitleKeptWhole::fit()
{
    const int width = titleBarWidth(m_window->windowTitle());
    auto* box = qobject_cast<QBoxLayout*>(m_window->layout());
    if (!box || box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft) {
        // With no layout, or with a horizontal one, the minimum width only ever grows. It keeps
        // its old value when a shorter title comes.
        m_window->setMinimumWidth(std::max(m_window->minimumWidth(), width));
        return;
    }
    // A layout of a fixed size sets the window's width from what its items need.
    const QMargins margins = box->contentsMargins();
    // The window's margins are added back around the layout's contents, so they are taken off the
    // strut. For example, 310 - 11 - 11 = 288.
    const int inside = width - margins.left() - margins.right();
    if (!m_strut) {
        m_strut = new QSpacerItem(inside, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->addSpacerItem(m_strut);
    } else {
        // changeSize alone does not tell the layout anything, so invalidate makes it recompute the
        // window's size.
        m_strut->changeSize(inside, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->invalidate();
    }
}
