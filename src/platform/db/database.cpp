/*
 * Carries out the operations of an open data file on its shared Connection: opening recordsets,
 * running statements, the stored-query catalogue and schema changes. The methods that use the file
 * first go through conn(), which raises ObjectInvalid once the connection is gone or closed. Most
 * reads call prepareRead or confirmForRead before they look at the catalogue, and every write
 * calls requireOwnWrite before any statement runs. A schema change runs inside a SchemaChange
 * savepoint: it alters the SQLite tables, records its fields in lq_fields, and calls schemaChanged
 * and rebuildChecks before it commits, so a failure at any step undoes all of them. Stored queries
 * are rows of lq_queries, and they share one namespace with tables.
 */
#include "platform/db/database.h"

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <sqlite3.h>

using dbimpl::Connection;
using sqlite::quoted;

namespace {

// A savepoint for a schema change made of several statements, so it applies whole or not at all.
class SchemaChange
{
public:
    // A savepoint nests inside a transaction that is already open, and begins one when none is, so
    // the change rolls back with an enclosing workspace transaction.
    explicit SchemaChange(Connection& conn)
        : m_db(conn.handle())
        , m_conn(conn)
    {
        sqlite::exec(m_db, QStringLiteral("SAVEPOINT lq_schema"));
    }
    // When commit was not reached, for example because a step raised, this rolls back and releases
    // the savepoint. It calls sqlite3_exec directly and ignores the result, because a destructor
    // that raised while an exception is unwinding would end the program.
    ~SchemaChange()
    {
        if (!m_done) {
            sqlite3_exec(m_db, "ROLLBACK TO lq_schema; RELEASE lq_schema;", nullptr, nullptr, nullptr);
        }
        // This is called whether the change was committed or rolled back, so the connection hears
        // of it either way.
        m_conn.schemaChanged();
    }
    // m_done is set only after RELEASE succeeds, so a RELEASE that raises still leaves the
    // rollback to the destructor.
    void commit()
    {
        sqlite::exec(m_db, QStringLiteral("RELEASE lq_schema"));
        m_done = true;
    }

private:
    sqlite3* m_db;
    Connection& m_conn;
    bool m_done = false;
};

// Maps a field's type to the SQLite column type. Text and memo columns get NOCASE collation, so
// comparisons, sorting and unique indexes ignore ASCII case. For example, Text of size 50 gives
// "TEXT(50) COLLATE NOCASE". Every type not listed is stored as INTEGER.
QString storageType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Single:
    case FieldType::Double:
        return QStringLiteral("REAL");
    case FieldType::Date:
        return QStringLiteral("TEXT");
    case FieldType::Text:
        return f.size > 0 ? QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(f.size)
                          : QStringLiteral("TEXT COLLATE NOCASE");
    case FieldType::Memo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    default:
        return QStringLiteral("INTEGER");
    }
}

} // namespace

Database::Database(std::shared_ptr<Connection> conn)
    : m_conn(std::move(conn))
{
}

// Every method that needs the file goes through this. A default-constructed, closed or
// closed-through-another-copy Database raises here instead of dereferencing a null or dead
// connection.
Connection& Database::conn() const
{
    if (!m_conn || !m_conn->isOpen()) {
        throwError(Err::ObjectInvalid);
    }
    return *m_conn;
}

bool Database::isOpen() const
{
    return m_conn && m_conn->isOpen();
}

// Returns "" for a default-constructed Database and after Close, because Close resets m_conn.
QString Database::Name() const
{
    return m_conn ? m_conn->path() : QString();
}

bool Database::isExclusive() const
{
    return conn().exclusive();
}

bool Database::isReadOnly() const
{
    return conn().readOnly();
}

// Returns false when the file is not open, instead of raising as conn() would.
bool Database::isReplaced() const
{
    return isOpen() && m_conn->replaced();
}

void Database::RequireOwnerRow(const QString& table, const QString& field, const Value& value)
{
    conn().setOwnerRow(dbimpl::OwnerRow { table, field, value });
}

void Database::ConfirmOpened()
{
    conn().confirmForRead();
}

// Closing the shared connection closes it for every copy. Resetting drops only this copy's
// reference, so a second Close does nothing.
void Database::Close()
{
    if (m_conn) {
        m_conn->close();
    }
    m_conn.reset();
}

