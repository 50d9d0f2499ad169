#include "platform/db/recordset.h"

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QHash>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using dbimpl::Connection;
using dbimpl::TableMeta;
using sqlite::quoted;

namespace {

struct Column
{
    QString name;
    QString table; // empty for a computed column
    QString origin;
    FieldDef def;
    bool typed = false;
    bool money = false; // a computed column that holds money, by its name
    int base = -1;
};

struct Base
{
    TableMeta meta;
    QList<int> keyColumns; // empty and !byRowid: not updatable
    bool byRowid = false;
};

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

bool textEqualNoCase(const QString& a, const QString& b)
{
    // The same folding as the files' NOCASE collation: ASCII letters only.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 'a' && x <= 'z') {
            x = char16_t(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = char16_t(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

bool valuesMatch(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) {
        return false;
    }
    using K = Value::Kind;
    if (a.kind() == K::Text && b.kind() == K::Text) {
        return textEqualNoCase(a.toString(), b.toString());
    }
    if (a.kind() == K::Currency && b.kind() == K::Currency) {
        return a.toCurrency() == b.toCurrency();
    }
    if (a.kind() == K::Date || b.kind() == K::Date) {
        try {
            return a.toDateTime() == b.toDateTime();
        } catch (const LqError&) {
            return false;
        }
    }
    if (a.kind() == K::Text || b.kind() == K::Text) {
        try {
            return a.toDouble() == b.toDouble();
        } catch (const LqError&) {
            return textEqualNoCase(a.toString(), b.toString());
        }
    }
    return a.toDouble() == b.toDouble();
}

QString unbracketed(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) {
        return name.mid(1, name.size() - 2);
    }
    return name;
}

std::optional<Value> parseDefault(const QString& literal, FieldType type)
{
    QString t = literal.trimmed();
    while (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')) && t.size() >= 2) {
        return Value(t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok) {
        switch (type) {
        case FieldType::Currency:
            return Value(Currency::fromRaw(n));
        case FieldType::Boolean:
            return Value(n != 0);
        case FieldType::Double:
        case FieldType::Single:
            return Value(double(n));
        default:
            return Value(n);
        }
    }
    const double d = t.toDouble(&ok);
    if (ok) {
        return Value(d);
    }
    return std::nullopt;
}

} // namespace

struct Recordset::Impl
{
    enum class Load
    {
        Unloaded,
        Partial,
        Loaded
    };

    std::shared_ptr<Connection> conn;
    int type = dbOpenSnapshot;
    SqlStatement source;
    QString tableName; // rows carry the rowid of this table
    bool fromTable = false; // opened on a table, not a statement
    QList<Column> cols;
    QList<Base> bases;
    QHash<QString, int> nameIndex;

    std::vector<Cell> cells;
    std::string arena; // the texts of all cells, UTF-8
    std::vector<qint64> rowids;
    std::vector<char> deleted;
    int nrows = 0;
    QHash<qint64, int> rowOfRowid;
    Load load = Load::Loaded;
    long pos = -1;
    bool noMatch = false;

    QString indexName;
    QStringList indexFields;

    int editMode = dbEditNone;
    std::vector<std::optional<Value>> buffer;
    std::optional<qint64> reservedCounter;
    qint64 lastModified = -1;

    bool byRowid() const { return !tableName.isEmpty(); }
    int ncols() const { return int(cols.size()); }

    // --- loading --------------------------------------------------------------------------

    void setColumnsFromTable(const TableMeta& meta)
    {
        cols.clear();
        bases.clear();
        Base b;
        b.meta = meta;
        b.byRowid = true;
        bases.append(b);
        for (const FieldDef& f : meta.def.fields) {
            Column c;
            c.name = f.name;
            c.table = meta.def.name;
            c.origin = f.name;
            c.def = f;
            c.typed = true;
            c.base = 0;
            cols.append(c);
        }
        buildNameIndex();
    }

    void setColumnsFromStatement(sqlite::Statement& st, int first)
    {
        cols.clear();
        bases.clear();
        sqlite3_stmt* h = st.handle();
        QHash<QString, int> baseOf;
        for (int i = first; i < st.columnCount(); ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(h, i));
            const char* tbl = sqlite3_column_table_name(h, i);
            const char* org = sqlite3_column_origin_name(h, i);
            const TableMeta* meta = tbl ? conn->table(QString::fromUtf8(tbl)) : nullptr;
            if (meta && org) {
                const int fi = meta->fieldIndex(QString::fromUtf8(org));
                if (fi >= 0) {
                    c.table = meta->def.name;
                    c.origin = meta->def.fields[fi].name;
                    c.def = meta->def.fields[fi];
                    c.typed = true;
                    const QString key = c.table.toLower();
                    auto it = baseOf.find(key);
                    if (it == baseOf.end()) {
                        Base b;
                        b.meta = *meta;
                        b.byRowid = byRowid();
                        it = baseOf.insert(key, int(bases.size()));
                        bases.append(b);
                    }
                    c.base = it.value();
                }
            }
            if (!c.typed) {
                c.def.name = c.name;
                c.money = conn->isMoneyName(c.name);
                c.def.type = c.money ? FieldType::Currency : FieldType::Text;
            }
            cols.append(c);
        }
        // A base table's rows are located by its key, which must be among the columns.
        for (int b = 0; b < bases.size(); ++b) {
            if (bases[b].byRowid) {
                continue;
            }
            const QStringList keys = bases[b].meta.keyFields();
            QList<int> keyCols;
            for (const QString& k : keys) {
                for (int i = 0; i < cols.size(); ++i) {
                    if (cols[i].base == b && cols[i].origin.compare(k, Qt::CaseInsensitive) == 0) {
                        keyCols << i;
                        break;
                    }
                }
            }
            if (!keys.isEmpty() && keyCols.size() == keys.size()) {
                bases[b].keyColumns = keyCols;
            }
        }
        buildNameIndex();
    }

    void buildNameIndex()
    {
        nameIndex.clear();
        for (int i = int(cols.size()) - 1; i >= 0; --i) {
            nameIndex.insert(cols[i].name.toLower(), i);
            if (!cols[i].table.isEmpty()) {
                nameIndex.insert((cols[i].table + QLatin1Char('.') + cols[i].origin).toLower(), i);
            }
        }
    }

    void clearRows()
    {
        cells.clear();
        arena.clear();
        rowids.clear();
        deleted.clear();
        rowOfRowid.clear();
        nrows = 0;
    }

    void appendFromStatement(sqlite::Statement& st, int first)
    {
        sqlite3_stmt* h = st.handle();
        if (first > 0) {
            rowids.push_back(sqlite3_column_int64(h, 0));
        }
        const int n = ncols();
        const size_t at = cells.size();
        cells.resize(at + size_t(n));
        Cell* row = cells.data() + at;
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
                const int len = sqlite3_value_bytes(v);
                c.type = SQLITE_TEXT;
                c.u.t.off = quint32(arena.size());
                c.u.t.len = quint32(len);
                arena.append(p, size_t(len));
                break;
            }
            }
        }
        deleted.push_back(0);
        ++nrows;
    }

    QString tableSelect(const dbimpl::Target& target, const QString& where = QString()) const
    {
        QString sql = QStringLiteral("SELECT rowid, * FROM ") + target.table(tableName);
        if (!where.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + where;
        }
        return sql;
    }

    QString orderClause(bool descending = false) const
    {
        QStringList parts;
        for (const QString& f : indexFields) {
            parts << quoted(f) + (descending ? QStringLiteral(" DESC") : QString());
        }
        parts << (descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    }

    void loadAll()
    {
        clearRows();
        if (fromTable) {
            const dbimpl::Target target = conn->readTarget();
            sqlite::Statement st(target.db,
                                 tableSelect(target) + (type == dbOpenTable ? orderClause() : QString()));
            while (st.step()) {
                appendFromStatement(st, 1);
            }
        } else {
            conn->requireOwnRead();
            sqlite::Statement st(conn->handle(), source.text);
            st.bindAll(source);
            while (st.step()) {
                appendFromStatement(st, byRowid() ? 1 : 0);
            }
        }
        load = Load::Loaded;
    }

    void ensureFull()
    {
        if (load == Load::Loaded) {
            return;
        }
        std::optional<qint64> current;
        if (load == Load::Partial && pos >= 0 && pos < nrows) {
            current = rowids[size_t(pos)];
        }
        const bool fromStart = load == Load::Unloaded;
        loadAll();
        if (fromStart) {
            pos = firstLive();
        } else {
            pos = current ? rowFor(*current) : nrows;
            if (pos < 0) {
                pos = nrows;
            }
        }
    }

    int rowFor(qint64 rowid)
    {
        if (rowOfRowid.size() != int(rowids.size())) {
            rowOfRowid.clear();
            for (int i = 0; i < int(rowids.size()); ++i) {
                rowOfRowid.insert(rowids[size_t(i)], i);
            }
        }
        return rowOfRowid.value(rowid, -1);
    }

    // Loads the one row of a rowid when the table is not loaded yet.
    bool loadSingle(qint64 rowid)
    {
        const dbimpl::Target target = conn->readTarget();
        sqlite::Statement st(target.db, tableSelect(target, QStringLiteral("rowid = :r")));
        st.bind(":r", Value(rowid));
        clearRows();
        load = Load::Partial;
        if (!st.step()) {
            pos = 0;
            return false;
        }
        appendFromStatement(st, 1);
        pos = 0;
        return true;
    }

    long firstLive() const
    {
        for (int i = 0; i < nrows; ++i) {
            if (!deleted[size_t(i)]) {
                return i;
            }
        }
        return nrows;
    }

    long lastLive() const
    {
        for (int i = nrows - 1; i >= 0; --i) {
            if (!deleted[size_t(i)]) {
                return i;
            }
        }
        return -1;
    }

    // --- values ---------------------------------------------------------------------------

    Value cellValue(int row, int col) const
    {
        const Cell& c = cells[size_t(row) * size_t(ncols()) + size_t(col)];
        const Column& column = cols[col];
        const FieldType t = column.def.type;
        const bool typed = column.typed || column.money;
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
            const char* p = arena.data() + c.u.t.off;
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

    void storeCell(int row, int col, const Value& v)
    {
        Cell& c = cells[size_t(row) * size_t(ncols()) + size_t(col)];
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
            c.type = SQLITE_TEXT;
            c.u.t.off = quint32(arena.size());
            c.u.t.len = quint32(bytes.size());
            arena.append(bytes.constData(), size_t(bytes.size()));
            break;
        }
        }
    }

    int column(const QString& name) const
    {
        const auto it = nameIndex.find(unbracketed(name).toLower());
        if (it == nameIndex.end()) {
            throwError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection ('%1').").arg(name));
        }
        return it.value();
    }

    void requireCurrent()
    {
        if (load == Load::Unloaded) {
            ensureFull();
        }
        if (pos < 0 || pos >= nrows) {
            throwError(Err::NoCurrentRecord);
        }
        if (deleted[size_t(pos)]) {
            throwError(Err::RecordDeleted);
        }
    }

    Value read(int col)
    {
        if (col < 0 || col >= ncols()) {
            throwError(Err::ItemNotFound);
        }
        if (editMode != dbEditNone && buffer[size_t(col)]) {
            return *buffer[size_t(col)];
        }
        if (editMode == dbEditAdd) {
            return {};
        }
        requireCurrent();
        return cellValue(int(pos), col);
    }

    // Converts and checks a value for a column the way the engine checks a field.
    Value prepared(int col, const Value& v) const
    {
        const Column& c = cols[col];
        if (!c.typed) {
            return v;
        }
        const Value conv = v.convertedTo(c.def.type);
        if (conv.isNull()) {
            if (c.def.required && !c.def.counter) {
                throwError(Err::Required,
                           QStringLiteral("The field '%1' can't contain a Null value because the "
                                          "Required property for this field is set to True.")
                               .arg(c.def.name));
            }
            return conv;
        }
        if (c.def.type == FieldType::Text || c.def.type == FieldType::Memo) {
            const QString s = conv.toString();
            if (c.def.size > 0 && s.size() > c.def.size) {
                throwError(Err::TooSmall,
                           QStringLiteral("The field '%1' is too small to accept the amount of data "
                                          "you attempted to add.  Try inserting or pasting less data.")
                               .arg(c.def.name));
            }
            if (s.isEmpty() && !c.def.allowZeroLength) {
                throwError(Err::ZeroLength,
                           QStringLiteral("Field '%1' cannot be a zero-length string.").arg(c.def.name));
            }
        }
        return conv;
    }

    void requireWritable() const
    {
        if (type == dbOpenSnapshot) {
            throwError(Err::ReadOnlyObject);
        }
        if (!conn->isOpen()) {
            throwError(Err::ObjectInvalid);
        }
        if (conn->readOnly()) {
            throwError(Err::ReadOnlyObject);
        }
    }

    qint64 reserveCounter(const TableMeta& meta)
    {
        // The next counter is read from the file: inside a transaction the write lock comes first, so
        // that no other program takes the same number before this row is written.
        if (conn->inWorkspaceTransaction()) {
            conn->lockForWrite();
        }
        const dbimpl::Target target = conn->writeTarget();
        sqlite3* db = target.db;
        qint64 seq = 0;
        {
            sqlite::Statement has(db,
                                  QStringLiteral("SELECT 1 FROM %1 WHERE name = 'sqlite_sequence'")
                                      .arg(target.table(QStringLiteral("sqlite_master"))));
            if (has.step()) {
                sqlite::Statement st(db,
                                     QStringLiteral("SELECT seq FROM %1 WHERE name = :t")
                                         .arg(target.table(QStringLiteral("sqlite_sequence"))));
                st.bind(":t", meta.def.name);
                if (st.step()) {
                    seq = st.int64(0);
                }
            }
        }
        sqlite::Statement mx(
            db, QStringLiteral("SELECT ifnull(max(rowid), 0) FROM ") + target.table(meta.def.name));
        mx.step();
        return std::max(seq, mx.int64(0)) + 1;
    }

    // The WHERE text and values that locate the current row in a base table.
    QString keyWhere(int b, SqlStatement& st, int row) const
    {
        if (bases[b].byRowid) {
            st.bind(QStringLiteral("k_rowid"), Value(rowids[size_t(row)]));
            return QStringLiteral("rowid = :k_rowid");
        }
        QStringList parts;
        int i = 0;
        for (int col : bases[b].keyColumns) {
            const QString p = QStringLiteral("k%1").arg(i++);
            parts << quoted(cols[col].origin) + QStringLiteral(" = :") + p;
            st.bind(p, cellValue(row, col));
        }
        return parts.join(QStringLiteral(" AND "));
    }

    bool baseUpdatable(int b) const { return b >= 0 && (bases[b].byRowid || !bases[b].keyColumns.isEmpty()); }

    static void run(const dbimpl::Target& target, const SqlStatement& s)
    {
        sqlite::Statement st(target.db, s.text);
        st.bindAll(s);
        st.exec();
    }

    void updateAdd()
    {
        int base = -1;
        for (int i = 0; i < ncols(); ++i) {
            if (buffer[size_t(i)] && cols[i].base >= 0) {
                if (base >= 0 && cols[i].base != base) {
                    throwError(Err::ReadOnlyObject);
                }
                base = cols[i].base;
            }
        }
        if (base < 0 && bases.size() == 1) {
            base = 0;
        }
        if (base < 0) {
            throwError(Err::ReadOnlyObject);
        }
        const TableMeta& meta = bases[base].meta;
        const dbimpl::Target target = conn->writeTarget();
        SqlStatement st;
        QStringList names;
        QStringList marks;
        int p = 0;
        bool counterSet = false;
        for (int i = 0; i < ncols(); ++i) {
            if (!buffer[size_t(i)] || cols[i].base != base) {
                continue;
            }
            const QString mark = QStringLiteral("v%1").arg(p++);
            names << quoted(cols[i].origin);
            marks << QLatin1Char(':') + mark;
            st.bind(mark, *buffer[size_t(i)]);
            counterSet = counterSet || cols[i].origin.compare(meta.counterField, Qt::CaseInsensitive) == 0;
        }
        if (!meta.counterField.isEmpty() && !counterSet && reservedCounter) {
            names << quoted(meta.counterField);
            marks << QStringLiteral(":v_counter");
            st.bind(QStringLiteral("v_counter"), Value(*reservedCounter));
        }
        st.text = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.table(meta.def.name))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(target.table(meta.def.name), names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
        run(target, st);
        const qint64 rowid = sqlite3_last_insert_rowid(target.db);

        if (type == dbOpenTable) {
            lastModified = rowid;
            if (load == Load::Loaded) {
                sqlite::Statement back(target.db, tableSelect(target, QStringLiteral("rowid = :r")));
                back.bind(":r", Value(rowid));
                if (back.step()) {
                    appendFromStatement(back, 1);
                }
            }
            return;
        }
        // Dynaset: the new row joins the set with what its base table now holds.
        QStringList fields;
        QList<int> colsOfBase;
        for (int i = 0; i < ncols(); ++i) {
            if (cols[i].base == base) {
                fields << quoted(cols[i].origin);
                colsOfBase << i;
            }
        }
        if (byRowid()) {
            rowids.push_back(rowid);
        }
        const int row = nrows;
        for (int i = 0; i < ncols(); ++i) {
            cells.push_back(Cell { { 0 }, SQLITE_NULL });
        }
        deleted.push_back(0);
        ++nrows;
        for (int i = 0; i < ncols(); ++i) {
            if (buffer[size_t(i)] && cols[i].base != base) {
                storeCell(row, i, *buffer[size_t(i)]);
            }
        }
        if (!fields.isEmpty()) {
            sqlite::Statement back(target.db,
                                   QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :r")
                                       .arg(fields.join(QStringLiteral(", ")), target.table(meta.def.name)));
            back.bind(":r", Value(rowid));
            if (back.step()) {
                for (int k = 0; k < colsOfBase.size(); ++k) {
                    Value v;
                    switch (back.columnType(k)) {
                    case SQLITE_INTEGER:
                        v = Value(back.int64(k));
                        break;
                    case SQLITE_FLOAT:
                        v = Value(back.real(k));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        v = Value(back.text(k));
                        break;
                    }
                    storeCell(row, colsOfBase[k], v);
                }
            }
        }
        lastModified = row;
    }

    void updateEdit()
    {
        requireCurrent();
        const int row = int(pos);
        for (int b = 0; b < bases.size(); ++b) {
            SqlStatement st;
            QStringList sets;
            int p = 0;
            for (int i = 0; i < ncols(); ++i) {
                if (buffer[size_t(i)] && cols[i].base == b) {
                    const QString mark = QStringLiteral("v%1").arg(p++);
                    sets << quoted(cols[i].origin) + QStringLiteral(" = :") + mark;
                    st.bind(mark, *buffer[size_t(i)]);
                }
            }
            if (sets.isEmpty()) {
                continue;
            }
            if (!baseUpdatable(b)) {
                throwError(Err::ReadOnlyObject);
            }
            const QString where = keyWhere(b, st, row);
            const dbimpl::Target target = conn->writeTarget();
            st.text = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(target.table(bases[b].meta.def.name), sets.join(QStringLiteral(", ")), where);
            run(target, st);
            if (sqlite3_changes(target.db) == 0) {
                throwError(Err::RecordDeleted);
            }
        }
        for (int i = 0; i < ncols(); ++i) {
            if (buffer[size_t(i)]) {
                storeCell(row, i, *buffer[size_t(i)]);
            }
        }
        lastModified = type == dbOpenTable ? rowids[size_t(row)] : row;
    }

    void find(const std::function<bool(int)>& match, int from, int step)
    {
        ensureFull();
        noMatch = true;
        for (int i = from; i >= 0 && i < nrows; i += step) {
            if (!deleted[size_t(i)] && match(i)) {
                pos = i;
                noMatch = false;
                return;
            }
        }
    }
};

