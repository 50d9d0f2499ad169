#include "platform/db/connection.h"

#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <sqlite3.h>

namespace dbimpl {

using sqlite::quoted;

namespace {

// Matches substrings with INT tested first: "BIGINT" gives Long, "DOUBLE PRECISION" gives Double,
// "FLOATING POINT" gives Long because it contains INT. An empty declaration, "VARCHAR(20)" or
// "BLOB" gives Text.
FieldType typeFromDeclared(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("INT"))) {
        return FieldType::Long;
    }
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA"))
        || d.contains(QLatin1String("DOUB"))) {
        return FieldType::Double;
    }
    return FieldType::Text;
}

} // namespace

// These names are matched ignoring case, so loadTables leaves them out of the user table list
// whatever their spelling.
bool isInternalTable(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || name.compare(QLatin1String(FieldsTable), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(QueriesTable), Qt::CaseInsensitive) == 0;
}

int TableMeta::fieldIndex(const QString& name) const
{
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const IndexDef* TableMeta::index(const QString& name) const
{
    for (const IndexDef& ix : def.indexes) {
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &ix;
        }
    }
    return nullptr;
}

// A counter field is the whole key; otherwise the fields of the first index flagged primary; an
// empty list when there is neither.
QStringList TableMeta::keyFields() const
{
    if (!counterField.isEmpty()) {
        return { counterField };
    }
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary) {
            return ix.fields;
        }
    }
    return {};
}

QList<RelationDef> readRelations(sqlite3* db, const QString& table)
{
    QList<RelationDef> relations;
    sqlite::Statement fks(db,
                          QStringLiteral("SELECT \"table\", \"from\", \"to\", on_update, on_delete "
                                         "FROM pragma_foreign_key_list(:t)"));
    fks.bind(":t", table);
    while (fks.step()) {
        RelationDef r;
        r.parentTable = fks.text(0);
        r.field = fks.text(1);
        r.parentField = fks.text(2);
        r.cascadeUpdate = fks.text(3) == QLatin1String("CASCADE");
        r.cascadeDelete = fks.text(4) == QLatin1String("CASCADE");
        relations.append(r);
    }
    return relations;
}

QStringList readIndexFields(sqlite3* db, const QString& sqlIndexName)
{
    QStringList fields;
    // seqno is the column's position in the index key, so the list follows key order.
    sqlite::Statement info(db, QStringLiteral("SELECT name FROM pragma_index_info(:i) ORDER BY seqno"));
    info.bind(":i", sqlIndexName);
    while (info.step()) {
        fields << info.text(0);
    }
    return fields;
}

void Connection::keepQueryColumns(const QString& text, std::shared_ptr<const RecordColumns> columns)
{
    // A full cache is emptied whole rather than trimmed, and then the new entry goes in.
    constexpr qsizetype Capacity = 128;
    if (m_queryColumns.size() >= Capacity) {
        m_queryColumns.clear();
    }
    m_queryColumns.insert(text, std::move(columns));
}

// Setting the version to -1 makes the next refreshIfStale see a change and record the current
// version.
void Connection::schemaChanged()
{
    m_statements->clear();
    m_queryColumns.clear();
    m_tables.clear();
    m_tableOrder.clear();
    m_tablesLoaded = false;
    m_moneyNames.reset();
    m_schemaVersion = -1;
}

void Connection::refreshIfStale()
{
    int version = 0;
    {
        sqlite::Statement st(statements(), QStringLiteral("PRAGMA schema_version"));
        st.step();
        version = int(st.int64(0));
    }
    // SQLite bumps schema_version on every schema change, including changes made through other
    // connections, so a new value means the cached layouts may be out of date.
    if (version != m_schemaVersion) {
        schemaChanged();
        m_schemaVersion = version;
    }
}

// The identity check comes first, so a replaced file raises before any of its cached layout is
// trusted.
void Connection::prepareRead()
{
    confirmForRead();
    refreshIfStale();
}

