/*
 * Provides shared pieces for the dialogs. There is a plain-text label named by a C string, a
 * raised panel with a caption that is hidden while empty, a label and a text box that show "\r\n"
 * as a line break, and HelpBarHints. HelpBarHints watches the controls it is given through an
 * event filter. When a control gains focus, or the mouse moves over it, its hint is worked out and
 * written to the main window's help bar. Each control chooses which of those two events count.
 */
#include "core/maintenancewidgets.h"

#include "core/mainwindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QString shownText(const QString& text)
{
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

QLabel* plainLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The name becomes the object name, which is what lets the label be found by name later.
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

CaptionPanel::CaptionPanel(QWidget* parent)
    : QFrame(parent)
    , m_caption(new QLabel(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents); // the caption is part of the panel
    m_caption->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
}

QString CaptionPanel::text() const
{
    return m_caption->text();
}

void CaptionPanel::setText(const QString& text)
{
    m_caption->setText(text);
    m_caption->setVisible(!text.isEmpty());
}

PlainPanel::PlainPanel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PlainPanel::setText(const QString& text)
{
    m_text = text;
    QLabel::setText(shownText(text));
    if (isVisible()) {
        // The panel is painted at once instead of waiting for the event loop, so the text shows
        // even while the caller keeps running.
        repaint();
    }
}

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void TextBox::setText(const QString& text)
{
    setPlainText(shownText(text));
}

HelpBarHints::HelpBarHints(QObject* parent)
    : QObject(parent)
{
}

// Without mouse tracking, MouseMove arrives only while a button is held down, so a hover hint
// would never show.
void HelpBarHints::add(QWidget* control, Text text, int events)
{
    if (events & OnMouse) {
        control->setMouseTracking(true);
    }
    control->installEventFilter(this);
    m_hints.insert(control, { std::move(text), events });
}

bool HelpBarHints::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_hints.constFind(watched);
    if (it != m_hints.constEnd()) {
        bool write = false;
        // events holds OnFocus and OnMouse as bits; each event type is checked against its own
        // bit.
        if (event->type() == QEvent::FocusIn) {
            write = it->events & OnFocus;
        } else if (event->type() == QEvent::MouseMove && (it->events & OnMouse)) {
            // A move over a child reaches its parents too; only the control under the pointer writes.
            auto* widget = static_cast<QWidget*>(watched);
            // childAt returns null only when the pointer is over the control itself and not over
            // one of its children.
            write = !widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
        // Hints are written only after the main window has loaded, because frmMain() is needed to
        // reach the help bar.
        if (write && isMainWindowLoaded()) {
            // If the text function returns no value, the help bar is left as it is. An empty
            // string is still written and clears it.
            if (const std::optional<QString> text = it->text()) {
                frmMain().SetHelpBar(*text);
            }
        }
    }
    // The event is always passed on, so the control still gets its focus and mouse events.
    return QObject::eventFilter(watched, event);
}
