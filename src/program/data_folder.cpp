/*
 * Chooses the folder for saved data, creates it and locks a file inside it. The choice itself
 * depends on three strings alone; the overload without arguments feeds it the environment and the
 * password database. The folder must exist before acquire is called, since acquire creates the
 * lock file but not its folder. The open descriptor in fd_ carries the lock, and closing it lets
 * go.
 */
#include "program/data_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hoofbeat {

namespace fs = std::filesystem;

namespace {
bool usable(const char* dir) { return dir && *dir && fs::path(dir).is_absolute(); }
}  // namespace

std::optional<fs::path> defaultDataDir(const char* xdgDataHome, const char* home, const char* accountHome) {
    if (usable(xdgDataHome)) return fs::path(xdgDataHome) / "hoofbeat";
    // With XDG_DATA_HOME "data" and HOME "/home/p", the first is skipped as relative and the
    // result is /home/p/.local/share/hoofbeat.
    for (const char* dir : {home, accountHome})
        if (usable(dir)) return fs::path(dir) / ".local/share/hoofbeat";
    return std::nullopt;
}

std::optional<fs::path> defaultDataDir() {
    const passwd* account = ::getpwuid(::getuid());
    return defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                          account ? account->pw_dir : nullptr);
}

void createPrivateFolders(const fs::path& dir, std::error_code& ec) {
    ec.clear();
    std::error_code probe;
    // The recursion ends at a folder that exists. Errors of this check go to probe, so ec reports
    // only what mkdir met.
    if (dir.empty() || fs::is_directory(dir, probe)) return;
    // The parents first (as XDG asks, readable by the player alone too), then the folder itself.
    if (const fs::path parent = dir.parent_path(); !parent.empty() && parent != dir) {
        createPrivateFolders(parent, ec);
        if (ec) return;
    }
    // EEXIST counts as done: another process may have just made the folder, and "a/b/" has the
    // parent "a/b", which the recursion has already created.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::acquire(const fs::path& dir, std::string* error) {
    const fs::path file = dir / "hoofbeat.lock";
    // Never through a link (it would make its target wherever it points), never waiting (a FIFO
    // would wait for a writer), readable by the player alone.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        const int why = errno;
        if (error) {
            if (why == ELOOP)
                *error =
                    "the lock file " + file.string() + " is a symbolic link, which hoofbeat does not follow";
            else if (why == EISDIR)
                *error = "the lock file " + file.string() + " is a folder, not a file";
            else
                *error = "cannot make the lock file " + file.string() + ": " + std::strerror(why);
        }
        return Result::Failed;
    }
    // Zeroed so that the message can still test st_mode when fstat fails.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = "the lock file " + file.string() + " is " +
                     (S_ISFIFO(st.st_mode)                         ? "a FIFO"
                      : S_ISSOCK(st.st_mode)                       ? "a socket"
                      : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                   : "not what it should be") +
                     ", not a file";
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            if (error) *error = "another hoofbeat is already using the data folder " + dir.string();
            return Result::Busy;
        }
        if (error) *error = "cannot lock the data folder " + dir.string() + ": " + std::strerror(why);
        return Result::Failed;
    }
    // An earlier lock is released only once the new one is held, so a failed call leaves it in
    // place.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Held;
}

}  // namespace hoofbeat
