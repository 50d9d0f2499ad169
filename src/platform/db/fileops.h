#pragma once

// The program's own file operations outside SQLite: new files, copies, renames and removals. A file
// the program makes appears under its name only whole: it is written beside its target under a
// hidden name of the program's own (".~lq-XXXXXX.tmp"), synced, then renamed into place. What a
// kill leaves of such a file is one of those hidden names, which the leftover sweep removes.
//
// Every operation is announced to an observer first, so that a test can end the process at any one
// of them (the crash test counts them together with SQLite's own writes, syncs and deletions).

#include <QByteArray>
#include <QString>

namespace FileOps {

enum class Op
{
    Create,
    Write,
    Sync,
    Rename,
    Remove
};
using Observer = void (*)(Op op, const QByteArray& path);
// The one observer of the process, or nullptr. For tests.
void setObserver(Observer observer);
void announce(Op op, const QString& path);
// For tests: every write and sync of a temporary file fails with this error number (ENOSPC for a
// full disk) as the system would report it; 0 lets them run.
void setWriteFailure(int errorNumber);

// A hidden file beside target, created empty and marked live for as long as this object holds it:
// the leftover sweep of another instance passes it by. Removed on destruction unless it was moved
// into place or kept. Its name is random, or, for a file that must be found again, keptPathFor the
// target.
class SiblingTemp
{
public:
    explicit SiblingTemp(const QString& target, bool nameAfterTarget = false);
    // The file at a path newTempPathBeside gave, for a caller that noted the name before making it.
    struct Exact
    {
        QString path;
    };
    explicit SiblingTemp(const Exact& exact);
    ~SiblingTemp();
    SiblingTemp(const SiblingTemp&) = delete;
    SiblingTemp& operator=(const SiblingTemp&) = delete;

    const QString& path() const { return m_path; }
    // Appends bytes, or a whole file's, then flushes them to the disk. LqError 75 on failure, and
    // failure() tells why; a missing source is 53.
    void append(const QByteArray& bytes);
    void copyFrom(const QString& source);
    // The same for a copy only read here and never put in place, whose bytes need not reach the disk:
    // a kill leaves it a leftover like any other.
    void copyToRead(const QString& source);
    void sync();
    // Renames the file onto target, replacing what is there unless told not to, and syncs the
    // folder. False when the rename failed (the file is then still here).
    bool moveTo(const QString& target, bool replace = true);
    // Leaves the file under its hidden name when this object goes.
    void keep() { m_keep = true; }
    // The system's error number of the write or sync that failed (ENOSPC: the disk is full), or 0.
    int failure() const { return m_failure; }

private:
    bool create(const QString& path);

    QString m_path;
    int m_fd = -1;
    bool m_keep = false;
    int m_failure = 0;
};

// Marks a file that is there already as live for as long as this object holds it, as SiblingTemp
// marks the files it makes: while it waits under a leftover name, the leftover sweeps of this program
// and of another pass it by. LqError 75 when the file cannot be opened or marked.
class LiveMark
{
public:
    explicit LiveMark(const QString& path);
    ~LiveMark();
    LiveMark(const LiveMark&) = delete;
    LiveMark& operator=(const LiveMark&) = delete;

private:
    int m_fd = -1;
};

// A rename over the target, synced, announced. False on failure.
bool rename(const QString& from, const QString& to);
// A rename that fails when something is at the target already.
bool renameNoReplace(const QString& from, const QString& to);
bool remove(const QString& path);
// Makes the file's bytes durable.
void syncFile(const QString& path);

// The hidden name of a new file that waits to be moved to target: ".~lq-<target's name>.tmp".
QString keptPathFor(const QString& target);

// A fresh random hidden name beside target, for SiblingTemp::Exact.
QString newTempPathBeside(const QString& target);
// Removes the file at path when it is a regular file of the program's random temporary pattern
// that no one holds, and touches nothing else. False only while a live SiblingTemp holds it or the
// removal failed: then it may still be the program's to remove later.
bool removeTempFile(const QString& path);

// True for the names the program gives its own temporary files, and their journals.
bool isLeftoverName(const QString& name);
// The name part of a kept temporary file, "" for any other name: ".~lq-<fixed>.tmp" gives <fixed>.
QString fixedPartOf(const QString& name);
// True when a live SiblingTemp, here or in another process, holds the file.
bool isLive(const QString& path);
// Removes the program's leftovers in a folder: temporary files no one holds (those of a fixed name
// only when asked), with their journals. Returns how many files went.
int removeLeftovers(const QString& folder, bool fixedNamesToo = false);

} // namespace FileOps
