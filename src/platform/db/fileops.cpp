/*
 * Carries out the program's own file operations outside SQLite. A temporary file is created beside
 * its target with O_EXCL and marked live with an open-file-description write lock on one byte,
 * LiveByte, past the file's data. LiveMark marks an existing file the same way with a read lock.
 * The leftover sweeps take that same lock before they remove anything, so a held file is never
 * removed. Renames sync their folder afterwards. Every operation is first passed to the
 * process-wide observer, and g_writeFailure lets tests make every write and sync fail.
 */
#include "platform/db/fileops.h"

#include "platform/db/lqerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

namespace {

// Plain process-wide globals that tests set; they are read without any locking.
Observer g_observer = nullptr;
int g_writeFailure = 0;

// These must stay in step with leftoverPattern, which is how the sweeps recognise the files.
const QString Prefix = QStringLiteral(".~lq-");
const QString Suffix = QStringLiteral(".tmp");

// The byte that marks a temporary file as held, far beyond SQLite's own lock bytes and next to the
// byte of the database layer's use lock, so that the layer can open a file that is still being made.
constexpr off_t LiveByte = 0x40000000 + 4097;

// F_OFD_SETLK does not wait: it fails at once when a conflicting lock is held. An OFD lock belongs
// to the open file description, so it conflicts even with another descriptor in this same process.
// It also lasts until that description is closed, not until some other descriptor of the file is.
// Locking a byte beyond the end of the file is allowed.
bool lockLiveByte(int fd, short type, int command)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = LiveByte;
    fl.l_len = 1;
    return ::fcntl(fd, command, &fl) == 0;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void accessError(const QString& path)
{
    throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(path));
}

// sizeof alphabet counts the terminating NUL, so subtracting one draws from the 62 letters and
// digits alone. Six of them, such as "aZ3k9Q", are what isRandomPart accepts.
QString randomPart()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 6; ++i) {
        part += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    }
    return part;
}

// fsync on the folder makes a rename in it durable. A folder that cannot be opened is passed over
// silently.
void syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    announce(Op::Sync, folder);
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

const QRegularExpression& leftoverPattern()
{
    // Group 1 is the name part and group 2 a journal suffix. For example, ".~lq-Ab12Cd.tmp-wal"
    // gives "Ab12Cd" and "-wal".
    static const QRegularExpression pattern(QStringLiteral("^\\.~lq-(.+)\\.tmp(-journal|-wal|-shm)?$"));
    return pattern;
}

bool isRandomPart(const QString& part)
{
    static const QRegularExpression random(QStringLiteral("^[A-Za-z0-9]{6}$"));
    return random.match(part).hasMatch();
}

} // namespace

void setObserver(Observer observer)
{
    g_observer = observer;
}

void setWriteFailure(int errorNumber)
{
    g_writeFailure = errorNumber;
}

void announce(Op op, const QString& path)
{
    if (g_observer) {
        g_observer(op, native(path));
    }
}

QString keptPathFor(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + Prefix + info.fileName() + Suffix;
}

// Only a random name is tried again, and only when it was taken (EEXIST), up to 100 times. A kept
// name is tried once, and any failure ends the loop, as any other error does.
SiblingTemp::SiblingTemp(const QString& target, bool nameAfterTarget)
{
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        if (!create(nameAfterTarget ? keptPathFor(target) : folder + Prefix + randomPart() + Suffix)
            && (errno != EEXIST || nameAfterTarget)) {
            break;
        }
    }
    if (m_fd < 0) {
        throwError(Err::PathFileAccess,
                   QStringLiteral("Path/File access error: cannot write in the folder of '%1'.").arg(target));
    }
}

SiblingTemp::SiblingTemp(const Exact& exact)
{
    if (!create(exact.path)) {
        throwError(Err::PathFileAccess,
                   QStringLiteral("Path/File access error: cannot write in the folder of '%1'.")
                       .arg(QFileInfo(exact.path).absolutePath()));
    }
}

