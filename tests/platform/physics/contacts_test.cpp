// Trigger enters, their order, and what callbacks may do to the objects involved.
#include <gtest/gtest.h>

#include "support/physics_world.hpp"

using namespace platform;
using testing_support::ContactLog;
using testing_support::PhysicsTestWorld;

namespace {

// A body flying along +z at `speed`, no gravity.
Object& flyer(PhysicsTestWorld& w, const std::string& name, Vec3 pos, float speed) {
    Object& o = w.body(name, pos);
    auto& rb = *o.get<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(0, 0, speed));
    return o;
}

struct PassCase {
    const char* name;
    float speed;        // metres per second
    float triggerSize;  // edge of the trigger cube
};

class PassThrough : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassThrough, SmallTriggerPassedByAMovingBodyEntersOnce) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& body = flyer(w, "body", Vec3(0, 0, -3), GetParam().speed);
    body.add<ContactLog>(journal);
    Object& gate = w.box("gate", Vec3(0), Vec3(GetParam().triggerSize), true);
    gate.add<ContactLog>(journal);
    w.steps(static_cast<int>(8.0f / GetParam().speed / 0.02f));
    EXPECT_GT(body.transform().position().z, 3.0f);  // it went right through
    const std::vector<std::string> expected = {"body trigger:gate", "gate trigger:body"};
    EXPECT_EQ(journal, expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PassThrough,
                         ::testing::Values(PassCase{"slow", 0.5f, 0.2f}, PassCase{"track_speed", 10.0f, 0.3f},
                                           PassCase{"fast_large", 30.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Triggers, TriggerAgainstTriggerEntersOnceAndAgainAfterLeaving) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& mover = w.box("mover", Vec3(0, 0, -3), Vec3(1), true);
    mover.add<ContactLog>(journal);
    Object& gate = w.box("gate", Vec3(0), Vec3(1, 1, 0.2f), true);
    gate.add<ContactLog>(journal);
    for (int i = 0; i < 60; ++i) {  // passes through the gate and out beyond it
        mover.transform().localPosition.z += 0.1f;
        w.steps(1);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"mover trigger:gate", "gate trigger:mover"}));
    for (int i = 0; i < 60; ++i) {  // and back
        mover.transform().localPosition.z -= 0.1f;
        w.steps(1);
    }
    EXPECT_EQ(journal.size(), 4u);
}

TEST(Triggers, SolidsThatFollowTransformsDoNotReportEachOther) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    w.box("a", Vec3(0), Vec3(1)).add<ContactLog>(journal);
    w.box("b", Vec3(0.5f, 0, 0), Vec3(1)).add<ContactLog>(journal);
    w.box("t", Vec3(-0.5f, 0, 0), Vec3(1), true).add<ContactLog>(journal);
    w.steps(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a trigger:t", "t trigger:a"}));
}

// The track's shape: an object whose trigger volume sits on a child, and a runner whose
// collider sits on its body's object.
TEST(Triggers, CallbacksReachTheColliderObjectAndItsBody) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& runner = w.createObject("runner");
    runner.transform().localPosition = Vec3(0, 0, -2);
    auto& rb = runner.add<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(0, 0, 5));
    runner.add<ContactLog>(journal);
    Object& feet = w.createObject("feet", &runner);
    feet.add<SphereCollider>().isTrigger = true;
    feet.add<ContactLog>(journal);
    Object& coin = w.createObject("coin");
    coin.add<ContactLog>(journal);
    Object& volume = w.box("coin volume", Vec3(0), Vec3(0.5f), true, &coin);
    volume.add<ContactLog>(journal);
    w.steps(40);
    EXPECT_EQ(feet.get<Collider>()->attachedRigidbody(), &rb);
    // Only the volume's own object hears it: the coin is its parent, not its body.
    EXPECT_EQ(journal, (std::vector<std::string>{"feet trigger:coin volume", "runner trigger:coin volume",
                                                 "coin volume trigger:feet"}));
}

// Deactivates the object named `victim` (its own when empty) on its first callback.
class Deactivator : public Component {
public:
    explicit Deactivator(std::string victim = "") : victim_(std::move(victim)) {}
    void onTriggerEnter(Collider& other) override { act(other.object()); }
    void onCollisionEnter(const Collision& c) override { act(*c.object); }
    int calls = 0;

private:
    void act(Object& other) {
        ++calls;
        if (victim_.empty())
            object().setActive(false);
        else if (other.name() == victim_ || (other.parent() && other.parent()->name() == victim_))
            world().find(victim_)->setActive(false);
    }
    std::string victim_;
};

