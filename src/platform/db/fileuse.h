#pragma once

// A data file outside SQLite: the descriptors the layer opens on it, the use lock that marks it as
// held by this program, a change a stopped program left half-written, and whether it looks like a
// database at all. Internal to the database layer.

#include <QByteArray>
#include <QString>

#include <compare>
#include <memory>

#include <sys/types.h>

namespace dbimpl {

// A file as the file system knows it, whatever path names it.
struct FileKey
{
    dev_t dev = 0;
    ino_t ino = 0;

    static FileKey of(const QString& path);
    static FileKey of(int fd);
    bool valid() const { return ino != 0; }
    auto operator<=>(const FileKey&) const = default;
};

// What the file system shows of a data file at a path, without SQLite: which file it is, when it last
// changed, and whether it still starts as a database does. One stat and one read of its header.
struct FileLook
{
    FileKey key; // invalid when no file is there
    qint64 changed = 0; // the time of its last change, in nanoseconds
    qint64 size = 0;
    QByteArray versions; // SQLite's change counter and page counts from the header
    bool database = false;

    static FileLook of(const QString& path);
    bool operator==(const FileLook&) const = default;
};

// A descriptor of a data file that the layer opens itself, outside SQLite. Closing any descriptor
// of a file drops every POSIX lock the process holds on it, SQLite's own among them: while a
// connection of this process has the file open, the descriptor is kept for reuse instead.
class RawFile
{
public:
    explicit RawFile(const QString& path, bool writable = false);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const FileKey& key() const { return m_key; }

private:
    int m_fd = -1;
    FileKey m_key;
    bool m_writable = false;
};

// SQLite connections of this process that have a file open, as main file or attached.
void countConnection(const FileKey& key, int delta);

// Marks a data file as used by this program for as long as it is held: shared holders coexist, an
// exclusive holder excludes every other, in this process or another. Released on destruction. The
// lock is on the file the path names when it is taken: a file renamed over the path meanwhile is
// locked in its place.
class UseLock
{
public:
    static std::unique_ptr<UseLock> acquire(const QString& path, bool exclusive);
    ~UseLock();
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

private:
    explicit UseLock(std::unique_ptr<RawFile> file);
    std::unique_ptr<RawFile> m_file;
};

// True when some holder, here or in another process, has the file open through the layer, or
// holds one of SQLite's own locks on it. The test only asks; it never writes the file.
bool fileInUse(const QString& path);
// True when another connection, here or elsewhere, holds one of SQLite's locks on the file.
bool sqliteLockHeld(const QString& path);

// A change that a stopped program left half-written is undone by an ordinary read-write open, which
// rolls its journal back; a write-ahead log another program left beside the file is brought into it
// and removed, as far as SQLite can read it. Runs before any other open or check of a file that has
// a journal beside it; a journal of a change still under way elsewhere is left to its owner. Raises 3051
// naming the file when the change cannot be undone here (a read-only file or folder), 3000 when the file
// stays locked. Says how the file changed, if it did.
enum class Recovery
{
    Nothing,
    RolledBack, // a change a program left unfinished was undone
    LogBroughtIn, // the changes of another program's log were written into the file
};
Recovery recoverHotJournal(const QString& path);

// Raises "unrecognized database format" unless the file looks like a whole SQLite database. Beside a
// journal the size may not match yet: the journal's rollback puts it right.
void checkDatabaseFile(const QString& path);
// True when the file starts with the SQLite header.
bool isDatabaseFile(const QString& path);

} // namespace dbimpl