// A name is looked up as a table first, then as a stored query, and otherwise taken as SQL text. A
// type of 0 means dbOpenTable for a table and dbOpenDynaset for the others. The table is opened
// under its stored name, whatever case the caller used.
Recordset Database::OpenRecordset(const QString& source, int type)
{
    Connection& c = conn();
    c.prepareRead();
    if (const dbimpl::TableMeta* t = c.table(source)) {
        return Recordset::openTable(m_conn, t->def.name, type == 0 ? dbOpenTable : type);
    }
    // Only a table can be opened as a table recordset, so SQL text or a query name asked for with
    // dbOpenTable raises here.
    if (type == dbOpenTable) {
        throwError(Err::ObjectNotFound,
                   QStringLiteral("The database engine could not find the object '%1'.").arg(source));
    }
    if (const auto q = c.storedQuery(source)) {
        return QueryDef(m_conn, q->name, q->sql, q->parameters)
            .OpenRecordset(type == 0 ? dbOpenDynaset : type);
    }
    return Recordset::openStatement(m_conn, SqlStatement(source), type == 0 ? dbOpenDynaset : type);
}

Recordset Database::OpenRecordset(const SqlStatement& statement, int type)
{
    // This call is made only for its check that the file is open.
    conn();
    return Recordset::openStatement(m_conn, statement, type == 0 ? dbOpenDynaset : type);
}

// Raises on a read-only connection, and raises for a statement that would return rows, such as a
// SELECT; SQLite reports that statement read-only with result columns.
void Database::Execute(const SqlStatement& statement)
{
    Connection& c = conn();
    if (c.readOnly()) {
        throwError(Err::ReadOnlyObject);
    }
    c.requireOwnWrite();
    sqlite::Statement st(c.statements(), statement.text);
    if (sqlite3_stmt_readonly(st.handle()) && sqlite3_column_count(st.handle()) > 0) {
        throwError(Err::InvalidArgument, QStringLiteral("Cannot execute a select query."));
    }
    st.bindAll(statement);
    // The statement runs under SoloWrite and is committed only after the change count has been
    // read. If exec raises, RecordsAffected keeps its previous value.
    dbimpl::SoloWrite solo(c);
    st.exec();
    // sqlite3_changes counts the rows that the last INSERT, UPDATE or DELETE on this handle
    // changed, so it is read right after exec, before anything else runs on the handle.
    m_affected = sqlite3_changes(c.handle());
    solo.commit();
}

void Database::LeaveDeletedContent()
{
    conn().leaveDeletedContent();
}

// The version is recorded with the name only after check returns. A check that raises is therefore
// never remembered and runs again on the next call. When dataVersion gives no value, the check
// runs every time. Example: at version 7 a passing check stores 7. A later call at 7 returns at
// once, while a call after another writer has made it 8 runs the check again.
void Database::CheckOnce(const QString& name, const std::function<void()>& check)
{
    Connection& c = conn();
    c.confirmForRead();
    // The version is taken before the rows are read: a change made while they are is never taken as
    // checked.
    const std::optional<qint64> version = c.dataVersion();
    if (version && c.checkedAt(name) == version) {
        return;
    }
    check();
    c.markChecked(name, version);
}

// Raises ItemNotFound for an unknown name, and returns the query under its stored name.
QueryDef Database::QueryDefs(const QString& name) const
{
    Connection& c = conn();
    const auto q = c.storedQuery(name);
    if (!q) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
    }
    return QueryDef(m_conn, q->name, q->sql, q->parameters);
}

bool Database::hasQueryDef(const QString& name) const
{
    return conn().storedQuery(name).has_value();
}

// Blank names and unparsable parameter text raise before anything is written. A table name counts
// as taken, as a query name does.
QueryDef Database::CreateQueryDef(const QString& name, const QString& sql, const QString& parameters)
{
    Connection& c = conn();
    if (name.trimmed().isEmpty()) {
        throwError(Err::InvalidArgument);
    }
    const QList<QueryParameter> params = parseParameters(parameters);
    c.requireOwnWrite();
    c.ensureCatalog();
    if (c.storedQuery(name) || c.table(name)) {
        throwError(Err::ObjectExists, QStringLiteral("Object '%1' already exists.").arg(name));
    }
    // The text must be a statement this file can run.
    {
        // The statement is prepared only to prove that SQLite accepts the text, and it is
        // finalised at the end of the block, before the insert.
        sqlite::Statement check(c.handle(), sql);
    }
    sqlite::Statement st(
        c.handle(), QStringLiteral("INSERT INTO lq_queries (Name, Parameters, SQL) VALUES (:n, :p, :s)"));
    st.bind(":n", name);
    // What is stored is the parsed list written out again, not the caller's text.
    st.bind(":p", formatParameters(params));
    st.bind(":s", sql);
    st.exec();
    return QueryDef(m_conn, name, sql, params);
}

