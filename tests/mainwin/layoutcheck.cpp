/*
 * Checks a window's layout by gathering its named child widgets that are shown and are not windows
 * themselves, then reporting, as readable messages, a title the window is too narrow for, each
 * control that reaches outside its parent or is smaller than its minimum size hint, and each pair
 * of unrelated controls that overlap in window coordinates. titleProblem also works alone and is
 * the first check layoutProblems runs. Every message names a control by its object name and
 * rectangle through describe.
 */
#include "layoutcheck.h"

#include "core/dialogkit.h"

#include <QWidget>

namespace {

// Only controls with an object name count, and not those whose name starts with "qt_", the prefix
// Qt gives the children it makes on its own, so scroll bars and viewports do not show up as
// problems.
bool named(const QWidget* w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// For example, a control "txtName" at 10,20 sized 100x24 reads "txtName (10,20 100x24)"; the
// rectangle is passed in, so callers give it in parent or window coordinates as they need.
QString describe(const QWidget* w, const QRect& r)
{
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

QString titleProblem(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    // Anything with no title bar to cut returns empty: a child widget, an empty title, a frameless
    // window, a splash screen, a popup or a tooltip.
    if (!window->isWindow() || window->windowTitle().isEmpty() || flags.testFlag(Qt::FramelessWindowHint)
        || type == Qt::SplashScreen || type == Qt::Popup || type == Qt::ToolTip) {
        return QString();
    }
    const int needed = titleBarWidth(window->windowTitle());
    // Exactly the needed width passes; only a narrower window is reported.
    if (window->width() >= needed) {
        return QString();
    }
    return QStringLiteral("%1 cuts its title \"%2\": it is %3 wide, the title bar needs %4")
        .arg(window->objectName(), window->windowTitle())
        .arg(window->width())
        .arg(needed);
}

QStringList layoutProblems(const QWidget* window)
{
    QList<const QWidget*> shown;
    // isVisibleTo asks whether the control would show once the window shows, so the check works
    // before the window is on screen; child windows are skipped because their geometry is not in
    // this window's.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (named(w) && w->isVisibleTo(window) && !w->isWindow()) {
            shown << w;
        }
    }
    QStringList problems;
    if (const QString title = titleProblem(window); !title.isEmpty()) {
        problems << title;
    }
    for (const QWidget* w : shown) {
        const QWidget* parent = w->parentWidget();
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so a parent 200 wide
        // with a child at x 150 and 80 wide (right edge 230) is reported.
        if (!parent->rect().contains(w->geometry())) {
            problems << QStringLiteral("%1 reaches outside %2")
                            .arg(describe(w, w->geometry()), parent->objectName());
        }
        const QSize need = w->minimumSizeHint();
        // A control whose width policy is Ignored may be narrower than its hint, so only its
        // height is checked; for example a hint of 120x24 on a 100x24 control is a problem unless
        // the width is ignored.
        const bool ignoresWidth = w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        if ((!ignoresWidth && need.width() > w->width()) || need.height() > w->height()) {
            problems << QStringLiteral("%1 is cut: it needs %2x%3")
                            .arg(describe(w, w->geometry()))
                            .arg(need.width())
                            .arg(need.height());
        }
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Each unordered pair is visited once, since j starts after i.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QWidget* a = shown[i];
            const QWidget* b = shown[j];
            // A control always lies over its own ancestors, so those pairs are not overlaps.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) {
                continue;
            }
            // Mapping both origins to the window puts controls under different parents in one
            // coordinate system; QRect::intersects does not count rectangles that only touch at an
            // edge.
            const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
            if (ra.intersects(rb)) {
                problems << QStringLiteral("%1 overlaps %2").arg(describe(a, ra), describe(b, rb));
            }
        }
    }
    return problems;
}
