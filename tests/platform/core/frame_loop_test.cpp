/*
 * Drives a TestWorld frame by frame and checks which hooks run, in what order and how often. Small
 * components and services either append names to a journal vector or count their calls; a test
 * then advances the world with step() or run() and compares the result with the exact list or
 * number it expects. Where physics matters, frames last 0.02 s, the length of one fixed step, so a
 * frame holds one fixedUpdate and the counts line up. The tests go from component set-up, time and
 * posted callbacks to services, changes made in the middle of a pass, and overrides that call
 * their base.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "support/test_world.hpp"

using namespace platform;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {
// Records the stage that runs each hook: a routine, a tween callback and the hooks.
class StageProbe : public Component {
public:
    // Holds the test's vector by reference, so hooks, routine and tween message all land in one
    // list and their relative order can be compared.
    explicit StageProbe(std::vector<std::string>& j) : journal(j) {}
    void start() override { journal.push_back("start"); }
    void fixedUpdate() override { journal.push_back("fixed"); }
    void update() override {
        journal.push_back("update");
        // Schedules on the first update alone, so what the second frame adds to the journal is
        // work begun a frame earlier.
        if (!scheduled) {
            scheduled = true;
            startRoutine("R", 0.0f, KeepEarliest, [this] { journal.push_back("routine"); });
            TweenOptions opt;
            // Far shorter than a 0.02 s frame, so the tween is over the first time it is advanced.
            opt.time = 0.001f;
            // The tween's end reaches the journal as a message: "done" is sent to this object and
            // onMessage() below notes it.
            opt.target = &object();
            opt.message = "done";
            world().tweens().scaleFrom(object(), 2, 2, opt);
        }
    }
    void lateUpdate() override { journal.push_back("late"); }
    bool onMessage(std::string_view m, float) override {
        journal.push_back(std::string(m));
        return true;
    }
    std::vector<std::string>& journal;
    bool scheduled = false;
};
}  // namespace

TEST(FrameLoop, SetUpOnceBeforeTheFirstFrameThenStagesInOrder) {
    TestWorld w;
    std::vector<std::string> j;
    w.createObject("probe").add<StageProbe>(j);
    w.step(1, 0.02f);  // exactly one physics step
    w.step(1, 0.02f);
    // The zero-delay routine and the tween are both begun in frame 1's update, yet neither shows
    // there. In frame 2 they come after update and before late, so lateUpdate() already sees their
    // effects.
    const std::vector<std::string> expected = {"start", "fixed",  "update",  "late",  // frame 1
                                               "fixed", "update", "routine", "done",
                                               "late"};  // frame 2: routine, then tween end
    EXPECT_EQ(j, expected);
}

TEST(FrameLoop, ComponentAddedLaterGetsSetUpBeforeItsFirstUpdate) {
    TestWorld w;
    std::vector<std::string> j;
    Object& o = w.createObject("o");
    // Frames pass with the object empty, so the component joins a world that is already running.
    w.step(3);
    o.add<Recorder>(j);
    w.step(1);
    // Must be an ASSERT: the next check reads up to j.begin() + 3, which needs that many entries
    // to exist.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(j.begin(), j.begin() + 3)),
              (std::vector<std::string>{"awake", "enable", "start"}));
    EXPECT_EQ(std::count(j.begin(), j.end(), "start"), 1);
}

TEST(FrameLoop, InactiveOrDisabledComponentsGetNoHooksAndSetUpWaits) {
    TestWorld w;
    std::vector<std::string> j;
    Object& o = w.createObject("o");
    o.setActive(false);
    auto& rec = o.add<Recorder>(j);
    w.step(2);
    // Awake comes even on an inactive object; enable and start wait until the component can run.
    EXPECT_EQ(j, (std::vector<std::string>{"awake"}));
    // The object is activated and the component disabled with no frame in between. Both changes
    // are still journalled, but start is not, since no frame found the component enabled.
    o.setActive(true);
    rec.setEnabled(false);
    w.step(2);
    EXPECT_EQ(j, (std::vector<std::string>{"awake", "enable", "disable"}));
    rec.setEnabled(true);
    w.step(1);
    // Start was held back through all the frames above and comes once, in the same frame as the
    // first update.
    EXPECT_EQ(std::count(j.begin(), j.end(), "start"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "update"), 1);
}

TEST(FrameLoop, PhysicsStepsFollowScaledTimeWithACap) {
    struct Counter : Component {
        int steps = 0;
        float dt = 0;
        void fixedUpdate() override {
            ++steps;
            // Read inside a fixed step, deltaTime() gives the length of that step, which the check
            // below expects to be 0.02.
            dt = world().time().deltaTime();
        }
    };
    TestWorld w;
    auto& c = w.createObject("c").add<Counter>();
    w.run(1.0);
    // One second in steps of 0.02 s: 1.0 / 0.02 = 50.
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(c.dt, 0.02f);

    // At scale 0 no scaled time builds up, so a further second of frames adds no step and the
    // count stays at 50.
    w.time().setTimeScale(0);
    w.run(1.0);
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(w.time().deltaTime(), 0.0f);

    w.time().setTimeScale(1);
    w.step(1, 2.0f);  // a stalled frame: never more than 0.33 s of steps
    // 0.33 / 0.02 = 16.5, so 16 whole steps run on top of the earlier 50; without the cap, 2 s
    // would give 100.
    EXPECT_EQ(c.steps, 50 + 16);
}

TEST(FrameLoop, PostedCallbacksRunInALaterFrameInOrder) {
    TestWorld w;
    std::vector<int> order;
    w.post([&] { order.push_back(1); });
    w.post([&] {
        order.push_back(2);
        // Posted while the callbacks are being run, so it waits for the next frame; a callback
        // that posts itself again therefore cannot keep one frame going for ever.
        w.post([&] { order.push_back(3); });
    });
    EXPECT_TRUE(order.empty());
    w.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    w.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(FrameLoop, AFaultInOneComponentIsLoggedAndTheFrameGoesOn) {
    struct Faulty : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    TestWorld w;
    std::vector<std::string> j;
    // Created ahead of the good one, so the throw happens before the Recorder's turn in the same
    // pass and would cost it that update if it escaped.
    w.createObject("bad").add<Faulty>();
    w.createObject("good").add<Recorder>(j);
    w.step(2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "update"), 2);
    EXPECT_TRUE(w.log().contains(LogLevel::Error, "boom"));
}

// Each service gets, every frame and in install order, the stages its class (or a base of it)
// takes, whatever other services leave to the base.
TEST(FrameLoop, EachServiceGetsEveryFrameTheStagesItsClassTakes) {
    struct Journal {
        std::vector<std::string> lines;
    };
    struct Ends : Service {
        Ends(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
        void input(World&) override { journal.lines.push_back(name + ":input"); }
        void render(World&) override { journal.lines.push_back(name + ":render"); }
        Journal& journal;
        std::string name;
    };
    // Takes input and render from Ends and adds the physics step, so the test covers stages found
    // in a base as well as in the class itself.
    struct EndsAndSteps : Ends {
        using Ends::Ends;
        void physicsStep(World&, float) override { journal.lines.push_back(name + ":step"); }
    };
    struct Middle : Service {
        explicit Middle(Journal& j) : journal(j) {}
        void uiEvents(World&) override { journal.lines.push_back("middle:ui"); }
        void endOfFrame(World&) override { journal.lines.push_back("middle:end"); }
        Journal& journal;
    };
    Journal j;
    TestWorld w;
    // Overrides nothing and so leaves no line; it must not shift or hide the stages of the
    // services after it.
    w.addService(std::make_unique<Service>());
    w.addService(std::make_unique<Ends>(j, "a"));
    w.addService(std::make_unique<Middle>(j));
    w.addService(std::make_unique<EndsAndSteps>(j, "b"));
    for (int frame = 0; frame < 3; ++frame) {
        j.lines.clear();
        w.step(1, 0.02f);  // exactly one physics step
        // Stages run as input, physics step, UI, end of frame, render. Within a stage the install
        // order holds, so "a" comes before "b" in both input and render.
        const std::vector<std::string> expected = {"a:input",    "b:input",  "b:step",  "middle:ui",
                                                   "middle:end", "a:render", "b:render"};
        EXPECT_EQ(j.lines, expected) << "frame " << frame;
    }
}

TEST(FrameLoop, AServiceAddedDuringAStageIsSafeAndJoinsThatStage) {
    struct Late : Service {
        int frames = 0;
        void endOfFrame(World&) override { ++frames; }
    };
    // Adds a service from inside the stage, as pieces made on first use do.
    struct Maker : Service {
        void uiEvents(World& w) override {
            // Looks first, so the second frame finds the service made in the first and does not
            // add another.
            if (!w.service<Late>())
                for (int i = 0; i < 1; ++i) w.addService(std::make_unique<Late>());
        }
    };
    TestWorld w;
    for (int i = 0; i < 8; ++i) w.addService(std::make_unique<Service>());  // fill the vector's capacity
    w.addService(std::make_unique<Maker>());
    w.step(2);
    ASSERT_NE(w.service<Late>(), nullptr);
    // The end of the frame comes after uiEvents, so the new service already counts the frame it
    // was added in: two frames, two calls.
    EXPECT_EQ(w.service<Late>()->frames, 2);
}

namespace {
// Updates in turn, noting its name; the first of them changes another as it updates.
class Toggler : public Component {
public:
    Toggler(std::vector<std::string>& j, std::string n) : journal(j), name(std::move(n)) {}
    void update() override {
        journal.push_back(name);
        // Empties the member before calling, so the change happens in one frame and later updates
        // just note the name.
        if (change) std::exchange(change, nullptr)();
    }
    std::vector<std::string>& journal;
    std::string name;
    std::function<void()> change;
};
// Has no every-frame hook of its own.
class Quiet : public Component {};
}  // namespace

TEST(FrameLoop, AChangeMidPassReachesWhatComesLaterInCreationOrderAndNotWhatCameBefore) {
    struct Case {
        const char* what;
        std::function<void(Object& a, Object& c, Toggler& tc, Toggler& ta)> change;  // made by b
        // The frame in which b makes the change, and the one after it. By then a has already
        // updated and c has not: disabling a still gives a, b, c at first and b, c next, while
        // disabling c drops it at once.
        std::vector<std::string> firstFrame, secondFrame;
    };
    const Case cases[] = {
        {"nothing", [](Object&, Object&, Toggler&, Toggler&) {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a later one disabled",
         [](Object&, Object&, Toggler& tc, Toggler&) { tc.setEnabled(false); },
         {"a", "b"},
         {"a", "b"}},
        {"a later one deactivated",
         [](Object&, Object& c, Toggler&, Toggler&) { c.setActive(false); },
         {"a", "b"},
         {"a", "b"}},
        {"an earlier one disabled",
         [](Object&, Object&, Toggler&, Toggler& ta) { ta.setEnabled(false); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"an earlier one disabled and enabled again",
         [](Object&, Object&, Toggler&, Toggler& ta) {
             // Off and on again behind the pass: a must neither run a second time in this frame
             // nor be missing from the next.
             ta.setEnabled(false);
             ta.setEnabled(true);
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        std::vector<std::string> j;
        Object& oa = w.createObject("a");
        Object& ob = w.createObject("b");
        Object& oc = w.createObject("c");
        ob.add<Quiet>();  // passed over, and never in the way
        Toggler& ta = oa.add<Toggler>(j, "a");
        Toggler& tb = ob.add<Toggler>(j, "b");
        Toggler& tc = oc.add<Toggler>(j, "c");
        // Gets set-up out of the way, and the clear after it leaves the journal to the frame with
        // the change.
        w.step();
        j.clear();
        tb.change = [&] { c.change(oa, oc, tc, ta); };
        w.step();
        EXPECT_EQ(j, c.firstFrame);
        j.clear();
        w.step();
        EXPECT_EQ(j, c.secondFrame);
    }

    // One brought back to life ahead of the pass runs in it; one behind it waits a frame.
    TestWorld w;
    std::vector<std::string> j;
    Toggler& ta = w.createObject("a").add<Toggler>(j, "a");
    Toggler& tb = w.createObject("b").add<Toggler>(j, "b");
    Object& oc = w.createObject("c");
    oc.add<Toggler>(j, "c");
    w.step();
    oc.setActive(false);
    ta.setEnabled(false);
    // A whole frame with a and c out, so the change below really brings them back instead of
    // undoing a change not yet noticed.
    w.step();
    j.clear();
    tb.change = [&] {
        oc.setActive(true);
        ta.setEnabled(true);
    };
    w.step();
    EXPECT_EQ(j, (std::vector<std::string>{"b", "c"}));
    j.clear();
    w.step();
    EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "c"}));
}

namespace {
// Counts its frame hooks; each calls the base's first, as an override may.
struct CallsTheBase : Component {
    int updates = 0, steps = 0, lates = 0;
    void update() override {
        // If the base's empty hook took the component out of the pass, the count would stop early,
        // and the test below would see it.
        Component::update();
        ++updates;
    }
    void fixedUpdate() override {
        Component::fixedUpdate();
        ++steps;
    }
    void lateUpdate() override {
        Component::lateUpdate();
        ++lates;
    }
};
// Takes its hooks from a class between it and Component.
struct InheritsThem : CallsTheBase {};

struct HookCase {
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    bool inherited;
    // Disabled after this many frames and enabled again five frames later (-1: never).
    int pauseAt;
    // With pauseAt 3, frames 0 to 2 and 8 to 19 run: 3 + 12 = 15.
    int expected;  // of 20 frames, for each hook
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class HooksThatCallTheBase : public testing::TestWithParam<HookCase> {};
}  // namespace

TEST_P(HooksThatCallTheBase, RunEveryFrameTheComponentIsEnabled) {
    TestWorld w;
    Object& o = w.createObject("o");
    CallsTheBase& c = GetParam().inherited ? o.add<InheritsThem>() : o.add<CallsTheBase>();
    for (int frame = 0; frame < 20; ++frame) {
        if (frame == GetParam().pauseAt) c.setEnabled(false);
        // For pauseAt -1 this falls on frame 4 and enables a component that is already enabled,
        // which must not change its 20 calls.
        if (frame == GetParam().pauseAt + 5) c.setEnabled(true);
        w.step(1, 0.02f);  // exactly one physics step
    }
    EXPECT_EQ(c.updates, GetParam().expected);
    EXPECT_EQ(c.steps, GetParam().expected);
    EXPECT_EQ(c.lates, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HooksThatCallTheBase,
                         testing::Values(HookCase{"Own", false, -1, 20}, HookCase{"Inherited", true, -1, 20},
                                         HookCase{"ReEnabled", false, 3, 15},
                                         HookCase{"InheritedAndReEnabled", true, 3, 15}),
                         [](const testing::TestParamInfo<HookCase>& i) { return std::string(i.param.name); });

TEST(FrameLoop, AServiceStageThatCallsTheBaseRunsEveryFrame) {
    struct Counting : Service {
        int inputs = 0, steps = 0, uis = 0, ends = 0, renders = 0;
        void input(World& w) override {
            Service::input(w);
            ++inputs;
        }
        void physicsStep(World& w, float s) override {
            Service::physicsStep(w, s);
            ++steps;
        }
        void uiEvents(World& w) override {
            Service::uiEvents(w);
            ++uis;
        }
        void endOfFrame(World& w) override {
            Service::endOfFrame(w);
            ++ends;
        }
        void render(World& w) override {
            Service::render(w);
            ++renders;
        }
    };
    TestWorld w;
    // Added under its own type, so the world can tell which stages it overrides; the one below
    // hides that behind Service.
    Counting& s = w.addService(std::make_unique<Counting>());
    // Added as its base: it is not known what it has, and gets every stage.
    Counting& asBase = static_cast<Counting&>(w.addService(std::unique_ptr<Service>(new Counting)));
    // One physics step to a frame, so steps can be held to the same 20 as the other stages.
    w.step(20, 0.02f);
    for (const Counting* c : {&s, &asBase}) {
        EXPECT_EQ(c->inputs, 20);
        EXPECT_EQ(c->steps, 20);
        EXPECT_EQ(c->uis, 20);
        EXPECT_EQ(c->ends, 20);
        EXPECT_EQ(c->renders, 20);
    }
}
