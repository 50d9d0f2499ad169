#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/ui/forms.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

// Controls the maintenance dialogs share.

// A named label that shows its text as given.
QLabel* plainLabel(const Forms::Label& name, const QString& text, QWidget* parent);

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

// A sunken panel showing a folder's path whole: a path too long for one line breaks after a "/".
class PathPanel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit PathPanel(QWidget* parent = nullptr);
    QString text() const { return m_path; }
    void setText(const QString& path);

private:
    QString m_path;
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
