// The program run with extreme and malformed command lines and data folders, and with no display:
// each ends with a clear line and its documented exit status (2 for a bad argument or data
// folder, 1 for a file it cannot write, 3 for a window with no display), never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "program/data_folder.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    // Shell words after the program; {dir} is a fresh folder of the case's own.
    std::string args;
    int status;
    const char* says;
    // Shell lines run before the program (limits, traps).
    std::string before = "";
    // What it needs that the browser build's tests under node lack (they skip it there).
    const char* browserLacks = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Outcome {
    int status = -1;
    std::string output;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

#if defined(__EMSCRIPTEN__)
// The browser build has no popen: under node the shell is started through node's own
// child_process, reading its output from a pipe as popen does (a file would fall under the
// cases' own file size limits), and the output is kept in `outputFile`. Gives the shell's exit
// status (128 + a signal).
EM_JS(int, runShellUnderNode, (const char* command, const char* outputFile), {
    const run = function() {
        try {
            return {status : 0, out : require('child_process').execSync(UTF8ToString(command))};
        } catch (e) {
            const signal = require('os').constants.signals[e.signal] || 0;
            return {status : typeof e.status == 'number' ? e.status : 128 + signal, out : e.stdout || ""};
        }
    };
    const result = run();
    require('fs').writeFileSync(UTF8ToString(outputFile), result.out);
    return result.status;
});
#endif

Outcome run(const Case& c, const fs::path& dir) {
    const std::string args = replaceAll(c.args, "{dir}", dir.string());
    // timeout: a hang fails the case instead of the whole run.
    const std::string script = c.before + " exec timeout 120 " + HOOFBEAT_PROGRAM + " " + args;
    const std::string shell =
        "cd '" + dir.string() + "' && sh -c \"" + replaceAll(script, "\"", "\\\"") + "\"";
    Outcome out;
    const std::string command = shell + " 2>&1";
#if defined(__EMSCRIPTEN__)
    const fs::path captured = dir / "program-output.txt";
    out.status = runShellUnderNode(command.c_str(), captured.c_str());
    std::ifstream in(captured, std::ios::binary);
    out.output.assign(std::istreambuf_iterator<char>(in), {});
#else
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.output.append(buffer, n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    return out;
}

class BadCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(BadCommandLine, EndsWithAClearLineAndItsStatus) {
    const Case& c = GetParam();
    if (c.browserLacks) SKIP_IN_BROWSER_BUILD(c.browserLacks);
    const fs::path dir = testing_support::freshTempDir(std::string("command-line-") + c.name);
    std::ofstream(dir / "a-file") << "not a folder";
    const Outcome out = run(c, dir);
    EXPECT_EQ(out.status, c.status) << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("runtime error"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("Sanitizer"), std::string::npos) << out.output;
    fs::remove_all(dir);
}

const std::string longName(5000, 'x');
// A write past one block fails as on a full disk (the signal ignored, so the write says so).
const std::string fullDisk = "trap '' XFSZ; ulimit -f 1;";
const std::string noRoom = "trap '' XFSZ; ulimit -f 0;";
// No display at all, nor a video driver asked for by name (the tests' own offscreen one).
const std::string noDisplay = "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER;";
using testing_support::noDisplayUnderNode;
const char* const noFork = "no fork in WebAssembly, so no simulation workers";
const char* const noFifo = "node's file system opens a FIFO as a file";
const char* const noDevFull = "node's file system writes to /dev/full as to a file";
// A one-frame recording r.rec in the case's folder, made by the program itself.
const std::string recordOneFrame =
    std::string("TMPDIR=. ") + HOOFBEAT_PROGRAM + " --headless --frames 1 --record r.rec >/dev/null 2>&1;";

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    ::testing::Values(
        Case{"HugeFrames", "--headless --frames 1e99", 2, "wants a number"},
        Case{"NegativeFrames", "--headless --frames -5", 2, "wants a number"},
        Case{"NanFrames", "--headless --frames nan", 2, "wants a number"},
        Case{"EmptyFrames", "--headless --frames ''", 2, "wants a number"},
        Case{"InfiniteSeconds", "--headless --seconds inf", 2, "wants a number"},
        Case{"NegativeSeed", "--headless --seed -1", 2, "wants a whole number"},
        Case{"DailyNotADate", "--headless --daily 2027-02-30", 2, "--daily wants a date"},
        Case{"DailyInAnotherSpelling", "--headless --daily 4/1/2027", 2, "--daily wants a date"},
        Case{"DailyBesideASeed", "--headless --daily 2027-01-04 --seed 3", 2, "excludes"},
        Case{"EmptySeed", "--headless --seed ''", 2, "wants a whole number"},
        Case{"SeedPast64Bits", "--headless --seed 18446744073709551616", 2, "wants a whole number"},
        Case{"SeedInExponents", "--headless --seed 1e3", 2, "wants a whole number"},
        Case{"LargestSeed", "--headless --frames 1 --seed 18446744073709551615", 0, "18446744073709551615"},
        Case{"FlagWithFalse", "--headless=false", 2, "headless"},
        Case{"ZeroSize", "--headless --frames 1 --size 0x0", 2, "--size wants"},
        Case{"NegativeSize", "--headless --frames 1 --size -1x5", 2, "--size wants"},
        // A frame of a sane cost: 16384x16384 took 3.4 GB and 82 s.
        Case{"SizePastASide", "--headless --frames 1 --size 16385x10", 2, "--size wants"},
        Case{"ScreenshotPastThePixelCap", "--screenshot {dir}/s.png --frames 1 --size 16384x16384", 2,
             "more than the 33177600 pixels (7680x4320)"},
        Case{"HeadlessPastThePixelCap", "--headless --frames 1 --size 7681x4320", 2,
             "more than the 33177600 pixels"},
        Case{"UnknownFlag", "--headless --gallop", 2, "--gallop"},
        // The usage line is made from the options the parser knows: none is left out of it.
        Case{"UsageNamesEveryOption", "--gallop", 2, "[--daily YYYY-MM-DD] [--ghost FILE]"},
        Case{"UnknownLogLevel", "--headless --frames 1 --log-level loud", 2, "--log-level"},
        Case{"NoTapInterval", "--headless --tap-every 0", 2, "tap-every"},
        Case{"FramesAndSeconds", "--headless --frames 1 --seconds 1", 2, "excludes"},
        Case{"EmptyScreenshot", "--screenshot ''", 2, "wants a file name"},
        Case{"EmptyDataFolder", "--headless --data-dir ''", 2, "wants a folder"},
        Case{"VeryLongDataFolder", "--headless --frames 1 --data-dir {dir}/" + longName, 2,
             "cannot create the data folder"},
        Case{"DataFolderIsAFile", "--headless --frames 1 --data-dir {dir}/a-file", 2,
             "cannot create the data folder"},
        Case{"MissingRecording", "--headless --replay {dir}/none.rec", 2, "cannot replay"},
        // Only a regular file is a recording, and no more than its limit is read of one.
        Case{"ReplayOfAnEndlessDevice", "--headless --replay /dev/zero", 2, "not a regular file"},
        Case{"ReplayOfAFifo", "--headless --replay {dir}/rec.fifo", 2, "not a regular file",
             "mkfifo rec.fifo;", noFifo},
        Case{"ReplayOfAFolder", "--headless --replay {dir}", 2, "cannot replay"},
        Case{"ReplayJustOverTheLimit", "--headless --replay {dir}/big.rec", 2, "larger than 64 MB",
             "truncate -s 67108865 big.rec;"},
        // A few bytes claiming 77 hours of frames.
        Case{"ReplayOfMoreThanADay", "--headless --replay {dir}/r.rec", 2,
             "more game time than a recording holds",
             recordOneFrame +
                 " sed -i 's/^frames 1000$/frames 1000 16777215/; s/^end 1$/end 16777215/' r.rec;"},
        Case{"RecordingTooLongAskedFor", "--headless --seconds 86401 --record {dir}/r.rec", 2,
             "a recording holds at most"},
        // A recording that cannot be written is a failure, as a screenshot is.
        Case{"RecordingToAFullDevice", "--headless --frames 1 --record /dev/full", 1,
             "could not be written in full", "", noDevFull},
        Case{"FullDiskAtTheFirstSave", "--headless --frames 1 --data-dir {dir}/data", 2, "cannot", noRoom},
        Case{"FullDiskForAScreenshot", "--screenshot {dir}/shot.png --frames 1 --size 64x64", 1,
             "cannot write", fullDisk, noDisplayUnderNode},
        Case{"AWindowWithNoDisplay", "--frames 1 --data-dir {dir}/data", 3, "no display to open a window on",
             noDisplay},
        Case{"AWindowOnADisplayThatDoesNotAnswer", "--frames 1 --data-dir {dir}/data", 3,
             "no display to open a window on", noDisplay + " DISPLAY=:4173; export DISPLAY;"},
        Case{"AScreenshotWithNoDisplay", "--screenshot {dir}/shot.png --frames 1 --size 64x64", 0, "",
             noDisplay, noDisplayUnderNode},
        Case{"HeadlessWithNoDisplay", "--headless --frames 1", 0, "\"frames\":1", noDisplay},
        Case{"ASimulationWithNoDisplay", "--simulate 1 --seconds 1 --jobs 1 --report {dir}/r.html", 0,
             "\"seed\":1", noDisplay, noFork}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts that must leave the data folder as they found it: each ends with its status and reason,
// the settings are the bytes they were (or still none), and no lock is left behind where none was.
struct KeptFolderCase {
    const char* name;
    std::string args;  // the data folder is {dir}/data
    int status;
    const char* says;
    std::string before = "";  // shell lines run before the program
    // The settings file's bytes before the start; none when null.
    const char* settings = nullptr;
    // Another hoofbeat holds the folder's lock throughout.
    bool heldByAnother = false;
    // No lock file may be left in the folder.
    bool noLockLeft = false;
    const char* browserLacks = nullptr;
};

void PrintTo(const KeptFolderCase& c, std::ostream* os) { *os << c.name; }

class KeptFolder : public ::testing::TestWithParam<KeptFolderCase> {};

TEST_P(KeptFolder, EndsWithItsStatusAndLeavesTheFolderAsItWas) {
    const KeptFolderCase& c = GetParam();
    if (c.browserLacks) SKIP_IN_BROWSER_BUILD(c.browserLacks);
    const fs::path dir = testing_support::freshTempDir(std::string("command-line-kept-") + c.name);
    const fs::path data = dir / "data";
    hoofbeat::DataFolderLock held;
    if (c.heldByAnother) {
        fs::create_directories(data);
        std::string why;
        ASSERT_EQ(held.acquire(data, &why), hoofbeat::DataFolderLock::Result::Held) << why;
    }
    if (c.settings) {
        fs::create_directories(data);
        std::ofstream(data / "settings.db", std::ios::binary) << c.settings;
    }
    const Outcome out = run({c.name, c.args, c.status, "", c.before}, dir);
    EXPECT_EQ(out.status, c.status) << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    if (c.settings) {
        std::ifstream in(data / "settings.db", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.settings);
    } else {
        EXPECT_FALSE(fs::exists(data / "settings.db")) << out.output;
    }
    if (c.noLockLeft) {
        EXPECT_FALSE(fs::exists(data / "hoofbeat.lock"));
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptFolder,
    ::testing::Values(
        // A second instance on a data folder in use says so and leaves.
        KeptFolderCase{"ASecondInstanceOnAFolderInUse", "--headless --frames 1 --data-dir {dir}/data", 2,
                       "another hoofbeat is already using the data folder", "", nullptr, true, false,
                       "file locks lock nothing in WebAssembly (a page is one process)"},
        // A window asked for with no display to show it leaves before it reads or writes a setting.
        KeptFolderCase{"AWindowWithNoDisplay", "--data-dir {dir}/data", 3, "", noDisplay,
                       "settings the game saved", false, true},
        // A full disk leaves no empty settings file.
        KeptFolderCase{"AFullDisk", "--headless --frames 1 --data-dir {dir}/data", 2, "", noRoom}),
    [](const auto& info) { return std::string(info.param.name); });

// Something other than a file where the store, its journal or the lock should be: every start
// ends within the run's time limit with status 2 and the reason, leaves the thing as it was, and
// makes nothing where a link points.
enum class Thing { Fifo, Socket, Folder, Device, LinkToDevice, DanglingLink, LoopingLink };

struct SpecialCase {
    const char* name;
    const char* file;  // in the data folder
    Thing thing;
    const char* says;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

// Makes the thing at path; false when this machine cannot (a device needs root).
bool make(Thing thing, const fs::path& path, const fs::path& outside) {
    switch (thing) {
        case Thing::Fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case Thing::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = path.string();
            if (fd < 0 || name.size() >= sizeof address.sun_path) return false;
            name.copy(address.sun_path, name.size());
            const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);  // the socket file stays
            return bound;
        }
        case Thing::Folder:
            return fs::create_directory(path);
        case Thing::Device:
            return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // another /dev/null
        case Thing::LinkToDevice:
            return ::symlink("/dev/null", path.c_str()) == 0;
        case Thing::DanglingLink:
            return ::symlink(outside.c_str(), path.c_str()) == 0;
        case Thing::LoopingLink:
            return ::symlink(path.filename().c_str(), path.c_str()) == 0;
    }
    return false;
}

class SpecialFile : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialFile, EndsWithStatus2AndTheReasonAndLeavesItAsItWas) {
    SKIP_IN_BROWSER_BUILD("the page keeps its store in IndexedDB, where there are no special files");
    const SpecialCase& c = GetParam();
    const fs::path dir = testing_support::freshTempDir(std::string("special-") + c.name);
    fs::create_directory(dir / "data");
    const fs::path path = dir / "data" / c.file;
    const fs::path outside = dir / "outside";
    if (!make(c.thing, path, outside)) GTEST_SKIP() << "cannot make it here (a device needs root)";
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const Outcome out = run({c.name, "--headless --frames 2 --data-dir {dir}/data", 2, ""}, dir);
    EXPECT_EQ(out.status, 2) << out.output;  // 124 is the time limit: a hang
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0) << "it was removed";
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "something was made where a link points";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialFile,
    ::testing::Values(
        SpecialCase{"StoreFifo", "settings.db", Thing::Fifo, "settings.db: it is a FIFO, not a file"},
        SpecialCase{"StoreSocket", "settings.db", Thing::Socket, "it is a socket, not a file"},
        SpecialCase{"StoreFolder", "settings.db", Thing::Folder, "it is a folder, not a file"},
        SpecialCase{"StoreDevice", "settings.db", Thing::Device, "it is a character device, not a file"},
        SpecialCase{"StoreLinkToDevice", "settings.db", Thing::LinkToDevice, "it is a character device"},
        SpecialCase{"StoreDanglingLink", "settings.db", Thing::DanglingLink, "a symbolic link to nothing"},
        SpecialCase{"StoreLoopingLink", "settings.db", Thing::LoopingLink, "a symbolic link that loops"},
        SpecialCase{"JournalFifo", "settings.db-journal", Thing::Fifo, "journal"},
        SpecialCase{"JournalSocket", "settings.db-journal", Thing::Socket, "it is a socket, not a journal"},
        SpecialCase{"JournalFolder", "settings.db-journal", Thing::Folder, "it is a folder, not a journal"},
        SpecialCase{"JournalDevice", "settings.db-journal", Thing::Device,
                    "a character device, not a journal"},
        SpecialCase{"JournalLinkToDevice", "settings.db-journal", Thing::LinkToDevice,
                    "a symbolic link, not a journal"},
        SpecialCase{"JournalDanglingLink", "settings.db-journal", Thing::DanglingLink,
                    "a symbolic link, not a journal"},
        SpecialCase{"JournalLoopingLink", "settings.db-journal", Thing::LoopingLink,
                    "a symbolic link, not a journal"},
        SpecialCase{"LockFifo", "hoofbeat.lock", Thing::Fifo, "hoofbeat.lock is a FIFO, not a file"},
        SpecialCase{"LockSocket", "hoofbeat.lock", Thing::Socket, "hoofbeat.lock"},
        SpecialCase{"LockFolder", "hoofbeat.lock", Thing::Folder, "hoofbeat.lock is a folder, not a file"},
        SpecialCase{"LockDevice", "hoofbeat.lock", Thing::Device, "hoofbeat.lock is a device, not a file"},
        SpecialCase{"LockLinkToDevice", "hoofbeat.lock", Thing::LinkToDevice,
                    "a symbolic link, which hoofbeat does not follow"},
        SpecialCase{"LockDanglingLink", "hoofbeat.lock", Thing::DanglingLink,
                    "a symbolic link, which hoofbeat does not follow"},
        SpecialCase{"LockLoopingLink", "hoofbeat.lock", Thing::LoopingLink,
                    "a symbolic link, which hoofbeat does not follow"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A store in write-ahead-log mode, or any -wal or -shm file beside the store: the game never
// writes one, so the store and its files are moved aside whole, byte for byte (never merged into
// a fresh store, never deleted), with the warning, and a fresh store starts.
struct LogCase {
    const char* name;
    std::string before;  // shell lines in the data folder; a store of coins 6565 is at ../good.db
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class ForeignLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(ForeignLog, MovesTheStoreAsideWholeWithTheWarning) {
    SKIP_IN_BROWSER_BUILD("the page keeps its store in IndexedDB, which SQLite reaches through a plain file");
    const LogCase& c = GetParam();
    const fs::path dir = testing_support::freshTempDir(std::string("foreign-log-") + c.name);
    Outcome made = run({"good", "--headless --frames 1 --data-dir {dir}/seed", 0, ""}, dir);
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_EQ(std::system(
                  ("cd '" + dir.string() + "' && cp seed/settings.db good.db && sqlite3 good.db " +
                   "\"INSERT OR REPLACE INTO settings VALUES ('Coins', 6565)\" && mkdir data && cd data && " +
                   c.before)
                      .c_str()),
              0);
    const auto before = filesIn(dir / "data");
    const Outcome out = run({c.name, "--headless --frames 2 --data-dir {dir}/data", 0, ""}, dir);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("write-ahead-log mode or had a -wal or -shm file beside it"), std::string::npos)
        << out.output;
    const auto after = filesIn(dir / "data");
    // settings.db-wal goes to settings.db.damaged-<time>-wal, and so on, its bytes as they were.
    const auto movedAs = [](const std::string& afterName, const std::string& suffix) {
        if (!afterName.starts_with("settings.db.damaged-") || !afterName.ends_with(suffix)) return false;
        const std::string stamp = afterName.substr(0, afterName.size() - suffix.size()).substr(20);
        return stamp.find_first_not_of("0123456789-") == std::string::npos;
    };
    for (const auto& [name, bytes] : before) {
        const std::string suffix = name.substr(std::string("settings.db").size());
        bool kept = false;
        for (const auto& [afterName, afterBytes] : after)
            kept = kept || (movedAs(afterName, suffix) && afterBytes == bytes);
        EXPECT_TRUE(kept) << name << " was not moved aside whole";
        if (name != "settings.db") {
            EXPECT_EQ(after.count(name), 0u) << name << " was left beside the fresh store";
        }
    }
    EXPECT_EQ(out.output.find("\"coins\":22"), std::string::npos) << out.output;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignLog,
    ::testing::Values(
        LogCase{"AStoreInWalMode",
                "cp ../good.db settings.db && sqlite3 settings.db 'PRAGMA journal_mode=WAL' >/dev/null"},
        // Another database's log, taken while its writer still held it open.
        LogCase{"AWalStoreWithAnothersLog",
                "cp ../good.db settings.db && sqlite3 settings.db 'PRAGMA journal_mode=WAL' >/dev/null && "
                "sqlite3 ../other.db 'PRAGMA journal_mode=WAL' 'CREATE TABLE settings (key TEXT PRIMARY KEY, "
                "value "
                "INTEGER)' \"INSERT INTO settings VALUES ('Coins', 22)\" '.shell cp ../other.db-wal "
                "settings.db-wal' "
                ">/dev/null"},
        LogCase{"AGarbageLogBesideAGoodStore",
                "cp ../good.db settings.db && head -c 5000 /dev/urandom >settings.db-wal"},
        LogCase{"AGarbageIndexBesideAGoodStore",
                "cp ../good.db settings.db && head -c 5000 /dev/urandom >settings.db-shm"},
        LogCase{"ALogWithoutAStore", "head -c 5000 /dev/urandom >settings.db-wal"}),
    [](const auto& info) { return std::string(info.param.name); });

// A data folder the program makes, and the files in it, are the player's alone; a folder that
// was there keeps its mode.
TEST(DataFolderModes, ANewFolderIs0700AndItsFiles0600AndAnOldFolderKeepsItsMode) {
    SKIP_IN_BROWSER_BUILD("the page's files live in IndexedDB, without modes");
    const fs::path dir = testing_support::freshTempDir("data-folder-modes");
    ::umask(022);
    fs::create_directory(dir / "old");
    fs::permissions(dir / "old", fs::perms(0755));
    for (const char* folder : {"new/a/b", "old"}) {
        const Outcome out =
            run({"modes", std::string("--headless --frames 1 --data-dir {dir}/") + folder, 0, ""}, dir);
        EXPECT_EQ(out.status, 0) << out.output;
    }
    const auto mode = [&](const char* name) { return fs::status(dir / name).permissions() & fs::perms::all; };
    EXPECT_EQ(mode("new"), fs::perms(0700));
    EXPECT_EQ(mode("new/a/b"), fs::perms(0700));
    EXPECT_EQ(mode("new/a/b/settings.db"), fs::perms(0600));
    EXPECT_EQ(mode("new/a/b/hoofbeat.lock"), fs::perms(0600));
    EXPECT_EQ(mode("old"), fs::perms(0755));
    EXPECT_EQ(mode("old/settings.db"), fs::perms(0600));
    fs::remove_all(dir);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The log's lines on stderr without their time: "hoofbeat LEVEL: text".
std::vector<std::string> logLinesOf(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : linesOf(text))
        out.push_back(line.substr(std::min(line.size(), line.find(' ') + 1)));
    return out;
}

// What the rewarded and restart videos log as they go: the lines a player's script keeps seeing.
bool isAVideosLine(const std::string& line) {
    for (const char* text : {"watchAd", "watchAd2", "Ready", "NOT Ready", "HandleShowResult",
                             "Video was skipped.", "Video completed. User rewarded credits."})
        for (const char* level : {"hoofbeat info: ", "hoofbeat warning: "})
            if (line == level + std::string(text)) return true;
    return false;
}

int levelOf(const std::string& line) {
    const char* const levels[] = {
        "hoofbeat debug: ", "hoofbeat info: ", "hoofbeat warning: ", "hoofbeat error: "};
    for (int i = 0; i < 4; ++i)
        if (line.rfind(levels[i], 0) == 0) return i;
    return -1;
}

// The run's stderr at a level, and its JSON line.
std::pair<std::string, std::string> stderrOf(const std::string& args, const char* name) {
    const fs::path dir = testing_support::freshTempDir(std::string("log-level-") + name);
    const Outcome out = run({name, args + " >{dir}/out.json 2>{dir}/err.txt", 0, ""}, dir);
    EXPECT_EQ(out.status, 0) << name << ": " << out.output;
    std::pair<std::string, std::string> got{readFile(dir / "err.txt"), readFile(dir / "out.json")};
    fs::remove_all(dir);
    return got;
}

// A script that runs the program a thousand times reads only what matters on stderr: at the
// default level the game services' own steps stay out and the videos' lines stay in.
TEST(LogLevel, ByDefaultAHeadlessRunWritesNothingButTheVideosLines) {
    const auto [err, json] = stderrOf("--headless --seconds 60 --seed 3", "default");
    for (const std::string& line : logLinesOf(err)) EXPECT_TRUE(isAVideosLine(line)) << line;
    EXPECT_NE(json.find("\"errors\":0,"), std::string::npos) << json;
}

// Each level lets through exactly the lines at or above it of what the run logs: compared with
// the same run at debug level, so the test holds whatever the run meets. Seed 3's bot ends its
// first run at about 80 s, so the run restarts and logs the restart video's lines.
TEST(LogLevel, EachLevelLetsThroughTheLinesAtOrAboveIt) {
    const std::string args = "--headless --seconds 120 --seed 3 --bot";
    const std::vector<std::string> all = logLinesOf(stderrOf(args + " --log-level debug", "debug").first);
    EXPECT_NE(std::find(all.begin(), all.end(), "hoofbeat debug: game services: sign-in ended: success"),
              all.end());
    struct Level {
        const char* option;
        int least;
    };
    for (const Level level : {Level{"", 1}, Level{"--log-level info", 1}, Level{"--log-level warn", 2},
                              Level{"--log-level error", 3}}) {
        std::vector<std::string> expected;
        for (const std::string& line : all)
            if (levelOf(line) >= level.least) expected.push_back(line);
        const std::vector<std::string> got = logLinesOf(stderrOf(args + " " + level.option, "level").first);
        EXPECT_EQ(got, expected) << "at " << level.option;
        if (level.least == 1) {
            for (const std::string& line : got) EXPECT_TRUE(isAVideosLine(line)) << line;
        }
    }
}

// SIGINT or SIGTERM in the middle of a headless run or a simulation: the run ends at the end of
// its frame and still prints its JSON line (a simulation the lines of the runs that finished, and
// its report), with the status shells expect of the signal. A signal that killed the program
// would give the same status and no line.
struct SignalCase {
    const char* name;
    std::string args;
    const char* signal;
    int status;
    const char* says;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class StopSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignal, EndsTheRunWithItsLineAndTheSignalsStatus) {
    SKIP_IN_BROWSER_BUILD("node's process takes the signals of a program under it");
    const SignalCase& c = GetParam();
    const fs::path dir = testing_support::freshTempDir(std::string("signal-") + c.name);
    // Two seconds in, the signal reaches the program (timeout passes it on to its command).
    const std::string before = std::string("(sleep 2; kill -") + c.signal + " \\$\\$) & ";
    const Outcome out = run({c.name, c.args, c.status, "", before}, dir);
    EXPECT_EQ(out.status, c.status) << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("failed"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("Sanitizer"), std::string::npos) << out.output;
    if (fs::exists(dir / "r.rec")) {
        // A recording of the run ends where the run did, whole: it replays.
        const Outcome replay = run({"replay", "--headless --replay {dir}/r.rec", 0, ""}, dir);
        EXPECT_EQ(replay.status, 0) << replay.output;
        EXPECT_EQ(replay.output.find("unlike its recording"), std::string::npos) << replay.output;
    }
    if (c.args.find("--report") != std::string::npos) {
        EXPECT_TRUE(fs::exists(dir / "r.html"));
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopSignal,
    ::testing::Values(
        SignalCase{"HeadlessInterrupted", "--headless --frames 100000000", "INT", 130, "{\"frames\":"},
        SignalCase{"HeadlessTerminated", "--headless --frames 100000000 --bot", "TERM", 143, "{\"frames\":"},
        // The recording is whole: it ends where the run did.
        SignalCase{"ARecordedRunInterrupted", "--headless --frames 5000000 --record {dir}/r.rec", "INT", 130,
                   "{\"frames\":"},
        SignalCase{"ASimulationInterrupted", "--simulate 100000 --seconds 1 --jobs 2 --report {dir}/r.html",
                   "INT", 130, "\"seed\":1,\"errors\""},
        SignalCase{"ASimulationTerminated", "--simulate 100000 --seconds 1 --jobs 2 --report {dir}/r.html",
                   "TERM", 143, "stopped by signal 15 after"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
