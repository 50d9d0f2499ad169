#pragma once

#include "platform/ui/widgetunit.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// The one-line hints a window writes into the main window's help bar: a control writes its own when
// it gets the focus, when the mouse moves over it, or both, and may write different texts for the
// two. A control without a hint of its own gives its nearest ancestor's on mouse-over, so that a
// panel's hint shows only where no other control covers it. A hint may depend on the dialog's mode
// and then write nothing in another mode (no value); an empty one clears the bar. A hint of the
// window's that the bar still shows when the window goes is cleared with it.
class DialogHints : public QObject
{
    Q_OBJECT

public:
    enum When
    {
        FocusAndMouse,
        FocusOnly,
        MouseOnly
    };
    using Text = std::function<std::optional<QString>()>;
    using Writer = std::function<void(const QString&)>;

    // The hints of the window's controls; they go into the main window's help bar unless the window
    // writes them itself.
    explicit DialogHints(QWidget* window, Writer writer = Writer());

    void set(QWidget* control, const QString& text, When when = FocusAndMouse);
    void set(QWidget* control, Text text, When when = FocusAndMouse);
    // Makes every control of the window give its own hint or its nearest ancestor's on mouse-over;
    // call once the controls are made.
    void install();

    // A hint by the window's mode, that is its caption: the text given for the caption, none for any
    // other caption.
    static Text byCaption(const QWidget* window, QList<std::pair<QString, QString>> textByCaption);

    // The keyboard modifiers of the event whose hint is being written.
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(const Text& text);
    void clearOwnHint();

    QWidget* m_window;
    Writer m_writer;
    bool m_toHelpBar;
    std::optional<QString> m_written; // the last hint written into the help bar
    QHash<QObject*, Text> m_onFocus;
    QHash<QObject*, Text> m_onMouse;
    Qt::KeyboardModifiers m_modifiers;
};
