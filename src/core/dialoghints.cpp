/*
 * Routes hints through an event filter on the window and its controls. set records a control's
 * Text for focus, mouse or both and filters its events, while install filters every child that is
 * not a window of its own. eventFilter picks the hint for a focus change or a mouse move and hands
 * it to write, which calls the writer and remembers the text. Without a writer the text goes to
 * the main window's help bar, and a hide of the window caused by the program clears the remembered
 * text there if the bar still shows it.
 */
#include "core/dialoghints.h"

#include "core/mainwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

// m_writer is set before m_toHelpBar, so the flag reflects the given writer and not the default
// one added below; only with the flag set does clearOwnHint touch the bar.
DialogHints::DialogHints(QWidget* window, Writer writer)
    : QObject(window)
    , m_window(window)
    , m_writer(std::move(writer))
    , m_toHelpBar(!m_writer)
{
    window->installEventFilter(this);
    if (!m_writer) {
        // Writes nothing while the main window is not loaded.
        m_writer = [](const QString& text) {
            if (isMainWindowLoaded()) {
                frmMain().SetHelpBar(text);
            }
        };
    }
}

void DialogHints::set(QWidget* control, const QString& text, When when)
{
    set(
        control, [text]() -> std::optional<QString> { return text; }, when);
}

void DialogHints::set(QWidget* control, Text text, When when)
{
    // FocusAndMouse puts the hint in both maps. Mouse tracking lets moves arrive without a button
    // held.
    if (when != MouseOnly) {
        m_onFocus.insert(control, text);
    }
    if (when != FocusOnly) {
        m_onMouse.insert(control, std::move(text));
        control->setMouseTracking(true);
    }
    control->installEventFilter(this);
}

void DialogHints::install()
{
    m_window->setMouseTracking(true);
    m_window->installEventFilter(this);
    // findChildren finds only the controls that exist now; a control made later is reached only
    // through set.
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        if (!w->isWindow()) { // a menu or another window has hints of its own
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
}

DialogHints::Text DialogHints::byCaption(const QWidget* window,
                                         QList<std::pair<QString, QString>> textByCaption)
{
    // The caption is read each time the hint is asked for, and the first pair with an equal
    // caption wins.
    return [window, textByCaption = std::move(textByCaption)]() -> std::optional<QString> {
        for (const auto& [caption, text] : textByCaption) {
            if (window->windowTitle() == caption) {
                return text;
            }
        }
        return std::nullopt;
    };
}

void DialogHints::write(const Text& text)
{
    // No value writes nothing and keeps the last remembered text; an empty string is written and
    // remembered.
    if (const std::optional<QString> hint = text()) {
        m_writer(*hint);
        m_written = *hint;
    }
}

void DialogHints::clearOwnHint()
{
    // Work may have written its own text since; that stays.
    if (m_toHelpBar && m_written && isMainWindowLoaded() && frmMain().HelpBarCaption() == *m_written) {
        frmMain().SetHelpBar(QString());
    }
    m_written.reset();
}

bool DialogHints::eventFilter(QObject* watched, QEvent* event)
{
    // Hides that come from the window system, such as a minimize, keep the hint.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
        clearOwnHint();
    } else if (event->type() == QEvent::MouseMove) {
        // The control under the mouse gets the move first; the copies passed up to its ancestors
        // leave the bar alone.
        auto* w = static_cast<QWidget*>(watched);
        const auto* move = static_cast<QMouseEvent*>(event);
        // No child at the point means watched is the innermost widget under the mouse.
        if (!w->childAt(move->position().toPoint())) {
            m_modifiers = move->modifiers();
            // For example, a plain label inside a panel that has a mouse hint shows the panel's
            // hint. A control with only a focus hint stops the walk, so no ancestor's hint shows
            // over it, and the window stops it too.
            for (QObject* owner = w; owner; owner = owner->parent()) {
                const auto hint = m_onMouse.constFind(owner);
                if (hint != m_onMouse.constEnd()) {
                    write(hint.value());
                    break;
                }
                if (m_onFocus.contains(owner) || owner == m_window) {
                    break;
                }
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        const auto hint = m_onFocus.constFind(watched);
        if (hint != m_onFocus.constEnd()) {
            // A focus event carries no modifiers, so the ones held now are read.
            m_modifiers = QGuiApplication::keyboardModifiers();
            write(hint.value());
        }
    }
    // The event is never consumed; the control still gets it.
    return QObject::eventFilter(watched, event);
}
