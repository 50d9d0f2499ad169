#include "platform/db/fileuse.h"

#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace dbimpl {

namespace {

// A byte far beyond SQLite's own lock bytes, which sit at 1 GiB and the 512 bytes after it.
constexpr off_t UseLockOffset = 0x40000000 + 4096;
constexpr off_t SqliteLockFirst = 0x40000000;
constexpr off_t SqliteLockBytes = 512;

bool ofdLock(int fd, short type, off_t start, off_t length, int command)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, command, &fl) == 0;
}

bool tryOfdLock(int fd, short type)
{
    return ofdLock(fd, type, UseLockOffset, 1, F_OFD_SETLK);
}

// The layer's own descriptors of data files, per file, and how many SQLite connections of this
// process have each file open. Closing any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's own among them; so while a connection has the file open, a descriptor the
// layer is done with waits here for reuse, and is closed once the last connection has gone.
struct FileUse
{
    int connections = 0;
    std::vector<std::pair<int, bool>> idle; // descriptor, writable
};

std::map<FileKey, FileUse>& fileUses()
{
    static std::map<FileKey, FileUse> uses;
    return uses;
}

} // namespace

FileKey FileKey::of(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return { st.st_dev, st.st_ino };
}

FileKey FileKey::of(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        return {};
    }
    return { st.st_dev, st.st_ino };
}

FileLook FileLook::of(const QString& path)
{
    FileLook look;
    const RawFile file(path);
    struct stat st = {};
    if (!file.isOpen() || ::fstat(file.fd(), &st) != 0) {
        return look;
    }
    look.key = file.key();
    look.changed = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    look.size = qint64(st.st_size);
    char header[40] = {};
    if (::pread(file.fd(), header, sizeof header, 0) == ssize_t(sizeof header)) {
        look.database = std::memcmp(header, "SQLite format 3", 16) == 0;
        look.versions = QByteArray(header + 24, 16);
    }
    return look;
}

void countConnection(const FileKey& key, int delta)
{
    if (!key.valid()) {
        return;
    }
    auto& uses = fileUses();
    FileUse& use = uses[key];
    use.connections += delta;
    if (use.connections <= 0) {
        for (const auto& [fd, writable] : use.idle) {
            ::close(fd);
        }
        uses.erase(key);
    }
}

RawFile::RawFile(const QString& path, bool writable)
    : m_writable(writable)
{
    const FileKey key = FileKey::of(path);
    auto& uses = fileUses();
    const auto it = key.valid() ? uses.find(key) : uses.end();
    if (it != uses.end()) {
        auto& idle = it->second.idle;
        for (auto d = idle.begin(); d != idle.end(); ++d) {
            if (d->second || !writable) {
                m_fd = d->first;
                m_writable = d->second;
                m_key = key;
                idle.erase(d);
                return;
            }
        }
    }
    m_fd = ::open(QFile::encodeName(path).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd >= 0) {
        m_key = FileKey::of(m_fd);
    }
}

RawFile::~RawFile()
{
    if (m_fd < 0) {
        return;
    }
    auto& uses = fileUses();
    const auto it = uses.find(m_key);
    if (it != uses.end() && it->second.connections > 0) {
        it->second.idle.emplace_back(m_fd, m_writable);
    } else {
        ::close(m_fd);
    }
}

// --- use lock ---------------------------------------------------------------------------------

UseLock::UseLock(std::unique_ptr<RawFile> file)
    : m_file(std::move(file))
{
}

UseLock::~UseLock()
{
    if (m_file && m_file->isOpen()) {
        ofdLock(m_file->fd(), F_UNLCK, UseLockOffset, 1, F_OFD_SETLK);
    }
}

