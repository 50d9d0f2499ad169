// The engine's file-level operations: compact, repair, and the "in use" test.

#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/db/fileuse.h"
#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"
#include "platform/db/replacefile.h"
#include "platform/db/rowmemory.h"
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

// The compacted copy at path passes the check compress holds the original to (integrityDamage);
// otherwise it is refused, naming the original.
void requireWholeCopy(const QString& path, const QString& original)
{
    // A private file nothing else knows of yet. Rebuilt indexes are committed by SQLite, which syncs
    // the file as every commit does.
    if (const std::optional<QString> problem = dbimpl::integrityDamage(path)) {
        throwError(Err::UnrecognizedFormat,
                   QStringLiteral("The file '%1' is damaged (%2).").arg(original, *problem));
    }
}

// Whether the error is one of the disk or of another program rather than of the file's content: no
// room, no access, a file held or changed elsewhere, too little memory.
bool failureOfTheDisk(int number)
{
    for (const int disk : { Err::PermissionDenied, Err::PathFileAccess, Err::PathNotFound, Err::ReservedError,
                            Err::ResourceExceeded, Err::DiskError, Err::CannotOpen, Err::OutOfMemory }) {
        if (number == disk) {
            return true;
        }
    }
    return false;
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
    switch (dbimpl::recoverHotJournal(path)) {
    case dbimpl::Recovery::Nothing:
        break;
    case dbimpl::Recovery::RolledBack:
        m_recovered = Recovered::RolledBack;
        break;
    case dbimpl::Recovery::LogBroughtIn:
        m_recovered = Recovered::LogBroughtIn;
        break;
    }
    m_look = std::make_unique<const dbimpl::FileLook>(dbimpl::FileLook::of(path));
}

FileHold::~FileHold() = default;

void FileHold::requireHeldFile() const
{
    // The lock is on the file that was there when it was taken: another program may still have put
    // another in its place, or written over it.
    const dbimpl::FileLook now = dbimpl::FileLook::of(m_path);
    if (!now.key.valid() || now != *m_look) {
        sqlite::raiseReplaced(m_path);
    }
}

void FileHold::replaceHeld(FileOps::SiblingTemp& temp, ReplaceFile replace) const
{
    requireHeldFile();
    dbimpl::replaceOriginal(temp, m_path, replace);
}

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

std::optional<LqError> FileHold::Compact(ReplaceFile replace, const std::function<void()>& beforeReplace)
{
    return Compact(RepairRules {}, replace, beforeReplace);
}

std::optional<LqError> FileHold::Compact(const RepairRules& rules, ReplaceFile replace,
                                         const std::function<void()>& beforeReplace)
{
    // Read and compacted from a copy of its own: the hold keeps this program's writers out, but
    // another program may shorten the file under a reading that maps it, and SQLite's opening of a
    // file whose header says it keeps a log would leave the log's files beside it.
    FileOps::SiblingTemp copy(m_path);
    try {
        copy.copyToRead(m_path);
    } catch (const LqError& e) {
        return e;
    }
    std::optional<QString> damage;
    try {
        damage = dbimpl::damageOf(copy.path(), rules);
    } catch (const LqError& e) {
        // Not the file's damage: the program's own template could not be read.
        return LqError(
            Err::PathFileAccess,
            QStringLiteral("the program's template of the file could not be read: %1").arg(e.text()));
    }
    if (damage) {
        return LqError(Err::UnrecognizedFormat,
                       QStringLiteral("The file '%1' is damaged (%2).").arg(m_path, *damage));
    }
    FileOps::SiblingTemp temp(m_path);
    try {
        compactInto(copy.path(), temp.path());
        requireWholeCopy(temp.path(), m_path);
    } catch (const LqError& e) {
        // Whatever stopped the compaction, the file is as it was: the compress is refused, never the
        // program ended. What is not the disk's or another program's doing is the file's damage: a
        // page the check did not reach, a stored query of the layer that no longer reads.
        if (e.number() != Err::UnrecognizedFormat && !failureOfTheDisk(e.number())) {
            return LqError(Err::UnrecognizedFormat,
                           QStringLiteral("The file '%1' is damaged (%2).").arg(m_path, e.text()));
        }
        return e;
    }
    requireHeldFile(); // before its backup is made from it
    if (beforeReplace) {
        beforeReplace();
    }
    replaceHeld(temp, replace);
    return std::nullopt;
}

void FileHold::ReplaceWith(const QString& source)
{
    FileOps::SiblingTemp temp(m_path);
    temp.copyFrom(source);
    replaceHeld(temp, nullptr);
}

void CompactDatabase(const QString& src, const QString& dst)
{
    if (QFileInfo(dst).exists() && QFileInfo(dst).size() > 0) {
        throwError(Err::ObjectExists, QStringLiteral("The file '%1' already exists.").arg(dst));
    }
    const FileHold hold(src);
    compactInto(src, dst);
}

std::optional<LqError> CompactInPlace(const QString& path, ReplaceFile replace)
{
    FileHold hold(path);
    return hold.Compact(replace);
}

} // namespace DBEngine
