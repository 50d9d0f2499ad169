#include "platform/db/connection.h"

#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace dbimpl {

using sqlite::quoted;

namespace {

// A byte far beyond SQLite's own lock bytes, which sit at 1 GiB and the 512 bytes after it.
constexpr off_t UseLockOffset = 0x40000000 + 4096;
constexpr off_t SqliteLockFirst = 0x40000000;
constexpr off_t SqliteLockBytes = 512;

bool ofdLock(int fd, short type, off_t start, off_t length, int command)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, command, &fl) == 0;
}

bool tryOfdLock(int fd, short type)
{
    return ofdLock(fd, type, UseLockOffset, 1, F_OFD_SETLK);
}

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
    const qintptr limit = reinterpret_cast<qintptr>(timeoutMs);
    constexpr int longestStep = 8;
    const qintptr waited = attempts < longestStep
        ? qintptr(attempts) * (attempts + 1) / 2
        : qintptr(36) + qintptr(attempts - longestStep) * longestStep;
    if (waited >= limit) {
        return 0;
    }
    ::usleep(useconds_t(std::min(attempts + 1, longestStep)) * 1000);
    return 1;
}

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

// The layer's own descriptors of data files, per file, and how many SQLite connections of this
// process have each file open. Closing any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's own among them; so while a connection has the file open, a descriptor the
// layer is done with waits here for reuse, and is closed once the last connection has gone.
struct FileUse
{
    int connections = 0;
    std::vector<std::pair<int, bool>> idle; // descriptor, writable
};

std::map<FileKey, FileUse>& fileUses()
{
    static std::map<FileKey, FileUse> uses;
    return uses;
}

QString sqliteMessage(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// Holds the attach permission of a connection for a scope.
class LayerAttach
{
public:
    explicit LayerAttach(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~LayerAttach() { m_flag = false; }
    LayerAttach(const LayerAttach&) = delete;
    LayerAttach& operator=(const LayerAttach&) = delete;

private:
    bool& m_flag;
};

} // namespace

FileKey FileKey::of(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return { st.st_dev, st.st_ino };
}

FileKey FileKey::of(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        return {};
    }
    return { st.st_dev, st.st_ino };
}

void countConnection(const FileKey& key, int delta)
{
    if (!key.valid()) {
        return;
    }
    auto& uses = fileUses();
    FileUse& use = uses[key];
    use.connections += delta;
    if (use.connections <= 0) {
        for (const auto& [fd, writable] : use.idle) {
            ::close(fd);
        }
        uses.erase(key);
    }
}

RawFile::RawFile(const QString& path, bool writable)
    : m_writable(writable)
{
    const FileKey key = FileKey::of(path);
    auto& uses = fileUses();
    const auto it = key.valid() ? uses.find(key) : uses.end();
    if (it != uses.end()) {
        auto& idle = it->second.idle;
        for (auto d = idle.begin(); d != idle.end(); ++d) {
            if (d->second || !writable) {
                m_fd = d->first;
                m_writable = d->second;
                m_key = key;
                idle.erase(d);
                return;
            }
        }
    }
    m_fd = ::open(QFile::encodeName(path).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd >= 0) {
        m_key = FileKey::of(m_fd);
    }
}

RawFile::~RawFile()
{
    if (m_fd < 0) {
        return;
    }
    auto& uses = fileUses();
    const auto it = uses.find(m_key);
    if (it != uses.end() && it->second.connections > 0) {
        it->second.idle.emplace_back(m_fd, m_writable);
    } else {
        ::close(m_fd);
    }
}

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

QString Target::table(const QString& name) const
{
    return schema.isEmpty() ? quoted(name) : quoted(schema) + QLatin1Char('.') + quoted(name);
}

// --- use lock ---------------------------------------------------------------------------------

UseLock::UseLock(std::unique_ptr<RawFile> file)
    : m_file(std::move(file))
{
}

UseLock::~UseLock()
{
    if (m_file && m_file->isOpen()) {
        ofdLock(m_file->fd(), F_UNLCK, UseLockOffset, 1, F_OFD_SETLK);
    }
}

std::unique_ptr<UseLock> UseLock::acquire(const QString& path, bool exclusive)
{
    // A compress or repair elsewhere may rename a new file over the path: retry on the new one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto file = std::make_unique<RawFile>(path, true);
        if (!file->isOpen()) {
            file = std::make_unique<RawFile>(path, false);
            if (!file->isOpen()) {
                return std::unique_ptr<UseLock>(new UseLock(nullptr));
            }
            // A file we may not write can still be shared; an exclusive hold needs a write lock.
            if (exclusive) {
                return std::unique_ptr<UseLock>(new UseLock(nullptr));
            }
        }
        if (!tryOfdLock(file->fd(), exclusive ? F_WRLCK : F_RDLCK)) {
            return nullptr;
        }
        std::unique_ptr<UseLock> lock(new UseLock(std::move(file)));
        const FileKey now = FileKey::of(path);
        if (!now.valid() || now == lock->m_file->key()) {
            return lock;
        }
    }
    return nullptr;
}

