/*
 * A read-only, single-row table view over a DataSource that keeps its highlight in step with the
 * source's current record and reports the user's moves, clicks and Enter presses as signals.
 * setDataSource hooks the view to the source's current-row, chosen and reset signals.
 * showCurrentRecord pushes the source's row into the selection while m_syncing is set, and
 * cursorChanged writes the user's cursor back to the source only when the cursor moves records.
 * Column widths come from a sample string, from measured values refitted after each reset, or from
 * summing the shown sections for the size hints.
 */
#include "mainwin/datagrid.h"

#include "mainwin/datasource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Tab leaves the grid for the next control.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is a fixed font height plus 6 pixels, whatever its content.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
}

void DataGrid::setDataSource(DataSource* source, Cursor cursor)
{
    m_source = source;
    m_cursor = cursor;
    // The source is also the model, so each column is hidden or shown by the flag at the same
    // index in its column list.
    setModel(source);
    for (int c = 0; c < source->columnList().size(); ++c) {
        setColumnHidden(c, !source->columnList()[c].shown);
    }
    connect(source, &DataSource::currentRowChanged, this, &DataGrid::showCurrentRecord);
    connect(source, &DataSource::currentChosenChanged, this, &DataGrid::showCurrentRecord);
    // Every reset refits the value columns, because their widths depend on the loaded texts.
    connect(source, &QAbstractItemModel::modelReset, this, &DataGrid::fitValueColumns);
    // While redraw is off, neither the grid nor its viewport paints. Turning redraw on refits
    // once, since fitValueColumns skipped the resets made in the meantime.
    connect(source, &DataSource::redrawChanged, this, [this](bool on) {
        setUpdatesEnabled(on);
        viewport()->setUpdatesEnabled(on);
        if (on) {
            fitValueColumns();
        }
    });
    // The selection model exists only after setModel, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { cursorChanged(current); });
    showCurrentRecord();
}

int DataGrid::cellWidthFor(int textWidth) const
{
    // The item view keeps a margin on each side of a cell's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return textWidth + 2 * margin + 8;
}

void DataGrid::fitColumn(int column, int characters, QChar letter)
{
    // The width fits the given number of copies of letter, or the header caption if that is wider,
    // so the caption is never cut.
    const int text = fontMetrics().horizontalAdvance(QString(characters, letter));
    const QString caption = model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    const int header = horizontalHeader()->fontMetrics().horizontalAdvance(caption);
    horizontalHeader()->resizeSection(column, cellWidthFor(std::max(text, header)));
}

void DataGrid::fitColumnToValues(int column, int least)
{
    // Adding a column again replaces its least width. The map keeps each value column and its
    // floor for every later refit.
    m_valueColumns.insert(column, least);
    fitValueColumns();
}

void DataGrid::fitValueColumns()
{
    // A walk over the blocks loads the list once per block with nothing drawn: it is fitted once the
    // list is drawn again.
    if (!model() || (m_source && !m_source->redraw())) {
        return;
    }
    for (auto c = m_valueColumns.cbegin(); c != m_valueColumns.cend(); ++c) {
        int widest = 0;
        // Every row's display text is measured, and the column is never made narrower than its
        // least width.
        for (int row = 0; row < model()->rowCount(); ++row) {
            widest = std::max(
                widest, fontMetrics().horizontalAdvance(model()->index(row, c.key()).data().toString()));
        }
        horizontalHeader()->resizeSection(c.key(), std::max(c.value(), cellWidthFor(widest)));
    }
}

int DataGrid::widthFor(int column) const
{
    // The column's width plus both frame edges and the width of a vertical scroll bar.
    return horizontalHeader()->sectionSize(column) + 2 * frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int DataGrid::widthForShownColumns(int lastColumn) const
{
    const QHeaderView* header = horizontalHeader();
    int last = -1;
    int width = 0;
    // Sections are walked in visual order, and every shown section but the last is summed. The
    // last shown one is added afterwards from lastColumn.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            if (last >= 0) {
                width += header->sectionSize(last);
            }
            last = logical;
        }
    }
    if (last >= 0) {
        // The header never narrows a section below its minimum, the stretched last one included.
        width += std::max({ lastColumn, header->sectionSizeHint(last), header->minimumSectionSize() });
    }
    return width + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void DataGrid::fitShownColumns(int lastColumn, bool asMinimum)
{
    // The stretched last column would keep its first width as its least: it takes what is left.
    QHeaderView* header = horizontalHeader();
    // Only the last shown section in visual order is cut to the minimum, so stretching can then
    // widen it into the leftover space.
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            header->resizeSection(logical, header->minimumSectionSize());
            break;
        }
    }
    m_fitLastColumn = lastColumn;
    m_fitAsMinimum = asMinimum;
    // The values are kept for the size hints, and updateGeometry makes the layout ask for them
    // again.
    updateGeometry();
}

