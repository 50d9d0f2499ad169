#pragma once

#include "platform/ui/widgetunit.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The one-line hints a dialog writes into the main window's help bar: a control writes its own when
// it gets the focus, when the mouse moves over it, or both; a panel's hint is written only where no
// other control covers it. A hint may depend on the dialog's mode and then write nothing in another
// mode (no value); an empty one clears the bar.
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

    explicit DialogHints(QWidget* dialog);

    void set(QWidget* control, const QString& text, When when = FocusAndMouse);
    void set(QWidget* control, Text text, When when = FocusAndMouse);
    // Makes every control without a hint of its own give its nearest ancestor's on mouse-over; call
    // once the controls are made.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hint
    {
        Text text;
        When when;
    };
    void write(const Hint& hint) const;

    QWidget* m_dialog;
    QHash<QObject*, Hint> m_hints;
};
