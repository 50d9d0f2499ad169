#pragma once

// The rows of a recordset as loaded: compact cells, one per field, that become values when read.
// Internal to the database layer.

#include "platform/db/value.h"

#include <QHash>

#include <optional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace dbimpl {

// How a column's stored values read back: as its field's declared type, or, for a computed column,
// as SQLite holds them.
struct CellReading
{
    bool typed = false;
    FieldType type = FieldType::Text;
};

class RowStore
{
public:
    // Sets the columns and drops every row.
    void setColumns(std::vector<CellReading> readings);
    void clear();

    // Appends the statement's current row. With a rowid, the first result column is the row's rowid
    // and the fields follow it.
    void append(sqlite3_stmt* statement, bool withRowid);
    // Appends a row of Null fields and returns its number.
    int appendEmpty(std::optional<qint64> rowid);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_readings.size()); }
    Value value(int row, int col) const;
    void store(int row, int col, const Value& value);

    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    // The row of a rowid, or -1.
    int rowOf(qint64 rowid);

    bool isDeleted(int row) const { return m_deleted[size_t(row)] != 0; }
    void markDeleted(int row);
    // The first and the last row not deleted: rowCount() and -1 when there is none.
    int firstLive() const;
    int lastLive() const;
    int liveCount() const { return m_rows - m_deletedCount; }

private:
    struct Cell
    {
        union {
            qint64 i;
            double d;
            struct
            {
                quint32 off;
                quint32 len;
            } t;
        } u;
        quint8 type; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL
    };

    Cell& cell(int row, int col) { return m_cells[size_t(row) * m_readings.size() + size_t(col)]; }
    const Cell& cell(int row, int col) const
    {
        return m_cells[size_t(row) * m_readings.size() + size_t(col)];
    }
    void storeText(Cell& c, const char* utf8, size_t length);

    std::vector<CellReading> m_readings;
    std::vector<Cell> m_cells;
    std::string m_arena; // the texts of all cells, UTF-8
    std::vector<qint64> m_rowids;
    std::vector<char> m_deleted;
    int m_rows = 0;
    int m_deletedCount = 0;
    QHash<qint64, int> m_rowOfRowid;
};

} // namespace dbimpl
