/*
 * Takes only y from the target, keeping own x and z; no target, no move.
 */
#include "track/stay_on_y.hpp"

namespace hoofbeat {

void stayonY::update() {
    if (!target) return;
    platform::Transform& t = object().transform();
    const platform::Vec3 own = t.position();
    newpos = {own.x, target->transform().position().y, own.z};
    t.setPosition(newpos);
}

}  // namespace hoofbeat
