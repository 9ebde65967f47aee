// Pairs with a trigger that no trigger-enter hook on either side would hear are not tested, and
// nothing anyone hears changes: not at once, nor when a hook arrives or goes later.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/physics_world.hpp"

using namespace platform;
using testing_support::ContactLog;
using testing_support::PhysicsTestWorld;

namespace {

// Hears solid contacts only: a trigger-enter hook it has not.
class Bumps : public Component {
public:
    void onCollisionEnter(const Collision&) override { ++bumps; }
    int bumps = 0;
};

enum class Kind { Trigger, Solid, Body };
enum class Hook { None, Trigger, CollisionOnly, OnItsBody };

struct Side {
    Kind kind;
    Hook hook;
};

struct PairCase {
    const char* name;
    Side a, b;
    std::vector<std::string> heard;
    std::size_t tested;  // pairs tested in each step
};

class QuietPairs : public ::testing::TestWithParam<PairCase> {};

// Builds one side at x: a unit collider of its kind, with its hook on its own object or, for
// OnItsBody, on a still body the collider sits under.
Object& side(PhysicsTestWorld& w, const std::string& name, const Side& s, float x,
             std::vector<std::string>& journal) {
    Object* parent = nullptr;
    if (s.hook == Hook::OnItsBody) {
        parent = &w.createObject("body of " + name);
        auto& rb = parent->add<Rigidbody>();
        rb.isKinematic = true;
        parent->add<ContactLog>(journal);
    }
    Object& o = s.kind == Kind::Body ? w.body(name, Vec3(x, 0, 0))
                                     : w.box(name, Vec3(x, 0, 0), Vec3(1), s.kind == Kind::Trigger, parent);
    if (Rigidbody* rb = o.get<Rigidbody>(); rb && s.kind == Kind::Body) rb->useGravity = false;
    if (s.hook == Hook::Trigger) o.add<ContactLog>(journal);
    if (s.hook == Hook::CollisionOnly) o.add<Bumps>();
    return o;
}

TEST_P(QuietPairs, APairIsTestedOnlyWhereAHookWouldHearItAndEveryHookHearsWhatItDid) {
    const PairCase& c = GetParam();
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    side(w, "a", c.a, 0.0f, journal);
    side(w, "b", c.b, 0.5f, journal);  // overlapping from the first step
    for (int i = 0; i < 4; ++i) {
        w.steps(1);
        EXPECT_EQ(w.physics.pairsTested(), c.tested) << "step " << i;
    }
    EXPECT_EQ(journal, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietPairs,
    ::testing::Values(
        PairCase{"triggers_both_heard",
                 {Kind::Trigger, Hook::Trigger},
                 {Kind::Trigger, Hook::Trigger},
                 {"a trigger:b", "b trigger:a"},
                 1},
        PairCase{"triggers_one_heard",
                 {Kind::Trigger, Hook::Trigger},
                 {Kind::Trigger, Hook::None},
                 {"a trigger:b"},
                 1},
        PairCase{"triggers_none_heard", {Kind::Trigger, Hook::None}, {Kind::Trigger, Hook::None}, {}, 0},
        PairCase{"triggers_collision_hook_only",
                 {Kind::Trigger, Hook::CollisionOnly},
                 {Kind::Trigger, Hook::None},
                 {},
                 0},
        PairCase{"trigger_heard_through_its_body",
                 {Kind::Trigger, Hook::OnItsBody},
                 {Kind::Trigger, Hook::None},
                 {"body of a trigger:b"},
                 1},
        PairCase{
            "trigger_and_solid_none_heard", {Kind::Trigger, Hook::None}, {Kind::Solid, Hook::None}, {}, 0},
        PairCase{"trigger_and_solid_heard",
                 {Kind::Trigger, Hook::None},
                 {Kind::Solid, Hook::Trigger},
                 {"b trigger:a"},
                 1},
        PairCase{"trigger_and_body_none_heard", {Kind::Trigger, Hook::None}, {Kind::Body, Hook::None}, {}, 1},
        PairCase{"trigger_and_body_heard",
                 {Kind::Trigger, Hook::None},
                 {Kind::Body, Hook::Trigger},
                 {"b trigger:a"},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// What the trigger "a" (or the still body "holder" it may sit under) hears while a script of
// moves runs, with the pair quiet until a hook arrives, or tested all along: then the other
// trigger "b" has a hook of its own from the start, whose lines are left out.
struct Stage {
    PhysicsTestWorld& w;
    Object& a;
    Object& holder;
    std::function<void()> hookA;  // adds a hook to a
};
using Script = std::function<void(Stage&)>;

std::vector<std::string> heardByA(const Script& script, bool testedAllAlong) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& holder = w.createObject("holder");
    holder.add<Rigidbody>().isKinematic = true;
    holder.add<ContactLog>(journal);
    Object& a = w.box("a", Vec3(0), Vec3(1), true);
    Object& b = w.box("b", Vec3(0.5f, 0, 0), Vec3(1), true);
    if (testedAllAlong) b.add<ContactLog>(journal);
    Stage stage{w, a, holder, [&] { a.add<ContactLog>(journal); }};
    script(stage);
    std::erase_if(journal, [](const std::string& line) { return line.starts_with("b "); });
    return journal;
}

// Moves a out of b's reach and back.
void awayAndBack(Stage& s) {
    s.a.transform().localPosition.x -= 3;
    s.w.steps(2);
    s.a.transform().localPosition.x += 3;
    s.w.steps(2);
}

struct LateCase {
    const char* name;
    Script script;
    std::vector<std::string> heard;
};

class LateHooks : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateHooks, AHookThatArrivesOrGoesLaterHearsWhatItWouldHaveHadThePairBeenTestedAllAlong) {
    const LateCase& c = GetParam();
    const auto quietFirst = heardByA(c.script, false);
    EXPECT_EQ(quietFirst, heardByA(c.script, true));
    EXPECT_EQ(quietFirst, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateHooks,
                         ::testing::Values(
                             // The overlap began before the hook: only the next one reaches it.
                             LateCase{"hook_added_while_overlapping",
                                      [](Stage& s) {
                                          s.w.steps(3);
                                          s.hookA();
                                          s.w.steps(3);
                                          awayAndBack(s);
                                      },
                                      {"a trigger:b"}},
                             LateCase{"hook_added_while_apart",
                                      [](Stage& s) {
                                          s.a.transform().localPosition.x = -3;
                                          s.w.steps(3);
                                          s.hookA();
                                          s.w.steps(1);
                                          s.a.transform().localPosition.x = 0;
                                          s.w.steps(3);
                                      },
                                      {"a trigger:b"}},
                             // Under the holder a is heard by it; taken out it is quiet; put back while still
                             // overlapping, the holder hears nothing new until a leaves and comes back.
                             LateCase{"trigger_leaves_its_hearing_body_and_comes_back",
                                      [](Stage& s) {
                                          s.a.setParent(&s.holder);
                                          s.w.steps(3);
                                          s.a.setParent(nullptr);
                                          s.w.steps(3);
                                          s.a.setParent(&s.holder);
                                          s.w.steps(3);
                                          awayAndBack(s);
                                      },
                                      {"holder trigger:b", "holder trigger:b"}},
                             LateCase{"trigger_leaves_its_hearing_body_and_meets_again_while_quiet",
                                      [](Stage& s) {
                                          s.a.setParent(&s.holder);
                                          s.w.steps(3);
                                          s.a.setParent(nullptr);
                                          awayAndBack(s);
                                          s.a.setParent(&s.holder);
                                          s.w.steps(3);
                                      },
                                      {"holder trigger:b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Two trigger balls at rest, overlapping, one on a child of "holder", then a script of changes.
// A pair neither side of which moved keeps its last test; any change of either side's pose must
// be tested again. Moves here keep the balls' bounds overlapping, so that Bullet keeps the pair
// and only the test itself can see them part.
struct Balls {
    PhysicsTestWorld& w;
    Object& holder;
    Object& volume;  // at (0.5, 0, 0) under the holder, at the origin
    Object& other;   // at the origin
    std::function<void()> hookVolume;
};
constexpr Vec3 apart{0.75f, 0.75f, 0};  // 0.06 between the balls, their bounds still overlapping

struct RestCase {
    const char* name;
    bool heardFromTheStart;  // the volume has its hook before the first step
    std::function<void(Balls&)> script;
    int enters;  // trigger enters the volume hears after the first step
};

class Resting : public ::testing::TestWithParam<RestCase> {};

TEST_P(Resting, APairAtRestKeepsItsLastTestAndAnyChangeOfEitherSideIsTestedAgain) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& holder = w.createObject("holder");
    Object& volume = w.createObject("volume", &holder);
    volume.transform().localPosition = Vec3(0.5f, 0, 0);
    volume.add<SphereCollider>().isTrigger = true;
    Object& other = w.createObject("other");
    other.add<SphereCollider>().isTrigger = true;
    ContactLog* log = nullptr;
    Balls balls{w, holder, volume, other, [&] { log = &volume.add<ContactLog>(journal); }};
    if (GetParam().heardFromTheStart) balls.hookVolume();
    w.steps(1);
    const int first = log ? log->triggers : 0;
    w.steps(4);
    GetParam().script(balls);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->triggers - first, GetParam().enters);
}

INSTANTIATE_TEST_SUITE_P(Cases, Resting,
                         ::testing::Values(RestCase{"nothing_moves", true, [](Balls& b) { b.w.steps(8); }, 0},
                                           RestCase{"it_moves_apart_and_back", true,
                                                    [](Balls& b) {
                                                        b.volume.transform().localPosition = apart;
                                                        b.w.steps(4);
                                                        b.volume.transform().localPosition = Vec3(0.5f, 0, 0);
                                                        b.w.steps(4);
                                                    },
                                                    1},
                                           RestCase{"its_parent_moves_apart_and_back", true,
                                                    [](Balls& b) {
                                                        b.holder.transform().localPosition =
                                                            apart - Vec3(0.5f, 0, 0);
                                                        b.w.steps(4);
                                                        b.holder.transform().localPosition = Vec3(0);
                                                        b.w.steps(4);
                                                    },
                                                    1},
                                           RestCase{"the_other_moves_apart_and_back", true,
                                                    [](Balls& b) {
                                                        b.other.transform().localPosition =
                                                            Vec3(0.5f, 0, 0) - apart;
                                                        b.w.steps(4);
                                                        b.other.transform().localPosition = Vec3(0);
                                                        b.w.steps(4);
                                                    },
                                                    1},
                                           // Quiet at rest until the hook comes: the overlap it arrives into
                                           // is not news, however the other then shifts within it.
                                           RestCase{"hook_arrives_at_rest_then_the_other_shifts", false,
                                                    [](Balls& b) {
                                                        b.hookVolume();
                                                        b.w.steps(3);
                                                        b.other.transform().localPosition = Vec3(0.1f, 0, 0);
                                                        b.w.steps(3);
                                                    },
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
