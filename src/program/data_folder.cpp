/*
 * Picks a data folder from the environment or the account's home, and holds an flock on a file
 * inside it so that two running copies cannot share it.
 */
#include "program/data_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace hoofbeat {

namespace fs = std::filesystem;

namespace {
// A relative path would shift with the working directory, so it counts as unset.
bool usable(const char* dir) { return dir && *dir && fs::path(dir).is_absolute(); }
}  // namespace

std::optional<fs::path> defaultDataDir(const char* xdgDataHome, const char* home, const char* accountHome) {
    if (usable(xdgDataHome)) return fs::path(xdgDataHome) / "hoofbeat";
    // HOME="me" with account home "/home/me" gives /home/me/.local/share/hoofbeat.
    for (const char* dir : {home, accountHome})
        if (usable(dir)) return fs::path(dir) / ".local/share/hoofbeat";
    return std::nullopt;
}

std::optional<fs::path> defaultDataDir() {
    const passwd* account = ::getpwuid(::getuid());
    return defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                          account ? account->pw_dir : nullptr);
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::acquire(const fs::path& dir, std::string* error) {
    const fs::path file = dir / "hoofbeat.lock";
    // Creates the file but not its folder, so a missing dir returns Failed.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            if (error) *error = "another hoofbeat is already using the data folder " + dir.string();
            return Result::Busy;
        }
        if (error) *error = "cannot lock the data folder " + dir.string() + ": " + std::strerror(why);
        return Result::Failed;
    }
    // The old lock goes only once the new one is held; re-acquiring the same folder returns Busy,
    // because flock treats a second open as a rival.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Held;
}

}  // namespace hoofbeat
