/*
 * Keeps a body's velocities in two places, stored here and live in Bullet while a dynamic body
 * exists. Setters write both and getters prefer the live value, so the same calls work outside a
 * simulation. Impulse and VelocityChange go through velocity() and setVelocity() at once, while
 * Force only adds to a pending sum.
 */
#include "platform/physics/rigidbody.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/bullet_entries.hpp"
#include "platform/physics/physics_world.hpp"

namespace platform {

namespace {
// The bits of one group are adjacent, so firstBit << i tests x, y, z in turn: from FreezeRotationX
// (1 << 4), i = 2 reaches FreezeRotationZ (1 << 6).
Vec3 keepFree(Vec3 v, std::uint32_t constraints, std::uint32_t firstBit) {
    for (int i = 0; i < 3; ++i)
        if (constraints & (firstBit << i)) v[i] = 0.0f;
    return v;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (physics_) physics_->remove(*this);
}

void Rigidbody::onEnable() {
    if (auto* pw = world().service<PhysicsWorld>()) pw->add(*this);
}

void Rigidbody::onDisable() {
    if (physics_) physics_->remove(*this);
}

Vec3 Rigidbody::velocity() const {
    if (entry_ && entry_->dynamic && entry_->body)
        return physics_detail::fromBt(entry_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    const Vec3 kept = keepFree(v, constraints, RigidbodyConstraints::FreezePositionX);
    velocity_ = kept;
    if (entry_ && entry_->dynamic && entry_->body)
        entry_->body->setLinearVelocity(physics_detail::toBt(kept));
}

Vec3 Rigidbody::angularVelocity() const {
    if (entry_ && entry_->dynamic && entry_->body)
        return physics_detail::fromBt(entry_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    const Vec3 kept = keepFree(w, constraints, RigidbodyConstraints::FreezeRotationX);
    angularVelocity_ = kept;
    if (entry_ && entry_->dynamic && entry_->body)
        entry_->body->setAngularVelocity(physics_detail::toBt(kept));
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    // The floor keeps the division below finite; at mass 2 an impulse of 10 adds 5.
    const float m = mass > 1e-4f ? mass : 1e-4f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Impulse:
            setVelocity(velocity() + force / m);
            break;
        case ForceMode::VelocityChange:
            setVelocity(velocity() + force);
            break;
    }
}

}  // namespace platform
