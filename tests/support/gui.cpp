/*
 * Carries out the Gui steps on a window's real widgets. Each step looks up its control by object
 * name through widget or control. A name the window lacks stops the whole run with qFatal. A
 * control that a user could not reach records a test failure at the caller's source location, and
 * the step then does nothing. The grid readers walk the view's model and skip hidden columns, so
 * what they return matches what the grid shows.
 */
#include "gui.h"

#include "core/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableView>

namespace {

// Records the failure against the caller's file and line, not this one. The test function keeps
// running, so each caller returns straight after calling this rather than acting.
void fail(const QString& message, const std::source_location& where)
{
    QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
}

QString nameOf(const QObject* window)
{
    // Falls back to the class name in messages when the window has no object name.
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

} // namespace

namespace Gui {

QWidget* widget(const QObject* window, const QString& name, std::source_location where)
{
    // findChild searches all descendants, not only direct children, so a control nested in layouts
    // or group boxes is still found.
    auto* found = window->findChild<QWidget*>(name);
    if (!found) {
        qFatal("%s:%d: %s has no control '%s'", where.file_name(), int(where.line()),
               qPrintable(nameOf(window)), qPrintable(name));
    }
    return found;
}

QLineEdit* edit(const QObject* window, const QString& name, std::source_location where)
{
    return control<QLineEdit>(window, name, where);
}

bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void click(const QObject* window, const QString& button, std::source_location where)
{
    auto* b = control<QAbstractButton>(window, button, where);
    // A hidden button is reported as hidden even when it is also disabled; "disabled" is used only
    // for a visible one.
    if (!b->isVisible() || !b->isEnabled()) {
        fail(QStringLiteral("%1 of %2 is %3: a user cannot click it")
                 .arg(button, nameOf(window),
                      b->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")),
             where);
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the focused widget, or to the active window when no widget has focus.
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        target = QApplication::activeWindow();
    }
    QTest::keyClick(target, key, modifiers);
}

QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

QStringList rows(const QObject* window, const QString& grid, std::source_location where)
{
    const auto* view = control<QTableView>(window, grid, where);
    const QAbstractItemModel* model = view->model();
    QStringList lines;
    // For example, a two-row model with columns a, b, c and column 1 hidden gives lines such as
    // "a|c".
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!view->isColumnHidden(c)) {
                cells << model->index(r, c).data().toString();
            }
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList cutOffCells(const QObject* window, const QString& grid, const QList<int>& columns,
                        std::source_location where)
{
    const auto* view = control<QTableView>(window, grid, where);
    const QAbstractItemModel* model = view->model();
    // The padding a cell's text needs is the focus-frame margin plus one pixel, counted on each
    // side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    QStringList cut;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c) || (!columns.isEmpty() && !columns.contains(c))) {
            continue;
        }
        // A column whose right edge passes the viewport's width has all of its cells reported,
        // whatever their text.
        const bool inside
            = view->columnViewportPosition(c) + view->columnWidth(c) <= view->viewport()->width();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            // For example, with a margin of 3, a text 80 pixels wide in a column 85 wide is
            // reported, since 80 + 6 > 85.
            if (!inside || view->fontMetrics().horizontalAdvance(text) + 2 * margin > view->columnWidth(c)) {
                cut << QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(text);
            }
        }
    }
    return cut;
}

void clickRow(const QObject* window, const QString& grid, int row, std::source_location where)
{
    auto* view = control<QTableView>(window, grid, where);
    if (row >= view->model()->rowCount()) {
        fail(QStringLiteral("%1 shows %2 rows, none at %3").arg(grid).arg(view->model()->rowCount()).arg(row),
             where);
        return;
    }
    // The click lands on the centre of the row's first cell, in viewport coordinates, because the
    // viewport is what receives mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
}

void doubleClickRow(const QObject* window, const QString& grid, int row, std::source_location where)
{
    // The single click selects the row first, so the double click then acts on a selected row, as
    // a user's would.
    clickRow(window, grid, row, where);
    auto* view = control<QTableView>(window, grid, where);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(row, 0)).center());
}

void trigger(const QString& item, std::source_location where)
{
    // The main window is searched as a QObject for its child actions; a main window that is not a
    // QObject is treated as having none.
    auto* window = dynamic_cast<QObject*>(&frmMain());
    auto* action = window ? window->findChild<QAction*>(item) : nullptr;
    if (!action) {
        qFatal("%s:%d: the main window has no menu item or button '%s'", where.file_name(), int(where.line()),
               qPrintable(item));
    }
    if (!action->isVisible() || !action->isEnabled()) {
        fail(QStringLiteral("%1 is %2: a user cannot choose it")
                 .arg(item, action->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")),
             where);
        return;
    }
    action->trigger();
}

QStringList tabOrder(QWidget* window, QWidget* first)
{
    QStringList names { first->objectName() };
    // Walks the focus chain once around, back to the starting widget. It keeps only widgets that
    // take Tab focus, are visible within the window, are enabled and have a name other than Qt's
    // internal qt_ ones.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled()
            && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            names << w->objectName();
        }
    }
    return names;
}

void saveShot(QWidget* window, const QString& name)
{
    // Nothing is written when the variable is unset or empty.
    const QString shots = qEnvironmentVariable("QUILLON_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace Gui
