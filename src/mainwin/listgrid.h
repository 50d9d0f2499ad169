#pragma once

#include "platform/ui/widgetunit.h"

#include <QTableView>

class DataControl;

// The grid of a list dialog, read-only over its data control, one row selected at a time. A double
// click, Enter and Space choose the selected row; other typed keys do nothing (no search by letter).
class ListGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ListGrid(DataControl* source, QWidget* parent = nullptr);

    // The grid under its caption, as one widget to lay out.
    QWidget* captioned(const QString& caption);

    void keyboardSearch(const QString&) override { }

signals:
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DataControl* m_source;
};
