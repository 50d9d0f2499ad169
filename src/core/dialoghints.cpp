#include "core/dialoghints.h"

#include "core/mainwindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

DialogHints::DialogHints(QWidget* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
}

void DialogHints::set(QWidget* control, const QString& text, When when)
{
    set(
        control, [text]() -> std::optional<QString> { return text; }, when);
}

void DialogHints::set(QWidget* control, Text text, When when)
{
    if (when != FocusOnly) {
        control->setMouseTracking(true);
    }
    control->installEventFilter(this);
    m_hints.insert(control, Hint { std::move(text), when });
}

void DialogHints::install()
{
    m_dialog->setMouseTracking(true);
    m_dialog->installEventFilter(this);
    for (QWidget* w : m_dialog->findChildren<QWidget*>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void DialogHints::write(const Hint& hint) const
{
    const std::optional<QString> text = hint.text();
    if (text && isMainWindowLoaded()) {
        frmMain().SetHelpBar(*text);
    }
}

bool DialogHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // The control under the mouse gets the move first; the copies passed up to its ancestors
        // leave the bar alone.
        auto* w = static_cast<QWidget*>(watched);
        if (!w->childAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            for (QObject* owner = w; owner; owner = owner->parent()) {
                const auto hint = m_hints.constFind(owner);
                if (hint != m_hints.constEnd()) {
                    if (hint->when != FocusOnly) {
                        write(*hint);
                    }
                    break;
                }
                if (owner == m_dialog) {
                    break;
                }
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        const auto hint = m_hints.constFind(watched);
        if (hint != m_hints.constEnd() && hint->when != MouseOnly) {
            write(*hint);
        }
    }
    return QObject::eventFilter(watched, event);
}
