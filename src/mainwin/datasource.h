#pragma once

// The data sources behind the grids: the rows of a statement or a stored query, loaded whole when
// refreshed, held as typed values, with the current record that the grid shows selected. Nothing
// stays open on the file between refreshes.

#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class DataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // How a column shows its values; the values themselves stay as the file gives them.
    enum class Format
    {
        Text,
        Number,
        Shares,
        Money,
        Date
    };
    struct Column
    {
        QString caption;
        QString field;
        Format format = Format::Text;
        bool shown = true;
    };

    DataSource(const QString& name, QList<Column> columns, QObject* parent = nullptr);

    // The file is the global that holds it, so that whatever file it holds at a refresh is read;
    // a file that is not open gives no rows.
    void setDatabase(Database* database);
    void setRecordSource(const SqlStatement& statement);
    // A stored query without parameters.
    void setRecordSource(const QString& storedQuery);
    // The empty record source: a refresh gives no rows.
    void clearRecordSource();
    // Runs the record source again; the first row becomes the current record.
    void Refresh();
    // Lets go of the rows and the record source.
    void Close();

    // The recordset: the current record is -1 before the first row (Bof) and RecordCount() after
    // the last (Eof).
    int RecordCount() const { return m_rows; }
    bool Eof() const { return m_rows == 0 || m_current >= m_rows; }
    bool Bof() const { return m_rows == 0 || m_current < 0; }
    bool hasCurrent() const { return m_current >= 0 && m_current < m_rows; }
    int currentRow() const { return hasCurrent() ? m_current : -1; }
    void setCurrentRow(int row);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // A bookmark is good until the next refresh.
    qint64 Bookmark() const;
    void setBookmark(qint64 bookmark);

    // Fields of the recordset by name, and cells by the grid's column position. Reading the current
    // record when there is none raises "no current record" (3021).
    Value Fields(const QString& field) const;
    Value rowField(int row, const QString& field) const;
    Value Columns(int column) const;
    Value cell(int row, int column) const;
    const QList<Column>& columnList() const { return m_columns; }

    // Whether the current record is the one the window shows, which its grid marks. A list from
    // which the user chooses what to show has none chosen until a row is.
    bool isCurrentChosen() const { return m_chosen; }
    void setCurrentChosen(bool chosen);

    // Grids stop repainting while their source is walked row by row.
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }

    static QString formatted(const Value& value, Format format);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);
    void currentChosenChanged(bool chosen);
    void redrawChanged(bool on);

private:
    void load();
    void read(Database& db);
    void endResetEmpty();
    void moveTo(int position);
    static QString formattedAs(const Value& value, Format format);
    int fieldIndex(const QString& field) const;
    const Value& valueAt(int row, int fieldIndex) const;

    QList<Column> m_columns;
    Database* m_database = nullptr;
    SqlStatement m_statement;
    QString m_storedQuery;
    QStringList m_fields; // of the recordset
    QList<int> m_columnField; // per column, its field's index, or -1
    std::vector<Value> m_values; // row by row
    int m_rows = 0;
    int m_current = -1;
    bool m_chosen = true;
    bool m_redraw = true;
};

// The columns of the main window's three grids and of the Security Symbols File's grid, in the
// order the procedures address them by position.
QList<DataSource::Column> secListColumns();
QList<DataSource::Column> blocksColumns();
QList<DataSource::Column> transactionsColumns();
QList<DataSource::Column> securitiesColumns();

// The main window's controls by name, for the procedures that fill them: its grids' data sources
// and the controls the main window interface does not reach.
QObject* mainWindowControl(const QString& name);
DataSource& dcSecList();
DataSource& dcBlocks();
DataSource& dcTransactions();
