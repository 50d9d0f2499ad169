#pragma once

#include <QStringList>

class QWidget;

// What is wrong with the layout of a window's named controls that are shown: a control that
// reaches outside its parent, one smaller than it needs to show its text, and two that overlap;
// and a window too narrow for its whole title (titleProblem). Empty when nothing is.
QStringList layoutProblems(const QWidget* window);

// A window with a title bar narrower than its title needs there, beside the bar's icon and
// buttons; empty when it is wide enough, or has no title or no title bar.
QString titleProblem(const QWidget* window);
