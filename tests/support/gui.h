#pragma once

// Driving the program's real windows the way a user does, on Qt's offscreen platform: controls
// are found by their names, clicked, typed into and read back. A step a user could not take (a
// hidden or disabled button, a menu item that is off) fails the test at the caller's line, saying
// what it found; a control the window does not have ends the run, naming it.

#include <QStringList>
#include <QTest>

#include <source_location>

class QLineEdit;
class QObject;
class QWidget;

namespace Gui {

// A control of a window (a dialog, the main window) by its name.
QWidget* widget(const QObject* window, const QString& name,
                std::source_location where = std::source_location::current());
template <class T = QWidget>
T* control(const QObject* window, const QString& name,
           std::source_location where = std::source_location::current())
{
    auto* found = qobject_cast<T*>(widget(window, name, where));
    if (!found) {
        qFatal("%s:%d: '%s' is no %s", where.file_name(), int(where.line()), qPrintable(name),
               T::staticMetaObject.className());
    }
    return found;
}
QLineEdit* edit(const QObject* window, const QString& name,
                std::source_location where = std::source_location::current());

// Makes the window the active one, so that focus moves and hints come as for a user.
bool activate(QWidget* window);

// A click on a button; a hidden or disabled one fails the test.
void click(const QObject* window, const QString& button,
           std::source_location where = std::source_location::current());
// A key on whatever has the focus; keypad Enter is Qt::Key_Enter with the keypad modifier.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The name of the control with the focus, empty when none has it.
QString focusedName();

// The rows a grid shows, one "|"-joined line of its shown cells each.
QStringList rows(const QObject* window, const QString& grid,
                 std::source_location where = std::source_location::current());
// The cells of a grid that do not show their text whole, as "row,column: text": too narrow a column,
// or one that reaches past the grid's right edge. Only the given columns, or every shown one.
QStringList cutOffCells(const QObject* window, const QString& grid, const QList<int>& columns = {},
                        std::source_location where = std::source_location::current());
// A click, or a double click after the click that selects it, on a grid's row.
void clickRow(const QObject* window, const QString& grid, int row,
              std::source_location where = std::source_location::current());
void doubleClickRow(const QObject* window, const QString& grid, int row,
                    std::source_location where = std::source_location::current());

// A menu item or a tool bar button of the main window, by its name, chosen; one that is hidden or
// disabled fails the test.
void trigger(const QString& item, std::source_location where = std::source_location::current());

// The focusable controls of a window in tab order, from the given one.
QStringList tabOrder(QWidget* window, QWidget* first);
// The window's picture, saved as name.png when QUILLON_SCREENSHOTS names a folder.
void saveShot(QWidget* window, const QString& name);

} // namespace Gui
