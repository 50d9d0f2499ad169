/*
 * Checks SQLite files and puts a finished new file in place of an original. integrityProblems runs
 * a check statement and collects what it reports. integrityDamage uses it on a read-write copy:
 * when every problem is an index disagreeing with its table and no index holds a row its table
 * lost, it rebuilds the indexes and checks again. damageOf adds the template comparison once
 * SQLite's check passes. replaceOriginal first moves the original's journal files aside, then
 * moves the new file in, and puts the journals back if either step fails.
 */
#include "platform/db/replacefile.h"

#include "platform/db/filetemplate.h"
#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"
#include "platform/db/sqliteutil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace dbimpl {

// Every result row other than "ok" is a problem; a failure to prepare or step adds SQLite's error
// message, so a check that cannot run never looks like a pass.
QStringList integrityProblems(sqlite3* db, const char* check)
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

bool passesQuickCheck(const QString& path)
{
    const RawConnection raw(path, SQLITE_OPEN_READONLY);
    // A file that cannot be opened read-only counts as failing.
    return raw.open() && integrityProblems(raw.handle(), "PRAGMA quick_check").isEmpty();
}

namespace {

// True when every problem SQLite's check found is an index that disagrees with its table.
bool onlyIndexesDisagree(const QStringList& problems)
{
    // Built once; it matches the three index-only messages by their prefix, so any other message
    // makes the list more than index trouble.
    static const QRegularExpression indexOnly(QStringLiteral(
        "^(row \\d+ missing from index |wrong # of entries in index |non-unique entry in index )"));
    for (const QString& problem : problems) {
        if (!indexOnly.match(problem).hasMatch()) {
            return false;
        }
    }
    // An empty list is false, so having no problems is never read as index-only damage.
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
        // When the indexes cannot be listed, this reports lost rows, so the caller reports the
        // damage instead of rebuilding.
        return true;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        indexes.append({ QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) });
    }
    sqlite3_finalize(st);
    for (const auto& [index, table] : std::as_const(indexes)) {
        // Looks for a rowid reached through the index that a full scan of the table does not
        // return; the first such row ends the search.
        const QByteArray sql = QStringLiteral("SELECT 1 FROM %1 INDEXED BY %2 WHERE rowid NOT IN "
                                              "(SELECT rowid FROM %1 NOT INDEXED) LIMIT 1")
                                   .arg(sqlite::quoted(table), sqlite::quoted(index))
                                   .toUtf8();
        st = nullptr;
        // A prepare failure or any step result other than SQLITE_DONE (a row, or an error) counts
        // as a lost row.
        const bool found = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK
            || sqlite3_step(st) != SQLITE_DONE;
        sqlite3_finalize(st);
        if (found) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<QString> integrityDamage(const QString& path)
{
    const dbimpl::RawConnection raw(path, SQLITE_OPEN_READWRITE);
    if (!raw.open()) {
        return raw.error();
    }
    QStringList problems = dbimpl::integrityProblems(raw.handle());
    if (problems.isEmpty()) {
        return std::nullopt;
    }
    // The indexes are rebuilt only when every problem is an index one and no index holds a lost
    // row; otherwise the first problem is the answer.
    if (!onlyIndexesDisagree(problems) || indexesHoldLostRows(raw.handle())) {
        return problems.first();
    }
    // REINDEX rewrites the indexes inside path, which is why path must be a copy.
    if (sqlite3_exec(raw.handle(), "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return QStringLiteral("its indexes cannot be rebuilt: %1")
            .arg(QString::fromUtf8(sqlite3_errmsg(raw.handle())));
    }
    // A fresh check confirms that the rebuilt indexes agree; anything it still finds is returned.
    problems = dbimpl::integrityProblems(raw.handle());
    return problems.isEmpty() ? std::nullopt : std::optional<QString>(problems.first());
}

std::optional<QString> damageOf(const QString& path, const DBEngine::RepairRules& rules)
{
    if (std::optional<QString> damage = integrityDamage(path)) {
        return damage;
    }
    // SQLite's check passes a page of another table or file whose rows fit its cells.
    return templateMismatch(path, rules);
}

namespace {

// The journal files of path that are there, each with the leftover name it is set aside under.
std::vector<std::pair<QString, QString>> journalsBeside(const QString& path)
{
    std::vector<std::pair<QString, QString>> journals;
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal)) {
            journals.emplace_back(journal, FileOps::newTempPathBeside(path));
        }
    }
    return journals;
}

[[noreturn]] void notReplaced(const QString& path)
{
    throwError(
        Err::PathFileAccess,
        QStringLiteral("Path/File access error: '%1' could not be replaced; it is unchanged.").arg(path));
}

} // namespace

void replaceOriginal(FileOps::SiblingTemp& temp, const QString& path, DBEngine::ReplaceFile replace)
{
    // Permissions are copied before the move, so the file that takes the original's place already
    // has them.
    QFile::setPermissions(temp.path(), QFile::permissions(path));
    const std::vector<std::pair<QString, QString>> journals = journalsBeside(path);
    std::vector<std::pair<QString, QString>> setAside;
    const auto putBack = [&] {
        for (const auto& [journal, aside] : setAside) {
            FileOps::rename(aside, journal);
        }
    };
    // Each journal is renamed without overwriting anything; on the first failure, those already
    // moved are restored and the error is raised with the original unchanged.
    for (const auto& journal : journals) {
        if (!FileOps::renameNoReplace(journal.first, journal.second)) {
            putBack();
            notReplaced(path);
        }
        setAside.push_back(journal);
    }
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
        putBack();
        notReplaced(path);
    }
    // The set-aside journals are removed only once the new file stands; a kill before this leaves
    // them under their leftover names.
    for (const auto& [journal, aside] : setAside) {
        FileOps::remove(aside);
    }
}

} // namespace dbimpl
