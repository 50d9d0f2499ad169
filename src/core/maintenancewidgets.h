#pragma once

#include "platform/ui/widgetunit.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

// Controls the maintenance dialogs share.

// A named label that shows its text as given.
QLabel* plainLabel(const char* name, const QString& text, QWidget* parent);

// A background panel with its caption along the top; the dialog's controls go in contentLayout().
class CaptionPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit CaptionPanel(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);

private:
    QLabel* m_caption;
};

// A sunken panel or label showing text as given (line ends "\r\n" break the line), repainted at
// once: the run that writes it does not let events through between files.
class PlainPanel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit PlainPanel(QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);

private:
    QString m_text;
};

// A multi-line text box whose text the program sets and reads as "text".
class TextBox : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ toPlainText WRITE setText)

public:
    explicit TextBox(QWidget* parent = nullptr);
    void setText(const QString& text);
};

// Writes a control's hint into the main window's help bar when the control gets the focus, when
// the mouse moves over it, or both. A panel's hint is written only where no other control covers it.
// A hint without a value writes nothing; an empty one clears the bar.
class HelpBarHints : public QObject
{
    Q_OBJECT

public:
    enum Event
    {
        OnFocus = 1,
        OnMouse = 2,
        OnFocusAndMouse = OnFocus | OnMouse
    };
    using Text = std::function<std::optional<QString>()>;

    explicit HelpBarHints(QObject* parent);
    void add(QWidget* control, Text text, int events = OnFocusAndMouse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hint
    {
        Text text;
        int events = OnFocusAndMouse;
    };
    QHash<QObject*, Hint> m_hints;
};