// Measured when asked, so that the widths follow the style and fonts the grid has by then.
QSize DataGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    // While m_fitLastColumn is negative, the table's own hint stands.
    if (m_fitLastColumn >= 0) {
        hint.setWidth(widthForShownColumns(m_fitLastColumn));
    }
    return hint;
}

QSize DataGrid::minimumSizeHint() const
{
    QSize hint = QTableView::minimumSizeHint();
    if (m_fitLastColumn >= 0 && m_fitAsMinimum) {
        // asMinimum makes the fitted width the least the layout may give, never below the table's
        // own minimum.
        hint.setWidth(std::max(hint.width(), widthForShownColumns(m_fitLastColumn)));
    }
    return hint;
}

QWidget* DataGrid::captioned(const QString& caption)
{
    // The frame takes the grid's parent, and adding the grid to the frame's layout moves it into
    // the frame. The grid gets the stretch, so the caption keeps its own height.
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
    title->setBuddy(this);
    setCaptionLabel(title);
    setAccessibleName(caption);
    layout->addWidget(title);
    layout->addWidget(this, 1);
    return frame;
}

QString DataGrid::title() const
{
    // Without a caption label, title is empty and setTitle does nothing.
    return m_caption ? m_caption->text() : QString();
}

void DataGrid::setTitle(const QString& title)
{
    if (m_caption) {
        m_caption->setText(title);
    }
}

void DataGrid::showCurrentRecord()
{
    if (!m_source || !selectionModel()) {
        return;
    }
    // m_syncing stays true until return, so the selection model's currentRowChanged caused here is
    // ignored by cursorChanged and is not written back to the source.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const int row = m_source->currentRow();
    int column = 0;
    // The cursor goes to the first shown column; with every column hidden it stops at the last
    // one.
    while (column < m_source->columnCount() - 1 && isColumnHidden(column)) {
        ++column;
    }
    // With no current record, both the highlight and the cursor are cleared.
    if (row < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_source->index(row, column);
    // A chosen record is highlighted as a whole row.
    if (m_source->isCurrentChosen()) {
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // The cursor waits on the record; nothing is marked as shown.
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    scrollTo(index);
}

void DataGrid::cursorChanged(const QModelIndex& current)
{
    // Only a grid whose cursor moves the record passes the user's moves on, and only outside a
    // sync.
    if (m_syncing || m_cursor != Cursor::MovesRecord || !m_source || !current.isValid()) {
        return;
    }
    // A row at or past RecordCount, or the row that is already current, changes nothing. Otherwise
    // the source moves first and cursorMoved follows with the row.
    if (current.row() != m_source->currentRow() && current.row() < m_source->RecordCount()) {
        m_source->setCurrentRow(current.row());
        emit cursorMoved(current.row());
    }
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index, const QEvent*) const
{
    // The selection shows the current record and nothing else: the user never widens or clears it.
    if (m_cursor == Cursor::ChoosesRecord || !index.isValid()) {
        // A grid that only chooses never changes its selection from clicks or keys; its highlight
        // comes from showCurrentRecord alone.
        return QItemSelectionModel::NoUpdate;
    }
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Keypad Enter carries KeypadModifier, which is masked off so it counts as plain Enter. With
    // Shift or Ctrl held, the key goes to the table.
    if (m_choosesOnKeys && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // The row is the cursor's, -1 when there is none, and the key never reaches QTableView.
        emit enteredRow(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::keyboardSearch(const QString& search)
{
    // With letter search off, typing in the grid moves nothing.
    if (m_searchesByLetter) {
        QTableView::keyboardSearch(search);
    }
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    // A press of any other button clears m_pressed, so only a left press followed by its own
    // release counts as a click.
    m_pressed = event->button() == Qt::LeftButton;
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // The release must fall inside the viewport. A point below the last row still emits, with
        // row -1.
        if (viewport()->rect().contains(event->position().toPoint())) {
            emit clickedRow(indexAt(event->position().toPoint()).row());
        }
    }
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Without choosing on double-click, the table handles the double-click as usual.
    if (!m_choosesOnDoubleClick) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // The double-click is consumed so the base class does not act on it. One below the rows
    // reports -1.
    emit doubleClickedRow(indexAt(event->position().toPoint()).row());
}
