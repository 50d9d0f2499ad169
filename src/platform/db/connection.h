#pragma once

// One open data file: its SQLite connection, its use lock and what the layer knows of its schema.
// Internal to the database layer.

#include "platform/db/rowmemory.h"
#include "platform/db/schema.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

struct sqlite3;

namespace sqlite {
class StatementCache;
}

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
// exclusive holder excludes every other, in this process or another. Released on destruction. The
// lock is on the file the path names when it is taken: a file renamed over the path meanwhile is
// locked in its place.
// A file as the file system knows it, whatever path names it.
struct FileKey
{
    dev_t dev = 0;
    ino_t ino = 0;

    static FileKey of(const QString& path);
    static FileKey of(int fd);
    bool valid() const { return ino != 0; }
    auto operator<=>(const FileKey&) const = default;
};

// A descriptor of a data file that the layer opens itself, outside SQLite. Closing any descriptor
// of a file drops every POSIX lock the process holds on it, SQLite's own among them: while a
// connection of this process has the file open, the descriptor is kept for reuse instead.
class RawFile
{
public:
    explicit RawFile(const QString& path, bool writable = false);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const FileKey& key() const { return m_key; }

private:
    int m_fd = -1;
    FileKey m_key;
    bool m_writable = false;
};

// SQLite connections of this process that have a file open, as main file or attached.
void countConnection(const FileKey& key, int delta);

class UseLock
{
public:
    static std::unique_ptr<UseLock> acquire(const QString& path, bool exclusive);
    ~UseLock();
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

private:
    explicit UseLock(std::unique_ptr<RawFile> file);
    std::unique_ptr<RawFile> m_file;
};

// True when some holder, here or in another process, has the file open through the layer, or
// holds one of SQLite's own locks on it. The test only asks; it never writes the file.
bool fileInUse(const QString& path);
// True when another connection, here or elsewhere, holds one of SQLite's locks on the file.
bool sqliteLockHeld(const QString& path);

// A change that a stopped program left half-written is undone by an ordinary read-write open, which
// rolls its journal back. Runs before any other open or check of a file that has a journal beside
// it; a journal of a change still under way elsewhere is left to its owner. Raises 3051 naming the
// file when the change cannot be undone here (a read-only file or folder), 3000 when the file stays
// locked.
void recoverHotJournal(const QString& path);
bool hasJournal(const QString& path);

// Raises "unrecognized database format" unless the file looks like a whole SQLite database. Beside a
// journal the size may not match yet: the journal's rollback puts it right.
void checkDatabaseFile(const QString& path);
// True when the file starts with the SQLite header.
bool isDatabaseFile(const QString& path);

struct OpenOptions
{
    bool exclusive = false;
    bool readOnly = false;
    int busyTimeoutMs = 2000;
    bool lockHeld = false; // the caller holds the file exclusively already (compress, repair)
};

class Connection;
class RecordColumns;

// What the connections of one workspace share while a transaction is open. The first file written
// is the anchor: every later write to another file of the workspace goes through the anchor's
// connection, which keeps that file attached, so that one commit, SQLite's own over several files,
// makes all of them durable or none.
struct WorkspaceTransaction
{
    int level = 0;
    Connection* anchor = nullptr;
    std::vector<Connection*> routed; // files written through the anchor
    std::vector<Connection*> locked; // files whose write lock is held

    void reset()
    {
        anchor = nullptr;
        routed.clear();
        locked.clear();
    }
};

// Where a statement of the layer runs: on the file's own connection (schema empty), or on the
// anchor's, where the file is the attached schema.
struct Target
{
    sqlite3* db = nullptr;
    QString schema;
    std::shared_ptr<sqlite::StatementCache> statements; // of the connection that owns db
    // The table's name for SQL text, qualified by the schema when routed.
    QString table(const QString& name) const;
};

class Connection : public std::enable_shared_from_this<Connection>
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
    // The connection's own prepared statements; raises "object invalid" once closed.
    const std::shared_ptr<sqlite::StatementCache>& statements() const;
    const QString& path() const { return m_path; }
    // The memory its recordsets load rows into, kept between loads.
    const std::shared_ptr<RowMemory>& rowMemory() const { return m_rowMemory; }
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

    // The result columns of a query's text, as RecordColumns learned them; none when not kept.
    std::shared_ptr<const RecordColumns> queryColumns(const QString& text) const
    {
        return m_queryColumns.value(text);
    }
    void keepQueryColumns(const QString& text, std::shared_ptr<const RecordColumns> columns);

    // Forget cached schema after DDL, or when another connection changed it.
    void schemaChanged();
    void refreshIfStale();

    // Creates the layer's own tables when the file lacks them.
    void ensureCatalog();
    // Rebuilds the triggers that enforce text sizes and zero-length for a table.
    void rebuildChecks(const QString& table);

    // The workspace transaction depth this connection joined.
    int transactionDepth = 0;
    void setWorkspace(std::shared_ptr<WorkspaceTransaction> transaction) { m_tx = std::move(transaction); }
    const QString& canonicalPath() const { return m_canonical; }

    // Where the layer's own SQL for this file runs. A write in a workspace transaction makes this
    // file the anchor, or goes through the anchor; a read goes through the anchor once this file
    // was written there.
    Target writeTarget();
    Target readTarget();
    // Statement texts run on the file's own connection only: they cannot be qualified. A text that
    // would have to go through another file's connection is a programming error and raises.
    void requireOwnWrite();
    void requireOwnRead();
    // Takes the file's write lock now, through its write target: a read-modify-write then reads
    // values no one else can change before its commit.
    void lockForWrite();
    // Drops attachments of files closed since; only outside a transaction.
    void detachClosed();
    bool inWorkspaceTransaction() const;

private:
    Connection(sqlite3* db, QString path, OpenOptions options, std::unique_ptr<UseLock> lock);
    void loadTables();
    TableMeta loadTable(const QString& name);
    bool isRouted() const;
    QString schemaFor(Connection& other);

    struct Attachment
    {
        std::weak_ptr<Connection> file;
        QString schema;
        FileKey key;
    };

    sqlite3* m_db;
    std::shared_ptr<sqlite::StatementCache> m_statements;
    QString m_path;
    QString m_canonical;
    FileKey m_key;
    OpenOptions m_options;
    std::unique_ptr<UseLock> m_lock;
    std::shared_ptr<WorkspaceTransaction> m_tx;
    std::vector<Attachment> m_attached;
    int m_nextSchema = 1;
    bool m_layerAttaches = false; // lets the authorizer pass the layer's own ATTACH and DETACH
    QString m_lockTable; // a table whose no-op write takes the write lock
    bool m_tablesLoaded = false;
    int m_schemaVersion = -1;
    QHash<QString, TableMeta> m_tables; // keyed by lower-case name
    QStringList m_tableOrder;
    std::optional<QHash<QString, bool>> m_moneyNames;
    QHash<QString, std::shared_ptr<const RecordColumns>> m_queryColumns;
    std::shared_ptr<RowMemory> m_rowMemory = std::make_shared<RowMemory>();
};

// The settings every connection runs with. The authorizer refuses ATTACH and DETACH unless
// layerAttaches points to true.
void harden(sqlite3* db, int busyTimeoutMs, const bool* layerAttaches = nullptr);
// A table's relations and an index's fields, as SQLite lists them.
QList<RelationDef> readRelations(sqlite3* db, const QString& table);
QStringList readIndexFields(sqlite3* db, const QString& sqlIndexName);

} // namespace dbimpl