// --- FieldRef --------------------------------------------------------------------------------

FieldRef& FieldRef::operator=(const Value& value)
{
    m_rs.SetField(m_name, value);
    return *this;
}

Value FieldRef::value() const
{
    return m_rs.Fields(m_name);
}

// --- Recordset -------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<Impl> impl)
    : m_d(std::move(impl))
{
}

Recordset::Impl& Recordset::d() const
{
    if (!m_d) {
        throwError(Err::ObjectInvalid);
    }
    return *m_d;
}

Recordset Recordset::openTable(std::shared_ptr<Connection> conn, const QString& table, int type)
{
    auto impl = std::make_unique<Impl>();
    impl->conn = std::move(conn);
    impl->conn->refreshIfStale();
    const TableMeta& meta = impl->conn->requireTable(table);
    impl->type = type;
    impl->tableName = meta.def.name;
    impl->fromTable = true;
    impl->setColumnsFromTable(meta);
    if (type == dbOpenTable) {
        impl->load = Impl::Load::Unloaded;
        impl->pos = 0;
    } else {
        impl->loadAll();
        impl->pos = impl->firstLive();
    }
    return Recordset(std::move(impl));
}

Recordset Recordset::openStatement(std::shared_ptr<Connection> conn, const SqlStatement& statement, int type)
{
    if (type == dbOpenTable) {
        throwError(Err::InvalidArgument, QStringLiteral("A table recordset opens a table, not a query."));
    }
    auto impl = std::make_unique<Impl>();
    impl->conn = std::move(conn);
    impl->conn->refreshIfStale();
    impl->type = type;
    impl->source = statement;
    impl->conn->requireOwnRead();
    {
        sqlite::Statement st(impl->conn->handle(), statement.text);
        if (sqlite3_stmt_readonly(st.handle()) == 0) {
            throwError(Err::InvalidArgument,
                       QStringLiteral("An action query cannot be opened as a recordset."));
        }
        st.bindAll(statement);
        impl->setColumnsFromStatement(st, 0);
        while (st.step()) {
            impl->appendFromStatement(st, 0);
        }
    }
    impl->load = Impl::Load::Loaded;
    impl->pos = impl->firstLive();
    return Recordset(std::move(impl));
}

