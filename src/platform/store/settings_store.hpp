// The settings kept between launches: integers by key, in one SQLite file. A set stays in memory
// until the next save; a save writes every changed key in one fully synced transaction, so a crash
// at any moment loses nothing that was saved.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/database.hpp"

namespace platform {

class Log;

class SettingsStore {
public:
    explicit SettingsStore(Log& log) : log_(log) {}

    enum class OpenResult {
        Opened,     // an existing or new store
        Recovered,  // the file was not a readable store, or had a write-ahead log: moved aside with
                    // its files, a fresh store started
        Failed,     // the file cannot be created, read or written, or is not a file (a FIFO, a
                    // folder, a device, a dangling link) or has one as its journal: left as it was
    };
    // Opens the store at path, or an in-memory one for ":memory:".
    OpenResult open(const std::filesystem::path& path);
    bool isOpen() const { return db_.isOpen(); }
    const std::filesystem::path& path() const { return path_; }
    // Where a damaged file was moved by the last open, if anywhere.
    const std::filesystem::path& movedAside() const { return movedAside_; }

    bool hasKey(std::string_view key) const;
    // The value, or 0 when the key is absent.
    int get(std::string_view key) const;
    void set(std::string_view key, int value);
    // Every key with its value (loaded or set, saved or not), in key order.
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    // Writes every key set since the last save; false (and the keys stay pending, for the next
    // save to try again) on failure.
    bool save();
    // Writes these keys alone, where set since the last save, and leaves every other key pending:
    // for a value the program keeps for itself (the window's place), which must not carry the
    // game's unsaved keys into the file with it. False on failure, as save().
    bool saveOnly(std::span<const std::string_view> keys);
    bool hasUnsavedChanges() const { return !dirty_.empty(); }
    // Whether the last save failed.
    bool savesFailing() const { return failing_; }
    // True once after saves start failing, for whoever tells the player; once a session, as
    // saves that keep failing are logged each time.
    bool takeFailureNotice();
    // A copy of the file kept elsewhere (the page's IndexedDB) could not be brought up to date:
    // logged, and told to the player as a failed save is, since a reload would lose the saves.
    void noteCopyFailed(const std::string& why);

    // The connection, for pieces that keep tables of their own in the same file.
    Database& database() { return db_; }
    Log& log() { return log_; }

private:
    // Foreign: a store in write-ahead-log mode, or with a log beside it, moved aside as damage is.
    enum class Check { Good, Damaged, Foreign, Unusable };
    // Damage SQLite itself would not report, or would report as an unsupported file.
    Check checkHeader();
    // Creates the file, readable by its owner alone, when nothing has its name; empty, or why not.
    std::string createPrivate();
    Check prepare();
    // A save that is rolled back: a store that opens but cannot take saves is refused at open.
    bool trialSave();
    // What the connection's last error says of the file: damage, or a failure of another kind.
    // Keeps the error's text, which the next statement to finish would reset.
    Check lastFailure();
    // Logs why the open failed and closes the connection.
    OpenResult fail(const std::string& why);
    OpenResult cannotSave();
    OpenResult opened(OpenResult result);
    // Writes these pending keys in one transaction; false on failure with the reason kept.
    bool write(const std::vector<std::string>& keys);
    // A save of these keys: written, or logged and kept pending.
    bool saveKeys(const std::vector<std::string>& keys);
    bool load();
    // Empty when the file was moved aside with its journal and logs, else why not.
    std::string moveAside(bool foreign);

    Log& log_;
    Database db_;
    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    std::map<std::string, int, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    std::string failure_;
    bool createdFile_ = false;
    bool failing_ = false;
    bool noticePending_ = false;
    bool noticeGiven_ = false;
};

}  // namespace platform
