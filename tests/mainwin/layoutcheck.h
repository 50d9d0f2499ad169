#pragma once

#include <QStringList>

class QWidget;

// What is wrong with the layout of a window's named controls that are shown: a control that
// reaches outside its parent, one smaller than it needs to show its text, and two that overlap.
// Empty when nothing is.
QStringList layoutProblems(const QWidget* window);
