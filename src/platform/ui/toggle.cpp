/*
 * Both setters store the state and match the graphic's active flag to it; only a real change
 * through setIsOn then reaches the callback, which runs inside the world's guard.
 */
#include "platform/ui/toggle.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace platform {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    if (onValueChanged) world().guarded(&object(), "toggle change", [&] { onValueChanged(on); });
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    setIsOn(!isOn_);
}

void Toggle::showGraphic() {
    if (graphic && graphic->activeSelf() != isOn_) graphic->setActive(isOn_);
}

}  // namespace platform
