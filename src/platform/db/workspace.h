#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbimpl {
class Connection;
struct WorkspaceTransaction;
class UseLock;
struct FileLook;
} // namespace dbimpl
namespace FileOps {
class SiblingTemp;
} // namespace FileOps

// Holds every data file the program opens, and the transactions that span them.
//
// A transaction may write several files: it commits all of them or none, under a kill and when a
// file is busy. The first file written in it is its anchor; the layer's own statements for any
// other file (recordset AddNew, Edit, Update and Delete, and their reads) then run through the
// anchor's connection, where that file is attached, and SQLite commits the files as one. A
// statement's text (Database::Execute, a stored query, a recordset over a query) cannot be
// redirected so: inside such a transaction it runs only on the anchor, or on a file not yet
// written, and raises 3251 otherwise. Nothing in the program needs more today.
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

    // Nested transactions over every file open at BeginTrans. A commit that fails (a busy file, or
    // one written that another program removed or renamed another over since) rolls the whole
    // transaction back and raises.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int transactionLevel() const;

    void Close();
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

private:
    std::vector<std::shared_ptr<dbimpl::Connection>> liveConnections();
    void endLevel(const std::vector<std::shared_ptr<dbimpl::Connection>>& joined, int level);

    QString m_name;
    QString m_user;
    int m_busyTimeoutMs = 2000;
    std::shared_ptr<dbimpl::WorkspaceTransaction> m_tx;
    std::vector<std::weak_ptr<dbimpl::Connection>> m_connections;
};

// A workspace transaction for a scope: committed explicitly, rolled back on every other way out.
class Transaction
{
public:
    explicit Transaction(Workspace& ws);
    virtual ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();

private:
    Workspace& m_ws;
    int m_level;
    bool m_done = false;
};

// A read-modify-write of stored values: a transaction that takes the file's write lock before
// anything is read, so that no other program changes a value between its read and its write.
// Another writer of the file waits (up to the busy timeout) rather than losing its update, or
// fails with 3000 when the wait runs out. Every value computed from what a file holds is written
// this way: counters, block labels, running totals.
//
//     WriteTransaction post(*gwsMain, gdbClient);
//     Recordset rs = gdbClient.OpenRecordset(QStringLiteral("Usage"), dbOpenTable);
//     ... read, compute, rs.Edit(), rs.Update() ...
//     post.Commit();
//
// Once the lock is held the file is looked at: one that another program removed, renamed another
// over, or copied another owner's contents over (Database::RequireOwnerRow) fails here (3051) with
// nothing written; so does every first write of a file in any transaction.
//
// Begin it before the enclosing transaction, if any, has read the file: a lock taken after a read
// cannot wait for another writer and fails at once instead. Nothing waits for the user while it is
// open, or another program's write would fail meanwhile: a post rolls it back before it shows a
// refusal or asks a question, and after a Yes reads and checks again under a new one.
class WriteTransaction : public Transaction
{
public:
    WriteTransaction(Workspace& ws, Database& file);

    // Commits, unless another program removed the file or renamed another over it meanwhile: the
    // transaction is rolled back then and fails (3051), as a write to such a file does.
    void Commit();

private:
    Database m_file;
};

