#include "platform/db/templatebuilder.h"

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Declared noreturn, so a call to it ends its branch and no value follows.
[[noreturn]] void badScript(const QString& why)
{
    throwError(Err::InvalidArgument, QStringLiteral("Schema script: %1").arg(why));
}

FieldDef fieldFromDeclared(const QString& name, const QString& declared)
{
    static const QRegularExpression textType(
        QStringLiteral("^(TEXT|MEMO)(\\s+ZEROLENGTH)?\\s*(?:\\((\\d+)\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    FieldDef f;
    f.name = name;
    // The declared type is normalized before matching. "Text ZeroLength(50)" gives a text of size
    // 50 that may hold "", "MEMO" gives a memo of size 0, and a bare "TEXT" is rejected for
    // lacking a size.
    const QString d = declared.simplified().toUpper();
    const auto m = textType.match(d);
    if (m.hasMatch()) {
        f.type = m.captured(1) == QLatin1String("MEMO") ? FieldType::Memo : FieldType::Text;
        f.allowZeroLength = !m.captured(2).isEmpty();
        f.size = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (f.type == FieldType::Text && f.size <= 0) {
            badScript(QStringLiteral("text field '%1' needs a size").arg(name));
        }
        return f;
    }
    static const QList<QPair<QString, FieldType>> types = {
        { QStringLiteral("COUNTER"), FieldType::Long },      { QStringLiteral("BYTE"), FieldType::Byte },
        { QStringLiteral("SHORT"), FieldType::Integer },     { QStringLiteral("LONG"), FieldType::Long },
        { QStringLiteral("CURRENCY"), FieldType::Currency }, { QStringLiteral("SINGLE"), FieldType::Single },
        { QStringLiteral("DOUBLE"), FieldType::Double },     { QStringLiteral("DATETIME"), FieldType::Date },
        { QStringLiteral("YESNO"), FieldType::Boolean },
    };
    // Every other type must match one of these names exactly. COUNTER is a Long with the counter
    // flag set.
    for (const auto& t : types) {
        if (d == t.first) {
            f.type = t.second;
            f.counter = d == QLatin1String("COUNTER");
            return f;
        }
    }
    badScript(QStringLiteral("field '%1' has the unknown type '%2'").arg(name, declared));
}

// A DEFAULT given in the field's own units, as the stored literal.
QString storedDefault(const FieldDef& f, const QString& literal)
{
    // A column without a DEFAULT has no literal and gets no stored default.
    if (literal.isEmpty()) {
        return {};
    }
    QString t = literal.trimmed();
    const bool quotedText = t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''));
    const QString inner
        = quotedText ? t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'")) : t;
    const Value v(inner);
    try {
        // Each result is a SQL literal in stored units: a currency as its raw integer, a yes/no as
        // -1 or 0, a date or text quoted again, a single or double in general number format, and
        // any other type converted and written as an integer.
        switch (f.type) {
        case FieldType::Currency:
            return QString::number(v.toCurrency().raw());
        case FieldType::Boolean:
            return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        case FieldType::Date:
            return sqlite::literal(dateToStorage(v.toDateTime()));
        case FieldType::Text:
        case FieldType::Memo:
            return sqlite::literal(inner);
        case FieldType::Single:
        case FieldType::Double:
            return formatGeneralNumber(v.toDouble());
        default:
            return QString::number(v.convertedTo(f.type).toInt64());
        }
    } catch (const LqError&) {
        badScript(QStringLiteral("the default of '%1' does not suit its type").arg(f.name));
    }
}

