// The engine's file-level operations: compact, repair, and the "in use" test.

#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/rowmemory.h"
#include "platform/db/salvage.h"
#include "platform/db/sqliteutil.h"
#include "platform/db/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <limits>
#include <unistd.h>

#include <sqlite3.h>

using sqlite::quoted;

namespace {

[[noreturn]] void inUse(const QString& path)
{
    throwError(Err::PermissionDenied,
               QStringLiteral("Permission denied: the file '%1' is in use.").arg(path));
}

void requireExists(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        throwError(Err::FileNotFoundDb, QStringLiteral("Could not find file '%1'.").arg(path));
    }
}

// What SQLite's check (the full "PRAGMA integrity_check" unless another is named) finds wrong with a
// file: empty when it is whole.
QStringList integrityProblems(sqlite3* db, const char* check = "PRAGMA integrity_check")
{
    QStringList problems;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, check, -1, &st, nullptr) != SQLITE_OK) {
        problems << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok")) {
                problems << line;
            }
        }
        if (rc != SQLITE_DONE) {
            problems << QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(st);
    return problems;
}

void checkWhole(const QString& path)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK
        && integrityProblems(db, "PRAGMA quick_check").isEmpty();
    sqlite3_close(db);
    if (!ok) {
        throwError(Err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
}

bool onlyIndexesDisagree(const QStringList& problems)
{
    static const QRegularExpression indexOnly(QStringLiteral(
        "^(row \\d+ missing from index |wrong # of entries in index |non-unique entry in index )"));
    for (const QString& problem : problems) {
        if (!indexOnly.match(problem).hasMatch()) {
            return false;
        }
    }
    return !problems.isEmpty();
}

// True when some index holds a row its table no longer reads: the table lost it, and only a repair
// can tell. Also true when that cannot be found out.
bool indexesHoldLostRows(sqlite3* db)
{
    QList<std::pair<QString, QString>> indexes;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'", -1, &st,
                           nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return true;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        indexes.append({ QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) });
    }
    sqlite3_finalize(st);
    for (const auto& [index, table] : std::as_const(indexes)) {
        const QByteArray sql = QStringLiteral("SELECT 1 FROM %1 INDEXED BY %2 WHERE rowid NOT IN "
                                              "(SELECT rowid FROM %1 NOT INDEXED) LIMIT 1")
                                   .arg(quoted(table), quoted(index))
                                   .toUtf8();
        st = nullptr;
        const bool found = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK
            || sqlite3_step(st) != SQLITE_DONE;
        sqlite3_finalize(st);
        if (found) {
            return true;
        }
    }
    return false;
}

// The compacted copy of original at path passes the full check, its indexes rebuilt where only
// they disagree with their tables and hold no row the tables lost; otherwise it is refused, naming
// the original.
void requireWholeCopy(const QString& path, const QString& original)
{
    sqlite3* db = nullptr;
    QStringList problems;
    bool rebuilt = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        problems << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        problems = integrityProblems(db);
        // A private connection to a file nothing else knows of yet.
        if (onlyIndexesDisagree(problems) && !indexesHoldLostRows(db)
            && sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr) == SQLITE_OK) {
            rebuilt = true;
            problems = integrityProblems(db);
        }
    }
    sqlite3_close(db);
    if (!problems.isEmpty()) {
        throwError(Err::UnrecognizedFormat,
                   QStringLiteral("The file '%1' is damaged (%2).").arg(original, problems.first()));
    }
    // The compacted copy was synced when made; only rebuilt indexes are new.
    if (rebuilt) {
        FileOps::syncFile(path);
    }
}

// Puts the finished new file in the original's place in one step; the original stays as it was
// when that cannot be done.
void replaceOriginal(FileOps::SiblingTemp& temp, const QString& path, DBEngine::ReplaceFile replace)
{
    QFile::setPermissions(temp.path(), QFile::permissions(path));
    bool moved = false;
    if (replace) {
        moved = replace(temp.path(), path);
        if (moved) {
            temp.keep(); // under its new name now
        }
    } else {
        moved = temp.moveTo(path);
    }
    if (!moved) {
        throwError(
            Err::PathFileAccess,
            QStringLiteral("Path/File access error: '%1' could not be replaced; it is unchanged.").arg(path));
    }
}

