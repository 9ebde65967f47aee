// An on/off control: a player's press flips it and then calls onValueChanged with the new state.
#pragma once

#include <functional>

#include "platform/core/component.hpp"

namespace platform {

class Object;

class Toggle : public Component {
public:
    // The bound operation, called after the state has changed (never by setIsOnWithoutNotify).
    std::function<void(bool)> onValueChanged;
    bool interactable = true;
    // Shown (activated) while the toggle is on and hidden while off: the checkmark. May be null.
    Object* graphic = nullptr;

    bool isOn() const { return isOn_; }
    // Sets the state; calls onValueChanged when it changed.
    void setIsOn(bool on);
    // Sets the state from code: nothing is called.
    void setIsOnWithoutNotify(bool on);
    // Flips the state as a player's press would (nothing when not interactable, not active and enabled).
    void press();

    void awake() override { showGraphic(); }

private:
    void showGraphic();
    bool isOn_ = true;
};

}  // namespace platform