void Database::DeleteQueryDef(const QString& name)
{
    Connection& c = conn();
    c.requireOwnWrite();
    if (!c.storedQuery(name)) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
    }
    sqlite::Statement st(c.handle(), QStringLiteral("DELETE FROM lq_queries WHERE Name = :n"));
    st.bind(":n", name);
    st.exec();
}

// All tables come before any stored query.
QList<CatalogEntry> Database::ListObjects() const
{
    Connection& c = conn();
    c.prepareRead();
    QList<CatalogEntry> entries;
    for (const QString& t : c.tableNames()) {
        entries.append({ t, CatalogEntry::Table });
    }
    for (const auto& q : c.storedQueries()) {
        entries.append({ q.name, CatalogEntry::Query });
    }
    return entries;
}

QStringList Database::TableNames() const
{
    Connection& c = conn();
    c.prepareRead();
    return c.tableNames();
}

TableDef Database::TableDefs(const QString& table) const
{
    Connection& c = conn();
    c.prepareRead();
    return c.requireTable(table).def;
}

// An unknown table raises from TableDefs before the field is looked up.
FieldDef Database::FieldDefOf(const QString& table, const QString& field) const
{
    const TableDef def = TableDefs(table);
    const FieldDef* f = def.field(field);
    if (!f) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(field));
    }
    return *f;
}

// The name clash is checked first, so an existing name raises ObjectExists even when the
// definition would also be invalid. Every column and index is built as text before the savepoint
// opens. The CREATE TABLE, the indexes, the lq_fields rows and the rebuilt checks then commit
// together.
void Database::CreateTable(const TableDef& def)
{
    Connection& c = conn();
    c.requireOwnWrite();
    c.ensureCatalog();
    if (c.table(def.name) || c.storedQuery(def.name)) {
        throwError(Err::ObjectExists, QStringLiteral("Table '%1' already exists.").arg(def.name));
    }
    if (def.name.isEmpty() || def.fields.isEmpty() || dbimpl::isInternalTable(def.name)) {
        throwError(Err::InvalidArgument);
    }
    QStringList primaryFields;
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary) {
            primaryFields += ix.fields;
        }
    }
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        QString col = quoted(f.name) + QLatin1Char(' ');
        // A counter becomes the table's rowid key, so it takes no storage type, NOT NULL or
        // default of its own.
        if (f.counter) {
            col += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            col += storageType(f);
            // Any field in a primary index is made NOT NULL, matched without regard to case.
            // Example: a required Double with default "0" gives its quoted name followed by "REAL
            // NOT NULL DEFAULT 0".
            const bool required = f.required || primaryFields.contains(f.name, Qt::CaseInsensitive);
            if (required) {
                col += QStringLiteral(" NOT NULL");
            }
            if (!f.defaultValue.isEmpty()) {
                col += QStringLiteral(" DEFAULT ") + f.defaultValue;
            }
        }
        for (const RelationDef& r : def.relations) {
            if (r.field.compare(f.name, Qt::CaseInsensitive) == 0) {
                col += QStringLiteral(" REFERENCES %1(%2)").arg(quoted(r.parentTable), quoted(r.parentField));
                // Without cascade, RESTRICT refuses to delete a parent row that still has
                // children.
                col += r.cascadeDelete ? QStringLiteral(" ON DELETE CASCADE")
                                       : QStringLiteral(" ON DELETE RESTRICT");
                if (r.cascadeUpdate) {
                    col += QStringLiteral(" ON UPDATE CASCADE");
                }
            }
        }
        columns << col;
    }
    SchemaChange change(c);
    sqlite3* db = c.handle();
    sqlite::exec(
        db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.name), columns.join(QStringLiteral(", "))));
    for (const IndexDef& ix : def.indexes) {
        // A primary index on the counter alone is skipped, because that column is already the
        // table's INTEGER PRIMARY KEY.
        const bool counterKey = ix.primary && ix.fields.size() == 1 && def.field(ix.fields[0])
            && def.field(ix.fields[0])->counter;
        if (counterKey) {
            continue;
        }
        QStringList cols;
        for (const QString& f : ix.fields) {
            cols << quoted(f);
        }
        // Index names are prefixed with the table's name because SQLite index names must be unique
        // in the whole schema. This lets two tables each have an index named, say, "PrimaryKey".
        // Primary indexes are made UNIQUE.
        sqlite::exec(db,
                     QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                         .arg(ix.unique || ix.primary ? QStringLiteral("UNIQUE ") : QString(),
                              quoted(def.name + QLatin1Char('.') + ix.name), quoted(def.name),
                              cols.join(QStringLiteral(", "))));
    }
    sqlite::Statement meta(
        db,
        QStringLiteral("INSERT INTO lq_fields (TableName, FieldName, Type, Size, AllowZeroLength, "
                       "Counter) VALUES (:t, :f, :ty, :s, :z, :c)"));
    for (const FieldDef& f : def.fields) {
        // One prepared insert is reused for every field, so it is reset before it is bound again.
        meta.reset();
        meta.bind(":t", def.name);
        meta.bind(":f", f.name);
        meta.bind(":ty", int(f.type));
        meta.bind(":s", f.size);
        meta.bind(":z", f.allowZeroLength ? 1 : 0);
        meta.bind(":c", f.counter ? 1 : 0);
        meta.exec();
    }
    c.schemaChanged();
    // These calls run inside the savepoint, so whatever rebuildChecks makes rolls back with the
    // table if a later step raises.
    c.rebuildChecks(def.name);
    change.commit();
}

