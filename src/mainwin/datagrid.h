#pragma once

#include "platform/ui/widgetunit.h"

#include "mainwin/datasource.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTableView>

// A grid bound to a data source: it shows the source's rows and selects its current record, once
// that is chosen (DataSource::isCurrentChosen); until then only the cursor stands on it. Its
// caption is the label above it ("title", so that captions are set by the control's name).
//
// A grid whose selected row is what the window shows (the security list, the blocks) keeps the
// selection on the current record: moving the cursor with the keys moves only the cursor, and its
// owner makes a row the current record when the user clicks it or presses Enter or Space on it. In
// any other grid the cursor moves the current record.
//
// In a list dialog's grid Enter, Space and a double click choose the row, and typed letters do
// nothing (no search by letter): the three settings below.
class DataGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    enum class Cursor
    {
        MovesRecord,
        ChoosesRecord
    };

    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source, Cursor cursor);
    DataSource* dataSource() const { return m_source; }
    void setCaptionLabel(QLabel* label) { m_caption = label; }
    // The grid under a caption label of its own, as one widget to lay out.
    QWidget* captioned(const QString& caption);
    QString title() const;
    void setTitle(const QString& title);
    // Enter and Space are the grid's own keys (enteredRow), not the view's.
    void setChoosesOnKeys(bool on) { m_choosesOnKeys = on; }
    // A double click is the grid's own (doubleClickedRow), wherever it falls.
    void setChoosesOnDoubleClick(bool on) { m_choosesOnDoubleClick = on; }
    // Whether a typed letter moves the cursor to a row that starts with it.
    void setSearchesByLetter(bool on) { m_searchesByLetter = on; }
    // Makes a column wide enough to show a field of so many characters whole: capitals and digits
    // as wide as the letter given (W for codes and symbols, N for names), and its caption.
    void fitColumn(int column, int characters, QChar letter);
    // Keeps a column wide enough for every value it shows and at least least pixels wide, through
    // every refresh: a large amount widens it rather than being cut.
    void fitColumnToValues(int column, int least);
    // The width that column takes, with the grid's frame and scroll bar, when it is the only one.
    int widthFor(int column) const;
    // The width that shows every shown column whole at its present width, the last one (which takes
    // what the grid's width leaves) with its caption whole and at least lastColumn pixels wide.
    int widthForShownColumns(int lastColumn) const;
    // Asks a layout for that width with lastColumn given (negative leaves the view's own), and with
    // asMinimum for no less.
    void fitShownColumns(int lastColumn, bool asMinimum);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void keyboardSearch(const QString& search) override;

signals:
    // A click, on a row or below the rows (-1).
    void clickedRow(int row);
    // Enter or Space, on the cursor's row.
    void enteredRow(int row);
    // The user moved the cursor, and with it the current record, to the row.
    void cursorMoved(int row);
    // A double click, on a row or below the rows (-1).
    void doubleClickedRow(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showCurrentRecord();
    void cursorChanged(const QModelIndex& current);
    void fitValueColumns();
    int cellWidthFor(int textWidth) const;

    QPointer<DataSource> m_source;
    QPointer<QLabel> m_caption;
    Cursor m_cursor = Cursor::MovesRecord;
    bool m_choosesOnKeys = false;
    bool m_choosesOnDoubleClick = false;
    bool m_searchesByLetter = true;
    bool m_syncing = false;
    bool m_pressed = false;
    QHash<int, int> m_valueColumns; // column, least width
    int m_fitLastColumn = -1;
    bool m_fitAsMinimum = false;
};
