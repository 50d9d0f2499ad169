#include "platform/db/rowstore.h"

#include <sqlite3.h>

#include <cmath>

namespace dbimpl {

void RowStore::setColumns(std::vector<CellReading> readings)
{
    m_readings = std::move(readings);
    clear();
}

void RowStore::clear()
{
    m_cells.clear();
    m_arena.clear();
    m_rowids.clear();
    m_deleted.clear();
    m_rowOfRowid.clear();
    m_rows = 0;
    m_deletedCount = 0;
}

void RowStore::storeText(Cell& c, const char* utf8, size_t length)
{
    c.type = SQLITE_TEXT;
    c.u.t.off = quint32(m_arena.size());
    c.u.t.len = quint32(length);
    m_arena.append(utf8, length);
}

void RowStore::append(sqlite3_stmt* h, bool withRowid)
{
    const int first = withRowid ? 1 : 0;
    if (withRowid) {
        m_rowids.push_back(sqlite3_column_int64(h, 0));
    }
    const int n = columnCount();
    const size_t at = m_cells.size();
    m_cells.resize(at + size_t(n));
    Cell* row = m_cells.data() + at;
    for (int j = 0; j < n; ++j) {
        Cell& c = row[j];
        sqlite3_value* v = sqlite3_column_value(h, j + first);
        c.type = quint8(sqlite3_value_type(v));
        switch (c.type) {
        case SQLITE_INTEGER:
            c.u.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.u.d = sqlite3_value_double(v);
            break;
        case SQLITE_NULL:
            c.u.i = 0;
            break;
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            storeText(c, p, size_t(sqlite3_value_bytes(v)));
            break;
        }
        }
    }
    m_deleted.push_back(0);
    ++m_rows;
}

int RowStore::appendEmpty(std::optional<qint64> rowid)
{
    if (rowid) {
        m_rowids.push_back(*rowid);
    }
    for (int i = 0; i < columnCount(); ++i) {
        m_cells.push_back(Cell { { 0 }, SQLITE_NULL });
    }
    m_deleted.push_back(0);
    return m_rows++;
}

Value RowStore::value(int row, int col) const
{
    const Cell& c = cell(row, col);
    const CellReading& reading = m_readings[size_t(col)];
    const FieldType t = reading.type;
    const bool typed = reading.typed;
    switch (c.type) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (!typed) {
            return Value(c.u.i);
        }
        switch (t) {
        case FieldType::Currency:
            return Value(Currency::fromRaw(c.u.i));
        case FieldType::Boolean:
            return Value(c.u.i != 0);
        case FieldType::Double:
        case FieldType::Single:
            return Value(double(c.u.i));
        case FieldType::Text:
        case FieldType::Memo:
            return Value(QString::number(c.u.i));
        default:
            return Value(c.u.i);
        }
    case SQLITE_FLOAT:
        if (typed && t == FieldType::Currency) {
            return Value(Currency::fromRaw(std::llround(c.u.d)));
        }
        if (typed && (t == FieldType::Text || t == FieldType::Memo)) {
            return Value(formatGeneralNumber(c.u.d));
        }
        return Value(c.u.d);
    default: {
        const char* p = m_arena.data() + c.u.t.off;
        if (typed && t == FieldType::Date) {
            bool ok = false;
            Value v = Value::fromStorageDate(p, c.u.t.len, &ok);
            if (ok) {
                return v;
            }
        }
        return Value(QString::fromUtf8(p, qsizetype(c.u.t.len)));
    }
    }
}

void RowStore::store(int row, int col, const Value& v)
{
    Cell& c = cell(row, col);
    switch (v.kind()) {
    case Value::Kind::Null:
        c.type = SQLITE_NULL;
        c.u.i = 0;
        break;
    case Value::Kind::Integer:
        c.type = SQLITE_INTEGER;
        c.u.i = v.toInt64();
        break;
    case Value::Kind::Boolean:
        c.type = SQLITE_INTEGER;
        c.u.i = v.toBool() ? -1 : 0;
        break;
    case Value::Kind::Currency:
        c.type = SQLITE_INTEGER;
        c.u.i = v.toCurrency().raw();
        break;
    case Value::Kind::Real:
        c.type = SQLITE_FLOAT;
        c.u.d = v.toDouble();
        break;
    case Value::Kind::Date:
    case Value::Kind::Text: {
        const QByteArray bytes
            = (v.kind() == Value::Kind::Date ? dateToStorage(v.toDateTime()) : v.toString()).toUtf8();
        storeText(c, bytes.constData(), size_t(bytes.size()));
        break;
    }
    }
}

int RowStore::rowOf(qint64 rowid)
{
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
    if (!m_deleted[size_t(row)]) {
        m_deleted[size_t(row)] = 1;
        ++m_deletedCount;
    }
}

int RowStore::firstLive() const
{
    if (m_deletedCount == 0) {
        return 0;
    }
    for (int i = 0; i < m_rows; ++i) {
        if (!m_deleted[size_t(i)]) {
            return i;
        }
    }
    return m_rows;
}

int RowStore::lastLive() const
{
    for (int i = m_rows - 1; i >= 0; --i) {
        if (!m_deleted[size_t(i)]) {
            return i;
        }
    }
    return -1;
}

} // namespace dbimpl