void Database::DropColumn(const QString& table, const QString& field)
{
    Connection& c = conn();
    c.requireOwnWrite();
    const dbimpl::TableMeta& meta = c.requireTable(table);
    const QString tableName = meta.def.name;
    if (meta.fieldIndex(field) < 0) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(field));
    }
    SchemaChange change(c);
    sqlite3* db = c.handle();
    // The table's check triggers are dropped first, because SQLite refuses DROP COLUMN on a column
    // that a trigger uses. rebuildChecks makes them again for the fields that remain.
    sqlite::exec(db,
                 QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2;")
                     .arg(quoted(tableName + QStringLiteral(".lq_insert")),
                          quoted(tableName + QStringLiteral(".lq_update"))));
    sqlite::exec(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoted(tableName), quoted(field)));
    sqlite::Statement st(db, QStringLiteral("DELETE FROM lq_fields WHERE TableName = :t AND FieldName = :f"));
    st.bind(":t", tableName);
    st.bind(":f", field);
    st.exec();
    c.schemaChanged();
    c.rebuildChecks(tableName);
    change.commit();
}

// The field's row is upserted because a table can lack a row in lq_fields. An existing row changes
// only AllowZeroLength and keeps its type, size and counter. A new row takes them from the
// FieldDef.
void Database::SetAllowZeroLength(const QString& table, const QString& field, bool allow)
{
    Connection& c = conn();
    c.requireOwnWrite();
    c.ensureCatalog();
    const dbimpl::TableMeta& meta = c.requireTable(table);
    const int fi = meta.fieldIndex(field);
    if (fi < 0) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(field));
    }
    // The field and table name are copied out with their stored spelling, so the row's keys match
    // the catalogue whatever case the caller used.
    const FieldDef f = meta.def.fields[fi];
    const QString tableName = meta.def.name;
    SchemaChange change(c);
    sqlite::Statement st(
        c.handle(),
        QStringLiteral("INSERT INTO lq_fields (TableName, FieldName, Type, Size, "
                       "AllowZeroLength, Counter) VALUES (:t, :f, :ty, :s, :z, :c) "
                       "ON CONFLICT (TableName, FieldName) DO UPDATE SET AllowZeroLength = :z"));
    st.bind(":t", tableName);
    st.bind(":f", f.name);
    st.bind(":ty", int(f.type));
    st.bind(":s", f.size);
    st.bind(":z", allow ? 1 : 0);
    st.bind(":c", f.counter ? 1 : 0);
    st.exec();
    c.schemaChanged();
    c.rebuildChecks(tableName);
    change.commit();
}
