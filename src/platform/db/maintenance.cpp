// The engine's file-level operations: compact, repair, and the "in use" test.

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"
#include "platform/db/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <limits>
#include <unistd.h>

#include <sqlite3.h>

using sqlite::quoted;

namespace {

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void syncFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) {
        ::fsync(f.handle());
    }
}

void requireNotInUse(const QString& path)
{
    if (DBEngine::FileInUse(path)) {
        throwError(Err::PermissionDenied,
                   QStringLiteral("Permission denied: the file '%1' is in use.").arg(path));
    }
}

void requireExists(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        throwError(Err::FileNotFoundDb, QStringLiteral("Could not find file '%1'.").arg(path));
    }
}

// An empty file beside the target, removed again unless it was moved into place.
class SiblingTempFile
{
public:
    explicit SiblingTempFile(const QString& target)
        : m_file(QFileInfo(target).absolutePath() + QStringLiteral("/.~lq-XXXXXX.tmp"))
    {
        if (!m_file.open()) {
            throwError(
                Err::PathFileAccess,
                QStringLiteral("Path/File access error: cannot write in the folder of '%1'.").arg(target));
        }
        m_file.close();
    }
    ~SiblingTempFile() { QFile::remove(m_file.fileName()); }
    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};

void checkWhole(const QString& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW
            && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!ok) {
        throwError(Err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
}

void replaceOriginal(const QString& temp, const QString& path, DBEngine::ReplaceFile replace)
{
    QFile::setPermissions(temp, QFile::permissions(path));
    const bool moved = replace ? replace(temp, path) : renameOver(temp, path);
    if (!moved) {
        throwError(
            Err::PathFileAccess,
            QStringLiteral("Path/File access error: '%1' could not be replaced; it is unchanged.").arg(path));
    }
}

// Reads the rows of one table that can still be read, skipping over damaged stretches.
long salvageTable(sqlite3* from, sqlite3* to, const QString& table, bool* damaged)
{
    QStringList columns;
    {
        sqlite::Statement info(to, QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
        info.bind(":t", table);
        while (info.step()) {
            columns << quoted(info.text(0));
        }
    }
    if (columns.isEmpty()) {
        return 0;
    }
    QStringList marks;
    for (int i = 0; i <= columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    sqlite::Statement insert(
        to,
        QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
            .arg(quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    const QByteArray select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                                  .arg(columns.join(QStringLiteral(", ")), quoted(table))
                                  .toUtf8();

    long copied = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 skip = 0;
    for (int attempts = 0; attempts < 200; ++attempts) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(from, select.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            *damaged = true;
            return copied;
        }
        const qint64 start
            = skip == 0 ? after : (after > std::numeric_limits<qint64>::max() - skip ? after : after + skip);
        sqlite3_bind_int64(st, 1, start);
        int rc;
        bool progressed = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            insert.reset();
            sqlite3_stmt* ins = insert.handle();
            for (int i = 0; i <= columns.size(); ++i) {
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(st, i));
            }
            insert.exec();
            after = sqlite3_column_int64(st, 0);
            ++copied;
            progressed = true;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) {
            return copied;
        }
        // A damaged page: jump ahead ever further until reading works again.
        *damaged = true;
        if (after == std::numeric_limits<qint64>::min()) {
            after = 0;
        }
        skip = progressed ? 1 : (skip == 0 ? 1 : skip * 2);
        if (skip > (qint64(1) << 40)) {
            return copied;
        }
    }
    return copied;
}

} // namespace

namespace DBEngine {

void Idle()
{
    sqlite3_release_memory(std::numeric_limits<int>::max());
}

bool FileInUse(const QString& path)
{
    return dbimpl::fileInUse(path);
}

void CompactDatabase(const QString& src, const QString& dst)
{
    requireExists(src);
    requireNotInUse(src);
    if (QFileInfo(dst).exists() && QFileInfo(dst).size() > 0) {
        throwError(Err::ObjectExists, QStringLiteral("The file '%1' already exists.").arg(dst));
    }
    dbimpl::OpenOptions options;
    options.readOnly = true;
    const auto conn = dbimpl::Connection::open(src, options);
    // VACUUM INTO attaches its target internally; this private connection runs nothing else.
    sqlite3_set_authorizer(conn->handle(), nullptr, nullptr);
    sqlite::Statement st(conn->handle(), QStringLiteral("VACUUM INTO :dst"));
    st.bind(":dst", dst);
    st.exec();
    conn->close();
    syncFile(dst);
}

void CompactInPlace(const QString& path, ReplaceFile replace)
{
    requireExists(path);
    requireNotInUse(path);
    SiblingTempFile temp(path);
    CompactDatabase(path, temp.path());
    checkWhole(temp.path());
    replaceOriginal(temp.path(), path, replace);
}

RepairReport RepairDatabase(const QString& path, ReplaceFile replace)
{
    requireExists(path);
    requireNotInUse(path);
    auto cannotRepair = [&] {
        throwError(Err::CannotRepair, QStringLiteral("Couldn't repair the database '%1'.").arg(path));
    };

    struct SchemaRow
    {
        QString type;
        QString name;
        QString sql;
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
                             QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                            "ORDER BY rowid"));
        while (st.step()) {
            schema.append({ st.text(0), st.text(1), st.text(2) });
        }
    } catch (const LqError&) {
        cannotRepair();
    }
    if (schema.isEmpty()) {
        cannotRepair();
    }

    SiblingTempFile temp(path);
    QFile::remove(temp.path());
    RepairReport report;
    {
        sqlite3* to = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(temp.path()).constData(), &to,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            sqlite3_close(to);
            throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(temp.path()));
        }
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> toGuard(to, sqlite3_close);
        dbimpl::harden(to, 0);
        // Keep rows whose parent was lost: the relations are checked again when they change.
        sqlite::exec(to, QStringLiteral("PRAGMA foreign_keys=OFF; BEGIN;"));
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("table") && !row.name.startsWith(QLatin1String("sqlite_"))) {
                sqlite::exec(to, row.sql);
            }
        }
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("index")) {
                sqlite::exec(to, row.sql);
            }
        }
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("table") && !row.name.startsWith(QLatin1String("sqlite_"))) {
                bool damaged = false;
                report.rowsRecovered += salvageTable(from, to, row.name, &damaged);
                report.tablesDamaged += damaged ? 1 : 0;
            }
        }
        for (const SchemaRow& row : std::as_const(schema)) {
            if (row.type == QLatin1String("trigger") || row.type == QLatin1String("view")) {
                sqlite::exec(to, row.sql);
            }
        }
        sqlite::exec(to, QStringLiteral("COMMIT;"));
    }
    syncFile(temp.path());
    checkWhole(temp.path());
    replaceOriginal(temp.path(), path, replace);
    return report;
}

} // namespace DBEngine