TableDef readTable(sqlite3* scratch, const QString& table)
{
    TableDef def;
    def.name = table;
    sqlite::Statement cols(
        scratch, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(:t)"));
    cols.bind(":t", table);
    int counters = 0;
    while (cols.step()) {
        FieldDef f = fieldFromDeclared(cols.text(0), cols.text(1));
        // A nonzero "notnull" column, from NOT NULL in the script, makes the field required.
        f.required = cols.int64(2) != 0;
        f.defaultValue = storedDefault(f, cols.isNull(3) ? QString() : cols.text(3));
        counters += f.counter ? 1 : 0;
        def.fields.append(f);
    }
    // At most one counter per table; the check runs only after all columns are read.
    if (counters > 1) {
        badScript(QStringLiteral("table '%1' has more than one counter").arg(table));
    }
    sqlite::Statement idx(
        scratch, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(:t) ORDER BY seq DESC"));
    idx.bind(":t", table);
    while (idx.step()) {
        const QString sqlName = idx.text(0);
        const QString prefix = table + QLatin1Char('.');
        // Each index must be named "<table>.<index>"; "Orders.PrimaryKey" becomes "PrimaryKey" and
        // is the primary index, which must be unique. The indexes SQLite makes itself for UNIQUE
        // or PRIMARY KEY constraints lack the prefix, so they raise too.
        if (!sqlName.startsWith(prefix)) {
            badScript(QStringLiteral("index '%1' must be named '%2<index>'").arg(sqlName, prefix));
        }
        IndexDef ix;
        ix.name = sqlName.mid(prefix.size());
        ix.unique = idx.int64(1) != 0;
        ix.primary = ix.name == QLatin1String("PrimaryKey");
        if (ix.primary && !ix.unique) {
            badScript(QStringLiteral("the primary index of '%1' must be unique").arg(table));
        }
        ix.fields = dbimpl::readIndexFields(scratch, sqlName);
        def.indexes.append(ix);
    }
    def.relations = dbimpl::readRelations(scratch, table);
    return def;
}

Value scratchValue(const sqlite::Statement& st, int i)
{
    // Goes by the storage class of this row's cell. Text and blobs both arrive through text.
    switch (st.columnType(i)) {
    case SQLITE_INTEGER:
        return Value(st.int64(i));
    case SQLITE_FLOAT:
        return Value(st.real(i));
    case SQLITE_NULL:
        return {};
    default:
        return Value(st.text(i));
    }
}

void build(const QString& scriptSql, const QString& outputPath)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The open can hand back a handle even when it fails, so the handle is closed here before
        // throwing.
        sqlite3_close(raw);
        throwError(Err::OutOfMemory);
    }
    // From here on, the scratch connection is closed on every way out, including throws.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> scratch(raw, sqlite3_close);
    dbimpl::harden(raw, 0);
    // lq_queries exists before the script runs, so the script can INSERT stored queries into it.
    // With foreign keys off, the script's INSERTs are not checked against its REFERENCES clauses.
    sqlite::exec(
        raw,
        QStringLiteral(
            "PRAGMA foreign_keys=OFF; CREATE TABLE lq_queries (Name TEXT, Parameters TEXT, SQL TEXT);"));
    sqlite::exec(raw, scriptSql);

    QStringList tables;
    {
        // The '_' is escaped because it is a LIKE wildcard, which keeps out SQLite's own tables.
        // The block scope finalizes this statement before the output is made.
        sqlite::Statement st(raw,
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                            "name <> 'lq_queries' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                                            "ORDER BY rowid"));
        while (st.step()) {
            tables << st.text(0);
        }
    }

    Database db(dbimpl::Connection::create(outputPath));
    // Every table is created before any row is copied.
    for (const QString& t : std::as_const(tables)) {
        db.CreateTable(readTable(raw, t));
    }
    for (const QString& t : std::as_const(tables)) {
        sqlite::Statement rows(raw, QStringLiteral("SELECT * FROM ") + sqlite::quoted(t));
        Recordset rs = db.OpenRecordset(t, dbOpenTable);
        while (rows.step()) {
            rs.AddNew();
            for (int i = 0; i < rows.columnCount(); ++i) {
                const Value v = scratchValue(rows, i);
                // Null cells are not set on the new row.
                if (!v.isNull()) {
                    rs.SetField(QString::fromUtf8(sqlite3_column_name(rows.handle(), i)), v);
                }
            }
            rs.Update();
        }
    }
    sqlite::Statement queries(
        raw, QStringLiteral("SELECT Name, ifnull(Parameters, ''), SQL FROM lq_queries ORDER BY rowid"));
    while (queries.step()) {
        // The SQL, the third column, is passed before the parameters, and ifnull turns missing
        // parameters into "".
        db.CreateQueryDef(queries.text(0), queries.text(2), queries.text(1));
    }
    db.Close();
}

} // namespace

void buildDataFile(const QString& scriptSql, const QString& outputPath)
{
    // Removed first, so Connection::create starts with no file at the path.
    QFile::remove(outputPath);
    try {
        build(scriptSql, outputPath);
    } catch (...) {
        // Any exception removes the partial output and is rethrown unchanged.
        QFile::remove(outputPath);
        throw;
    }
}