// The engine's file-level operations.
namespace DBEngine {
// Readies the engine for this process. Called first thing in main(), before any file is opened.
void Start();
// Lets the engine finish pending work; gives back cached memory of open files.
void Idle();
// True when the file is open here or in another process. Only asks: the file is never changed.
bool FileInUse(const QString& path);
// True when the file starts as an SQLite database does.
bool IsDatabaseFile(const QString& path);
// Undoes a change that a stopped program left half-written in the file, if any.
void RecoverFile(const QString& path);
// Removes what interrupted work of the program left in a folder: its hidden temporary files that no
// live operation holds (kept new files too when asked), and SQLite super-journals that no journal
// needs any more. Files of other names are never touched.
void RemoveLeftovers(const QString& folder, bool keptFilesToo = false);

using ReplaceFile = bool (*)(const QString& from, const QString& to);

// A row the repair did not keep: its rowid, and what is known of it by field name (all its fields
// when its row was read but cannot stand, else what the table's indexes still hold of it).
struct LostRow
{
    qint64 rowid = 0;
    // A map: a table may lose many rows of a few fields each, and a hash costs far more per row.
    QMap<QString, Value> fields;
    QString refusal; // why a row that was read cannot stand; empty when it could not be read
};

// A field of a row that a reader of the program refuses, and what is wrong with it: "its Fee is empty".
struct FieldFault
{
    QString field;
    QString wrong;
    // How the repaired file holds it where it cannot hold it as it was: "cut to 50 characters", "made
    // 0". Empty when it stays as it was.
    QString amended;
};

// A row the repair kept although a reader refuses a field of it: its identity reads, so a command of
// the program reaches it and corrects it, where leaving it out would lose the rest of it.
struct KeptRow
{
    qint64 rowid = 0;
    QMap<QString, Value> fields; // the fields that read, by name, as LostRow's
    QList<FieldFault> faults;
};

// What a repair read of one table of the file.
struct TableRepair
{
    QString table;
    long rowsRecovered = 0;
    // The rows the file held that the repair did not keep: at least rowsLost (those the evidence
    // shows) and at most rowsLostAtMost, -1 when no bound is known. The two are equal when the count
    // is exact.
    long rowsLost = 0;
    long rowsLostAtMost = 0;
    QList<LostRow> lostRows;
    QList<KeptRow> keptRows; // among the rows recovered, those with a field to correct

    enum class Loss
    {
        None,
        Exact, // rowsLost of the rowsRecovered + rowsLost rows
        Between, // at least rowsLost and at most rowsLostAtMost
        AtLeast, // at least rowsLost, with no bound above
        Unknown // the table is damaged, and nothing shows how many rows it lost
    };
    Loss loss() const
    {
        if (rowsLostAtMost == rowsLost) {
            return rowsLost == 0 ? Loss::None : Loss::Exact;
        }
        if (rowsLostAtMost > rowsLost) {
            return Loss::Between;
        }
        return rowsLost > 0 ? Loss::AtLeast : Loss::Unknown;
    }
};

struct RepairReport
{
    std::vector<TableRepair> tables; // each table of the program's template of the file, in its order
    // The file as it was passed SQLite's check of its pages: a copy of it may stand as a backup.
    bool originalWhole = false;

