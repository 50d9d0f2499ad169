#include "platform/db/salvage.h"

#include "platform/db/connection.h"
#include "platform/db/sqliteutil.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

using sqlite::quoted;

namespace {

constexpr qint64 MinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 MaxRowid = std::numeric_limits<qint64>::max();
// Statements tried around the damage of one table before the scans give up on it.
constexpr int ProbeBudget = 2000;

// The table's columns in the new file, and which one stands for the rowid.
struct Columns
{
    QStringList quotedNames;
    int rowidAlias = -1;
};

Columns columnsOf(sqlite3* to, const QString& table)
{
    Columns columns;
    sqlite::Statement info(to, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:t)"));
    info.bind(":t", table);
    int keys = 0;
    int key = -1;
    while (info.step()) {
        if (info.int64(2) > 0) {
            ++keys;
            if (info.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
                key = int(columns.quotedNames.size());
            }
        }
        columns.quotedNames << quoted(info.text(0));
    }
    if (keys == 1) {
        columns.rowidAlias = key;
    }
    return columns;
}

// One value of a record as the file stores it.
struct RawValue
{
    enum Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    } kind
        = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// Inserts rows into the new table, each rowid once, and counts those it kept.
class Inserter
{
public:
    Inserter(sqlite3* to, const QString& table, const Columns& columns)
        : m_to(to)
        , m_columns(columns)
    {
        QStringList marks;
        for (int i = 0; i <= columns.quotedNames.size(); ++i) {
            marks << QStringLiteral("?");
        }
        m_insert.emplace(to,
                         QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                             .arg(quoted(table), columns.quotedNames.join(QStringLiteral(", ")),
                                  marks.join(QStringLiteral(", "))));
    }

    bool has(qint64 rowid) const { return m_seen.count(rowid) != 0; }
    const std::set<qint64>& seen() const { return m_seen; }
    long kept() const { return m_kept; }

    // A row as a statement reads it: the rowid, then the columns.
    void fromStatement(sqlite3_stmt* st)
    {
        const qint64 rowid = sqlite3_column_int64(st, 0);
        if (has(rowid)) {
            return;
        }
        m_insert->reset();
        for (int i = 0; i <= m_columns.quotedNames.size(); ++i) {
            sqlite3_bind_value(m_insert->handle(), i + 1, sqlite3_column_value(st, i));
        }
        run(rowid);
    }

