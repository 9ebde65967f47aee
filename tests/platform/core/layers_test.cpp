// The source tree's layers, as the README states them, read from every #include line under src/:
// a folder includes only itself and the folders below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder and the folders it may include (besides itself). The engine: app lowest, store on
// app, core on both; display needs nothing; the backends on core; input joins display's event
// source (never render); ui draws with render and hears input; services show their panels with
// ui. The game's folders each include only the engine and those below them.
const std::map<std::string, std::set<std::string>>& ladder() {
    static const std::map<std::string, std::set<std::string>> rules = [] {
        const std::set<std::string> base = {"platform/app", "platform/store", "platform/core"};
        auto with = [](std::set<std::string> s, std::initializer_list<const char*> more) {
            for (const char* m : more) s.insert(m);
            return s;
        };
        std::map<std::string, std::set<std::string>> r;
        r["platform/app"] = {};
        r["platform/store"] = {"platform/app"};
        r["platform/core"] = {"platform/app", "platform/store"};
        r["platform/display"] = {};
        r["platform/audio"] = base;
        r["platform/physics"] = base;
        r["platform/input"] = with(base, {"platform/display"});
        r["platform/render"] = with(base, {"platform/display"});
        r["platform/ui"] = with(base, {"platform/display", "platform/render", "platform/input"});
        r["platform/services"] = with(r["platform/ui"], {"platform/ui"});
        std::set<std::string> engine;
        for (const auto& [folder, below] : r) engine.insert(folder);
        r["assets"] = {};
        r["common"] = engine;
        r["track"] = with(engine, {"common"});
        r["presentation"] = with(engine, {"common"});
        r["run"] = with(r["track"], {"track", "presentation"});
        r["runner"] = with(r["run"], {"run"});
        r["menu"] = with(r["runner"], {"runner"});
        r["scene"] = with(r["menu"], {"menu"});
        r["program"] = with(r["scene"], {"scene"});
        r["main.cpp"] = with(r["program"], {"program", "assets"});
        // The other program, hoofbeat-server, checks runs by replaying them with the game's pieces.
        r["server"] = with(r["program"], {"program"});
        return r;
    }();
    return rules;
}

// The folder a path under src/ (or an include's path) belongs to.
std::string folderOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return path;
    const std::string top = path.substr(0, slash);
    if (top != "platform") return top;
    const auto next = path.find('/', slash + 1);
    return next == std::string::npos ? path : path.substr(0, next);
}

// Every include under src that breaks the ladder, as "file:line includes path"; counts the files.
std::vector<std::string> breaksUnder(const fs::path& src, int* files = nullptr) {
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> breaks;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::string from = folderOf(rel);
        const auto rule = ladder().find(from);
        if (rule == ladder().end()) {
            breaks.push_back(rel + ": a folder the layers do not name (" + from + ")");
            continue;
        }
        if (files) ++*files;
        std::ifstream in(entry.path());
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            if (target.find('/') == std::string::npos) continue;  // beside the file itself
            const std::string to = folderOf(target);
            if (to == from || rule->second.count(to)) continue;
            breaks.push_back(rel + ":" + std::to_string(lineNumber) + " includes " + target);
        }
    }
    return breaks;
}

TEST(Layers, NoIncludeUnderSrcReachesAFolderAboveItsOwn) {
    const fs::path src = fs::path(HOOFBEAT_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src));
    int files = 0;
    for (const std::string& b : breaksUnder(src, &files)) ADD_FAILURE() << b;
    EXPECT_GT(files, 100);
}

TEST(Layers, AnIncludeRunningUpwardOrSidewaysIsCaught) {
    const fs::path src =
        fs::temp_directory_path() /
        ("hoofbeat-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(src);
    struct File {
        const char* path;
        const char* text;
    };
    const File files[] = {
        {"track/fine.cpp", "#include \"track/fine.hpp\"\n#include \"common/look.hpp\"\n#include <vector>\n"},
        {"track/up.cpp", "#include \"platform/core/world.hpp\"\n  #  include \"run/game.hpp\"\n"},
        {"platform/input/input.cpp", "#include \"platform/render/window.hpp\"\n"},
        {"common/x.hpp", "#include \"platform/ui/label.hpp\"\n"},
    };
    for (const File& f : files) {
        fs::create_directories((src / f.path).parent_path());
        std::ofstream(src / f.path) << f.text;
    }
    std::vector<std::string> breaks = breaksUnder(src);
    std::sort(breaks.begin(), breaks.end());
    const std::vector<std::string> expected = {
        "platform/input/input.cpp:1 includes platform/render/window.hpp",
        "track/up.cpp:2 includes run/game.hpp"};
    EXPECT_EQ(breaks, expected);
    fs::remove_all(src);
}

TEST(Layers, NoTwoFoldersMayIncludeEachOther) {
    for (const auto& [folder, below] : ladder())
        for (const std::string& other : below) {
            const auto back = ladder().find(other);
            ASSERT_NE(back, ladder().end()) << other;
            EXPECT_FALSE(back->second.count(folder)) << folder << " and " << other;
        }
}

}  // namespace
