#include "platform/db/workspace.h"

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <QFileInfo>

#include <sqlite3.h>

using dbimpl::Connection;

Workspace::Workspace(QString name, QString user)
    : m_name(std::move(name))
    , m_user(std::move(user))
{
}

Workspace::~Workspace()
{
    Close();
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
        if (c && c->isOpen() && QFileInfo(c->path()).canonicalFilePath() == canonical) {
            return true;
        }
    }
    return false;
}

void Workspace::BeginTrans()
{
    const int level = m_level + 1;
    const QString sql = QStringLiteral("SAVEPOINT lq_trans_%1").arg(level);
    std::vector<std::shared_ptr<Connection>> begun;
    try {
        for (const auto& c : liveConnections()) {
            sqlite::exec(c->handle(), sql);
            if (c->transactionDepth == 0) {
                c->transactionDepth = level;
            }
            begun.push_back(c);
        }
    } catch (...) {
        for (const auto& c : begun) {
            sqlite3_exec(c->handle(),
                         QStringLiteral("ROLLBACK TO lq_trans_%1; RELEASE lq_trans_%1;").arg(level).toUtf8(),
                         nullptr, nullptr, nullptr);
            if (c->transactionDepth == level) {
                c->transactionDepth = 0;
            }
        }
        throw;
    }
    m_level = level;
}

void Workspace::CommitTrans()
{
    if (m_level == 0) {
        throwError(Err::NoTransaction);
    }
    const QString sql = QStringLiteral("RELEASE lq_trans_%1").arg(m_level);
    for (const auto& c : liveConnections()) {
        if (c->transactionDepth == 0 || c->transactionDepth > m_level) {
            continue;
        }
        sqlite::exec(c->handle(), sql);
        if (c->transactionDepth == m_level) {
            c->transactionDepth = 0;
        }
    }
    --m_level;
}

void Workspace::Rollback()
{
    if (m_level == 0) {
        throwError(Err::NoTransaction);
    }
    const QByteArray sql
        = QStringLiteral("ROLLBACK TO lq_trans_%1; RELEASE lq_trans_%1;").arg(m_level).toUtf8();
    int failures = 0;
    for (const auto& c : liveConnections()) {
        if (c->transactionDepth == 0 || c->transactionDepth > m_level) {
            continue;
        }
        if (sqlite3_exec(c->handle(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            ++failures;
        }
        c->schemaChanged();
        if (c->transactionDepth == m_level) {
            c->transactionDepth = 0;
        }
    }
    --m_level;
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
    m_level = 0;
}

Transaction::Transaction(Workspace& ws)
    : m_ws(ws)
{
    m_ws.BeginTrans();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_ws.Rollback();
        } catch (const LqError&) {
            // Nothing more can be undone; the caller's own error is the one that counts.
        }
    }
}

void Transaction::Commit()
{
    m_ws.CommitTrans();
    m_done = true;
}

void Transaction::Rollback()
{
    m_done = true;
    m_ws.Rollback();
}