    long rowsRecovered() const
    {
        long rows = 0;
        for (const TableRepair& table : tables) {
            rows += table.rowsRecovered;
        }
        return rows;
    }
    // Tables that lost rows, or may have.
    int tablesDamaged() const
    {
        return int(std::count_if(tables.begin(), tables.end(), [](const TableRepair& table) {
            return table.loss() != TableRepair::Loss::None;
        }));
    }
    bool rowsLost() const { return tablesDamaged() > 0; }
};
// Called once the repaired file is whole, before it takes the original's place.
using BeforeReplace = std::function<void(const RepairReport&)>;

// The fields of a row the repair read, by name, as the layer reads them.
class RowValues
{
public:
    RowValues(const QList<FieldDef>& fields, std::vector<Value> values)
        : m_fields(fields)
        , m_values(std::move(values))
    {
    }
    // Null for a field the table does not have.
    Value field(QLatin1StringView name) const;

private:
    const QList<FieldDef>& m_fields;
    std::vector<Value> m_values;
};

// What the program knows of one kind of data file, for its repair: the template of each version it
// has written, and where a file holds its version.
struct RepairKind
{
    QString currentTemplate; // a file of the newest version, as the program makes it
    QString versionTable; // its first row's first field holds the file's version tag
    // A template of the version that tag (Null for a Null tag) names, when it is not the current
    // template's; the current template for a tag it does not know.
    std::function<QString(const Value& tag)> templateOfVersion;
};

struct RepairRules
{
    std::vector<RepairKind> kinds;
    // The fields by which the program finds a row of the table beside its counter (a taxpayer's code, a
    // symbol, a portfolio's name, the block of a transaction). A row one of whose own cannot be read is
    // reached by no command: neither the repair nor compress keeps it.
    std::function<QStringList(const QString& table)> identityFields;
    // What a reader refuses in a row of the table although the field reads as its type (a required
    // field empty, a code no row of the table has, a count beyond the bound), each field once; none
    // when the row stands. A field that does not read as its type comes as Null.
    std::function<QList<FieldFault>(const QString& table, const RowValues& row)> rowFaults;
};

// A data file held against every other user, here or in another process, from the in-use test to
// the end of the work on it: nothing can open it, and so nothing written elsewhere can be lost when
// a new file is renamed over it. The in-use test only asks; it never changes the file. The
// program's leftovers beside it go first, and a change a stopped program left half-written is
// undone. Fails with 53 for a missing file and 70 for a file in use.
class FileHold
{
public:
    explicit FileHold(const QString& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // What SQLite's recovery did to the file when it was taken, before any work on it: a change a
    // stopped program left unfinished rolled back, another program's log brought in, or nothing.
    enum class Recovered
    {
        Nothing,
        RolledBack,
        LogBroughtIn,
    };
    Recovered recovered() const { return m_recovered; }

    // A copy of the file's bytes at target, replacing what is there only once the copy is whole.
    void CopyTo(const QString& target);
    // Like CopyTo, but never over a file that is there: false when target exists.
    bool CopyToNew(const QString& target);
    // Compacts the file into a new file in its own folder, then an atomic rename over it. Compress
    // reads a copy of its own, never the file itself, which another program may shorten meanwhile. The
    // copy must first pass SQLite's full integrity check, where only indexes may disagree with their
    // tables when they hold no row the tables lost: the new file's indexes are rebuilt then, and it
    // must pass the check too. A file that does not, or whose compaction fails in any way (a full
    // disk, a damaged page), is not compacted and is left as it was: the error that refused it comes
    // back, "unrecognized format" (3343) naming the file for a damaged one. Any other failure raises,
    // also leaving the original untouched. beforeReplace runs once the new file is whole, before it
    // takes the original's place. The replace step is injectable for tests.
    std::optional<LqError> Compact(ReplaceFile replace = nullptr,
                                   const std::function<void()>& beforeReplace = {});
    // The same, once the file also holds to the program's template of its kind and version among
    // rules (the template's tables and columns, each row as the repair would keep it as it is, a
    // counters' table of counters only): a file that does not is damaged too. A row with a field to
    // correct that the repair keeps as it is does not make it damaged: it is copied as it is.
    std::optional<LqError> Compact(const RepairRules& rules, ReplaceFile replace = nullptr,
                                   const std::function<void()>& beforeReplace = {});
    // Rebuilds the file in place from the program's template of its kind and version (rules), with
    // every row of the template's tables that the file still holds where that table's rows belong and
    // whose identity reads (the fields rules.identityFields names, and the rowid): a field a reader
    // refuses is kept as it is, a text over its bound cut to it, a Null the file cannot hold made
    // empty, and the row is told among keptRows with each such field; only a row whose identity does
    // not read, or that is another table's, is left out. Nothing of the damaged file's schema is run. A
    // row that the new
    // file's keys refuse (its unique key a row kept before holds too) is not kept, and is told as lost
    // with why. Fails with "could not repair" (3056), the file left as it was, when not even its
    // schema can be read or it names no table of any kind the rules know, and when the new file
    // cannot be made (a full disk, an error of SQLite, too little memory), naming the cause.
    RepairReport Repair(const RepairRules& rules, ReplaceFile replace = nullptr,
                        const BeforeReplace& beforeReplace = {});
    // Puts a copy of the file at source in the held file's place in one step, its journal files set
    // aside with it: a kill leaves the one or the other. Raises 75, the file as it was, when the copy
    // cannot be made or put in place.
    void ReplaceWith(const QString& source);
    // Compact, Repair and ReplaceWith put their file in place only while the path names the file held,
    // as it was when it was taken: one another program removed, renamed over, emptied or overwrote in
    // place meanwhile is its own, and the work raises the layer's "replaced" error (isFileReplaced),
    // nothing written, before its beforeReplace runs and again before the new file goes in.

private:
    void requireHeldFile() const;
    void replaceHeld(FileOps::SiblingTemp& temp, ReplaceFile replace) const;

    QString m_path;
    std::unique_ptr<dbimpl::UseLock> m_lock;
    std::unique_ptr<const dbimpl::FileLook> m_look; // the file as it was once taken
    Recovered m_recovered = Recovered::Nothing;
};

// Compacts src into the new file dst (which must not exist). A file in use fails with 70.
void CompactDatabase(const QString& src, const QString& dst);
// FileHold's Compact and Repair, each under a hold of its own.
std::optional<LqError> CompactInPlace(const QString& path, ReplaceFile replace = nullptr);
RepairReport RepairDatabase(const QString& path, const RepairRules& rules, ReplaceFile replace = nullptr);
} // namespace DBEngine
