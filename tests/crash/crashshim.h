#pragma once

// Ends the process at a chosen write, sync, truncation, rename, removal or file creation, as a power
// cut or a kill would, to show what the files look like then. SQLite's default file system is
// wrapped (its test VFS is the model), and the program's own file operations are watched through
// their observer; both count on one counter.
//
// With LQ_CRASH_AT=N in the environment, the process is killed just before its Nth watched
// operation; with LQ_CRASH_LOG=<file>, every operation is appended there as it comes: its number,
// kind, file name, offset and size. Only operations between arm() and disarm() count.
namespace CrashShim {

void install();
void arm();
void disarm();
// The operations counted so far.
long count();

} // namespace CrashShim