// Compacts a file this process holds into dst, an empty or missing file.
void compactInto(const QString& src, const QString& dst)
{
    dbimpl::OpenOptions options;
    options.readOnly = true;
    options.lockHeld = true;
    const auto conn = dbimpl::Connection::open(src, options);
    // VACUUM INTO attaches its target internally; this private connection runs nothing else.
    sqlite3_set_authorizer(conn->handle(), nullptr, nullptr);
    sqlite::Statement st(conn->handle(), QStringLiteral("VACUUM INTO :dst"));
    st.bind(":dst", dst);
    st.exec();
    conn->close();
    FileOps::syncFile(dst);
}

// A super-journal names the journals of one commit over several files. Once none of them is left,
// nothing can need it: a kill between its making and the journals' use left it behind.
bool superJournalUnneeded(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = f.readAll();
    for (const QByteArray& child : content.split('\0')) {
        if (!child.isEmpty() && QFileInfo::exists(QFile::decodeName(child))) {
            return false;
        }
    }
    return true;
}

// Each counter goes on from where it was in the damaged file, as far as that can be read: a number
// of a lost row (a block whose purchases were kept) is never given to a new one.
void keepCounters(sqlite3* from, sqlite3* to)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(from, "SELECT name, seq FROM sqlite_sequence", -1, &st, nullptr) == SQLITE_OK) {
        sqlite::Statement raise(
            to, QStringLiteral("UPDATE sqlite_sequence SET seq = :s WHERE name = :n AND seq < :s"));
        sqlite::Statement add(
            to,
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT :n, :s "
                           "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = :n) "
                           "AND EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :n)"));
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const Value seq(static_cast<long long>(sqlite3_column_int64(st, 1)));
            for (sqlite::Statement* step : { &raise, &add }) {
                step->reset();
                step->bind(":n", Value(name));
                step->bind(":s", seq);
                step->exec();
            }
        }
    }
    sqlite3_finalize(st);
}

} // namespace