    // A row decoded from its cell; the rowid's column is stored as Null.
    void fromRecord(qint64 rowid, const std::vector<RawValue>& values, bool utf16le, bool utf16be)
    {
        if (has(rowid)) {
            return;
        }
        m_insert->reset();
        sqlite3_stmt* ins = m_insert->handle();
        sqlite3_bind_int64(ins, 1, rowid);
        for (int i = 0; i < m_columns.quotedNames.size(); ++i) {
            const int slot = i + 2;
            if (i >= int(values.size())) {
                sqlite3_bind_null(ins, slot);
                continue;
            }
            const RawValue& v = values[size_t(i)];
            switch (v.kind) {
            case RawValue::Null:
                if (i == m_columns.rowidAlias) {
                    sqlite3_bind_int64(ins, slot, rowid);
                } else {
                    sqlite3_bind_null(ins, slot);
                }
                break;
            case RawValue::Integer:
                sqlite3_bind_int64(ins, slot, v.integer);
                break;
            case RawValue::Real:
                sqlite3_bind_double(ins, slot, v.real);
                break;
            case RawValue::Text: {
                QByteArray utf8 = v.bytes;
                if (utf16le || utf16be) {
                    QString s(int(v.bytes.size() / 2), Qt::Uninitialized);
                    for (int c = 0; c < s.size(); ++c) {
                        const auto lo = uchar(v.bytes[utf16le ? 2 * c : 2 * c + 1]);
                        const auto hi = uchar(v.bytes[utf16le ? 2 * c + 1 : 2 * c]);
                        s[c] = QChar(char16_t(hi << 8 | lo));
                    }
                    utf8 = s.toUtf8();
                }
                sqlite3_bind_text(ins, slot, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case RawValue::Blob:
                sqlite3_bind_blob(ins, slot, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        run(rowid);
    }

private:
    void run(qint64 rowid)
    {
        m_insert->exec();
        m_seen.insert(rowid);
        // A row its table's rules refuse is lost as surely as one that could not be read.
        m_kept += sqlite3_changes(m_to) > 0 ? 1 : 0;
    }

    sqlite3* m_to;
    const Columns& m_columns;
    std::optional<sqlite::Statement> m_insert;
    std::set<qint64> m_seen;
    long m_kept = 0;
};

// Reads with one statement until it ends or fails; the last rowid read, if any. True when it ended.
bool readWith(sqlite3* from, const QByteArray& sql, qint64 lo, qint64 hi, Inserter& rows, int* budget,
              std::optional<qint64>* last)
{
    --*budget;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(from, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    const int params = sqlite3_bind_parameter_count(st);
    if (params >= 1) {
        sqlite3_bind_int64(st, 1, lo);
    }
    if (params >= 2) {
        sqlite3_bind_int64(st, 2, hi);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rows.fromStatement(st);
        *last = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// SQLite's own reading: a scan forward, then backward from the end, then the rowid ranges between
// what those read, halved around the damage until each part reads or the budget is spent. True
// when the first scan read the table to its end.
bool readThroughSqlite(sqlite3* from, const QString& table, const Columns& columns, Inserter& rows)
{
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 ")
                               .arg(columns.quotedNames.join(QStringLiteral(", ")), quoted(table));
    const QByteArray forward = (select + QStringLiteral("ORDER BY rowid")).toUtf8();
    const QByteArray backward = (select + QStringLiteral("ORDER BY rowid DESC")).toUtf8();
    const QByteArray rangeUp
        = (select + QStringLiteral("WHERE rowid > ? AND rowid < ? ORDER BY rowid")).toUtf8();
    const QByteArray rangeDown
        = (select + QStringLiteral("WHERE rowid > ? AND rowid < ? ORDER BY rowid DESC")).toUtf8();
    const QByteArray one = (select + QStringLiteral("WHERE rowid = ?")).toUtf8();

    int budget = ProbeBudget;
    std::optional<qint64> forwardTo;
    if (readWith(from, forward, 0, 0, rows, &budget, &forwardTo)) {
        return true;
    }
    std::optional<qint64> backwardTo;
    readWith(from, backward, 0, 0, rows, &budget, &backwardTo);

    // The rowids strictly between lo and hi are not known yet.
    std::deque<std::pair<qint64, qint64>> open;
    open.emplace_back(forwardTo.value_or(MinRowid), backwardTo.value_or(MaxRowid));
    while (!open.empty() && budget > 0) {
        auto [lo, hi] = open.front();
        open.pop_front();
        // Unsigned: the first stretch may span every rowid there is.
        const quint64 width = hi > lo ? quint64(hi) - quint64(lo) : 0;
        if (width < 2) {
            continue;
        }
        if (width == 2) {
            std::optional<qint64> unused;
            readWith(from, one, lo + 1, 0, rows, &budget, &unused);
            continue;
        }
        std::optional<qint64> up;
        if (readWith(from, rangeUp, lo, hi, rows, &budget, &up)) {
            continue;
        }
        const qint64 a = up.value_or(lo);
        std::optional<qint64> down;
        if (readWith(from, rangeDown, a, hi, rows, &budget, &down)) {
            continue;
        }
        const qint64 b = down.value_or(hi);
        if (a != lo || b != hi) {
            open.emplace_back(a, b);
        } else {
            // Neither end reads: each half on its own, larger stretches first.
            const qint64 mid = a + qint64((quint64(b) - quint64(a)) / 2);
            open.emplace_back(a, mid + 1);
            open.emplace_back(mid, b);
        }
    }
    return false;
}

// The file's pages as they are on the disk, read without SQLite.
class PageFile
{
public:
    explicit PageFile(const QString& path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            return;
        }
        const QByteArray header = m_file.read(100);
        if (header.size() < 100 || !header.startsWith("SQLite format 3")) {
            return;
        }
        const int size = u16(header, 16);
        m_pageSize = size == 1 ? 65536 : size;
        m_usable = m_pageSize - uchar(header[20]);
        m_encoding = u32(header, 56);
        if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0 || m_usable < 480) {
            m_pageSize = 0;
            return;
        }
        m_pages = quint32(m_file.size() / m_pageSize);
    }

    bool valid() const { return m_pageSize != 0; }
    int usable() const { return m_usable; }
    quint32 pages() const { return m_pages; }
    bool utf16le() const { return m_encoding == 2; }
    bool utf16be() const { return m_encoding == 3; }

    // Empty for a page beyond the end of the file.
    QByteArray page(quint32 number)
    {
        if (number == 0 || number > m_pages || !m_file.seek(qint64(number - 1) * m_pageSize)) {
            return {};
        }
        QByteArray bytes = m_file.read(m_pageSize);
        return bytes.size() == m_pageSize ? bytes.left(m_usable) : QByteArray();
    }

    static int u16(const QByteArray& b, int at) { return uchar(b[at]) << 8 | uchar(b[at + 1]); }
    static quint32 u32(const QByteArray& b, int at)
    {
        return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
            | quint32(uchar(b[at + 3]));
    }

private:
    QFile m_file;
    int m_pageSize = 0;
    int m_usable = 0;
    quint32 m_encoding = 1;
    quint32 m_pages = 0;
};

// A varint at *at within end; false when it runs past it.
bool varint(const QByteArray& b, int* at, int end, qint64* value)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (*at >= end) {
            return false;
        }
        const auto byte = uchar(b[(*at)++]);
        if (i == 8) {
            v = (v << 8) | byte;
            break;
        }
        v = (v << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    *value = qint64(v);
    return true;
}

// The values of a record, or nothing when its header and body do not agree.
std::optional<std::vector<RawValue>> decodeRecord(const QByteArray& record, int columnCount)
{
    int at = 0;
    qint64 headerSize = 0;
    if (!varint(record, &at, int(record.size()), &headerSize) || headerSize < at
        || headerSize > record.size()) {
        return std::nullopt;
    }
    std::vector<qint64> types;
    while (at < headerSize) {
        qint64 type = 0;
        if (!varint(record, &at, int(headerSize), &type) || type == 10 || type == 11 || type < 0) {
            return std::nullopt;
        }
        types.push_back(type);
    }
    // Every row this program writes has all of its table's columns: a record of another length is
    // no row of this table, whatever a damaged page pointed at.
    if (at != headerSize || int(types.size()) != columnCount) {
        return std::nullopt;
    }
    static constexpr int intSizes[] = { 0, 1, 2, 3, 4, 6, 8 };
    std::vector<RawValue> values;
    qint64 body = headerSize;
    for (const qint64 type : types) {
        RawValue v;
        qint64 size = 0;
        if (type >= 1 && type <= 6) {
            size = intSizes[type];
        } else if (type == 7) {
            size = 8;
        } else if (type >= 12) {
            size = (type - 12) / 2;
        }
        if (body + size > record.size()) {
            return std::nullopt;
        }
        const char* p = record.constData() + body;
        if (type == 0) {
            v.kind = RawValue::Null;
        } else if (type == 8 || type == 9) {
            v.kind = RawValue::Integer;
            v.integer = type - 8;
        } else if (type <= 6) {
            v.kind = RawValue::Integer;
            qint64 n = qint8(p[0]); // sign-extended from the first byte
            for (qint64 i = 1; i < size; ++i) {
                n = (n << 8) | uchar(p[i]);
            }
            v.integer = n;
        } else if (type == 7) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i) {
                bits = (bits << 8) | uchar(p[i]);
            }
            v.kind = RawValue::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
        } else {
            v.kind = (type % 2 == 0) ? RawValue::Blob : RawValue::Text;
            v.bytes = QByteArray(p, int(size));
        }
        body += size;
        values.push_back(std::move(v));
    }
    if (body != record.size()) {
        return std::nullopt;
    }
    return values;
}

// The table's b-tree walked from its root page: the cells its leaves say they hold, and the rows
// of those cells that decode whole.
class TreeWalk
{
public:
    TreeWalk(PageFile& file, Inserter& rows, const Columns& columns)
        : m_file(file)
        , m_rows(rows)
        , m_columnCount(int(columns.quotedNames.size()))
        , m_rowidAlias(columns.rowidAlias)
    {
    }

    // Walks the page and what lies below it; every rowid under it is above lo and at most hi, where
    // those are known.
    void walk(quint32 page, int depth, std::optional<qint64> lo, std::optional<qint64> hi)
    {
        // A page that cannot be read held at least one row, each of a rowid in its range.
        const auto unreadable = [&] {
            m_unreadable.push_back({ lo, hi });
        };
        if (page == 0 || depth > 40 || m_visited.contains(page)) {
            unreadable();
            return;
        }
        m_visited.insert(page);
        const QByteArray data = m_file.page(page);
        const int hdr = page == 1 ? 100 : 0;
        if (data.size() < hdr + 12) {
            unreadable();
            return;
        }
        const auto type = uchar(data[hdr]);
        const int cells = PageFile::u16(data, hdr + 3);
        const int pointers = hdr + (type == 0x05 ? 12 : 8);
        if ((type != 0x05 && type != 0x0D) || pointers + 2 * cells > data.size()) {
            unreadable();
            return;
        }
        if (type == 0x0D) {
            // A cell that cannot be read is still counted: the leaf says how many it held.
            m_cells += cells;
            for (int i = 0; i < cells; ++i) {
                const int cell = PageFile::u16(data, pointers + 2 * i);
                if (cell >= pointers + 2 * cells && cell < data.size()) {
                    readCell(data, cell);
                }
            }
            return;
        }
        std::optional<qint64> below = lo;
        bool skipped = false; // a child whose cell could not be read, between below and the next key
        for (int i = 0; i < cells; ++i) {
            const int cell = PageFile::u16(data, pointers + 2 * i);
            int at = cell + 4;
            qint64 key = 0;
            if (cell < pointers + 2 * cells || at > data.size()
                || !varint(data, &at, int(data.size()), &key)) {
                skipped = true;
                continue;
            }
            if (skipped) {
                m_unreadable.push_back({ below, key });
                skipped = false;
            }
            walk(PageFile::u32(data, cell), depth + 1, below, key);
            below = key;
        }
        if (skipped) {
            m_unreadable.push_back({ below, hi });
        }
        walk(PageFile::u32(data, hdr + 8), depth + 1, below, hi);
    }

    long cells() const { return m_cells; }
    bool complete() const { return m_unreadable.empty(); }
    // Each page that could not be read held at least one row.
    long unreadablePages() const { return long(m_unreadable.size()); }
    // The most rows the pages that could not be read can have held that were not read otherwise:
    // one for each free rowid of their ranges. Nothing when a range is open.
    std::optional<long> mostInUnreadablePages() const
    {
        quint64 most = 0;
        for (const auto& [lo, hi] : m_unreadable) {
            if (!lo || !hi || *hi <= *lo) {
                return std::nullopt;
            }
            const quint64 width = quint64(*hi) - quint64(*lo);
            const auto& seen = m_rows.seen();
            const auto read = quint64(std::distance(seen.upper_bound(*lo), seen.upper_bound(*hi)));
            most += width - qMin(width, read);
            if (most > quint64(std::numeric_limits<long>::max())) {
                return std::nullopt;
            }
        }
        return long(most);
    }

private:
    void readCell(const QByteArray& data, int cell)
    {
        int at = cell;
        qint64 payload = 0;
        qint64 rowid = 0;
        if (!varint(data, &at, int(data.size()), &payload) || !varint(data, &at, int(data.size()), &rowid)
            || payload < 0 || m_rows.has(rowid)) {
            return;
        }
        const qint64 u = m_file.usable();
        const qint64 maxLocal = u - 35;
        qint64 local = payload;
        if (payload > maxLocal) {
            const qint64 minLocal = (u - 12) * 32 / 255 - 23;
            const qint64 k = minLocal + (payload - minLocal) % (u - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (at + local > data.size()) {
            return;
        }
        QByteArray record = data.mid(at, int(local));
        if (local < payload) {
            if (at + local + 4 > data.size()) {
                return;
            }
            quint32 next = PageFile::u32(data, int(at + local));
            QSet<quint32> chain;
            while (record.size() < payload) {
                if (chain.contains(next)) {
                    return;
                }
                chain.insert(next);
                const QByteArray overflow = m_file.page(next);
                if (overflow.size() < 4) {
                    return;
                }
                record += overflow.mid(4, int(qMin<qint64>(overflow.size() - 4, payload - record.size())));
                next = PageFile::u32(overflow, 0);
            }
        }
        const auto values = decodeRecord(record, m_columnCount);
        // The column that stands for the rowid is stored empty in every row of its table.
        if (values && (m_rowidAlias < 0 || (*values)[size_t(m_rowidAlias)].kind == RawValue::Null)) {
            m_rows.fromRecord(rowid, *values, m_file.utf16le(), m_file.utf16be());
        }
    }

    PageFile& m_file;
    Inserter& m_rows;
    int m_columnCount;
    int m_rowidAlias;
    QSet<quint32> m_visited;
    std::vector<std::pair<std::optional<qint64>, std::optional<qint64>>> m_unreadable;
    long m_cells = 0;
};

// What the table's indexes hold of rows not read: per rowid, the indexed columns by name. An index
// read only in part gives what it gave.
QList<QHash<QString, QVariant>> keysOfRowsNotRead(sqlite3* from, sqlite3* to, const QString& table,
                                                  const QStringList& indexes, const Inserter& rows)
{
    std::map<qint64, QHash<QString, QVariant>> lost;
    for (const QString& index : indexes) {
        const QStringList names = dbimpl::readIndexFields(to, index);
        if (names.isEmpty() || names.contains(QString())) {
            continue; // an index over expressions says nothing by name
        }
        QStringList quotedNames;
        for (const QString& name : std::as_const(names)) {
            quotedNames << quoted(name);
        }
        const QByteArray sql = QStringLiteral("SELECT rowid, %1 FROM %2 INDEXED BY %3")
                                   .arg(quotedNames.join(QStringLiteral(", ")), quoted(table), quoted(index))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(from, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(st, 0);
                if (rows.has(rowid)) {
                    continue;
                }
                QHash<QString, QVariant>& keys = lost[rowid];
                for (int i = 0; i < names.size(); ++i) {
                    switch (sqlite3_column_type(st, i + 1)) {
                    case SQLITE_INTEGER:
                        keys.insert(names[i], QVariant::fromValue(qint64(sqlite3_column_int64(st, i + 1))));
                        break;
                    case SQLITE_FLOAT:
                        keys.insert(names[i], sqlite3_column_double(st, i + 1));
                        break;
                    case SQLITE_NULL:
                        keys.insert(names[i], QVariant());
                        break;
                    default:
                        keys.insert(
                            names[i],
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i + 1))));
                    }
                }
            }
        }
        sqlite3_finalize(st);
    }
    QList<QHash<QString, QVariant>> keys;
    for (auto& [rowid, values] : lost) {
        keys << values;
    }
    return keys;
}

} // namespace

namespace dbimpl {

DBEngine::TableRepair salvageTable(const QString& path, sqlite3* from, sqlite3* to, const QString& table,
                                   int rootPage, const QStringList& indexes)
{
    DBEngine::TableRepair result;
    result.table = table;
    const Columns columns = columnsOf(to, table);
    if (columns.quotedNames.isEmpty()) {
        return result;
    }
    Inserter rows(to, table, columns);
    if (readThroughSqlite(from, table, columns, rows)) {
        result.rowsRecovered = rows.kept();
        result.rowsUnread = long(rows.seen().size()) - rows.kept();
        // A page that says it holds fewer cells than it does reads to its end without an error: only
        // the indexes still know of the rows it hid.
        result.lostKeys = keysOfRowsNotRead(from, to, table, indexes, rows);
        if (!result.lostKeys.isEmpty()) {
            result.rowsUnread += long(result.lostKeys.size());
            result.unreadExact = false;
        }
        return result;
    }

    PageFile file(path);
    long cells = 0;
    bool complete = false;
    long unreadablePages = 1; // a root that cannot be read at all
    std::optional<long> most;
    if (file.valid() && rootPage > 0) {
        TreeWalk walk(file, rows, columns);
        walk.walk(quint32(rootPage), 0, std::nullopt, std::nullopt);
        cells = walk.cells();
        complete = walk.complete();
        unreadablePages = walk.unreadablePages();
        most = walk.mostInUnreadablePages();
    }
    result.rowsRecovered = rows.kept();
    result.lostKeys = keysOfRowsNotRead(from, to, table, indexes, rows);
    const long fromTree = qMax(0L, cells - result.rowsRecovered);
    if (complete && result.lostKeys.size() <= fromTree) {
        result.rowsUnread = fromTree;
    } else {
        result.rowsUnread = std::max({ fromTree + unreadablePages, long(result.lostKeys.size()), 1L });
        result.unreadExact = false;
        if (!complete && most && fromTree + *most >= result.rowsUnread) {
            result.rowsUnreadAtMost = fromTree + *most;
        }
    }
    return result;
}

} // namespace dbimpl
