// Loads put off until after the first frame: one a frame, in order, once its file is there, and
// while held only the ones wanted at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/later_loads.hpp"
#include "support/test_world.hpp"

namespace {

using platform::LaterLoads;

// A world with a LaterLoads service, and plain name lists standing for files and wishes. The
// callbacks given to the service capture this, so a Fixture must stay where it was made.
struct Fixture {
    testing_support::TestWorld w;
    LaterLoads& later = w.addService(std::make_unique<LaterLoads>());
    std::vector<std::string> ran;
    // Which files are there, and which things are wanted, by name.
    std::vector<std::string> there, wanted;

    // Queues a load that just notes its name in ran. The file and wish checks look at the lists
    // when called, so a test can change there and wanted after adding.
    void add(const std::string& name, bool ofScene = true) {
        // Copied into the callbacks, since they are called long after add() has returned.
        auto has = [](const std::vector<std::string>& v, const std::string& n) {
            return std::find(v.begin(), v.end(), n) != v.end();
        };
        later.add({name, [this, name, has] { return has(there, name); },
                   [this, name] { ran.push_back(name); }, [this, name, has] { return has(wanted, name); },
                   ofScene});
    }
};

TEST(LaterLoads, RunOneAFrameInOrderOnceTheirFilesAreThere) {
    Fixture f;
    for (const char* name : {"a", "b", "c"}) f.add(name);
    f.there = {"a", "c"};
    f.w.step(1);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));
    // b is next in the queue but its file is missing, so this frame goes to c and b keeps waiting.
    f.w.step(1);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "c"})) << "a file not there does not hold up the next";
    f.w.step(3);
    EXPECT_EQ(f.later.waiting(), (std::vector<std::string>{"b"}));
    f.there.push_back("b");
    f.w.step(1);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(f.later.waitingCount(), 0u);
    EXPECT_EQ(f.later.done(), 3u);
}

// Being wanted gets a load past the hold but not past a missing file: held, wanted and not there
// still does not run.
TEST(LaterLoads, WhileHeldOnlyWhatIsWantedNowRuns) {
    struct Case {
        bool held, wanted, there;
        bool runs;
    };
    const Case cases[] = {
        {false, false, true, true}, {true, false, true, false},  {true, true, true, true},
        {true, true, false, false}, {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "held " << c.held << ", wanted " << c.wanted << ", there " << c.there);
        Fixture f;
        f.add("night");
        f.later.hold(c.held);
        if (c.wanted) f.wanted = {"night"};
        if (c.there) f.there = {"night"};
        f.w.step(2);
        EXPECT_EQ(f.ran.size(), c.runs ? 1u : 0u);
        // With the hold off and the file there, a load that has not run does so now, and one that
        // already ran must not run again; either way the total is 1.
        f.later.hold(false);
        f.there = {"night"};
        f.w.step(1);
        EXPECT_EQ(f.ran.size(), 1u) << "released, it runs once";
    }
}

TEST(LaterLoads, ASceneLoadDropsTheScenesLoadsAndKeepsTheOthers) {
    Fixture f;
    f.w.registerScene("s", [](platform::World&) {});
    f.w.loadScene("s");
    f.w.step(1);
    // Neither file is ever marked as there, so a name gone from waiting() was dropped by the scene
    // load, not run.
    f.add("texture");
    f.add("music", false);
    f.w.loadScene("s");
    f.w.step(1);
    EXPECT_EQ(f.later.waiting(), (std::vector<std::string>{"music"}));
}

}  // namespace