std::unique_ptr<UseLock> UseLock::acquire(const QString& path, bool exclusive)
{
    // A compress or repair elsewhere may rename a new file over the path: retry on the new one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto file = std::make_unique<RawFile>(path, true);
        if (!file->isOpen()) {
            file = std::make_unique<RawFile>(path, false);
            if (!file->isOpen()) {
                return std::unique_ptr<UseLock>(new UseLock(nullptr));
            }
            // A file we may not write can still be shared; an exclusive hold needs a write lock.
            if (exclusive) {
                return std::unique_ptr<UseLock>(new UseLock(nullptr));
            }
        }
        if (!tryOfdLock(file->fd(), exclusive ? F_WRLCK : F_RDLCK)) {
            return nullptr;
        }
        std::unique_ptr<UseLock> lock(new UseLock(std::move(file)));
        const FileKey now = FileKey::of(path);
        if (!now.valid() || now == lock->m_file->key()) {
            return lock;
        }
    }
    return nullptr;
}

bool sqliteLockHeld(const QString& path)
{
    const RawFile file(path);
    if (!file.isOpen()) {
        return false;
    }
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = SqliteLockFirst;
    fl.l_len = SqliteLockBytes;
    return ::fcntl(file.fd(), F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool fileInUse(const QString& path)
{
    if (!UseLock::acquire(path, true)) {
        return true;
    }
    // Another program may hold SQLite's own lock without ours.
    return sqliteLockHeld(path);
}

namespace {

bool hasJournal(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-journal"));
}

bool hasLog(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

namespace {

// What the file's own entry says of its last change: a write to it moves the time or the size.
std::pair<qint64, qint64> lastChange(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return { qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size) };
}

} // namespace

Recovery recoverHotJournal(const QString& path)
{
    const bool log = hasLog(path);
    const bool journal = hasJournal(path);
    if (!journal && !log) {
        return Recovery::Nothing;
    }
    const std::pair<qint64, qint64> before = lastChange(path);
    const RawConnection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!raw.open()) {
        return Recovery::Nothing; // the open that follows reports a file it cannot open
    }
    sqlite3* db = raw.handle();
    sqlite3_busy_timeout(db, 2000);
    if (log) {
        // Another program's write-ahead log, brought in as every open of the layer would. A log
        // SQLite cannot bring in stays; whoever reads the file next reads around it.
        bringInLog(db);
    }
    const auto changed = [&] {
        if (lastChange(path) == before) {
            return Recovery::Nothing;
        }
        return journal ? Recovery::RolledBack : Recovery::LogBroughtIn;
    };
    // The write lock is taken after SQLite has rolled a hot journal back. Held, it shows that no
    // change is under way: a journal still there then is one SQLite found empty, and goes.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (hasJournal(path)) {
            FileOps::remove(path + QStringLiteral("-journal"));
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return changed();
    }
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return changed(); // a change under way elsewhere: its owner finishes it
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return changed(); // the checks that follow name the damage
    default:
        break;
    }
    throwError(Err::CannotOpen,
               QStringLiteral("The file '%1' holds a change that a program left unfinished, and the change "
                              "cannot be undone here (%2).")
                   .arg(path, raw.error()));
}

bool isDatabaseFile(const QString& path)
{
    const RawFile file(path);
    char magic[16] = {};
    return file.isOpen() && ::pread(file.fd(), magic, sizeof magic, 0) == ssize_t(sizeof magic)
        && std::memcmp(magic, "SQLite format 3", 16) == 0;
}

void checkDatabaseFile(const QString& path)
{
    const RawFile file(path);
    if (!file.isOpen()) {
        throwError(Err::CannotOpen, engineErrorText(Err::CannotOpen) + QStringLiteral(" ('%1')").arg(path));
    }
    QByteArray header(100, '\0');
    const ssize_t read = ::pread(file.fd(), header.data(), 100, 0);
    struct stat st = {};
    ::fstat(file.fd(), &st);
    const qint64 size = st.st_size;
    auto bad = [&] {
        throwError(Err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    };
    if (read < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        bad();
    }
    auto be32 = [&](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16)
            | (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        bad();
    }
    // While a change is under way elsewhere the file may be caught between two sizes.
    if (hasJournal(path)) {
        return;
    }
    if (size % pageSize != 0) {
        bad();
    }
    // The page count in the header holds when it was written by the same change as the file.
    if (be32(92) == be32(24) && be32(28) != 0 && qint64(be32(28)) * pageSize > size) {
        bad();
    }
}

} // namespace dbimpl
