// One physics step under the track's load: 58 track objects sliding towards the runner with their
// trigger volumes on children, the runner resting on the ground, two despawn gates behind it.
// Objects that reach a gate are switched off by it and come back at the far end, as the pool does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

using namespace platform;

namespace {

constexpr int trackObjects = 58;
constexpr float trackSpeed = 12.0f;  // metres per second
constexpr float trackLength = 116.0f;

// Returns the object whose volume enters the gate to the pool (switches it off).
class Gate : public Component {
public:
    void onTriggerEnter(Collider& other) override {
        if (Object* pooled = other.object().parent()) pooled->setActive(false);
    }
};

// The runner hears every volume it enters.
class Counter : public Component {
public:
    void onTriggerEnter(Collider&) override { ++entered; }
    long entered = 0;
};

struct Track {
    World world{WorldConfig{.seed = 1, .storePath = ":memory:", .headless = true, .echoLog = false}};
    PhysicsWorld& physics = world.addService(std::make_unique<PhysicsWorld>());
    std::vector<Object*> objects;
    Counter* runner = nullptr;

    Track() {
        Object& ground = world.createObject("ground");
        ground.transform().localPosition = Vec3(0, -0.5f, 50);
        ground.add<BoxCollider>().size = Vec3(6, 1, 140);

        Object& horse = world.createObject("horse");
        horse.transform().localPosition = Vec3(0, 0.5f, 0);
        horse.add<BoxCollider>().size = Vec3(0.8f, 1, 1.6f);
        auto& rb = horse.add<Rigidbody>();
        rb.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                         RigidbodyConstraints::FreezeRotation;
        runner = &horse.add<Counter>();

        for (int i = 0; i < 2; ++i) {
            Object& gate = world.createObject("deleter" + std::to_string(i));
            gate.transform().localPosition = Vec3(i == 0 ? -1.5f : 1.5f, 0.5f, -8);
            auto& box = gate.add<BoxCollider>();
            box.size = Vec3(3, 6, 0.5f);
            box.isTrigger = true;
            gate.add<Gate>();
        }

        for (int i = 0; i < trackObjects; ++i) {
            Object& o = world.createObject(i % 3 == 0 ? "coin" : (i % 3 == 1 ? "rock" : "gem"));
            o.transform().localPosition =
                Vec3(static_cast<float>(i % 3) - 1.0f, 0.5f, i * trackLength / trackObjects);
            Object& volume = world.createObject("volume", &o);
            volume.transform().localScale = Vec3(0.8f);
            volume.add<BoxCollider>().isTrigger = true;
            objects.push_back(&o);
        }
        world.flushCreated();
        for (int i = 0; i < 10; ++i) advance();  // settle the runner
    }

    void advance() {
        // What the movers and the spawner do in a frame, then the physics step.
        for (Object* o : objects) {
            if (!o->activeSelf()) {
                o->transform().localPosition.z += trackLength;
                o->setActive(true);
            }
            o->transform().localPosition.z -= trackSpeed * Time::fixedDeltaTime;
        }
        physics.physicsStep(world, Time::fixedDeltaTime);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Track track;
    for (auto _ : state) track.advance();
    state.counters["colliders"] = static_cast<double>(track.physics.colliderCount());
    state.counters["entered_per_step"] =
        benchmark::Counter(static_cast<double>(track.runner->entered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
