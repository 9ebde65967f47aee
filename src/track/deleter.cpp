#include "track/deleter.hpp"

#include "platform/physics/collider.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"
#include "track/track_kinds.hpp"

namespace hoofbeat {

void deleter::onTriggerEnter(platform::Collider& other) {
    Object& entering = other.object();
    if (entering.name() == groundName) return;
    auto* pool = poolOf_(spawner);
    if (!pool) return;
    // A floor tile's slab is its own volume.
    if (isCopyOf(entering.name(), PoolKind::Floor)) {
        if (deleteFloor) pool->ReturnToPool(&entering);
        return;
    }
    // Every other track object carries its volume on a child; the pooled object is the parent.
    Object* pooled = entering.parent();
    if (!pooled) return;
    if (auto* m = pooled->get<mover>()) m->setEnabled(true);
    pool->ReturnToPool(pooled);
}

}  // namespace hoofbeat
