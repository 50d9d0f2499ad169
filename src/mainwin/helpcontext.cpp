/*
 * Wires F1 to the help viewer. An application-wide event filter catches the help key on any widget
 * and calls showHelpFor. That function checks for the help file beside the executable and picks
 * the viewer of the modal dialog or the main window. It then opens the viewer at the topic found
 * by walking outward through the enclosing windows. Topics live in a dynamic property on top-level
 * windows. A dialog whose topic depends on its mode keeps that property current through a filter
 * object parented to it.
 */
#include "mainwin/helpcontext.h"

#include "core/mainwindow.h"
#include "mainwin/helpviewer.h"
#include "platform/ui/app.h"
#include "platform/ui/interaction.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

namespace {

class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The key reaches the focus widget first; what the platform window sees before is left alone.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::HelpContents)) {
            return false;
        }
        // An auto-repeated key is still consumed, so holding F1 opens help once and never passes
        // the key on to the widget.
        if (!key->isAutoRepeat()) {
            showHelpFor(static_cast<QWidget*>(watched));
        }
        return true;
    }
};

class ModeHelpTopic : public QObject
{
public:
    // Parented to the dialog, so it is deleted with the dialog; the topic function is called anew
    // on each qualifying event.
    ModeHelpTopic(QWidget* dialog, std::function<int()> topic)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_topic(std::move(topic))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The property is reset on every show and every activation because the mode can change
        // between them; the event itself is never consumed.
        if (watched == m_dialog
            && (event->type() == QEvent::Show
                || (event->type() == QEvent::ActivationChange && m_dialog->isActiveWindow()))) {
            m_dialog->setProperty(HelpContextProperty, m_topic());
        }
        return false;
    }

private:
    QWidget* m_dialog;
    std::function<int()> m_topic;
};

// The window whose viewer shows the help. While a modal dialog runs every other window is blocked,
// so the help belongs to the dialog; otherwise the main window's viewer serves.
QWidget* viewerOwner(QWidget* widget)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (isMainWindowLoaded()) {
        if (auto* main = dynamic_cast<QWidget*>(&frmMain())) {
            return main;
        }
    }
    return widget->window();
}

} // namespace

void followModeHelpTopic(QWidget* dialog, std::function<int()> topic)
{
    new ModeHelpTopic(dialog, std::move(topic));
}

void installHelpContext()
{
    const QString name = QStringLiteral("helpKeyFilter");
    // The filter is looked up by object name among the application's direct children, so a second
    // call finds the first filter and installs nothing.
    if (!qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        auto* filter = new HelpKeyFilter(qApp);
        filter->setObjectName(name);
        qApp->installEventFilter(filter);
    }
}

int helpContextOf(const QWidget* widget)
{
    // The walk moves from a widget's top-level window to that window's parent widget, and so on
    // until a window has no parent. For example, a child dialog with no topic, opened over a
    // dialog with topic 12, yields 12.
    for (const QWidget* w = widget; w; w = w->window()->parentWidget()) {
        const int topic = w->window()->property(HelpContextProperty).toInt();
        if (topic != 0) {
            return topic;
        }
    }
    return 0;
}

void showHelpFor(QWidget* widget)
{
    // The file is named after the executable with .HLP appended and sits in the application's
    // folder.
    const QString helpFile = App::path() + QLatin1Char('/') + App::exeName() + QStringLiteral(".HLP");
    if (!QFile::exists(helpFile)) {
        MsgBox(QStringLiteral("The help file ") + helpFile + QStringLiteral(" could not be found."),
               vbOKOnly + vbExclamation, QStringLiteral("Help"));
        return;
    }
    // HelpViewer::of makes the viewer on first use, so repeated presses of F1 reuse one window per
    // owner.
    HelpViewer* viewer = HelpViewer::of(viewerOwner(widget));
    const int topic = helpContextOf(widget);
    if (topic != 0) {
        viewer->showTopic(helpFile, topic);
    } else {
        viewer->showContents(helpFile);
    }
}
