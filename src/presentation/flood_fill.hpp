// The wave's progress as a bar along the score gauge's foot, filling from the left as the flood
// mask rises from its floor (-73) to its top (12): read at a glance, and clear of the digits.
#pragma once

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class RectTransform;
}

namespace hoofbeat {

class FloodFill : public platform::Component {
public:
    // The score display's flood mask, whose local height the bar follows.
    platform::Object* mask = nullptr;
    // The bar's width when full.
    float width = 0;

    void lateUpdate() override;

private:
    platform::CachedGet<platform::RectTransform> rectOf_;
};

}  // namespace hoofbeat
