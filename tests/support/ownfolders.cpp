// Every test program, the crash driver and the benchmarks are linked with this unit (see
// quillon_own_folders in cmake/Quillon.cmake). Before anything else of the program runs, it gives the
// process a home of its own in a throwaway folder: the per-user store, the documents folder, the
// data, cache, state and runtime folders and the temporary folder all lie in it, so no run reads or
// writes the real user's. A child process inherits these surroundings and makes its own inside them.
// The folder goes away when the process ends normally; a killed child leaves its folder inside its
// parent's, which goes with the parent's.
//
// Plain POSIX and the standard library only: this runs before main(), ahead of Qt and of any other
// static object of the program.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void giveUp(const std::string& what, const std::string& why)
{
    // Running on without a home of its own would reach the user's settings: better not run at all.
    std::fprintf(stderr, "cannot set up the program's own folders: %s: %s\n", what.c_str(), why.c_str());
    std::_Exit(EXIT_FAILURE);
}

std::string makeRoot()
{
    std::string bases[] = { std::string(), "/tmp" };
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        bases[0] = tmp;
    }
    for (const std::string& base : bases) {
        if (base.empty()) {
            continue;
        }
        std::string pattern = base + "/quillon-home-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            return pattern;
        }
    }
    giveUp("a folder in $TMPDIR or /tmp", std::strerror(errno));
}

class OwnFolders
{
public:
    OwnFolders()
        : m_root(makeRoot())
        , m_owner(::getpid())
    {
        point("HOME", "");
        point("XDG_CONFIG_HOME", "/.config");
        point("XDG_DATA_HOME", "/.local/share");
        point("XDG_STATE_HOME", "/.local/state");
        point("XDG_CACHE_HOME", "/.cache");
        point("XDG_RUNTIME_DIR", "/run");
        point("TMPDIR", "/tmp");
    }
    ~OwnFolders()
    {
        if (::getpid() != m_owner) {
            return; // a forked child that ended through exit(): the folder is its parent's
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    OwnFolders(const OwnFolders&) = delete;
    OwnFolders& operator=(const OwnFolders&) = delete;

private:
    // Only the owner may use the runtime folder, or Qt refuses it; 0700 suits all of them.
    void point(const char* variable, const char* folder)
    {
        const std::string path = m_root + folder;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            giveUp(path, error.message());
        }
        if (::chmod(path.c_str(), S_IRWXU) != 0 || ::setenv(variable, path.c_str(), 1) != 0) {
            giveUp(path, std::strerror(errno));
        }
    }

    std::string m_root;
    pid_t m_owner;
};

// First of the program's static objects to be made, last to go.
__attribute__((init_priority(101))) const OwnFolders ownFolders;

} // namespace
