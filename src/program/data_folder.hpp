// Where the program keeps the player's data, and the lock that lets one instance at a time use a
// data folder: two instances on one folder would each save over the other's coins.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace hoofbeat {

// The default data folder from the environment: $XDG_DATA_HOME/hoofbeat, else
// $HOME/.local/share/hoofbeat, else the account's home folder from the system. Relative values
// are ignored (the XDG rule: they would follow the current folder). Empty when there is none.
std::optional<std::filesystem::path> defaultDataDir(const char* xdgDataHome, const char* home,
                                                    const char* accountHome);
// The same from this process's environment and account.
std::optional<std::filesystem::path> defaultDataDir();

// Creates the folder and any missing parents, each readable by its owner alone (0700); folders
// that exist keep their mode. Sets ec on failure.
void createPrivateFolders(const std::filesystem::path& dir, std::error_code& ec);

// An exclusive lock on a file in the data folder, held until destroyed (or the process ends, a
// kill included: the system lets go of it).
class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    enum class Result {
        Held,   // this process now holds the folder
        Busy,   // another process holds it
        Failed  // the lock file cannot be made
    };
    // Locks dir (which must exist); on Busy and Failed, error says why in a sentence.
    Result acquire(const std::filesystem::path& dir, std::string* error);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace hoofbeat
