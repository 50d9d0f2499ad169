/*
 * Counts the file-changing operations of a process and kills it with SIGKILL at a chosen count,
 * covering both SQLite's files and the program's own file operations. For SQLite, install() copies
 * the default VFS, swaps in its own open, delete, access and full-path methods, and registers the
 * copy as the default. Each opened file gets a ShimFile header, and the real file's storage sits
 * right after it in the same block. Writes, truncations, syncs, creations and removals go through
 * operation(); every other call passes straight to the real file.
 */
#include "crashshim.h"

#include "platform/db/fileops.h"

#include <QByteArray>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

namespace {

bool g_armed = false;
long g_count = 0;
// Compared only after g_count is raised, so 0 never matches and means no kill.
long g_killAt = 0;
// -1 means no log is written.
int g_log = -1;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

void operation(const char* kind, const char* path, long long offset = 0, long long amount = 0)
{
    if (!g_armed) {
        return;
    }
    ++g_count;
    if (g_log >= 0) {
        char line[1024];
        const char* slash = path ? std::strrchr(path, '/') : nullptr;
        const int n = std::snprintf(line, sizeof line, "%ld\t%s\t%s\t%lld\t%lld\n", g_count, kind,
                                    slash ? slash + 1 : (path ? path : "-"), offset, amount);
        // A short or failed log write aborts the process, so the log never lacks an operation that
        // the count holds.
        if (n > 0 && ::write(g_log, line, size_t(n)) != n) {
            std::abort();
        }
    }
    // The kill comes before the real operation is passed on, so the files show every earlier
    // operation and not this one. pause() stops this thread from going on until the signal lands.
    if (g_count == g_killAt) {
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
}

// base must come first so that SQLite's sqlite3_file pointer can be cast to a ShimFile.
struct ShimFile
{
    sqlite3_file base;
    sqlite3_file* real;
    char name[512];
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

const char* nameOf(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->name;
}

int shimClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    return rc;
}
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    operation("write", nameOf(f), off, n);
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    operation("truncate", nameOf(f), size);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    operation("sync", nameOf(f));
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int lock)
{
    return real(f)->pMethods->xLock(real(f), lock);
}
int shimUnlock(sqlite3_file* f, int lock)
{
    return real(f)->pMethods->xUnlock(real(f), lock);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int amount, void** p)
{
    return real(f)->pMethods->xFetch(real(f), off, amount, p);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// Version 3 lets SQLite call the shared-memory and fetch methods, which all forward.
const sqlite3_io_methods g_methods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // The real file's storage follows the header, which fits because install() sets szOsFile to
    // both sizes added.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->name[0] = '\0';
    if (name) {
        std::snprintf(shim->name, sizeof shim->name, "%s", name);
        // A creation counts only when the file is not there yet, so reopening an existing file
        // logs nothing.
        if ((flags & SQLITE_OPEN_CREATE) && ::access(name, F_OK) != 0) {
            operation("create", name);
        }
    }
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // When the real open leaves pMethods null, the shim's is null too, so SQLite calls no close on
    // a file that never opened.
    file->pMethods = shim->real->pMethods ? &g_methods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    operation("remove", name);
    return g_real->xDelete(g_real, name, syncDir);
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}

void observe(FileOps::Op op, const QByteArray& path)
{
    // Indexed by the enum's value, so the array's order follows FileOps::Op.
    static const char* const kinds[] = { "create", "write", "sync", "rename", "remove" };
    operation(kinds[int(op)], path.constData());
}

} // namespace

namespace CrashShim {

void install()
{
    g_killAt = std::atol(qgetenv("LQ_CRASH_AT").constData());
    const QByteArray log = qgetenv("LQ_CRASH_LOG");
    if (!log.isEmpty()) {
        g_log = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    g_real = sqlite3_vfs_find(nullptr);
    // Copying the default keeps every method not replaced below pointing at the real VFS.
    g_vfs = *g_real;
    g_vfs.zName = "lq-crash";
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = shimOpen;
    g_vfs.xDelete = shimDelete;
    g_vfs.xAccess = shimAccess;
    g_vfs.xFullPathname = shimFullPathname;
    // The 1 makes it the default, so only databases opened after install() go through the shim.
    sqlite3_vfs_register(&g_vfs, 1);
    FileOps::setObserver(observe);
}

void arm()
{
    g_armed = true;
}

void disarm()
{
    g_armed = false;
}

long count()
{
    return g_count;
}

} // namespace CrashShim
