#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/ui/forms.h"

#include <QObject>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QWidget;

// What every dialog of the program shares: its keys, its buttons and their row.

// Enter and keypad Enter in a window: in a field they move on to the next control, as Tab does; on
// a focused button they press it. A grid, whose Enter chooses its row, and a multi-line box keep
// their own Enter.
class EnterMovesOn : public QObject
{
    Q_OBJECT

public:
    explicit EnterMovesOn(QWidget* window);
    // Every field and button of the window made so far, but those given.
    void watchAll(std::initializer_list<const QWidget*> except = {});
    void watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

// A dialog's push button, named as its form declares it. No button is the default: Enter in a field
// moves on, and Enter on a focused button presses it (EnterMovesOn).
QPushButton* dialogButton(const Forms::ControlName& name, const QString& text, QWidget* parent);

// The buttons in a row along the bottom of a dialog, on its right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// The OK and Cancel row; Cancel rejects the dialog.
struct OkCancelRow
{
    OkCancelRow(QWidget* dialog, const Forms::ControlName& ok, const Forms::ControlName& cancel);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* layout;
};

// The width a title bar needs to show a whole title: the title in the title bar's font, bold as
// window managers draw it, and the room of the bar's icon and its three buttons.
int titleBarWidth(const QString& title);

// Keeps a window at least as wide as its title bar needs for its whole title, whatever the title
// becomes: its layout holds a strut that wide (the window itself, where it has no column layout).
class TitleKeptWhole : public QObject
{
    Q_OBJECT

public:
    explicit TitleKeptWhole(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QWidget* m_window;
    QSpacerItem* m_strut = nullptr; // owned by the layout
};