bool Recordset::isOpen() const
{
    return m_d != nullptr;
}

void Recordset::Close()
{
    m_d.reset();
}

int Recordset::Type() const
{
    return d().type;
}

bool Recordset::Updatable() const
{
    const Impl& i = d();
    if (i.type == dbOpenSnapshot || i.conn->readOnly()) {
        return false;
    }
    for (int b = 0; b < i.bases.size(); ++b) {
        if (i.baseUpdatable(b)) {
            return true;
        }
    }
    return false;
}

bool Recordset::Eof()
{
    Impl& i = d();
    i.ensureFull();
    return i.nrows == 0 || i.pos >= i.nrows || i.firstLive() >= i.nrows;
}

bool Recordset::Bof()
{
    Impl& i = d();
    i.ensureFull();
    return i.nrows == 0 || i.pos < 0 || i.firstLive() >= i.nrows;
}

long Recordset::RecordCount()
{
    Impl& i = d();
    i.ensureFull();
    long n = 0;
    for (char del : i.deleted) {
        n += del ? 0 : 1;
    }
    return n;
}

void Recordset::MoveFirst()
{
    Impl& i = d();
    i.ensureFull();
    const long p = i.firstLive();
    if (p >= i.nrows) {
        throwError(Err::NoCurrentRecord);
    }
    i.pos = p;
}

