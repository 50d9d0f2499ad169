/*
 * Builds the sell method prompt and passes its choices to the free handlers: OK goes to Method_OK,
 * Cancel or closing to Method_Cancel, and a letter typed, or pressed with Alt, on an option goes
 * to Method_KeyPress. The four methods sit in one option list whose checked button id is the
 * method code, so reading or setting its Value property works by code. The dialog filters its
 * options' events itself, so the letters reach Method_KeyPress before the option acts on them.
 */
#include "sales/dlgmethod.h"

#include "core/datafiles/sellmethods.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "platform/ui/forms.h"
#include "sales/dlgmethodform.h"
#include "sales/sellmeth.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QVBoxLayout>

#include <iterator>

namespace {

namespace F = dlgMethodForm;

// The four methods as one option list whose value is the chosen method's code.
class MethodOptions : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    explicit MethodOptions(QWidget* parent)
        : QWidget(parent)
        , m_group(new QButtonGroup(this))
    {
        // Each code indexes its own caption, so the captions must stay in code order; the assert
        // keeps their count equal to the number of codes.
        const char* const captions[]
            = { "&Specific Indentification", "&FIFO", "Average Cost - &Single Category",
                "Average Cost - &Double Category" };
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        static_assert(std::size(captions) == SELL_AVERAGE_DOUBLE - SELL_SPECIFIC_ID + 1);
        for (int code = SELL_SPECIFIC_ID; code <= SELL_AVERAGE_DOUBLE; ++code) {
            auto* option = new QRadioButton(QLatin1String(captions[code]), this);
            option->setProperty("Index", code);
            m_group->addButton(option, code);
            layout->addWidget(option);
        }
    }

    // Gives -1 while no option is checked, as QButtonGroup::checkedId does.
    int value() const { return m_group->checkedId(); }
    void setValue(int code)
    {
        // A code with no option is ignored, and the checked option stays as it was.
        if (QAbstractButton* option = m_group->button(code)) {
            option->setChecked(true);
            // The focus follows the choice only when it is already on the list, so setting the
            // value from outside never takes it from another control.
            if (hasFocus() || isAncestorOf(QApplication::focusWidget())) {
                option->setFocus();
            }
        }
    }
    QList<QAbstractButton*> options() const { return m_group->buttons(); }

private:
    QButtonGroup* m_group;
};

} // namespace

DlgMethod::DlgMethod(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sell Method"));
    auto* main = Forms::Named(new QFrame(this), F::pnlMain);
    auto* message = Forms::Named(new QLabel(main), F::lblMessageLine);
    message->setTextFormat(Qt::PlainText);
    auto* frame = Forms::Named(new QGroupBox(QStringLiteral("Select a method:"), main), F::fraMethod);
    auto* options = Forms::Named(new MethodOptions(frame), F::CSoptMethod);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(options);
    // Hidden until a caller gives it a caption; the text given here is only a placeholder.
    auto* option = Forms::Named(new QCheckBox(QStringLiteral("check box"), main), F::chkOption1);
    option->hide();
    const OkCancelRow buttons(main, F::CSbtnOK, F::btnCancel);
    QPushButton* ok = buttons.ok;
    QPushButton* cancel = buttons.cancel;
    // The dialog filters each option's events, so eventFilter sees their shortcuts and key
    // presses.
    for (QAbstractButton* o : options->options()) {
        o->installEventFilter(this);
    }

    auto* inside = new QVBoxLayout(main);
    inside->addWidget(message);
    inside->addWidget(frame);
    inside->addWidget(option);
    inside->addLayout(buttons.layout);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [] { Method_OK(); });
    // One question: Enter accepts the chosen method wherever the focus is, but on Cancel.
    ok->setDefault(true);
    auto* enter = new EnterMovesOn(this);
    enter->watch(ok);
    enter->watch(cancel);

    auto* hints = new DialogHints(this);
    hints->set(ok, QStringLiteral("Click here to use the Sell Method you selected"));
    hints->set(cancel, QStringLiteral("Click here to cancel selecting a sell method"));
    for (QAbstractButton* o : options->options()) {
        hints->set(o, QStringLiteral("Select the Sell Method you want"), DialogHints::FocusOnly);
    }
    hints->set(frame, QStringLiteral("Click on the Sell Method you want"), DialogHints::MouseOnly);
    // The hint is worked out each time it shows, from whether the box is checked at that moment.
    hints->set(
        option,
        [option]() -> std::optional<QString> {
            return option->isChecked() ? QStringLiteral("Click here to disable this option")
                                       : QStringLiteral("Click here to activate this option");
        },
        DialogHints::MouseOnly);
    hints->set(main, QString(), DialogHints::MouseOnly);
    hints->install();
}

void DlgMethod::reject()
{
    // QDialog::reject is not called, so the window stays open unless Method_Cancel closes it.
    Method_Cancel();
}

bool DlgMethod::eventFilter(QObject* watched, QEvent* event)
{
    // Alt with an option's letter chooses at once, as the plain letter does; by itself it would only
    // move the focus to one of the two options that share S, or choose after the button's animation.
    auto* option = qobject_cast<QRadioButton*>(watched);
    if (event->type() == QEvent::Shortcut && option) {
        // The letter comes from the shortcut's key code, which for a letter is its upper case:
        // Alt+F gives "F", while a plain press below passes the typed text, usually "f".
        const QKeyCombination key = static_cast<QShortcutEvent*>(event)->key()[0];
        Method_KeyPress(QString(QChar(int(key.key()))));
        if (QAbstractButton* chosen = option->group()->checkedButton()) {
            chosen->setFocus(Qt::ShortcutFocusReason);
        }
        // Consumed, so the option does not also take the focus or click itself.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The letter chooses; the key goes on to the option as well.
        if (qobject_cast<QRadioButton*>(watched)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Method_KeyPress(key->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "dlgmethod.moc"
