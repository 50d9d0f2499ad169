#pragma once

#include "platform/db/database.h"

#include <QString>

#include <memory>
#include <vector>

namespace dbimpl {
class Connection;
}

// Holds every data file the program opens, and the transactions that span them.
class Workspace
{
public:
    explicit Workspace(QString name = QStringLiteral("Global"), QString user = QStringLiteral("admin"));
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const QString& Name() const { return m_name; }
    const QString& UserName() const { return m_user; }

    // Opens an existing data file; never creates one. Exclusive fails with "file in use" (70) when
    // the file is open anywhere; a shared open of a file held exclusively elsewhere fails as locked.
    Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false);
    bool isFileOpen(const QString& path) const;

    // Nested transactions over every file open at BeginTrans.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int transactionLevel() const { return m_level; }

    void Close();
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

private:
    std::vector<std::shared_ptr<dbimpl::Connection>> liveConnections();

    QString m_name;
    QString m_user;
    int m_level = 0;
    int m_busyTimeoutMs = 2000;
    std::vector<std::weak_ptr<dbimpl::Connection>> m_connections;
};

// A workspace transaction for a scope: committed explicitly, rolled back on every other way out.
class Transaction
{
public:
    explicit Transaction(Workspace& ws);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();

private:
    Workspace& m_ws;
    bool m_done = false;
};

// The engine's file-level operations.
namespace DBEngine {
// Lets the engine finish pending work; gives back cached memory of open files.
void Idle();
// True when the file is open here or in another process.
bool FileInUse(const QString& path);
// Compacts src into the new file dst (which must not exist). A file in use fails with 70.
void CompactDatabase(const QString& src, const QString& dst);
// Compacts a file in place: into a new file in its own folder, then an atomic rename over it. Any
// failure leaves the original untouched. The replace step is injectable for tests.
using ReplaceFile = bool (*)(const QString& from, const QString& to);
void CompactInPlace(const QString& path, ReplaceFile replace = nullptr);
// Rebuilds a damaged file with every row that can still be read, in place. Fails with "could not
// repair" (3056) when not even its schema can be read; a file in use fails with 70.
struct RepairReport
{
    long rowsRecovered = 0;
    int tablesDamaged = 0; // tables in which some rows could not be read
};
RepairReport RepairDatabase(const QString& path, ReplaceFile replace = nullptr);
} // namespace DBEngine