void Recordset::MoveLast()
{
    Impl& i = d();
    i.ensureFull();
    const long p = i.lastLive();
    if (p < 0) {
        throwError(Err::NoCurrentRecord);
    }
    i.pos = p;
}

void Recordset::MoveNext()
{
    Impl& i = d();
    i.ensureFull();
    if (i.pos >= i.nrows) {
        throwError(Err::NoCurrentRecord);
    }
    do {
        ++i.pos;
    } while (i.pos < i.nrows && i.deleted[size_t(i.pos)]);
}

void Recordset::MovePrevious()
{
    Impl& i = d();
    i.ensureFull();
    if (i.pos < 0) {
        throwError(Err::NoCurrentRecord);
    }
    do {
        --i.pos;
    } while (i.pos >= 0 && i.deleted[size_t(i.pos)]);
}

void Recordset::setIndex(const QString& indexName)
{
    Impl& i = d();
    if (i.type != dbOpenTable) {
        throwError(Err::NotSupported);
    }
    const IndexDef* ix = i.bases[0].meta.index(indexName);
    if (!ix) {
        throwError(Err::ItemNotFound, QStringLiteral("'%1' is not an index in this table.").arg(indexName));
    }
    i.indexName = ix->name;
    i.indexFields = ix->fields;
    i.clearRows();
    i.load = Impl::Load::Unloaded;
    i.pos = 0;
}

