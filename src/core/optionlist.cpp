/*
 * Builds one radio button per caption in a button group whose ids are the caption indexes, and
 * filters each button's key presses. A letter key checks and focuses the choice whose marked
 * letter or extra letter matches it. Enter moves the focus past the whole list.
 */
#include "core/optionlist.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

OptionList::OptionList(const QStringList& captions, QWidget* parent)
    : OptionList(captions, parent, Keys())
{
}

OptionList::OptionList(const QStringList& captions, QWidget* parent, const Keys& keys)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
    , m_keys(keys)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), this);
        m_group->addButton(button, i);
        layout->addWidget(button);
        button->installEventFilter(this);
        // The marked letter is the character after the first "&", in upper case: "E&xit" gives
        // 'X'. A caption without one adds a null QChar, so m_marked stays indexed like the
        // captions.
        const qsizetype amp = captions.at(i).indexOf(QLatin1Char('&'));
        m_marked
            += amp >= 0 && amp + 1 < captions.at(i).size() ? captions.at(i).at(amp + 1).toUpper() : QChar();
    }
    // Upper case here, like the marked letters, so one comparison with the upper-cased key serves
    // both.
    m_keys.letters = m_keys.letters.toUpper();
    // Tabbing into the list lands on the first choice.
    setFocusProxy(m_group->button(0));
}

int OptionList::value() const
{
    // -1 while no choice is checked.
    return m_group->checkedId();
}

void OptionList::setValue(int value)
{
    QAbstractButton* button = m_group->button(value);
    // With three choices, setValue(7) checks choice 0 under FirstChoice, and leaves the current
    // choice under KeepChoice.
    if (!button && m_keys.outOfRange == OutOfRange::FirstChoice) {
        button = m_group->button(0);
    }
    if (button) {
        button->setChecked(true);
    }
}

QList<QRadioButton*> OptionList::buttons() const
{
    QList<QRadioButton*> result;
    for (QAbstractButton* b : m_group->buttons()) {
        result << static_cast<QRadioButton*>(b);
    }
    return result;
}

int OptionList::choiceOf(const QKeyEvent* key) const
{
    // Shift and Caps Lock alike; with any other modifier the key is not a letter for the list.
    if ((key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier) {
        return -1;
    }
    QChar letter;
    // Qt::Key_A to Qt::Key_Z share their codes with ASCII upper-case letters, so QChar(key) is
    // already upper case whatever the layout types.
    if (m_keys.by == Letter::KeyCode) {
        if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            letter = QChar(key->key());
        }
    } else if (!key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) {
        letter = key->text().at(0).toUpper();
    }
    if (letter.isNull()) {
        return -1;
    }
    // The first index whose marked or extra letter matches wins. Extra letters beyond the number
    // of captions are never reached.
    for (int i = 0; i < m_marked.size(); ++i) {
        if (m_marked.at(i) == letter || (i < m_keys.letters.size() && m_keys.letters.at(i) == letter)) {
            return i;
        }
    }
    return -1;
}

void OptionList::moveOn()
{
    // Past the other choices of the list, to the control after it.
    QWidget* last = buttons().last();
    QWidget* next = last;
    // Walks the focus chain from the last button and skips the list's own buttons and any control
    // that is hidden, disabled or not reachable by Tab. Coming back round to the last button stops
    // the walk, and the focus then stays there.
    do {
        next = next->nextInFocusChain();
    } while (next != last
             && (next->parentWidget() == this || !(next->focusPolicy() & Qt::TabFocus)
                 || !next->isVisibleTo(window()) || !next->isEnabled()));
    next->setFocus(Qt::TabFocusReason);
}

bool OptionList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter are consumed, so they never reach the button or a default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            moveOn();
            return true;
        }
        const int choice = choiceOf(key);
        if (choice >= 0) {
            // Checking a choice does not move the focus, so the focus is set on it too.
            m_group->button(choice)->setChecked(true);
            m_group->button(choice)->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