void Connection::ensureCatalog()
{
    // Both catalogs compare names with NOCASE, which matches the case-insensitive lookups. IF NOT
    // EXISTS leaves existing rows untouched.
    sqlite::exec(
        handle(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS lq_fields ("
                       "TableName TEXT NOT NULL COLLATE NOCASE, FieldName TEXT NOT NULL COLLATE NOCASE, "
                       "Type INTEGER NOT NULL, Size INTEGER NOT NULL DEFAULT 0, "
                       "AllowZeroLength INTEGER NOT NULL DEFAULT 0, Counter INTEGER NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (TableName, FieldName));"
                       "CREATE TABLE IF NOT EXISTS lq_queries ("
                       "Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                       "Parameters TEXT NOT NULL DEFAULT '', SQL TEXT NOT NULL);"));
    schemaChanged();
}

void Connection::loadTables()
{
    if (m_tablesLoaded) {
        return;
    }
    m_tables.clear();
    m_tableOrder.clear();
    sqlite::Statement st(
        handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    QStringList names;
    while (st.step()) {
        const QString name = st.text(0);
        if (!isInternalTable(name)) {
            names << name;
        }
    }
    m_tableOrder = names;
    m_tablesLoaded = true;
}

QStringList Connection::tableNames()
{
    loadTables();
    return m_tableOrder;
}

const TableMeta* Connection::table(const QString& name)
{
    loadTables();
    const QString key = name.toLower();
    auto it = m_tables.find(key);
    if (it != m_tables.end()) {
        return &it.value();
    }
    // On a miss, the table is loaded under its stored spelling. Names not in the list, internal
    // tables included, give nullptr.
    for (const QString& t : std::as_const(m_tableOrder)) {
        if (t.compare(name, Qt::CaseInsensitive) == 0) {
            return &m_tables.insert(key, loadTable(t)).value();
        }
    }
    return nullptr;
}

const TableMeta& Connection::requireTable(const QString& name)
{
    const TableMeta* t = table(name);
    if (!t) {
        throwError(Err::ObjectNotFound,
                   QStringLiteral("The database engine could not find the object '%1'.").arg(name));
    }
    return *t;
}

TableMeta Connection::loadTable(const QString& name)
{
    sqlite3* db = handle();
    TableMeta meta;
    meta.def.name = name;

    struct Declared
    {
        FieldType type;
        int size;
        bool azl;
        bool counter;
    };
    QHash<QString, Declared> declared;
    {
        // A file without lq_fields takes every field's type from its declared SQL type.
        sqlite::Statement has(
            db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='lq_fields'"));
        if (has.step()) {
            sqlite::Statement st(db,
                                 QStringLiteral("SELECT FieldName, Type, Size, AllowZeroLength, Counter "
                                                "FROM lq_fields WHERE TableName = :t"));
            st.bind(":t", name);
            while (st.step()) {
                declared.insert(
                    st.text(0).toLower(),
                    { FieldType(st.int64(1)), int(st.int64(2)), st.int64(3) != 0, st.int64(4) != 0 });
            }
        }
    }

    sqlite::Statement cols(
        db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:t)"));
    cols.bind(":t", name);
    int pkCount = 0;
    QString pkName;
    QString pkDeclared;
    while (cols.step()) {
        FieldDef f;
        f.name = cols.text(0);
        const QString decl = cols.text(1);
        f.required = cols.int64(2) != 0;
        // dflt_value is the default's SQL expression text, so a string default keeps its quotes.
        f.defaultValue = cols.isNull(3) ? QString() : cols.text(3);
        // pk is the column's 1-based position in the primary key and 0 outside it. The count tells
        // a single-column key from a composite one.
        if (cols.int64(4) > 0) {
            ++pkCount;
            pkName = f.name;
            pkDeclared = decl;
        }
        const auto d = declared.find(f.name.toLower());
        if (d != declared.end()) {
            f.type = d->type;
            f.size = d->size;
            f.allowZeroLength = d->azl;
            f.counter = d->counter;
        } else {
            f.type = typeFromDeclared(decl);
            f.allowZeroLength = true;
        }
        meta.def.fields.append(f);
    }
    // A single-column key declared exactly INTEGER is SQLite's rowid alias, and only that column
    // becomes counterField. A counter flag read from lq_fields marks its field but does not set
    // counterField.
    if (pkCount == 1 && pkDeclared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        for (FieldDef& f : meta.def.fields) {
            if (f.name == pkName) {
                f.counter = true;
                meta.counterField = f.name;
            }
        }
    }

    sqlite::Statement idx(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(:t)"));
    idx.bind(":t", name);
    while (idx.step()) {
        const QString sqlName = idx.text(0);
        IndexDef ix;
        // Table Orders with SQL index "Orders.ByDate" yields "ByDate". The SQL name is still used
        // to read the index's fields.
        const QString prefix = name + QLatin1Char('.');
        ix.name = sqlName.startsWith(prefix, Qt::CaseInsensitive) ? sqlName.mid(prefix.size()) : sqlName;
        ix.unique = idx.int64(1) != 0;
        ix.primary = ix.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0
            || idx.text(2) == QLatin1String("pk");
        ix.fields = readIndexFields(db, sqlName);
        meta.def.indexes.append(ix);
    }
    if (!meta.counterField.isEmpty() && !meta.index(QStringLiteral("PrimaryKey"))) {
        meta.def.indexes.append({ QStringLiteral("PrimaryKey"), { meta.counterField }, true, true });
    }

    meta.def.relations = readRelations(db, name);
    return meta;
}

std::optional<StoredQuery> Connection::storedQuery(const QString& name)
{
    confirmForRead();
    // Both a missing lq_queries table and an unknown name give nullopt.
    sqlite::Statement has(
        statements(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='lq_queries'"));
    if (!has.step()) {
        return std::nullopt;
    }
    sqlite::Statement st(statements(),
                         QStringLiteral("SELECT Name, Parameters, SQL FROM lq_queries WHERE Name = :n"));
    st.bind(":n", name);
    if (!st.step()) {
        return std::nullopt;
    }
    return StoredQuery { st.text(0), parseParameters(st.text(1)), st.text(2) };
}

QList<StoredQuery> Connection::storedQueries()
{
    confirmForRead();
    QList<StoredQuery> result;
    sqlite3* db = handle();
    sqlite::Statement has(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='lq_queries'"));
    if (!has.step()) {
        return result;
    }
    sqlite::Statement st(db, QStringLiteral("SELECT Name, Parameters, SQL FROM lq_queries ORDER BY rowid"));
    while (st.step()) {
        result.append({ st.text(0), parseParameters(st.text(1)), st.text(2) });
    }
    return result;
}

// A name counts as money only if every field by that name in every table is Currency. For example,
// "Amount" typed Currency in one table and Double in another gives false. Unknown names give
// false. The map is built once, which loads every table, and lasts until schemaChanged.
bool Connection::isMoneyName(const QString& column)
{
    if (!m_moneyNames) {
        QHash<QString, bool> names;
        for (const QString& t : tableNames()) {
            for (const FieldDef& f : requireTable(t).def.fields) {
                const QString key = f.name.toLower();
                const bool money = f.type == FieldType::Currency;
                const auto it = names.find(key);
                names.insert(key, it == names.end() ? money : (it.value() && money));
            }
        }
        m_moneyNames = names;
    }
    return m_moneyNames->value(column.toLower(), false);
}

// Builds a check for each Text and Memo field. A length over a positive size aborts with an LQ
// message carrying the TooSmall number and the field name. An empty string on a field that
// disallows one aborts with ZeroLength.
void Connection::rebuildChecks(const QString& tableName)
{
    sqlite3* db = handle();
    const TableMeta& meta = requireTable(tableName);
    const QString name = meta.def.name;
    QStringList checks;
    for (const FieldDef& f : meta.def.fields) {
        if (f.type != FieldType::Text && f.type != FieldType::Memo) {
            continue;
        }
        const QString column = QStringLiteral("NEW.") + quoted(f.name);
        if (f.size > 0) {
            checks << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE length(%2) > %3;")
                          .arg(sqlite::literal(QStringLiteral("LQ%1 %2").arg(Err::TooSmall).arg(f.name)),
                               column)
                          .arg(f.size);
        }
        if (!f.allowZeroLength) {
            checks << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE %2 = '';")
                          .arg(sqlite::literal(QStringLiteral("LQ%1 %2").arg(Err::ZeroLength).arg(f.name)),
                               column);
        }
    }
    const QString insertName = quoted(name + QStringLiteral(".lq_insert"));
    const QString updateName = quoted(name + QStringLiteral(".lq_update"));
    // The old triggers are dropped first, so a table whose fields need no checks ends up with no
    // triggers.
    sqlite::exec(
        db,
        QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2;").arg(insertName, updateName));
    if (!checks.isEmpty()) {
        const QString body = checks.join(QLatin1Char(' '));
        sqlite::exec(db,
                     QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END;")
                         .arg(insertName, quoted(name), body));
        sqlite::exec(db,
                     QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 BEGIN %3 END;")
                         .arg(updateName, quoted(name), body));
    }
    // Trigger DDL changes the schema, so the caches are dropped now.
    schemaChanged();
}

} // namespace dbimpl