QString Recordset::Index() const
{
    return d().indexName;
}

void Recordset::Seek(const QString& comparison, const QList<Value>& keys)
{
    Impl& i = d();
    if (i.type != dbOpenTable) {
        throwError(Err::NotSupported);
    }
    if (i.indexFields.isEmpty()) {
        throwError(Err::NotSupported, QStringLiteral("Operation invalid without a current index."));
    }
    static const QStringList ops = { QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral("<") };
    const QString op = comparison.trimmed();
    if (!ops.contains(op) || keys.isEmpty() || keys.size() > i.indexFields.size()) {
        throwError(Err::InvalidArgument);
    }
    const TableMeta& meta = i.bases[0].meta;
    SqlStatement st;
    QStringList lhs;
    QStringList rhs;
    for (int k = 0; k < keys.size(); ++k) {
        const FieldDef* f = meta.def.field(i.indexFields[k]);
        const QString mark = QStringLiteral("s%1").arg(k);
        lhs << quoted(i.indexFields[k]);
        rhs << QLatin1Char(':') + mark;
        st.bind(mark, f ? keys[k].convertedTo(f->type) : keys[k]);
    }
    const QString left
        = keys.size() == 1 ? lhs[0] : QLatin1Char('(') + lhs.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString right
        = keys.size() == 1 ? rhs[0] : QLatin1Char('(') + rhs.join(QStringLiteral(", ")) + QLatin1Char(')');
    const bool descending = op.startsWith(QLatin1Char('<'));
    const dbimpl::Target target = i.conn->readTarget();
    st.text = QStringLiteral("SELECT rowid FROM %1 WHERE %2 %3 %4")
                  .arg(target.table(i.tableName), left, op, right)
        + i.orderClause(descending) + QStringLiteral(" LIMIT 1");
    sqlite::Statement q(target.db, st.text);
    q.bindAll(st);
    if (!q.step()) {
        i.noMatch = true;
        if (i.load == Impl::Load::Loaded) {
            i.pos = i.nrows;
        } else {
            i.clearRows();
            i.load = Impl::Load::Partial;
            i.pos = 0;
        }
        return;
    }
    const qint64 rowid = q.int64(0);
    i.noMatch = false;
    if (i.load == Impl::Load::Loaded) {
        const int row = i.rowFor(rowid);
        if (row >= 0) {
            i.pos = row;
            return;
        }
    }
    i.loadSingle(rowid);
}

