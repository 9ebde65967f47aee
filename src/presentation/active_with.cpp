/*
 * Each late update matches two lists of objects to one object's own active flag.
 */
#include "presentation/active_with.hpp"

#include "platform/core/object.hpp"

namespace hoofbeat {

void ActiveWith::lateUpdate() {
    // A null other counts as inactive.
    const bool on = other && other->activeSelf();
    for (platform::Object* o : whileActive)
        if (o && o->activeSelf() != on) o->setActive(on);
    for (platform::Object* o : whileInactive)
        if (o && o->activeSelf() == on) o->setActive(!on);
}

}  // namespace hoofbeat
