/*
 * Registers colliders with the world's physics service when they are enabled, and takes them out
 * when disabled or destroyed.
 */
#include "platform/physics/collider.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/bullet_entries.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace platform {

Collider::~Collider() {
    if (physics_) physics_->remove(*this);
}

void Collider::onEnable() {
    if (auto* pw = world().service<PhysicsWorld>()) pw->add(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // While the entry is unresolved its cached body means nothing yet, so the object and its
    // ancestors are searched instead.
    if (entry_ && entry_->role != physics_detail::ColliderEntry::Role::Unresolved) return entry_->attached;
    for (const Object* o = &object(); o; o = o->parent())
        if (auto* rb = o->get<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

}  // namespace platform
