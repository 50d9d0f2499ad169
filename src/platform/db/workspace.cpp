#include "platform/db/workspace.h"

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QFileInfo>

#include <optional>

#include <sqlite3.h>

using dbimpl::Connection;

namespace {

bool run(Connection& c, const QString& sql, LqError* error = nullptr)
{
    const int rc = sqlite3_exec(c.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && error) {
        *error = sqlite::errorOf(c.handle(), rc, c.path());
    }
    return rc == SQLITE_OK;
}

QString savepoint(int level)
{
    return QStringLiteral("lq_trans_%1").arg(level);
}

} // namespace

Workspace::Workspace(QString name, QString user)
    : m_name(std::move(name))
    , m_user(std::move(user))
    , m_tx(std::make_shared<dbimpl::WorkspaceTransaction>())
{
}

Workspace::~Workspace()
{
    Close();
}

int Workspace::transactionLevel() const
{
    return m_tx->level;
}

std::vector<std::shared_ptr<Connection>> Workspace::liveConnections()
{
    std::vector<std::shared_ptr<Connection>> live;
    std::erase_if(m_connections, [](const std::weak_ptr<Connection>& w) {
        const auto c = w.lock();
        return !c || !c->isOpen();
    });
    for (const auto& w : m_connections) {
        live.push_back(w.lock());
    }
    return live;
}

Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly)
{
    if (exclusive && isFileOpen(path)) {
        throwError(Err::PermissionDenied,
                   QStringLiteral("Permission denied: the file '%1' is in use.").arg(path));
    }
    dbimpl::OpenOptions options;
    options.exclusive = exclusive;
    options.readOnly = readOnly;
    options.busyTimeoutMs = m_busyTimeoutMs;
    std::shared_ptr<Connection> conn = Connection::open(path, options);
    conn->setWorkspace(m_tx);
    m_connections.push_back(conn);
    return Database(conn);
}

bool Workspace::isFileOpen(const QString& path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) {
        return false;
    }
    for (const auto& w : m_connections) {
        const auto c = w.lock();
        if (c && c->isOpen() && c->canonicalPath() == canonical) {
            return true;
        }
    }
    return false;
}

void Workspace::BeginTrans()
{
    const int level = m_tx->level + 1;
    const QString sql = QStringLiteral("SAVEPOINT ") + savepoint(level);
    const auto live = liveConnections();
    if (level == 1) {
        m_tx->reset();
        for (const auto& c : live) {
            c->detachClosed();
        }
    }
    std::vector<std::shared_ptr<Connection>> begun;
    try {
        for (const auto& c : live) {
            sqlite::exec(c->handle(), sql);
            if (c->transactionDepth == 0) {
                c->transactionDepth = level;
            }
            begun.push_back(c);
        }
    } catch (...) {
        for (const auto& c : begun) {
            run(*c, QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(savepoint(level)));
            if (c->transactionDepth == level) {
                c->transactionDepth = 0;
            }
        }
        throw;
    }
    m_tx->level = level;
}

void Workspace::endLevel(const std::vector<std::shared_ptr<Connection>>& joined, int level)
{
    for (const auto& c : joined) {
        if (c->transactionDepth == level) {
            c->transactionDepth = 0;
        }
    }
    if (m_tx->anchor && m_tx->anchor->transactionDepth == 0) {
        m_tx->reset();
    }
    if (level == 1) {
        m_tx->reset();
    }
    m_tx->level = level - 1;
}

