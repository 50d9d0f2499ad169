#include "platform/db/replacefile.h"

#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

#include <sqlite3.h>

namespace dbimpl {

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
    return raw.open() && integrityProblems(raw.handle(), "PRAGMA quick_check").isEmpty();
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
    QFile::setPermissions(temp.path(), QFile::permissions(path));
    const std::vector<std::pair<QString, QString>> journals = journalsBeside(path);
    std::vector<std::pair<QString, QString>> setAside;
    const auto putBack = [&] {
        for (const auto& [journal, aside] : setAside) {
            FileOps::rename(aside, journal);
        }
    };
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
    for (const auto& [journal, aside] : setAside) {
        FileOps::remove(aside);
    }
}

} // namespace dbimpl
