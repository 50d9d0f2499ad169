/*
 * Shows a data control as a read-only table that selects one row at a time and keeps its current
 * row in step with the control. Selecting a row writes that row to the control. After a model
 * reset, the grid selects the control's current row again. Enter, Return, Space and a double click
 * emit chosen, while printable keys are swallowed. captioned wraps the grid and a bold title into
 * one widget.
 */
#include "mainwin/listgrid.h"

#include "mainwin/datacontrol.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

ListGrid::ListGrid(DataControl* source, QWidget* parent)
    : QTableView(parent)
    , m_source(source)
{
    setModel(source);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);

    // The data control's current row is the grid's selected row, both ways.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the selection is cleared, is written to the control as
                // -1.
                m_source->setCurrentRow(current.isValid() ? current.row() : -1);
            });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the view's selection, so it is restored from the control; a row of -1
        // leaves nothing selected.
        const int row = m_source->currentRow();
        if (row >= 0) {
            setCurrentIndex(model()->index(row, 0));
            selectRow(row);
        }
    });
}

QWidget* ListGrid::captioned(const QString& caption)
{
    // The frame takes the grid's present parent. Adding the grid to the frame's layout then
    // reparents the grid into the frame.
    auto* frame = new QWidget(parentWidget());
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(caption, frame);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    title->setMargin(2);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    setAccessibleName(caption);
    layout->addWidget(title);
    layout->addWidget(this, 1);
    return frame;
}

void ListGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        emit chosen();
        return;
    default:
        break;
    }
    // Printable keys are consumed before the base class sees them, so they neither search nor move
    // the selection; arrow keys and other keys with no printable text still navigate.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept(); // letters and the like do nothing here
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Any double click in the view chooses the selected row, even one below the last row.
    event->accept();
    emit chosen();
}
