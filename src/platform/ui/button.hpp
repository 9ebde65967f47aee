// A push button: a press on it (or on anything under it that takes presses) calls onClick.
#pragma once

#include <functional>

#include "platform/core/component.hpp"

namespace platform {

// Clicks are delivered in the world's screen-control stage, one call per press, in press order.
// A press reaches the nearest Button or Toggle on the hit element or its ancestors. A button
// that is not interactable (or not active and enabled) swallows the press and calls nothing.
class Button : public Component {
public:
    // The bound operation.
    std::function<void()> onClick;
    bool interactable = true;

    // Calls onClick as a player's press would (nothing when not interactable, not active and enabled).
    void press();
};

}  // namespace platform