// O_EXCL never opens a file that is already there, so a name already in use can never be taken
// over. The file is locked right after it is made, and the lock's result is not checked.
bool SiblingTemp::create(const QString& path)
{
    m_path = path;
    announce(Op::Create, m_path);
    m_fd = ::open(native(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        return false;
    }
    lockLiveByte(m_fd, F_WRLCK, F_OFD_SETLK);
    return true;
}

// The file and any journal SQLite made beside it are removed before the descriptor is closed. The
// live lock therefore lasts until the name is gone. moveTo clears m_path, so a file that was put
// in place is not removed.
SiblingTemp::~SiblingTemp()
{
    if (!m_keep && !m_path.isEmpty()) {
        remove(m_path);
        // What SQLite made beside a file it opened: a header that says it keeps a log makes two.
        for (const char* journal : { "-journal", "-wal", "-shm" }) {
            remove(m_path + QLatin1String(journal));
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Each call seeks to the end first, then loops over partial writes and retries a write that a
// signal interrupted. m_failure is set before the raise, so failure() can tell why.
void SiblingTemp::append(const QByteArray& bytes)
{
    announce(Op::Write, m_path);
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    ::lseek(m_fd, 0, SEEK_END);
    while (left > 0) {
        ssize_t n = -1;
        if (g_writeFailure != 0) {
            errno = g_writeFailure;
        } else {
            n = ::write(m_fd, at, size_t(left));
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_failure = n < 0 ? errno : ENOSPC; // a write that takes nothing has no room left
            accessError(m_path);
        }
        at += n;
        left -= n;
    }
}

void SiblingTemp::copyFrom(const QString& source)
{
    copyToRead(source);
    sync();
}

// FileNotFound covers both a missing source and one that is not a regular file. The source is read
// in 256 KiB chunks, and an empty read before the end raises as an access error.
void SiblingTemp::copyToRead(const QString& source)
{
    QFile from(source);
    if (!QFileInfo(source).isFile()) {
        throwError(Err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(source));
    }
    if (!from.open(QIODevice::ReadOnly)) {
        accessError(source);
    }
    while (!from.atEnd()) {
        const QByteArray bytes = from.read(256 * 1024);
        if (bytes.isEmpty()) {
            accessError(source);
        }
        append(bytes);
    }
    if (from.error() != QFileDevice::NoError) {
        accessError(source);
    }
}

// An injected failure takes precedence, and fsync is then not called at all.
void SiblingTemp::sync()
{
    announce(Op::Sync, m_path);
    if (g_writeFailure != 0 || ::fsync(m_fd) != 0) {
        m_failure = g_writeFailure != 0 ? g_writeFailure : errno;
        accessError(m_path);
    }
}

// On success m_path is cleared, so the destructor removes nothing but still closes the descriptor
// and drops the lock. On failure the file stays under its hidden name.
bool SiblingTemp::moveTo(const QString& target, bool replace)
{
    if (!(replace ? rename(m_path, target) : renameNoReplace(m_path, target))) {
        return false;
    }
    m_path.clear();
    return true;
}

LiveMark::LiveMark(const QString& path)
{
    // A read lock marks it as well as SiblingTemp's write lock, and needs no right to write the file.
    m_fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 || !lockLiveByte(m_fd, F_RDLCK, F_OFD_SETLK)) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        accessError(path);
    }
}

// Closing the descriptor releases the read lock, and the file can then be swept.
LiveMark::~LiveMark()
{
    ::close(m_fd);
}

// The target path is announced, since that is the name the operation changes. std::rename replaces
// the target in one step, and the folder is synced only when the rename succeeded.
bool rename(const QString& from, const QString& to)
{
    announce(Op::Rename, to);
    if (std::rename(native(from).constData(), native(to).constData()) != 0) {
        return false;
    }
    syncFolderOf(to);
    return true;
}

bool renameNoReplace(const QString& from, const QString& to)
{
    announce(Op::Rename, to);
    // With RENAME_NOREPLACE the rename fails with EEXIST when the target exists. EINVAL or ENOSYS
    // means the file system or kernel lacks the flag, and only those two lead to the link
    // fallback.
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE)
        != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            return false;
        }
        // A file system without the flag: a hard link fails the same way when the name is taken.
        if (::link(native(from).constData(), native(to).constData()) != 0) {
            return false;
        }
        ::unlink(native(from).constData());
    }
    syncFolderOf(to);
    return true;
}