bool Recordset::NoMatch() const
{
    return d().noMatch;
}

void Recordset::FindFirst(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.column(field);
    i.find([&](int row) { return valuesMatch(i.cellValue(row, col), value); }, 0, 1);
}

void Recordset::FindNext(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.column(field);
    i.ensureFull();
    i.find([&](int row) { return valuesMatch(i.cellValue(row, col), value); }, int(std::max(0L, i.pos + 1)),
           1);
}

void Recordset::FindLast(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.column(field);
    i.ensureFull();
    i.find([&](int row) { return valuesMatch(i.cellValue(row, col), value); }, i.nrows - 1, -1);
}

void Recordset::FindPrevious(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.column(field);
    i.ensureFull();
    i.find([&](int row) { return valuesMatch(i.cellValue(row, col), value); },
           int(std::min<long>(i.pos, i.nrows) - 1), -1);
}

void Recordset::FindFirst(const std::function<bool(Recordset&)>& match)
{
    Impl& i = d();
    const long saved = i.pos;
    i.find(
        [&](int row) {
            i.pos = row;
            return match(*this);
        },
        0, 1);
    if (i.noMatch) {
        i.pos = saved;
    }
}

int Recordset::fieldCount() const
{
    return d().ncols();
}

QString Recordset::fieldName(int index) const
{
    const Impl& i = d();
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    return i.cols[index].name;
}

