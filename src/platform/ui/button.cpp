/*
 * Passes a press to the world's guarded call once the button's state allows it.
 */
#include "platform/ui/button.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace platform {

void Button::press() {
    if (!interactable || !isActiveAndEnabled() || !onClick) return;
    world().guarded(&object(), "button click", onClick);
}

}  // namespace platform
