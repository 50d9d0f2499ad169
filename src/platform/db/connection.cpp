/*
 * Opens, hardens and closes one data file's SQLite connection. open checks the path, takes the
 * file's use lock unless the caller holds it, undoes a half-written change and checks the file
 * before SQLite opens it, then applies the settings of harden and records the table whose write
 * takes the write lock; create makes a new file, its catalog, then its lock. close leaves the
 * workspace transaction and drops every cache. The rest compares the file with the one opened and
 * keeps the data versions that checks passed on.
 */
#include "platform/db/connection.h"

#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

#include <sqlite3.h>

namespace dbimpl {

namespace {

// layerAttaches is the connection's m_layerAttaches; with a null pointer or false every ATTACH and
// DETACH is refused, and every other action passes.
int authorizer(void* layerAttaches, int action, const char*, const char*, const char*, const char*)
{
    // No statement may reach another file through ATTACH; the layer attaches files itself.
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        const bool* allowed = static_cast<const bool*>(layerAttaches);
        return allowed && *allowed ? SQLITE_OK : SQLITE_DENY;
    }
    return SQLITE_OK;
}

// Waits for a lock in short steps: a writer that keeps taking the file again and again still leaves
// gaps that a waiting one finds, which SQLite's own growing waits of up to 100 ms may miss.
int waitForLock(void* timeoutMs, int attempts)
{
    // The timeout in milliseconds travels in the pointer itself, so no storage must outlive the
    // handler.
    const qintptr limit = reinterpret_cast<qintptr>(timeoutMs);
    constexpr int longestStep = 8;
    // The time already slept: attempt n before the eighth follows sleeps of 1, 2, …, n ms,
    // n(n+1)/2 in all; from then on each step adds 8 ms after 36. With 2000 ms the handler gives
    // up at attempt 254, where 36 + 246 × 8 = 2004; with 0 it gives up at once.
    const qintptr waited = attempts < longestStep
        ? qintptr(attempts) * (attempts + 1) / 2
        : qintptr(36) + qintptr(attempts - longestStep) * longestStep;
    if (waited >= limit) {
        // Zero makes SQLite stop waiting and return the busy error.
        return 0;
    }
    ::usleep(useconds_t(std::min(attempts + 1, longestStep)) * 1000);
    return 1;
}

} // namespace

void harden(sqlite3* db, int busyTimeoutMs, const bool* layerAttaches)
{
    // sqlite3_db_config writes the resulting setting through this pointer; it is not read.
    int unused = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &unused);
    // The authorizer only reads the flag; the cast is what the callback's void pointer needs.
    sqlite3_set_authorizer(db, authorizer, const_cast<bool*>(layerAttaches));
    sqlite3_busy_handler(db, waitForLock, reinterpret_cast<void*>(qintptr(busyTimeoutMs)));
    sqlite3_extended_result_codes(db, 1);
    // What a data file deletes is overwritten whatever SQLite's build would default to; only a
    // scratch file asks to leave it (leaveDeletedContent).
    sqlite::exec(db,
                 QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA trusted_schema=OFF; "
                                "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                "PRAGMA secure_delete=ON;"));
}

// --- connection -------------------------------------------------------------------------------

Connection::Connection(sqlite3* db, QString path, OpenOptions options, std::unique_ptr<UseLock> lock)
    : m_db(db)
    , m_statements(std::make_shared<sqlite::StatementCache>(db))
    , m_path(std::move(path))
    , m_canonical(QFileInfo(m_path).canonicalFilePath())
    , m_key(FileKey::of(m_path))
    , m_options(options)
    , m_lock(std::move(lock))
{
    // Each open connection, and each file it attaches, is counted by file key; close takes back
    // exactly these counts.
    countConnection(m_key, 1);
    m_seen = FileLook::of(m_path);
}

Connection::~Connection()
{
    close();
}

