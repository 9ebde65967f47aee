// A headless test world with the physics service, helpers that build bodies and colliders, and a
// component that writes down the contacts its object hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "support/test_world.hpp"

namespace testing_support {

// One physics step per frame.
inline constexpr float stepLength = platform::Time::fixedDeltaTime;

class PhysicsTestWorld : public TestWorld {
public:
    explicit PhysicsTestWorld(platform::WorldConfig config = testConfig())
        : TestWorld(std::move(config)), physics(addService(std::make_unique<platform::PhysicsWorld>())) {}

    // Runs n frames of exactly one physics step each.
    void steps(int n = 1) { step(n, stepLength); }

    // An object at pos with a box collider of this size (no body: it follows its transform).
    platform::Object& box(const std::string& name, platform::Vec3 pos, platform::Vec3 size,
                          bool trigger = false, platform::Object* parent = nullptr) {
        platform::Object& o = createObject(name, parent);
        o.transform().localPosition = pos;
        auto& c = o.add<platform::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }

    // An object at pos with a unit box collider and a rigid body.
    platform::Object& body(const std::string& name, platform::Vec3 pos, float mass = 1.0f) {
        platform::Object& o = box(name, pos, platform::Vec3(1.0f));
        o.add<platform::Rigidbody>().mass = mass;
        return o;
    }

    platform::PhysicsWorld& physics;
};

// Writes "enter:<other object>" and "trigger:<other object>" lines into a shared journal (prefixed
// with its own object's name), and keeps the last collision.
class ContactLog : public platform::Component {
public:
    explicit ContactLog(std::vector<std::string>& journal) : journal_(journal) {}
    void onCollisionEnter(const platform::Collision& c) override {
        last = c;
        ++collisions;
        journal_.push_back(object().name() + " enter:" + c.object->name());
    }
    void onTriggerEnter(platform::Collider& other) override {
        ++triggers;
        journal_.push_back(object().name() + " trigger:" + other.object().name());
    }
    platform::Collision last;
    int collisions = 0;
    int triggers = 0;

private:
    std::vector<std::string>& journal_;
};

}  // namespace testing_support