namespace DBEngine {

void Start()
{
    // Nothing here reads the engine's memory statistics, and keeping them takes a process-wide lock
    // at every allocation: about a tenth of a large report fill. Refused, harmlessly, once the
    // engine has started.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

void Idle()
{
    sqlite3_release_memory(std::numeric_limits<int>::max());
    dbimpl::RowMemory::releaseAll();
}

bool FileInUse(const QString& path)
{
    return dbimpl::fileInUse(path);
}

bool IsDatabaseFile(const QString& path)
{
    return dbimpl::isDatabaseFile(path);
}

void RecoverFile(const QString& path)
{
    dbimpl::recoverHotJournal(path);
}

void RemoveLeftovers(const QString& folder, bool keptFilesToo)
{
    FileOps::removeLeftovers(folder, keptFilesToo);
    static const QRegularExpression superJournal(QStringLiteral("-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (superJournal.match(name).hasMatch() && superJournalUnneeded(dir.filePath(name))) {
            FileOps::remove(dir.filePath(name));
        }
    }
}

FileHold::FileHold(const QString& path)
    : m_path(path)
{
    requireExists(path);
    FileOps::removeLeftovers(QFileInfo(path).absolutePath());
    m_lock = dbimpl::UseLock::acquire(path, true);
    if (!m_lock || dbimpl::sqliteLockHeld(path)) {
        inUse(path);
    }
    dbimpl::recoverHotJournal(path);
}

FileHold::~FileHold() = default;

namespace {

// The bytes of path copied beside target and renamed there once whole, over what target names only
// when asked; false when the rename could not be made.
bool copyWhole(const QString& path, const QString& target, bool replace)
{
    FileOps::SiblingTemp temp(target);
    temp.copyFrom(path);
    QFile::setPermissions(temp.path(), QFile::permissions(path));
    return temp.moveTo(target, replace);
}

} // namespace

void FileHold::CopyTo(const QString& target)
{
    if (!copyWhole(m_path, target, true)) {
        throwError(
            Err::PathFileAccess,
            QStringLiteral("Path/File access error: the backup copy '%1' could not be made.").arg(target));
    }
}

bool FileHold::CopyToNew(const QString& target)
{
    if (copyWhole(m_path, target, false)) {
        return true;
    }
    if (QFileInfo::exists(target)) {
        return false;
    }
    throwError(Err::PathFileAccess,
               QStringLiteral("Path/File access error: the copy '%1' could not be made.").arg(target));
}

void FileHold::Compact(ReplaceFile replace, const std::function<void()>& beforeReplace)
{
    FileOps::SiblingTemp temp(m_path);
    compactInto(m_path, temp.path());
    requireWholeCopy(temp.path(), m_path);
    if (beforeReplace) {
        beforeReplace();
    }
    replaceOriginal(temp, m_path, replace);
}

void CompactDatabase(const QString& src, const QString& dst)
{
    if (QFileInfo(dst).exists() && QFileInfo(dst).size() > 0) {
        throwError(Err::ObjectExists, QStringLiteral("The file '%1' already exists.").arg(dst));
    }
    const FileHold hold(src);
    compactInto(src, dst);
}

void CompactInPlace(const QString& path, ReplaceFile replace)
{
    FileHold hold(path);
    hold.Compact(replace);
}

RepairReport RepairDatabase(const QString& path, ReplaceFile replace)
{
    FileHold hold(path);
    return hold.Repair(replace);
}

RepairReport FileHold::Repair(ReplaceFile replace, const BeforeReplace& beforeReplace)
{
    const QString& path = m_path;
    auto cannotRepair = [&] {
        throwError(Err::CannotRepair, QStringLiteral("Couldn't repair the database '%1'.").arg(path));
    };

    struct SchemaRow
    {
        QString type;
        QString name;
        QString sql;
        QString table;
        int rootPage = 0;
    };
    QList<SchemaRow> schema;
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &from, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(from);
        cannotRepair();
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> fromGuard(from, sqlite3_close);
    try {
        // A private read-only connection that only reads tables: schema errors, such as a table
        // whose pages were cut off, must not hide the rows that remain.
        int unused = 0;
        sqlite3_db_config(from, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
        sqlite3_db_config(from, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
        sqlite::exec(from, QStringLiteral("PRAGMA writable_schema=ON"));
        sqlite::Statement st(from,
                             QStringLiteral("SELECT type, name, sql, tbl_name, rootpage FROM sqlite_master "
                                            "WHERE sql IS NOT NULL ORDER BY rowid"));
        while (st.step()) {
            schema.append({ st.text(0), st.text(1), st.text(2), st.text(3), int(st.int64(4)) });
        }
    } catch (const LqError&) {
        cannotRepair();
    }
    if (schema.isEmpty()) {
        cannotRepair();
    }

    FileOps::SiblingTemp temp(path);
    RepairReport report;
    {
        sqlite3* to = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(temp.path()).constData(), &to, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK) {
            sqlite3_close(to);
            throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(temp.path()));
        }
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> toGuard(to, sqlite3_close);
        dbimpl::harden(to, 0);
        // Keep rows whose parent was lost: the relations are checked again when they change.
        sqlite::exec(to, QStringLiteral("PRAGMA foreign_keys=OFF; BEGIN;"));
        // A schema whose damaged text no longer reads as SQL cannot be built again.
        const auto rebuild = [&](const SchemaRow& row) {
            try {
                sqlite::exec(to, row.sql);
            } catch (const LqError&) {
                cannotRepair();
            }
        };
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("table") && !row.name.startsWith(QLatin1String("sqlite_"))) {
                rebuild(row);
            }
        }
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("index")) {
                rebuild(row);
            }
        }
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("table") && !row.name.startsWith(QLatin1String("sqlite_"))) {
                QStringList indexes;
                for (const SchemaRow& index : std::as_const(schema)) {
                    if (index.type == QLatin1String("index") && index.table == row.name) {
                        indexes << index.name;
                    }
                }
                DBEngine::TableRepair table
                    = dbimpl::salvageTable(path, from, to, row.name, row.rootPage, indexes);
                report.tables.push_back(std::move(table));
            }
        }
        keepCounters(from, to);
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("trigger") || row.type == QLatin1String("view")) {
                rebuild(row);
            }
        }
        sqlite::exec(to, QStringLiteral("COMMIT;"));
    }
    FileOps::syncFile(temp.path());
    checkWhole(temp.path());
    if (beforeReplace) {
        beforeReplace(report);
    }
    replaceOriginal(temp, path, replace);
    return report;
}

} // namespace DBEngine