FieldDef Recordset::fieldDef(int index) const
{
    const Impl& i = d();
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    return i.cols[index].def;
}

FieldDef Recordset::fieldDef(const QString& name) const
{
    return fieldDef(d().column(name));
}

Value Recordset::Fields(int index)
{
    Impl& i = d();
    // The common case, reading a loaded row, goes straight to the cell.
    if (i.editMode == dbEditNone && i.load == Impl::Load::Loaded && i.pos >= 0 && i.pos < i.nrows
        && !i.deleted[size_t(i.pos)] && index >= 0 && index < i.ncols()) {
        return i.cellValue(int(i.pos), index);
    }
    return i.read(index);
}

Value Recordset::Fields(const QString& name)
{
    Impl& i = d();
    return i.read(i.column(name));
}

void Recordset::SetField(const QString& name, const Value& value)
{
    SetField(d().column(name), value);
}

void Recordset::SetField(int index, const Value& value)
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    if (!i.baseUpdatable(i.cols[index].base) && !(i.editMode == dbEditAdd && i.cols[index].base >= 0)) {
        throwError(Err::ReadOnlyObject,
                   QStringLiteral("Field '%1' is not updatable.").arg(i.cols[index].name));
    }
    i.buffer[size_t(index)] = i.prepared(index, value);
}

