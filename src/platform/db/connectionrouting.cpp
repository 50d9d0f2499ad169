#include "platform/db/connection.h"

#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <algorithm>

#include <sqlite3.h>

namespace dbimpl {

using sqlite::quoted;

namespace {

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

QString Target::table(const QString& name) const
{
    return schema.isEmpty() ? quoted(name) : quoted(schema) + QLatin1Char('.') + quoted(name);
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
    // several files needs; but not its secure_delete: the file keeps its own, so that what a
    // taxpayer or central file deletes is overwritten whichever connection writes it.
    sqlite::exec(handle(),
                 QStringLiteral("PRAGMA %1.secure_delete = %2")
                     .arg(quoted(schema),
                          other.m_leavesDeletedContent ? QStringLiteral("OFF") : QStringLiteral("ON")));
    m_attached.push_back({ other.weak_from_this(), schema, other.m_key });
    countConnection(other.m_key, 1);
    return schema;
}

Target Connection::writeTarget()
{
    if (inWorkspaceTransaction()) {
        lockForWrite();
    }
    return route();
}

Target Connection::route()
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
        requireSameFile(); // nothing is prepared on a file that is no longer the one opened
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
    if (!isLocked()) {
        requireSameFile();
        lockOn({ handle(), QString(), statements() });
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

bool Connection::isLocked() const
{
    return inWorkspaceTransaction()
        && std::find(m_tx->locked.begin(), m_tx->locked.end(), this) != m_tx->locked.end();
}

void Connection::lockForWrite()
{
    if (isLocked()) {
        return; // held until the transaction ends
    }
    // Attached through another file's connection, a file that is gone would be made anew, or the
    // one renamed over it written.
    requireSameFile();
    lockOn(route());
}

FileLook Connection::requireSameFile()
{
    if (m_ownerLost) {
        sqlite::raiseReplaced(m_path);
    }
    if (!m_key.valid()) {
        return {}; // nothing known to compare with
    }
    const FileLook look = FileLook::of(m_path);
    if (look.key != m_key || !look.database) {
        sqlite::raiseReplaced(m_path);
    }
    // Changed in place while SQLite's change counter stayed as it was, as when another file of the
    // same counts is copied over it: SQLite would go on reading the pages it holds.
    if (m_seen && look != *m_seen && look.versions == m_seen->versions) {
        forgetCachedPages();
    }
    m_seen = look;
    return look;
}

void Connection::forgetCachedPages()
{
    sqlite3_db_release_memory(handle());
    if (inWorkspaceTransaction() && m_tx->anchor && m_tx->anchor != this && m_tx->anchor->isOpen()) {
        sqlite3_db_release_memory(m_tx->anchor->handle());
    }
}

// Runs only once requireSameFile passed: a probe of a file emptied or overwritten in place would fail
// as a missing table or a damaged file.
void Connection::lockOn(const Target& target)
{
    // A write that changes nothing still takes the write lock, and waits for it when it comes before
    // any read of the transaction. A file without tables holds nothing to read and change.
    if (!m_lockTable.isEmpty()) {
        try {
            sqlite::exec(target.db, QStringLiteral("DELETE FROM %1 WHERE 0").arg(target.table(m_lockTable)));
        } catch (const LqError&) {
            requireSameFile(); // taken while the probe waited for the lock
            throw;
        }
    }
    confirmOpened(target);
    if (inWorkspaceTransaction()) {
        m_tx->locked.push_back(this);
    }
}

void Connection::confirmOpened(const Target& target)
{
    requireSameFile();
    if (m_owner) {
        confirmOwner(target);
    }
}

void Connection::confirmForRead()
{
    if (isLocked()) {
        return; // looked at when its write lock was taken, which is held since
    }
    const FileLook look = requireSameFile();
    if (!m_owner || m_ownerSeen == look) {
        return;
    }
    confirmOwner({ handle(), QString(), statements() });
    m_ownerSeen = look;
}

void Connection::confirmOwner(const Target& target)
{
    bool held = false;
    try {
        sqlite::Statement owner(target.statements,
                                QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :owner LIMIT 1")
                                    .arg(target.table(m_owner->table), quoted(m_owner->field)));
        owner.bind(":owner", m_owner->value);
        held = owner.step();
    } catch (const LqError& e) {
        // Another program's file in its place need not have the table at all.
        if (e.number() != Err::InputTableNotFound && e.number() != Err::TooFewParameters) {
            throw;
        }
    }
    if (!held) {
        m_ownerLost = true;
        sqlite::raiseReplaced(m_path);
    }
}

SoloWrite::SoloWrite(Connection& file)
{
    if (file.inWorkspaceTransaction()) {
        return;
    }
    if (!file.hasOwnerRow()) {
        file.requireSameFile();
        return;
    }
    sqlite3* db = file.handle();
    m_outermost = sqlite3_get_autocommit(db) != 0;
    sqlite::exec(db, QStringLiteral("SAVEPOINT lq_solo"));
    m_db = db;
    try {
        file.lockForWrite();
    } catch (...) {
        rollBack();
        throw;
    }
}

void SoloWrite::rollBack()
{
    sqlite3_exec(m_db, m_outermost ? "ROLLBACK" : "ROLLBACK TO lq_solo; RELEASE lq_solo;", nullptr, nullptr,
                 nullptr);
    m_db = nullptr;
}

SoloWrite::~SoloWrite()
{
    if (m_db) {
        rollBack();
    }
}

void SoloWrite::commit()
{
    if (!m_db) {
        return;
    }
    sqlite::exec(m_db, QStringLiteral("RELEASE lq_solo"));
    m_db = nullptr;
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

} // namespace dbimpl
