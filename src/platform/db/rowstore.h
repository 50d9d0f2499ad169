#pragma once

// The rows of a recordset as loaded: compact cells, one per field, that become values when read.
// Internal to the database layer.

#include "platform/db/rowmemory.h"
#include "platform/db/value.h"

#include <QHash>

#include <memory>
#include <optional>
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
    // Where the rows' memory comes from and goes back to; fresh memory without one.
    void setMemory(std::shared_ptr<RowMemory> memory) { m_memory = std::move(memory); }
    // Sets the columns and drops every row.
    void setColumns(std::vector<CellReading> readings);
    void clear();

    // Appends the statement's current row. With a rowid, the first result column is the row's rowid
    // and the fields follow it.
    void append(sqlite3_stmt* statement, bool withRowid);
    // Appends a row of Null fields and returns its number.
    int appendEmpty(std::optional<qint64> rowid);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    Value value(int row, int col) const;
    void store(int row, int col, const Value& value);

    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    // The row of a rowid, or -1.
    int rowOf(qint64 rowid);

    bool isDeleted(int row) const
    {
        return m_deletedCount > 0 && size_t(row) < m_deleted.size() && m_deleted[size_t(row)] != 0;
    }
    void markDeleted(int row);
    // The first and the last row not deleted: rowCount() and -1 when there is none.
    int firstLive() const;
    int lastLive() const;
    int liveCount() const { return m_rows - m_deletedCount; }

private:
    // What a cell holds, besides SQLite's own SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT and
    // SQLITE_NULL: a date field's text read once, as its day and time.
    static constexpr quint8 DateCell = 16;

    union Payload {
        qint64 i;
        double d;
        const char* text; // its length, then its UTF-8 bytes, in a text chunk
        struct
        {
            qint32 julianDay;
            qint32 msecs;
        } date;
    };

    // Rows live in blocks that never move: the first holds FirstBlockRows rows, each next one twice
    // as many as the one before, so that a large load copies nothing and a one-row load stays small.
    static constexpr int FirstBlockRows = 16;
    // A block's values, then its cells' types, in one buffer.
    struct Block
    {
        RowMemory::Buffer memory;
        Payload* values;
        quint8* types;
    };
    struct Place
    {
        size_t block;
        size_t index;
    };
    static Place placeOf(int row, int col, int columns);
    // Where the next row's cells go, in a new block when it needs one. The row counts, and reads,
    // only once added: a failure while its cells are written leaves the rows as they were.
    Place nextRow();
    void addRow(std::optional<qint64> rowid);

    void storeText(Payload& p, quint8& type, const char* utf8, size_t length);
    // A text of a date column kept as the date it reads as (Value::fromStorageDate), parsed once here
    // rather than at every read; false when it reads as none.
    bool storeDate(int col, Payload& p, quint8& type, const char* utf8, qsizetype length) const;
    char* textSpace(size_t bytes);

    // The last text stored in each column, and the string last read from each: a run of one text
    // (a kind, a symbol, a name) is stored once and read without making a string for every row.
    std::vector<const char*> m_lastStored;
    mutable std::vector<std::pair<const char*, QString>> m_lastRead;
    std::shared_ptr<RowMemory> m_memory;
    std::vector<CellReading> m_readings;
    int m_columns = 0;
    std::vector<Block> m_blocks;
    // The texts, in chunks that never move either.
    std::vector<RowMemory::Buffer> m_chunks;
    char* m_free = nullptr;
    size_t m_freeBytes = 0;
    size_t m_lastChunkBytes = 0;
    std::vector<qint64> m_rowids;
    std::vector<char> m_deleted; // a mark for each row, as far as the rows went at the last deletion
    int m_rows = 0;
    int m_deletedCount = 0;
    QHash<qint64, int> m_rowOfRowid;
};

} // namespace dbimpl