void Recordset::AddNew()
{
    Impl& i = d();
    i.requireWritable();
    i.buffer.assign(size_t(i.ncols()), std::nullopt);
    i.reservedCounter.reset();
    for (int c = 0; c < i.ncols(); ++c) {
        const Column& col = i.cols[c];
        if (!col.typed) {
            continue;
        }
        if (col.def.counter) {
            if (!i.reservedCounter) {
                i.reservedCounter = i.reserveCounter(i.bases[col.base].meta);
            }
            continue;
        }
        if (const auto v = parseDefault(col.def.defaultValue, col.def.type)) {
            i.buffer[size_t(c)] = v->convertedTo(col.def.type);
        }
    }
    // The counter reads back before the row is written, as the engine assigns it at AddNew.
    for (int c = 0; c < i.ncols(); ++c) {
        if (i.cols[c].typed && i.cols[c].def.counter && i.reservedCounter) {
            i.buffer[size_t(c)] = Value(*i.reservedCounter);
        }
    }
    i.editMode = dbEditAdd;
}

void Recordset::Edit()
{
    Impl& i = d();
    i.requireWritable();
    i.requireCurrent();
    i.buffer.assign(size_t(i.ncols()), std::nullopt);
    i.editMode = dbEditInProgress;
}

void Recordset::Update()
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    i.requireWritable();
    if (i.editMode == dbEditAdd) {
        i.updateAdd();
    } else {
        i.updateEdit();
    }
    i.editMode = dbEditNone;
    i.buffer.clear();
    i.reservedCounter.reset();
}

void Recordset::CancelUpdate()
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    i.editMode = dbEditNone;
    i.buffer.clear();
    i.reservedCounter.reset();
}

void Recordset::Delete()
{
    Impl& i = d();
    i.requireWritable();
    i.requireCurrent();
    int base = -1;
    for (int b = 0; b < i.bases.size() && base < 0; ++b) {
        if (i.baseUpdatable(b)) {
            base = b;
        }
    }
    if (base < 0) {
        throwError(Err::ReadOnlyObject);
    }
    SqlStatement st;
    const QString where = i.keyWhere(base, st, int(i.pos));
    const dbimpl::Target target = i.conn->writeTarget();
    st.text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target.table(i.bases[base].meta.def.name), where);
    Impl::run(target, st);
    i.deleted[size_t(i.pos)] = 1;
}

int Recordset::EditMode() const
{
    return d().editMode;
}

qint64 Recordset::Bookmark()
{
    Impl& i = d();
    i.requireCurrent();
    return i.type == dbOpenTable ? i.rowids[size_t(i.pos)] : i.pos;
}

void Recordset::setBookmark(qint64 bookmark)
{
    Impl& i = d();
    if (i.type == dbOpenTable) {
        if (i.load == Impl::Load::Loaded) {
            const int row = i.rowFor(bookmark);
            if (row < 0) {
                throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
            }
            i.pos = row;
        } else if (!i.loadSingle(bookmark)) {
            throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
        }
        return;
    }
    if (bookmark < 0 || bookmark >= i.nrows) {
        throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
    }
    i.pos = long(bookmark);
}

qint64 Recordset::LastModified() const
{
    return d().lastModified;
}

void Recordset::Requery()
{
    Impl& i = d();
    i.editMode = dbEditNone;
    i.loadAll();
    i.pos = i.firstLive();
}
