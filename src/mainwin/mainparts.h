#pragma once

#include "platform/ui/widgetunit.h"

#include "mainwin/datagrid.h"

#include <QLabel>

// Widgets the main window's panels share.

// A name panel: a sunken one-line field that shows a name as plain text, with an ellipsis when the
// name is wider than the panel, and the whole name as its tool tip.
class NamePanel : public QLabel
{
    Q_OBJECT

public:
    explicit NamePanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A named label that shows its caption as given.
QLabel* plainLabel(const QString& name, const QString& caption, QWidget* parent);

// A data-bound grid under its caption. The grid carries the control name and shows its data
// source's rows; the caption is the grid's title. Returns the grid with its caption, to lay out.
QWidget* captionedGrid(const QString& name, const QString& caption, DataSource* source,
                       DataGrid::Cursor cursor, DataGrid** grid);

// A panel that keeps its place in the layout while hidden.
void keepPlaceWhenHidden(QWidget* w);
