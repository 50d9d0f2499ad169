#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>

class DialogHints;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// What the report option dialogs share: option lists chosen by letter, date boxes, the View,
// Print and Cancel buttons, and their closing when another window of the program is activated.

// An option list: its choices are numbered from 0 (its Value); a choice's letter, in either case,
// selects it; Enter moves on to the next control as Tab does.
class ReportOptionList : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    // Each caption marks its letter with "&".
    ReportOptionList(const QStringList& captions, QWidget* parent);
    int value() const;
    void setValue(int value);
    QList<QRadioButton*> buttons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_group;
    QString m_letters;
};

// A date box "mm/dd/yyyy", empty as "  /  /    "; Enter moves on to the next control.
class ReportDateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit ReportDateBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A modeless option dialog with a background panel "pnlMain" and the buttons "btnView",
// "btnPrint" and "btnCancel". View and Print call run with the destination (0 and 1).
class ReportOptionDialog : public QDialog
{
    Q_OBJECT

public:
    ReportOptionDialog(const QString& formName, const QString& caption, bool closesWhenLeft);

protected:
    // The dialog's own controls go into this panel's layout, above the buttons.
    QWidget* panel() const { return m_panel; }
    QGroupBox* frame(const char* name, const QString& title, QWidget* content);
    void finish(QWidget* body, const QString& viewHint, const QString& printHint, const QString& cancelHint);
    virtual void run(std::int16_t destination) = 0;
    DialogHints* hints() const { return m_hints; }

    void changeEvent(QEvent* event) override;

private:
    void closeUnlessActive();

    QString m_formName;
    bool m_closesWhenLeft;
    QWidget* m_panel;
    DialogHints* m_hints;
};
