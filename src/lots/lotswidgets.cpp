/*
 * Builds the pieces the lots dialogs are made of. ChoiceList is a column of radio buttons, each
 * chosen by its own key. TextListGrid is a read-only one-column table with an optional caption
 * label. LotsDialog puts every control on one background frame and runs a field's leaving check
 * when focus moves away from it within the dialog. Subclasses create their controls through the
 * LotsDialog helpers, then call finish once so that Enter handling and help-bar hints cover them.
 */
#include "lots/lotswidgets.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

ChoiceList::ChoiceList(const QList<std::pair<QString, int>>& options, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    // Button ids equal the option's index, and m_keys keeps the keys in the same order. A key's
    // position in m_keys is therefore the id of the button it chooses. Each button's key presses
    // pass through eventFilter.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new QRadioButton(options.at(i).first, this);
        m_group->addButton(button, i);
        m_keys << options.at(i).second;
        layout->addWidget(button);
        button->installEventFilter(this);
    }
}

int ChoiceList::value() const
{
    // checkedId gives -1 when no button is checked, which is the Value of an empty choice.
    return m_group->checkedId();
}

void ChoiceList::setValue(int value)
{
    // An id outside the options, such as -1, finds no button and leaves the current choice as it
    // was, so -1 does not clear a choice.
    if (QAbstractButton* button = m_group->button(value)) {
        button->setChecked(true);
    }
}

QList<QRadioButton*> ChoiceList::buttons() const
{
    QList<QRadioButton*> result;
    for (QAbstractButton* b : m_group->buttons()) {
        result << static_cast<QRadioButton*>(b);
    }
    return result;
}

bool ChoiceList::eventFilter(QObject* watched, QEvent* event)
{
    // Only Shift may be held with the key; with Ctrl or Alt the press passes on. Example: keys 'B'
    // and 'R' make m_keys {B, R}, and pressing R, shifted or not (Qt reports letter keys by their
    // upper-case code), checks and focuses the button with id 1 and stops the key.
    if (event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        const int index = int(m_keys.indexOf(static_cast<QKeyEvent*>(event)->key()));
        if (index >= 0) {
            m_group->button(index)->setChecked(true);
            m_group->button(index)->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // A key that matches no option goes on as usual, so arrows and Space keep working on the
    // focused button.
    return QWidget::eventFilter(watched, event);
}

TextListGrid::TextListGrid(const QString& column, QWidget* parent)
    : QTableView(parent)
    , m_model(new QStandardItemModel(0, 1, this))
{
    // The model is owned by the grid and has a single column; its rows change only through
    // setRows.
    m_model->setHorizontalHeaderLabels({ column });
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

QString TextListGrid::title() const
{
    // Until captioned has been called there is no label, so title reads empty and setTitle does
    // nothing.
    return m_caption ? m_caption->text() : QString();
}

void TextListGrid::setTitle(const QString& title)
{
    if (m_caption) {
        m_caption->setText(title);
    }
}

QStringList TextListGrid::rows() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        texts << m_model->item(row)->text();
    }
    return texts;
}

void TextListGrid::setRows(const QStringList& rows)
{
    // Replaces the whole list: the old rows are removed first, then each text becomes one item, in
    // order.
    m_model->removeRows(0, m_model->rowCount());
    for (const QString& text : rows) {
        m_model->appendRow(new QStandardItem(text));
    }
}

QWidget* TextListGrid::captioned(const QString& caption)
{
    // The wrapper takes the grid's current parent and the grid is moved into it, so the caller
    // lays out the returned widget in the grid's place. The label is the grid's buddy, so its
    // mnemonic focuses the grid.
    auto* box = new QWidget(parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(caption, box);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setBuddy(this);
    layout->addWidget(m_caption);
    setParent(box);
    layout->addWidget(this);
    return box;
}

LotsDialog::LotsDialog(const Forms::Form& form, const Forms::Plain& background, const QString& caption,
                       QWidget* parent)
    : QDialog(parent)
    , m_background(Forms::Named(new QFrame(this), background))
    , m_hints(new DialogHints(this))
{
    setObjectName(form.str());
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);
    // The fixed-size constraint sizes the dialog to its layout's hint and keeps the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* LotsDialog::label(const Forms::Label& name, const QString& text, QWidget* buddy)
{
    // Plain text keeps a stored text from being read as rich text.
    auto* l = Forms::Named(new QLabel(text, m_background), name);
    l->setTextFormat(Qt::PlainText);
    if (buddy) {
        l->setBuddy(buddy);
    }
    return l;
}

QLabel* LotsDialog::panel(const Forms::Label& name)
{
    auto* p = Forms::Named(new QLabel(m_background), name);
    p->setTextFormat(Qt::PlainText);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setMargin(2);
    // The minimum of 40 average character widths keeps the panel from shrinking for a short or
    // empty text.
    p->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    return p;
}

QPushButton* LotsDialog::button(const Forms::ControlName& name, const QString& text)
{
    return dialogButton(name, text, m_background);
}

void LotsDialog::addField(QWidget* widget, std::function<void()> leaving)
{
    // A field without a check gets no filter. Naming the same widget again replaces its check,
    // because the hash keeps one entry per widget.
    if (leaving) {
        widget->installEventFilter(this);
        m_leaving.insert(widget, std::move(leaving));
    }
}

void LotsDialog::finish(bool backgroundClears)
{
    (new EnterMovesOn(this))->watchAll();
    if (backgroundClears) {
        // An empty mouse-only hint on the background clears the help bar while the pointer is over
        // the frame itself.
        m_hints->set(m_background, QString(), DialogHints::MouseOnly);
    }
    m_hints->install();
}

bool LotsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Going to the Cancel button is no leaving either: the user is about to throw the entries away.
    const QWidget* next = QApplication::focusWidget();
    const bool cancelling = next && next->objectName() == QLatin1String("btnCancel");
    // Only a FocusOut from a visible dialog that passes LeavesWithinDialog and is not heading for
    // Cancel runs the watched widget's check. The event still goes on to QDialog, so focus moves
    // as usual.
    if (event->type() == QEvent::FocusOut && LeavesWithinDialog(event) && isVisible() && !cancelling) {
        const auto leaving = m_leaving.constFind(watched);
        if (leaving != m_leaving.constEnd()) {
            leaving.value()();
        }
    }
    return QDialog::eventFilter(watched, event);
}
