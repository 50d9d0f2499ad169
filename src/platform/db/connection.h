#pragma once

// One open data file: its SQLite connection, its use lock and what the layer knows of its schema.
// Internal to the database layer.

#include "platform/db/schema.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3;

namespace dbimpl {

// The layer's own tables inside each file: field types and sizes, and the stored queries.
inline constexpr const char* FieldsTable = "lq_fields";
inline constexpr const char* QueriesTable = "lq_queries";
bool isInternalTable(const QString& name);

// What the layer knows of one table.
struct TableMeta
{
    TableDef def;
    QString counterField; // empty when the table has no counter

    int fieldIndex(const QString& name) const;
    const IndexDef* index(const QString& name) const;
    // The fields that locate one row: the counter, else the primary index.
    QStringList keyFields() const;
};

struct StoredQuery
{
    QString name;
    QList<QueryParameter> parameters;
    QString sql;
};

// Marks a data file as used by this program for as long as it is held: shared holders coexist, an
// exclusive holder excludes every other, in this process or another. Released on destruction.
class UseLock
{
public:
    static std::unique_ptr<UseLock> acquire(const QString& path, bool exclusive);
    ~UseLock();
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

private:
    explicit UseLock(int fd);
    int m_fd;
};

// True when some holder, here or in another process, has the file open through the layer, or
// SQLite reports a lock on it.
bool fileInUse(const QString& path);

// Raises "unrecognized database format" unless the file looks like a whole SQLite database.
void checkDatabaseFile(const QString& path);

struct OpenOptions
{
    bool exclusive = false;
    bool readOnly = false;
    int busyTimeoutMs = 2000;
};

class Connection
{
public:
    static std::shared_ptr<Connection> open(const QString& path, const OpenOptions& options);
    // A new, empty database file; fails when the path exists. Used for templates and repairs.
    static std::shared_ptr<Connection> create(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const; // raises "object invalid" once closed
    const QString& path() const { return m_path; }
    bool exclusive() const { return m_options.exclusive; }
    bool readOnly() const { return m_options.readOnly; }

    const TableMeta* table(const QString& name);
    const TableMeta& requireTable(const QString& name);
    QStringList tableNames();
    std::optional<StoredQuery> storedQuery(const QString& name);
    QList<StoredQuery> storedQueries();
    // True when a result column of that name, of unknown origin, holds money: the name is a
    // Currency field somewhere in the file and nothing else anywhere.
    bool isMoneyName(const QString& column);

    // Forget cached schema after DDL, or when another connection changed it.
    void schemaChanged();
    void refreshIfStale();

    // Creates the layer's own tables when the file lacks them.
    void ensureCatalog();
    // Rebuilds the triggers that enforce text sizes and zero-length for a table.
    void rebuildChecks(const QString& table);

    // The workspace transaction depth this connection joined.
    int transactionDepth = 0;

private:
    Connection(sqlite3* db, QString path, OpenOptions options, std::unique_ptr<UseLock> lock);
    void loadTables();
    TableMeta loadTable(const QString& name);

    sqlite3* m_db;
    QString m_path;
    OpenOptions m_options;
    std::unique_ptr<UseLock> m_lock;
    bool m_tablesLoaded = false;
    int m_schemaVersion = -1;
    QHash<QString, TableMeta> m_tables; // keyed by lower-case name
    QStringList m_tableOrder;
    std::optional<QHash<QString, bool>> m_moneyNames;
};

void harden(sqlite3* db, int busyTimeoutMs);
// A table's relations and an index's fields, as SQLite lists them.
QList<RelationDef> readRelations(sqlite3* db, const QString& table);
QStringList readIndexFields(sqlite3* db, const QString& sqlIndexName);

} // namespace dbimpl
