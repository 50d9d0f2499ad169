/*
 * Holds loaded rows in blocks that double in rows, each block a Payload per cell followed by a
 * type byte per cell. append reads a statement's current row into the next place, keeping the date
 * texts of typed date columns as day and time, and other texts, length first, in growing chunks.
 * value turns a cell back into a Value by its column's reading, and store overwrites one. Blocks
 * and chunks come from the connection's RowMemory, so clear hands them back to it.
 */
#include "platform/db/rowstore.h"

#include "platform/db/lqerror.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace dbimpl {

namespace {

// Text chunks double from 512 bytes up to 64 KiB, and each is at least as large as the text asked
// for.
constexpr size_t FirstChunkBytes = 512;
constexpr size_t LargestChunkBytes = 64 * 1024;

// The length that a stored text starts with.
quint32 storedLength(const char* stored)
{
    // Stored texts are packed with no alignment, so the length is copied out rather than read in
    // place.
    quint32 length = 0;
    std::memcpy(&length, stored, sizeof length);
    return length;
}

bool fitsInt32(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

} // namespace

void RowStore::setColumns(std::vector<CellReading> readings)
{
    m_readings = std::move(readings);
    m_columns = int(m_readings.size());
    // Blocks are laid out by the column count, so rows stored under the old columns go.
    clear();
}

void RowStore::clear()
{
    m_blocks.clear();
    m_chunks.clear();
    m_free = nullptr;
    m_freeBytes = 0;
    m_lastChunkBytes = 0;
    m_rowids.clear();
    m_deleted.clear();
    m_rowOfRowid.clear();
    m_rows = 0;
    m_deletedCount = 0;
    // Both per-column caches hold pointers into text chunks just freed, so they start empty again.
    m_lastStored.assign(size_t(m_columns), nullptr);
    m_lastRead.assign(size_t(m_columns), {});
}

RowStore::Place RowStore::placeOf(int row, int col, int columns)
{
    // Block k starts at row FirstBlockRows * (2^k - 1).
    const unsigned scaled = unsigned(row) / FirstBlockRows + 1;
    // With F for FirstBlockRows, block k holds F << k rows. Row 2F gives scaled 3, k 1 and start
    // F, so it sits at offset F of block 1, which spans rows F to 3F - 1.
    const int k = std::bit_width(scaled) - 1;
    const int start = FirstBlockRows * ((1 << k) - 1);
    return { size_t(k), size_t(row - start) * size_t(columns) + size_t(col) };
}

RowStore::Place RowStore::nextRow()
{
    const Place place = placeOf(m_rows, 0, m_columns);
    // Rows are added one at a time, so a new row's block is at most one past the last allocated.
    if (place.block == m_blocks.size()) {
        // One allocation holds the block's values and, after them, one type byte per cell; with no
        // columns, one cell a row is still reserved.
        const size_t cells = (size_t(FirstBlockRows) << place.block) * size_t(std::max(m_columns, 1));
        RowMemory::Buffer memory = RowMemory::take(m_memory, cells * (sizeof(Payload) + 1));
        auto* values = reinterpret_cast<Payload*>(memory.data());
        auto* types = reinterpret_cast<quint8*>(memory.data() + cells * sizeof(Payload));
        m_blocks.push_back({ std::move(memory), values, types });
    }
    return place;
}

void RowStore::addRow(std::optional<qint64> rowid)
{
    // A rowid is recorded only when one is given, and rowOf takes its position in m_rowids as its
    // row.
    if (rowid) {
        m_rowids.push_back(*rowid);
    }
    ++m_rows;
}

char* RowStore::textSpace(size_t bytes)
{
    if (bytes > m_freeBytes) {
        // After a 100000-byte text the chunk is that large, and the next is min(200000, 65536) =
        // 65536; whatever the old chunk had left is not used again.
        const size_t size
            = std::max(bytes, std::min(std::max(m_lastChunkBytes * 2, FirstChunkBytes), LargestChunkBytes));
        m_chunks.push_back(RowMemory::take(m_memory, size));
        m_free = m_chunks.back().data();
        m_freeBytes = m_chunks.back().size();
        m_lastChunkBytes = size;
    }
    char* at = m_free;
    m_free += bytes;
    m_freeBytes -= bytes;
    return at;
}

void RowStore::storeText(Payload& p, quint8& type, const char* utf8, size_t length)
{
    const quint32 n = quint32(length);
    // A text is its length as four bytes and then its bytes, with no terminating zero; p.text
    // points at the length.
    char* at = textSpace(sizeof n + length);
    std::memcpy(at, &n, sizeof n);
    if (length > 0) {
        std::memcpy(at + sizeof n, utf8, length);
    }
    p.text = at;
    type = SQLITE_TEXT;
}

bool RowStore::storeDate(int col, Payload& p, quint8& type, const char* utf8, qsizetype length) const
{
    const CellReading& reading = m_readings[size_t(col)];
    if (!reading.typed || reading.type != FieldType::Date) {
        return false;
    }
    bool ok = false;
    qint64 day = 0;
    int msecs = 0;
    if (!Value::fromStorageDate(utf8, length, &ok).dayAndTime(&day, &msecs) || !ok || !fitsInt32(day)) {
        return false;
    }
    p.date = { qint32(day), msecs };
    type = DateCell;
    return true;
}

void RowStore::append(sqlite3_stmt* h, bool withRowid)
{
    // With the rowid, the rowid is result column 0 and the row's columns start at 1.
    const int first = withRowid ? 1 : 0;
    const Place place = nextRow();
    Block& block = m_blocks[place.block];
    Payload* values = block.values + place.index;
    quint8* types = block.types + place.index;
    for (int j = 0; j < m_columns; ++j) {
        Payload& p = values[j];
        sqlite3_value* v = sqlite3_column_value(h, j + first);
        const int type = sqlite3_value_type(v);
        types[j] = quint8(type);
        switch (type) {
        case SQLITE_INTEGER:
            p.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            p.d = sqlite3_value_double(v);
            break;
        case SQLITE_NULL:
            p.i = 0;
            break;
        // Texts and blobs alike come here, and are stored with type SQLITE_TEXT unless they read
        // as a date.
        default: {
            // A text already in UTF-8 is taken as it lies in the row: asking for it as text first
            // copies it to add the terminating zero that is not needed here.
            const char* text = sqlite3_value_encoding(v) == SQLITE_UTF8
                ? static_cast<const char*>(sqlite3_value_blob(v))
                : reinterpret_cast<const char*>(sqlite3_value_text(v));
            // The size is asked for after the text, as SQLite requires, so it is the size of the
            // text once converted to UTF-8.
            const int length = sqlite3_value_bytes(v);
            if (!text && length > 0) {
                throwError(Err::OutOfMemory); // a text SQLite could not convert
            }
            if (storeDate(j, p, types[j], text, length)) {
                break;
            }
            // A text equal to this column's last stored one, as when consecutive rows repeat a
            // value, shares its bytes instead of being stored again.
            if (const char* last = m_lastStored[size_t(j)]; last && storedLength(last) == quint32(length)
                && (length == 0 || std::memcmp(last + sizeof(quint32), text, size_t(length)) == 0)) {
                p.text = last;
                types[j] = SQLITE_TEXT;
                break;
            }
            storeText(p, types[j], text, size_t(length));
            m_lastStored[size_t(j)] = p.text;
            break;
        }
        }
    }
    addRow(withRowid ? std::optional<qint64>(sqlite3_column_int64(h, 0)) : std::nullopt);
}

int RowStore::appendEmpty(std::optional<qint64> rowid)
{
    const Place place = nextRow();
    Block& block = m_blocks[place.block];
    std::fill_n(block.types + place.index, m_columns, quint8(SQLITE_NULL));
    std::fill_n(block.values + place.index, m_columns, Payload { 0 });
    addRow(rowid);
    return m_rows - 1;
}

Value RowStore::value(int row, int col) const
{
    const Place place = placeOf(row, col, m_columns);
    const Block& block = m_blocks[place.block];
    const Payload& c = block.values[place.index];
    const CellReading& reading = m_readings[size_t(col)];
    const FieldType t = reading.type;
    const bool typed = reading.typed;
    switch (block.types[place.index]) {
    case SQLITE_NULL:
        return {};
    case DateCell:
        return Value::fromDayAndTime(c.date.julianDay, c.date.msecs);
    case SQLITE_INTEGER:
        // A typed column's integer becomes its field's kind: raw money, true for any nonzero, a
        // double, or its decimal text.
        if (!typed) {
            return Value(c.i);
        }
        switch (t) {
        case FieldType::Currency:
            return Value(Currency::fromRaw(c.i));
        case FieldType::Boolean:
            return Value(c.i != 0);
        case FieldType::Double:
        case FieldType::Single:
            return Value(double(c.i));
        case FieldType::Text:
        case FieldType::Memo:
            return Value(QString::number(c.i));
        default:
            return Value(c.i);
        }
    case SQLITE_FLOAT:
        if (typed && t == FieldType::Currency) {
            // Ten-thousandths beyond 64 bits stay a number of units, for their conversion to money
            // to fail as the read of a damaged row does, rather than wrap.
            return std::fabs(c.d) < 9.2e18 ? Value(Currency::fromRaw(std::llround(c.d)))
                                           : Value(c.d / Currency::Scale);
        }
        if (typed && (t == FieldType::Text || t == FieldType::Memo)) {
            return Value(formatGeneralNumber(c.d));
        }
        return Value(c.d);
    default: {
        // Each column remembers the last stored text it decoded; reading the same bytes again, as
        // for a text shared by consecutive rows, reuses that QString.
        auto& [at, text] = m_lastRead[size_t(col)];
        if (at != c.text) {
            at = c.text;
            text = QString::fromUtf8(c.text + sizeof(quint32), qsizetype(storedLength(c.text)));
        }
        return Value(text);
    }
    }
}

void RowStore::store(int row, int col, const Value& v)
{
    const Place place = placeOf(row, col, m_columns);
    Block& block = m_blocks[place.block];
    Payload& c = block.values[place.index];
    quint8& type = block.types[place.index];
    switch (v.kind()) {
    case Value::Kind::Null:
        type = SQLITE_NULL;
        c.i = 0;
        break;
    case Value::Kind::Integer:
        type = SQLITE_INTEGER;
        c.i = v.toInt64();
        break;
    case Value::Kind::Boolean:
        type = SQLITE_INTEGER;
        // True is stored as -1, and it reads back as true because any nonzero integer does.
        c.i = v.toBool() ? -1 : 0;
        break;
    case Value::Kind::Currency:
        type = SQLITE_INTEGER;
        c.i = v.toCurrency().raw();
        break;
    case Value::Kind::Real:
        type = SQLITE_FLOAT;
        c.d = v.toDouble();
        break;
    case Value::Kind::Date: {
        const CellReading& reading = m_readings[size_t(col)];
        qint64 day = 0;
        int msecs = 0;
        // A date that fits a typed date column's day and time is kept as one; any other date is
        // stored as its storage text.
        if (reading.typed && reading.type == FieldType::Date && v.dayAndTime(&day, &msecs)
            && fitsInt32(day)) {
            type = DateCell;
            c.date = { qint32(day), msecs };
            break;
        }
        const QByteArray bytes = dateToStorage(v.toDateTime()).toUtf8();
        storeText(c, type, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case Value::Kind::Text: {
        // A date column's text as a loaded row holds it: a date when it reads as one.
        const QByteArray bytes = v.toString().toUtf8();
        if (!storeDate(col, c, type, bytes.constData(), bytes.size())) {
            storeText(c, type, bytes.constData(), size_t(bytes.size()));
        }
        break;
    }
    }
}

int RowStore::rowOf(qint64 rowid)
{
    // The map is rebuilt whenever its size differs from the count of rowids recorded, as after
    // rows are added; a rowid never recorded gives -1.
    if (m_rowOfRowid.size() != qsizetype(m_rowids.size())) {
        m_rowOfRowid.clear();
        for (int i = 0; i < int(m_rowids.size()); ++i) {
            m_rowOfRowid.insert(m_rowids[size_t(i)], i);
        }
    }
    return m_rowOfRowid.value(rowid, -1);
}

void RowStore::markDeleted(int row)
{
    // Marks grow lazily with the rows, so rows added since the last mark count as live; marking a
    // row twice counts it once.
    if (m_deleted.size() < size_t(m_rows)) {
        m_deleted.resize(size_t(m_rows), 0);
    }
    if (!m_deleted[size_t(row)]) {
        m_deleted[size_t(row)] = 1;
        ++m_deletedCount;
    }
}

int RowStore::firstLive() const
{
    for (int i = 0; i < m_rows; ++i) {
        if (!isDeleted(i)) {
            return i;
        }
    }
    // This is m_rows when every row is deleted or there are none.
    return m_rows;
}

int RowStore::lastLive() const
{
    for (int i = m_rows - 1; i >= 0; --i) {
        if (!isDeleted(i)) {
            return i;
        }
    }
    return -1;
}

} // namespace dbimpl