void Workspace::CommitTrans()
{
    const int level = m_tx->level;
    if (level == 0) {
        throwError(Err::NoTransaction);
    }
    // What was written to a file that another program removed or renamed another over meanwhile
    // went where no one would read it again: the whole transaction is undone instead.
    if (level == 1) {
        for (Connection* c : m_tx->locked) {
            if (c->replaced()) {
                const QString path = c->path();
                try {
                    Rollback();
                } catch (const LqError&) {
                    // The file that went is what the caller must hear of.
                }
                sqlite::raiseReplaced(path);
            }
        }
    }
    const QString release = QStringLiteral("RELEASE ") + savepoint(level);
    std::vector<std::shared_ptr<Connection>> joined;
    std::shared_ptr<Connection> anchor;
    for (const auto& c : liveConnections()) {
        if (c->transactionDepth == 0 || c->transactionDepth > level) {
            continue;
        }
        joined.push_back(c);
        if (c.get() == m_tx->anchor) {
            anchor = c;
        }
    }
    // The other files first: the anchor holds every change of the transaction, they hold at most a
    // read lock, which would keep the anchor from committing.
    std::optional<LqError> failure;
    for (const auto& c : joined) {
        LqError error(0, QString());
        if (c != anchor && !run(*c, release, &error) && !failure) {
            failure = error;
        }
    }
    if (anchor) {
        LqError error(0, QString());
        if (failure || !run(*anchor, release, &error)) {
            if (!failure) {
                failure = error;
            }
            // A file that could not be committed, the anchor's own or one written through it: the
            // whole transaction is undone, in every file.
            if (anchor->transactionDepth == level) {
                run(*anchor, QStringLiteral("ROLLBACK"));
            } else {
                run(*anchor, QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(savepoint(level)));
            }
            anchor->schemaChanged();
        }
    }
    endLevel(joined, level);
    if (failure) {
        throw *failure;
    }
}

void Workspace::Rollback()
{
    const int level = m_tx->level;
    if (level == 0) {
        throwError(Err::NoTransaction);
    }
    std::vector<std::shared_ptr<Connection>> joined;
    std::shared_ptr<Connection> anchor;
    for (const auto& c : liveConnections()) {
        if (c->transactionDepth == 0 || c->transactionDepth > level) {
            continue;
        }
        if (c.get() == m_tx->anchor) {
            anchor = c;
        } else {
            joined.push_back(c);
        }
    }
    // The anchor last, as at a commit: the others' read locks would keep it from ending a
    // transaction that wrote another file. A transaction that began at this level ends whole.
    if (anchor) {
        joined.push_back(anchor);
    }
    int failures = 0;
    for (const auto& c : joined) {
        const QString sql = c->transactionDepth == level
            ? QStringLiteral("ROLLBACK")
            : QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(savepoint(level));
        failures += run(*c, sql) ? 0 : 1;
        c->schemaChanged();
    }
    endLevel(joined, level);
    if (failures > 0) {
        throwError(Err::DiskError);
    }
}

void Workspace::Close()
{
    for (const auto& c : liveConnections()) {
        c->close();
    }
    m_connections.clear();
    m_tx->reset();
    m_tx->level = 0;
}

Transaction::Transaction(Workspace& ws)
    : m_ws(ws)
{
    m_ws.BeginTrans();
    m_level = m_ws.transactionLevel();
}

Transaction::~Transaction()
{
    // A commit that failed has rolled its level back already.
    if (!m_done && m_ws.transactionLevel() == m_level) {
        try {
            m_ws.Rollback();
        } catch (const LqError&) {
            // Nothing more can be undone; the caller's own error is the one that counts.
        }
    }
}

void Transaction::Commit()
{
    m_done = true;
    m_ws.CommitTrans();
}

void Transaction::Rollback()
{
    m_done = true;
    m_ws.Rollback();
}

WriteTransaction::WriteTransaction(Workspace& ws, Database& file)
    : Transaction(ws)
    , m_file(file)
{
    const auto conn = file.connection();
    if (!conn || !conn->isOpen()) {
        throwError(Err::ObjectInvalid);
    }
    if (conn->readOnly()) {
        throwError(Err::ReadOnlyObject);
    }
    if (!conn->inWorkspaceTransaction()) {
        throwError(Err::InvalidArgument,
                   QStringLiteral("The file '%1' is not one of this transaction's.").arg(conn->path()));
    }
    conn->lockForWrite();
}

void WriteTransaction::Commit()
{
    // What was written went to the file the path no longer names, where no one would read it again.
    if (m_file.isReplaced()) {
        Rollback();
        sqlite::raiseReplaced(m_file.Name());
    }
    Transaction::Commit();
}
