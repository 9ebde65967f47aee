// The physics step's shortcuts change nothing: the same scenes stepped with them on and off give
// every pose, velocity and contact the same to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/physics_world.hpp"

using namespace platform;
using testing_support::PhysicsTestWorld;

namespace {

// Everything a step leaves that can be seen from outside, as bits, in one list.
struct Trace {
    std::vector<std::uint32_t> bits;
    std::vector<std::string> what;  // what each stretch of bits is, for the message

    void add(const std::string& label, const float* v, int n) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t b;
            std::memcpy(&b, &v[i], sizeof b);
            bits.push_back(b);
            what.push_back(label);
        }
    }
    void add(const std::string& label, const Vec3& v) { add(label, &v.x, 3); }
    void add(const std::string& label, const Quat& q) {
        const float v[4] = {q.w, q.x, q.y, q.z};
        add(label, v, 4);
    }
};

// Writes every contact its object hears into the trace: whom, where, which way and how fast.
class Witness : public Component {
public:
    explicit Witness(Trace& trace) : trace_(trace) {}
    void onCollisionEnter(const Collision& c) override {
        const std::string label = object().name() + " met " + c.object->name();
        trace_.add(label + " (point)", c.point);
        trace_.add(label + " (normal)", c.normal);
        trace_.add(label + " (speed)", c.relativeVelocity);
    }
    void onTriggerEnter(Collider& other) override {
        const float one = 1.0f;
        trace_.add(object().name() + " entered " + other.object().name(), &one, 1);
    }

private:
    Trace& trace_;
};