bool sqliteLockHeld(const QString& path)
{
    const RawFile file(path);
    if (!file.isOpen()) {
        return false;
    }
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = SqliteLockFirst;
    fl.l_len = SqliteLockBytes;
    return ::fcntl(file.fd(), F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool fileInUse(const QString& path)
{
    if (!UseLock::acquire(path, true)) {
        return true;
    }
    // Another program may hold SQLite's own lock without ours.
    return sqliteLockHeld(path);
}

bool hasJournal(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-journal"));
}

void recoverHotJournal(const QString& path)
{
    if (!hasJournal(path)) {
        return;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    if (rc != SQLITE_OK) {
        return; // the open that follows reports a file it cannot open
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // The write lock is taken after SQLite has rolled a hot journal back. Held, it shows that no
    // change is under way: a journal still there then is one SQLite found empty, and goes.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (hasJournal(path)) {
            FileOps::remove(path + QStringLiteral("-journal"));
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return; // a change under way elsewhere: its owner finishes it
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return; // the checks that follow name the damage
    default:
        break;
    }
    throwError(Err::CannotOpen,
               QStringLiteral("The file '%1' holds a change that a program left unfinished, and the change "
                              "cannot be undone here (%2).")
                   .arg(path, sqliteMessage(db)));
}

bool isDatabaseFile(const QString& path)
{
    const RawFile file(path);
    char magic[16] = {};
    return file.isOpen() && ::pread(file.fd(), magic, sizeof magic, 0) == ssize_t(sizeof magic)
        && std::memcmp(magic, "SQLite format 3", 16) == 0;
}

void checkDatabaseFile(const QString& path)
{
    const RawFile file(path);
    if (!file.isOpen()) {
        throwError(Err::CannotOpen, engineErrorText(Err::CannotOpen) + QStringLiteral(" ('%1')").arg(path));
    }
    QByteArray header(100, '\0');
    const ssize_t read = ::pread(file.fd(), header.data(), 100, 0);
    struct stat st = {};
    ::fstat(file.fd(), &st);
    const qint64 size = st.st_size;
    auto bad = [&] {
        throwError(Err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    };
    if (read < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        bad();
    }
    auto be32 = [&](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16)
            | (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        bad();
    }
    // While a change is under way elsewhere the file may be caught between two sizes.
    if (hasJournal(path)) {
        return;
    }
    if (size % pageSize != 0) {
        bad();
    }
    // The page count in the header holds when it was written by the same change as the file.
    if (be32(92) == be32(24) && be32(28) != 0 && qint64(be32(28)) * pageSize > size) {
        bad();
    }
}

void harden(sqlite3* db, int busyTimeoutMs, const bool* layerAttaches)
{
    int unused = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &unused);
    sqlite3_set_authorizer(db, authorizer, const_cast<bool*>(layerAttaches));
    sqlite3_busy_handler(db, waitForLock, reinterpret_cast<void*>(qintptr(busyTimeoutMs)));
    sqlite3_extended_result_codes(db, 1);
    sqlite::exec(db,
                 QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA trusted_schema=OFF; "
                                "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"));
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
    sqlite::Statement info(db, QStringLiteral("SELECT name FROM pragma_index_info(:i) ORDER BY seqno"));
    info.bind(":i", sqlIndexName);
    while (info.step()) {
        fields << info.text(0);
    }
    return fields;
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
    countConnection(m_key, 1);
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
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text;
        const int number = sqlite::mapResult(db, rc, &text, path);
        sqlite3_close(db);
        throw LqError(number, text);
    }
    std::shared_ptr<Connection> conn(new Connection(db, path, options, std::move(lock)));
    try {
        harden(db, options.busyTimeoutMs, &conn->m_layerAttaches);
        // Read now, outside any transaction: a read inside one would keep its write lock from waiting.
        sqlite::Statement probe(db,
                                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                               "NOT LIKE 'sqlite~_%' ESCAPE '~' ORDER BY rowid"));
        if (probe.step()) {
            conn->m_lockTable = probe.text(0);
        }
    } catch (const LqError& e) {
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
    harden(db, 0, &conn->m_layerAttaches);
    conn->ensureCatalog();
    conn->m_lock = UseLock::acquire(path, true);
    return conn;
}

void Connection::close()
{
    if (m_tx) {
        if (m_tx->anchor == this) {
            m_tx->anchor = nullptr; // its transaction ends with it
        }
        std::erase(m_tx->routed, this);
        std::erase(m_tx->locked, this);
    }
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
    m_lock.reset();
    m_tables.clear();
    m_tablesLoaded = false;
    m_queryColumns.clear();
}

bool Connection::inWorkspaceTransaction() const
{
    return m_db && m_tx && m_tx->level > 0 && transactionDepth > 0;
}

bool Connection::isRouted() const
{
    return inWorkspaceTransaction() && m_tx->anchor && m_tx->anchor != this
        && std::find(m_tx->routed.begin(), m_tx->routed.end(), this) != m_tx->routed.end();
}

QString Connection::schemaFor(Connection& other)
{
    if (other.m_canonical == m_canonical) {
        return QString();
    }
    for (const Attachment& a : m_attached) {
        const auto file = a.file.lock();
        if (file.get() == &other) {
            return a.schema;
        }
    }
    const QString schema = QStringLiteral("lq_a%1").arg(m_nextSchema++);
    {
        const LayerAttach allowed(m_layerAttaches);
        sqlite::Statement attach(handle(), QStringLiteral("ATTACH DATABASE :path AS ") + quoted(schema));
        attach.bind(":path", other.m_path);
        attach.exec();
    }
    m_statements->clear(); // a name in a kept text may now resolve to the new file
    // The attached file takes the connection's rollback journal and full syncs, which a commit over
    // several files needs.
    m_attached.push_back({ other.weak_from_this(), schema, other.m_key });
    countConnection(other.m_key, 1);
    return schema;
}

Target Connection::writeTarget()
{
    if (!inWorkspaceTransaction()) {
        return { handle(), QString(), statements() };
    }
    if (!m_tx->anchor) {
        m_tx->anchor = this;
    }
    Connection& anchor = *m_tx->anchor;
    if (&anchor == this) {
        return { handle(), QString(), statements() };
    }
    const QString schema = anchor.schemaFor(*this);
    if (std::find(m_tx->routed.begin(), m_tx->routed.end(), this) == m_tx->routed.end()) {
        m_tx->routed.push_back(this);
    }
    return { anchor.handle(), schema, anchor.statements() };
}

Target Connection::readTarget()
{
    if (!isRouted()) {
        return { handle(), QString(), statements() };
    }
    Connection& anchor = *m_tx->anchor;
    const QString schema = anchor.schemaFor(*this);
    return { anchor.handle(), schema, anchor.statements() };
}

void Connection::requireOwnWrite()
{
    if (!inWorkspaceTransaction()) {
        return;
    }
    if (!m_tx->anchor) {
        m_tx->anchor = this;
    }
    if (m_tx->anchor != this) {
        throwError(Err::NotSupported,
                   QStringLiteral("The statement cannot write '%1': this transaction has written '%2' first, "
                                  "and a statement's text reaches no other file.")
                       .arg(m_path, m_tx->anchor->m_path));
    }
}

void Connection::requireOwnRead()
{
    if (isRouted()) {
        throwError(Err::NotSupported,
                   QStringLiteral("The statement cannot read '%1' while this transaction writes it through "
                                  "'%2'; read it through a table recordset.")
                       .arg(m_path, m_tx->anchor->m_path));
    }
}

void Connection::lockForWrite()
{
    if (inWorkspaceTransaction()
        && std::find(m_tx->locked.begin(), m_tx->locked.end(), this) != m_tx->locked.end()) {
        return; // held until the transaction ends
    }
    if (m_lockTable.isEmpty()) {
        return; // a file without tables holds nothing to read and change
    }
    const Target target = writeTarget();
    // A write that changes nothing still takes the write lock, and waits for it when it comes before
    // any read of the transaction.
    sqlite::exec(target.db, QStringLiteral("DELETE FROM %1 WHERE 0").arg(target.table(m_lockTable)));
    if (inWorkspaceTransaction()) {
        m_tx->locked.push_back(this);
    }
}

void Connection::detachClosed()
{
    if (!m_db || !sqlite3_get_autocommit(m_db)) {
        return;
    }
    for (auto it = m_attached.begin(); it != m_attached.end();) {
        const auto file = it->file.lock();
        if (file && file->isOpen()) {
            ++it;
            continue;
        }
        const LayerAttach allowed(m_layerAttaches);
        if (sqlite3_exec(m_db,
                         QStringLiteral("DETACH DATABASE %1").arg(quoted(it->schema)).toUtf8().constData(),
                         nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            ++it;
            continue;
        }
        m_statements->clear();
        countConnection(it->key, -1);
        it = m_attached.erase(it);
    }
}

sqlite3* Connection::handle() const
{
    if (!m_db) {
        throwError(Err::ObjectInvalid);
    }
    return m_db;
}

const std::shared_ptr<sqlite::StatementCache>& Connection::statements() const
{
    if (!m_db) {
        throwError(Err::ObjectInvalid);
    }
    return m_statements;
}

void Connection::keepQueryColumns(const QString& text, std::shared_ptr<const RecordColumns> columns)
{
    constexpr qsizetype Capacity = 128;
    if (m_queryColumns.size() >= Capacity) {
        m_queryColumns.clear();
    }
    m_queryColumns.insert(text, std::move(columns));
}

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
    if (version != m_schemaVersion) {
        schemaChanged();
        m_schemaVersion = version;
    }
}

void Connection::ensureCatalog()
{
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
        f.defaultValue = cols.isNull(3) ? QString() : cols.text(3);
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
    schemaChanged();
}

} // namespace dbimpl