// exists() follows symlinks, so a dangling link would read as missing. The extra check lets unlink
// remove the link itself, never what it points to. Nothing there counts as success.
bool remove(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        return true;
    }
    announce(Op::Remove, path);
    return ::unlink(native(path).constData()) == 0;
}

void syncFile(const QString& path)
{
    announce(Op::Sync, path);
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The name is only composed, not created, so the caller can record it before SiblingTemp(Exact)
// makes the file.
QString newTempPathBeside(const QString& target)
{
    return QFileInfo(target).absolutePath() + QLatin1Char('/') + Prefix + randomPart() + Suffix;
}

// Names outside the random pattern, journals, vanished files and anything but a regular file all
// give true and are left alone. lstat and O_NOFOLLOW keep symlinks from being followed. The lock
// fails while a SiblingTemp or LiveMark holds the file. Example: a held ".~lq-Ab12Cd.tmp" gives
// false, and ".~lq-data.db.tmp" gives true untouched.
bool removeTempFile(const QString& path)
{
    const QRegularExpressionMatch m = leftoverPattern().match(QFileInfo(path).fileName());
    if (!m.hasMatch() || !m.captured(2).isEmpty() || !isRandomPart(m.captured(1))) {
        return true; // not the program's: left alone
    }
    struct stat st = {};
    if (::lstat(native(path).constData(), &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode)) {
        return true;
    }
    // Held while it is removed, so that it cannot come alive meanwhile.
    const int fd = ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !lockLiveByte(fd, F_WRLCK, F_OFD_SETLK)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    const bool removed = remove(path);
    ::close(fd);
    return removed;
}

bool isLeftoverName(const QString& name)
{
    return leftoverPattern().match(name).hasMatch();
}

// ".~lq-data.db.tmp" gives "data.db". A random name such as ".~lq-Ab12Cd.tmp", and any journal
// name, give "".
QString fixedPartOf(const QString& name)
{
    const QRegularExpressionMatch m = leftoverPattern().match(name);
    if (!m.hasMatch() || !m.captured(2).isEmpty() || isRandomPart(m.captured(1))) {
        return QString();
    }
    return m.captured(1);
}

// F_OFD_GETLK only asks: l_type comes back F_UNLCK when a write lock could be placed. The
// descriptor is freshly opened, so a hold by this same process is reported as held too. A file
// that cannot be opened reads as not live.
bool isLive(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = LiveByte;
    fl.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

int removeLeftovers(const QString& folder, bool fixedNamesToo)
{
    int removed = 0;
    // QDir::Hidden is needed because every leftover name starts with a dot. QDir::System also
    // lists entries such as broken symlinks.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = leftoverPattern().match(name);
        if (!m.hasMatch() || !m.captured(2).isEmpty()) {
            continue;
        }
        if (!fixedNamesToo && !isRandomPart(m.captured(1))) {
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        // Held while it is removed, so that it cannot come alive meanwhile.
        const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || !lockLiveByte(fd, F_WRLCK, F_OFD_SETLK)) {
            if (fd >= 0) {
                ::close(fd);
            }
            continue;
        }
        // Only the main file counts toward the total; its journals are removed with it.
        removed += remove(path) ? 1 : 0;
        for (const char* journal : { "-journal", "-wal", "-shm" }) {
            remove(path + QLatin1String(journal));
        }
        ::close(fd);
    }
    // Journals whose file has gone.
    for (const QString& name : names) {
        const QRegularExpressionMatch m = leftoverPattern().match(name);
        if (!m.hasMatch() || m.captured(2).isEmpty() || (!fixedNamesToo && !isRandomPart(m.captured(1)))) {
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        // The name with its suffix cut off is the main file: ".~lq-Ab12Cd.tmp-wal" gives
        // ".~lq-Ab12Cd.tmp". The second exists() check skips journals the first pass already
        // removed, so none is counted twice.
        if (!QFileInfo::exists(path.chopped(m.captured(2).size())) && QFileInfo::exists(path)) {
            removed += remove(path) ? 1 : 0;
        }
    }
    return removed;
}

} // namespace FileOps