TEST(Delivery, ObjectDeactivatedInsideATriggerCallbackGetsNothingMore) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    // The body arrives inside two triggers in one step and switches itself off at the first.
    Object& body = flyer(w, "body", Vec3(0, 0, -1.1f), 5.0f);
    auto& off = body.add<Deactivator>();
    body.add<ContactLog>(journal);
    // Side by side, apart from each other, both within the body's width.
    w.box("first", Vec3(-0.25f, 0, 0), Vec3(0.4f), true).add<ContactLog>(journal);
    w.box("second", Vec3(0.25f, 0, 0), Vec3(0.4f), true).add<ContactLog>(journal);
    w.steps(20);
    EXPECT_EQ(off.calls, 1);
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_FALSE(body.get<Rigidbody>()->inPhysicsWorld());
}

TEST(Delivery, GateReturningAnObjectToItsPoolStopsItsCallbacks) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& gate = w.box("gate", Vec3(0), Vec3(4, 4, 0.2f), true);
    gate.add<Deactivator>("pooled");
    Object& pooled = w.createObject("pooled");
    pooled.transform().localPosition = Vec3(0, 0, -1);
    pooled.add<ContactLog>(journal);
    w.box("volume", Vec3(0), Vec3(0.5f), true, &pooled).add<ContactLog>(journal);
    w.steps(1);
    for (int i = 0; i < 20 && pooled.activeSelf(); ++i) {
        pooled.transform().localPosition.z += 0.1f;
        w.steps(1);
    }
    EXPECT_FALSE(pooled.activeSelf());
    EXPECT_TRUE(journal.empty());
    // Back from the pool somewhere else: it collides again from where it now is.
    pooled.transform().localPosition = Vec3(0, 0, -1);
    pooled.setActive(true);
    w.steps(1);
    EXPECT_TRUE(pooled.findChild("volume")->get<Collider>()->inPhysicsWorld());
    for (int i = 0; i < 20 && pooled.activeSelf(); ++i) {
        pooled.transform().localPosition.z += 0.1f;
        w.steps(1);
    }
    EXPECT_FALSE(pooled.activeSelf());
}

TEST(Delivery, CallbackMayReparentAndMoveObjects) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    class Grabber : public Component {
    public:
        void onTriggerEnter(Collider& other) override {
            Object& o = other.object();
            o.setParent(world().find("holder"));
            o.transform().localPosition = Vec3(50, 0, 0);
        }
    };
    w.createObject("holder");
    Object& body = flyer(w, "body", Vec3(0, 0, -1), 5.0f);
    body.add<ContactLog>(journal);
    w.box("grab", Vec3(0), Vec3(1), true).add<Grabber>();
    w.steps(30);
    EXPECT_EQ(body.parent(), w.find("holder"));
    EXPECT_GT(body.transform().position().x, 49.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"body trigger:grab"}));
}

// Many bodies falling among triggers: the journal is the same every run and follows creation order.
std::vector<std::string> runScene(std::uint64_t seed) {
    PhysicsTestWorld w(testing_support::testConfig(seed));
    std::vector<std::string> journal;
    w.box("ground", Vec3(0), Vec3(20, 1, 20)).add<ContactLog>(journal);
    for (int i = 0; i < 8; ++i) {
        const Vec3 at(w.random().range(-3.0f, 3.0f), w.random().range(2.0f, 6.0f),
                      w.random().range(-3.0f, 3.0f));
        w.body("body" + std::to_string(i), at).add<ContactLog>(journal);
        w.box("zone" + std::to_string(i), at - Vec3(0, 1.5f, 0), Vec3(1.5f), true).add<ContactLog>(journal);
    }
    for (int s = 0; s < 200; ++s) {
        const std::size_t before = journal.size();
        w.steps(1);
        if (journal.size() != before) journal.push_back("-- step " + std::to_string(s));
    }
    return journal;
}

TEST(Delivery, TwoRunsWithOneSeedAreIdentical) {
    const auto first = runScene(7);
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, runScene(7));
}

}  // namespace