std::shared_ptr<Connection> Connection::open(const QString& path, const OpenOptions& options)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        throwError(Err::FileNotFoundDb, QStringLiteral("Could not find file '%1'.").arg(path));
    }
    if (info.isDir()) {
        throwError(Err::InvalidPath, QStringLiteral("'%1' is not a valid path.").arg(path));
    }
    std::unique_ptr<UseLock> lock;
    // With lockHeld the caller keeps the lock, and m_lock stays null.
    if (!options.lockHeld) {
        lock = UseLock::acquire(path, options.exclusive);
        if (!lock) {
            if (options.exclusive) {
                throwError(Err::PermissionDenied,
                           QStringLiteral("Permission denied: the file '%1' is in use.").arg(path));
            }
            throwError(
                Err::ReservedError,
                QStringLiteral("Reserved error (-8194); the file '%1' is opened exclusively elsewhere.")
                    .arg(path));
        }
    }
    // A change a stopped program left half-written is undone before anything else looks at the file.
    recoverHotJournal(path);
    checkDatabaseFile(path);
    sqlite3* db = nullptr;
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX
        | SQLITE_OPEN_EXRESCODE;
    // SQLite may hand back a handle even when opening fails, which is why it is closed before the
    // error is thrown.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text;
        const int number = sqlite::mapResult(db, rc, &text, path);
        sqlite3_close(db);
        throw LqError(number, text);
    }
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Connection> conn(new Connection(db, path, options, std::move(lock)));
    try {
        // harden keeps a pointer to the member, which lives as long as the handle since close
        // closes the handle first.
        harden(db, options.busyTimeoutMs, &conn->m_layerAttaches);
        // Read now, outside any transaction: a read inside one would keep its write lock from waiting.
        sqlite::Statement probe(db,
                                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                               "NOT LIKE 'sqlite~_%' ESCAPE '~' ORDER BY rowid"));
        if (probe.step()) {
            // The first table by rowid whose name does not start with sqlite_; ESCAPE makes the
            // underscore literal rather than any character. Left empty for a file with no such
            // table.
            conn->m_lockTable = probe.text(0);
        }
    } catch (const LqError& e) {
        // An unreadable format surfaces only when harden or the probe reads the file; its message
        // is replaced by one naming the path. Leaving by throw destroys conn, whose destructor
        // closes the handle and drops the lock.
        if (e.number() == Err::UnrecognizedFormat) {
            throwError(Err::UnrecognizedFormat,
                       QStringLiteral("Unrecognized database format '%1'.").arg(path));
        }
        throw;
    }
    return conn;
}

std::shared_ptr<Connection> Connection::create(const QString& path)
{
    if (QFileInfo::exists(path)) {
        throwError(Err::ObjectExists, QStringLiteral("The file '%1' already exists.").arg(path));
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString text;
        const int number = sqlite::mapResult(db, rc, &text, path);
        sqlite3_close(db);
        throw LqError(number, text);
    }
    OpenOptions options;
    options.exclusive = true;
    std::shared_ptr<Connection> conn(new Connection(db, path, options, nullptr));
    // A busy timeout of 0 makes a locked file fail at once.
    harden(db, 0, &conn->m_layerAttaches);
    conn->ensureCatalog();
    conn->m_lock = UseLock::acquire(path, true);
    return conn;
}

void Connection::close()
{
    // A connection leaving an open workspace transaction ends it if it was the anchor, and is
    // taken out of the routed and locked lists so none of them points at it.
    if (m_tx) {
        if (m_tx->anchor == this) {
            m_tx->anchor = nullptr; // its transaction ends with it
        }
        std::erase(m_tx->routed, this);
        std::erase(m_tx->locked, this);
    }
    // The guard lets the destructor call close again after an explicit close without counting the
    // file twice.
    if (m_db) {
        // A statement still in use keeps the handle until it is finalized, never past that.
        m_statements->close();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        countConnection(m_key, -1);
        for (const Attachment& a : m_attached) {
            countConnection(a.key, -1);
        }
    }
    m_attached.clear();
    m_rowMemory->close();
    m_lock.reset();
    m_tables.clear();
    m_tablesLoaded = false;
    m_queryColumns.clear();
    m_checked.clear();
    m_seen.reset();
    m_ownerSeen.reset();
}

bool Connection::replaced() const
{
    if (m_ownerLost) {
        return true;
    }
    // A key that could not be taken when opening leaves nothing to compare, so the file is never
    // called replaced.
    if (!m_key.valid()) {
        return false; // nothing known to compare with
    }
    const FileLook look = FileLook::of(m_path);
    // Replaced when the path now leads to another file, or to one that no longer starts as a
    // database.
    return look.key != m_key || !look.database;
}

sqlite3* Connection::handle() const
{
    if (!m_db) {
        throwError(Err::ObjectInvalid);
    }
    return m_db;
}

void Connection::leaveDeletedContent()
{
    // Only this file: one attached here keeps its own setting.
    sqlite::exec(handle(), QStringLiteral("PRAGMA main.secure_delete = OFF"));
    m_leavesDeletedContent = true;
}

std::optional<qint64> Connection::dataVersion()
{
    // While routed, reads go through the anchor's connection, so this connection's own version
    // would not say what they see.
    if (isRouted()) {
        return std::nullopt;
    }
    sqlite::Statement version(statements(), QStringLiteral("PRAGMA main.data_version"));
    if (!version.step()) {
        return std::nullopt;
    }
    return version.int64(0);
}

std::optional<qint64> Connection::checkedAt(const QString& check) const
{
    const auto passed = m_checked.constFind(check);
    return passed == m_checked.constEnd() ? std::nullopt : std::optional<qint64>(*passed);
}

void Connection::markChecked(const QString& check, std::optional<qint64> version)
{
    // No version forgets the check, so checkedAt gives none until it passes again.
    if (version) {
        m_checked.insert(check, *version);
    } else {
        m_checked.remove(check);
    }
}

const std::shared_ptr<sqlite::StatementCache>& Connection::statements() const
{
    if (!m_db) {
        throwError(Err::ObjectInvalid);
    }
    return m_statements;
}

} // namespace dbimpl