struct Scene {
    const char* name;
    // Builds the scene in the world; returns what to do before step n (0, 1, ...).
    std::function<std::function<void(PhysicsTestWorld&, int)>(PhysicsTestWorld&, Trace&)> build;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// A floor that follows its transform and a box body dropped onto it, both witnessing.
Object& floorAndBody(PhysicsTestWorld& w, Trace& t, Rigidbody** body = nullptr) {
    Object& floor = w.box("floor", Vec3(0, 0, 0), Vec3(6, 1, 6));
    floor.add<Witness>(t);
    Object& b = w.body("body", Vec3(0.3f, 2.0f, 0.1f));
    b.add<Witness>(t);
    if (body) *body = b.get<Rigidbody>();
    return floor;
}

const Scene scenes[] = {
    {"AStillFollower",
     [](PhysicsTestWorld& w, Trace& t) {
         floorAndBody(w, t);
         return [](PhysicsTestWorld&, int) {};
     }},
    {"AFollowerMovingWithoutTurning",
     [](PhysicsTestWorld& w, Trace& t) {
         Object* floor = &floorAndBody(w, t);
         // A trigger coming along the floor, as the track's pickups do.
         Object* pickup = &w.box("pickup", Vec3(3, 1.0f, 0), Vec3(0.5f), true);
         pickup->add<Witness>(t);
         return [floor, pickup](PhysicsTestWorld&, int n) {
             floor->transform().localPosition.z -= 0.013f;
             pickup->transform().localPosition.x -= 0.031f;
             (void)n;
         };
     }},
    {"AFollowerTurning",
     [](PhysicsTestWorld& w, Trace& t) {
         Object* floor = &floorAndBody(w, t);
         return [floor](PhysicsTestWorld&, int n) {
             floor->transform().localRotation =
                 glm::angleAxis(0.004f * float(n), Vec3(0.3f, 0.1f, 1.0f) / 1.05f);
         };
     }},
    {"AFollowerRescaled",
     [](PhysicsTestWorld& w, Trace& t) {
         Object* floor = &floorAndBody(w, t);
         return [floor](PhysicsTestWorld&, int n) {
             if (n % 20 == 10) floor->transform().localScale = Vec3(1.0f + 0.02f * float(n / 20), 1.0f, 1.0f);
         };
     }},
    {"AFollowerReshaped",
     [](PhysicsTestWorld& w, Trace& t) {
         Object* floor = &floorAndBody(w, t);
         return [floor](PhysicsTestWorld&, int n) {
             if (n == 60) floor->get<BoxCollider>()->size = Vec3(6, 1.4f, 6);
             if (n == 120) floor->get<BoxCollider>()->centre = Vec3(0.2f, -0.1f, 0);
         };
     }},
    {"ABodyWhoseDragChanges",
     [](PhysicsTestWorld& w, Trace& t) {
         Rigidbody* rb = nullptr;
         floorAndBody(w, t, &rb);
         rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX;
         rb->setVelocity(Vec3(0, 1.0f, 2.5f));
         return [rb](PhysicsTestWorld&, int n) {
             if (n == 40) rb->drag = 0.7f;
             if (n == 90) rb->angularDrag = 2.0f;
             if (n == 130) rb->drag = 0.0f;
             if (n % 50 == 0) rb->addForce(Vec3(0, 30.0f, -4.0f));
         };
     }},
    {"BoxesSquareToTheAxesComingAndGoingThroughATrigger",
     [](PhysicsTestWorld& w, Trace& t) {
         floorAndBody(w, t);
         Object* gate = &w.box("gate", Vec3(0, 5, 0), Vec3(2, 2, 2), true);
         gate->add<Witness>(t);
         // Each sweeps into the gate's side and back out again, over and over: some fast, one
         // creeping slower than the distance over which Bullet keeps a point, one solid, one
         // turned a little (Bullet's own test), the last two also grazing each other.
         struct Sweep {
             float speed;
             int half;  // steps each way
             Vec3 size;
             bool trigger;
             float turn;
         };
         static constexpr Sweep sweeps[] = {{0.31f, 4, {0.5f, 0.6f, 0.8f}, true, 0.0f},
                                            {0.05f, 10, {0.7f, 0.4f, 0.5f}, true, 0.0f},
                                            {0.013f, 30, {0.9f, 0.8f, 1.2f}, true, 0.0f},
                                            {0.17f, 6, {1.1f, 0.5f, 0.6f}, false, 0.0f},
                                            {0.11f, 9, {0.6f, 0.5f, 0.7f}, true, 0.2f}};
         std::vector<Object*> boxes;
         for (int i = 0; i < 5; ++i) {
             const Sweep& sw = sweeps[i];
             const float from = -1.0f - sw.size.x / 2 - sw.speed * float(sw.half) / 2;
             Object& o = w.box("sweeper" + std::to_string(i),
                               Vec3(from, 4.6f + 0.2f * float(i), 0.1f * float(i)), sw.size, sw.trigger);
             o.transform().localRotation = glm::angleAxis(sw.turn, Vec3(0, 0, 1));
             o.add<Witness>(t);
             boxes.push_back(&o);
         }
         return [boxes](PhysicsTestWorld&, int n) {
             for (std::size_t i = 0; i < boxes.size(); ++i) {
                 const Sweep& sw = sweeps[i];
                 const bool in = (n / sw.half) % 2 == 0;
                 boxes[i]->transform().localPosition.x += in ? sw.speed : -sw.speed;
             }
         };
     }},
    {"FollowersMovingAlongXAloneAndOtherwise",
     [](PhysicsTestWorld& w, Trace& t) {
         floorAndBody(w, t);
         Object* gate = &w.box("gate", Vec3(0, 5, 0), Vec3(2, 2, 2), true);
         gate->add<Witness>(t);
         // All slide along x through the gate and past each other (their edges cross, their
         // pairs begin and end); one also rises now and then, one leaves the world and comes
         // back elsewhere, one is made larger.
         std::vector<Object*> boxes;
         for (int i = 0; i < 4; ++i) {
             Object& o = w.box("slider" + std::to_string(i),
                               Vec3(-4.0f + 2.5f * float(i), 4.7f + 0.15f * float(i), 0),
                               Vec3(0.8f, 0.6f, 0.6f), i != 1);
             o.add<Witness>(t);
             boxes.push_back(&o);
         }
         return [boxes](PhysicsTestWorld&, int n) {
             const float pace[] = {0.23f, -0.19f, 0.07f, -0.29f};
             for (std::size_t i = 0; i < boxes.size(); ++i) {
                 Vec3& at = boxes[i]->transform().localPosition;
                 at.x += (n / 40) % 2 == 0 ? pace[i] : -pace[i];
             }
             if (n % 7 == 3) boxes[1]->transform().localPosition.y += 0.05f;
             if (n == 50) boxes[2]->setActive(false);
             if (n == 55) boxes[2]->transform().localPosition += Vec3(0.5f, 0.3f, 0);
             if (n == 60) boxes[2]->setActive(true);
             if (n == 80) boxes[3]->transform().localScale = Vec3(1.3f, 1.0f, 1.0f);
         };
     }},
    {"BoxesDeepInATriggerForAWhile",
     [](PhysicsTestWorld& w, Trace& t) {
         floorAndBody(w, t);
         Object* cloud = &w.box("cloud", Vec3(0, 5, 0), Vec3(6, 2, 6), true);
         cloud->add<Witness>(t);
         // Inside the cloud from the start or soon: drifting out at a walk, creeping out over
         // its edge, a solid one crossing it to and fro, one made larger while inside, and a
         // body that cannot turn falling through it onto the floor.
         std::vector<Object*> boxes;
         const Vec3 starts[] = {{0, 5, 0}, {2.6f, 5.2f, 1}, {-4.5f, 4.8f, -1}, {-1, 5, 2}};
         for (int i = 0; i < 4; ++i) {
             Object& o = w.box("drifter" + std::to_string(i), starts[i], Vec3(0.6f, 0.5f, 0.7f), i != 2);
             o.add<Witness>(t);
             boxes.push_back(&o);
         }
         // One more stays deep inside, going to and fro, for longer than a pair's tests wait,
         // then creeps out over the edge and back in.
         Object& lingerer = w.box("lingerer", Vec3(2.2f, 5.1f, -1.5f), Vec3(0.6f, 0.5f, 0.7f), true);
         lingerer.add<Witness>(t);
         boxes.push_back(&lingerer);
         Object& faller = w.body("faller", Vec3(2, 9, -2));
         faller.get<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
         faller.add<Witness>(t);
         return [boxes](PhysicsTestWorld&, int n) {
             boxes[0]->transform().localPosition.x += n < 100 ? 0.05f : -0.05f;
             boxes[1]->transform().localPosition.x += 0.01f;
             boxes[2]->transform().localPosition.x += (n / 45) % 2 == 0 ? 0.2f : -0.2f;
             if (n == 60) boxes[3]->get<BoxCollider>()->size = Vec3(1.2f, 0.5f, 0.7f);
             if (n == 130) boxes[3]->transform().localPosition.z += 4.0f;
             boxes[4]->transform().localPosition.x +=
                 n < 120 ? ((n / 10) % 2 == 0 ? 0.03f : -0.03f) : (n < 178 ? 0.02f : -0.02f);
         };
     }},
    {"QuietBoxesMeetingBesideTheBody",
     [](PhysicsTestWorld& w, Trace& t) {
         floorAndBody(w, t);
         // No hook hears these: triggers and a solid sliding into and through each other (one
         // turned) around the body, whose contacts with the floor and with them are heard.
         std::vector<Object*> boxes;
         for (int i = 0; i < 4; ++i) {
             Object& o =
                 w.box("quiet" + std::to_string(i), Vec3(-2.0f + 1.3f * float(i), 0.9f, 0.4f * float(i % 2)),
                       Vec3(0.9f, 0.7f, 0.8f), i != 3);
             if (i == 1) o.transform().localRotation = glm::angleAxis(0.3f, Vec3(0, 1, 0));
             boxes.push_back(&o);
         }
         return [boxes](PhysicsTestWorld&, int n) {
             const float pace[] = {0.04f, -0.03f, 0.05f, -0.02f};
             for (std::size_t i = 0; i < boxes.size(); ++i)
                 boxes[i]->transform().localPosition.x += (n / 50) % 2 == 0 ? pace[i] : -pace[i];
         };
     }},
    {"ABodySwitchedToKinematic",
     [](PhysicsTestWorld& w, Trace& t) {
         Rigidbody* rb = nullptr;
         floorAndBody(w, t, &rb);
         rb->setAngularVelocity(Vec3(0.5f, 1.0f, 0.0f));
         Object* other = &w.body("other", Vec3(0.2f, 4.0f, 0.0f), 2.0f);
         other->add<Witness>(t);
         return [rb](PhysicsTestWorld&, int n) {
             if (n == 70) rb->isKinematic = true;
             if (n > 70) rb->object().transform().localPosition.x += 0.01f;
             if (n == 150) rb->isKinematic = false;
         };
     }},
};

class StepShortcuts : public testing::TestWithParam<Scene> {};

enum class Mode {
    Shortcuts,
    // The shortcuts with everything they keep dropped before each step.
    Forgetting,
    // Bullet's own passes.
    Off,
};

Trace stepped(const Scene& scene, Mode mode) {
    PhysicsTestWorld w;
    w.physics.setShortcuts(mode != Mode::Off);
    Trace t;
    const auto before = scene.build(w, t);
    for (int n = 0; n < 200; ++n) {
        before(w, n);
        if (mode == Mode::Forgetting) w.physics.forgetKept();
        w.steps();
        for (const auto& o : w.objects()) {
            const std::string name = o->name() + " at step " + std::to_string(n);
            t.add(name + " (position)", o->transform().position());
            t.add(name + " (rotation)", o->transform().rotation());
            if (const auto* rb = o->get<Rigidbody>()) {
                t.add(name + " (velocity)", rb->velocity());
                t.add(name + " (spin)", rb->angularVelocity());
            }
        }
    }
    return t;
}

void expectSame(const Trace& kept, const Trace& fresh, const char* what) {
    ASSERT_EQ(kept.what, fresh.what) << "the same contacts, in the same order, " << what;
    for (std::size_t i = 0; i < kept.bits.size(); ++i)
        ASSERT_EQ(kept.bits[i], fresh.bits[i]) << kept.what[i] << " differs " << what;
    // The scene did something worth comparing: the body met the floor.
    EXPECT_NE(std::find(kept.what.begin(), kept.what.end(), "body met floor (point)"), kept.what.end());
}

TEST_P(StepShortcuts, KeepNothingThatWorkingItOutAgainWouldChange) {
    expectSame(stepped(GetParam(), Mode::Shortcuts), stepped(GetParam(), Mode::Forgetting),
               "from a step that worked everything out again");
}

TEST_P(StepShortcuts, GiveEveryPoseVelocityAndContactToTheBit) {
    if (!PhysicsWorld::bulletStepsAsCopied())
        GTEST_SKIP() << "this build's Bullet library fuses multiplies and adds into one rounding, which the "
                        "game's code never does: its own passes differ from the shortcuts' copies by a last "
                        "bit, and the copies keep runs the same as on other processors (the known-good runs "
                        "check that)";
    expectSame(stepped(GetParam(), Mode::Shortcuts), stepped(GetParam(), Mode::Off),
               "with the shortcuts off");
}

TEST(StepShortcuts, BulletStepsAsCopiedWhereItsLibraryIsBuiltAsTheGameIs) {
#if defined(__x86_64__) || defined(__EMSCRIPTEN__)
    // x86-64's baseline has no fused multiply-add, and WebAssembly's has none either.
    EXPECT_TRUE(PhysicsWorld::bulletStepsAsCopied());
#else
    GTEST_SKIP() << "depends on how this processor's Bullet library was compiled";
#endif
}

INSTANTIATE_TEST_SUITE_P(Scenes, StepShortcuts, testing::ValuesIn(scenes),
                         [](const testing::TestParamInfo<Scene>& info) {
                             return std::string(info.param.name);
                         });

TEST(StepShortcuts, AreOnUnlessSwitchedOff) {
    PhysicsTestWorld w;
    EXPECT_TRUE(w.physics.shortcuts());
    w.physics.setShortcuts(false);
    EXPECT_FALSE(w.physics.shortcuts());
}

}  // namespace
