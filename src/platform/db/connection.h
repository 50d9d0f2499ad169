#pragma once

// One open data file: its SQLite connection, its use lock and what the layer knows of its schema.
// Its opening and closing (connection.cpp), where its statements run and the files it attaches for
// that (connectionrouting.cpp), and what it knows of the file's tables and queries
// (connectionschema.cpp). Internal to the database layer.

#include "platform/db/fileuse.h"
#include "platform/db/rowmemory.h"
#include "platform/db/schema.h"
#include "platform/db/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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

struct OpenOptions
{
    bool exclusive = false;
    bool readOnly = false;
    int busyTimeoutMs = 2000;
    bool lockHeld = false; // the caller holds the file exclusively already (compress, repair)
};

class Connection;
class RecordColumns;

// A row a file must hold to be the file its opener meant, as a taxpayer's file holds its taxpayer's
// code: another file copied over it in place holds another's, or none.
struct OwnerRow
{
    QString table;
    QString field;
    Value value;
};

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
    // True when the path names no file now, or another file than the one opened, or a file that no
    // longer starts as a database does (emptied or overwritten in place), or the file was found
    // without its owner's row.
    bool replaced() const;
    // Before a read: a file that is no longer the one opened fails it (3051), as a write fails, rather
    // than showing what another file holds. The owner's row is looked for again only once the file
    // changed since it was last found: a read costs a look at the file's entry and header.
    void confirmForRead();
    // Raises 3051 when replaced() would be true, with no SQL run on the file; else gives the look it
    // took. A file changed in place without SQLite's change counter moving has SQLite's cached pages
    // let go, so that whatever runs next reads it as it is.
    FileLook requireSameFile();
    // From now on every write to the file first makes sure, under its write lock, that the file
    // holds the row; none clears it.
    void setOwnerRow(std::optional<OwnerRow> row)
    {
        m_owner = std::move(row);
        m_ownerSeen.reset();
    }
    bool hasOwnerRow() const { return m_owner.has_value(); }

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
    // What every read of the layer does first: confirmForRead, then refreshIfStale.
    void prepareRead();

    // Deleted rows of this file stay in the pages they free, wherever it is written; only for the
    // program's scratch files.
    void leaveDeletedContent();

    // The file's contents as this connection last saw them change: SQLite's data version, which
    // moves when another connection commits to the file (another instance, an outside tool, this
    // file written through another file's connection) and not for this connection's own writes. None
    // while this file is read through another file's connection.
    std::optional<qint64> dataVersion();
    // The data version the named check last passed on; forgotten with the connection.
    std::optional<qint64> checkedAt(const QString& check) const;
    void markChecked(const QString& check, std::optional<qint64> version);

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
    // values no one else can change before its commit. Once it is held the file is looked at: one
    // that another program removed, renamed another over, or copied another's owner row over (see
    // setOwnerRow) fails (3051), nothing written. Inside a workspace transaction every write takes it
    // first, once for the transaction.
    void lockForWrite();
    // Drops attachments of files closed since; only outside a transaction.
    void detachClosed();
    bool inWorkspaceTransaction() const;

private:
    Connection(sqlite3* db, QString path, OpenOptions options, std::unique_ptr<UseLock> lock);
    Target route();
    bool isLocked() const;
    void forgetCachedPages();
    void lockOn(const Target& target);
    void confirmOpened(const Target& target);
    void confirmOwner(const Target& target);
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
    bool m_leavesDeletedContent = false;
    QString m_lockTable; // a table whose no-op write takes the write lock
    std::optional<OwnerRow> m_owner;
    bool m_ownerLost = false; // the file was found without its owner's row: another is in its place
    std::optional<FileLook> m_seen; // the file as it was last looked at
    std::optional<FileLook> m_ownerSeen; // the file as a read last found its owner's row in it
    bool m_tablesLoaded = false;
    int m_schemaVersion = -1;
    QHash<QString, TableMeta> m_tables; // keyed by lower-case name
    QStringList m_tableOrder;
    std::optional<QHash<QString, bool>> m_moneyNames;
    QHash<QString, std::shared_ptr<const RecordColumns>> m_queryColumns;
    QHash<QString, qint64> m_checked; // the data version each check passed on
    std::shared_ptr<RowMemory> m_rowMemory = std::make_shared<RowMemory>();
};

// A write of the layer outside a workspace transaction, to a file that must hold its owner's row:
// it runs in a savepoint of its own that takes the write lock and looks at the file first, so that
// nothing reaches a file that another program put in its place. Released by commit(), rolled back on
// every other way out. Another file is only looked at (Connection::requireSameFile); inside a
// workspace transaction nothing is done, as its writes take the lock themselves.
class SoloWrite
{
public:
    explicit SoloWrite(Connection& file);
    ~SoloWrite();
    SoloWrite(const SoloWrite&) = delete;
    SoloWrite& operator=(const SoloWrite&) = delete;
    void commit();

private:
    void rollBack();
    sqlite3* m_db = nullptr; // none when nothing was begun
    bool m_outermost = false;
};

// The settings every connection runs with. The authorizer refuses ATTACH and DETACH unless
// layerAttaches points to true.
void harden(sqlite3* db, int busyTimeoutMs, const bool* layerAttaches = nullptr);
// A table's relations and an index's fields, as SQLite lists them.
QList<RelationDef> readRelations(sqlite3* db, const QString& table);
QStringList readIndexFields(sqlite3* db, const QString& sqlIndexName);

} // namespace dbimpl
