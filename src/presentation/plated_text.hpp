// A dark plate under a text label that is shown now and then (the message banner): it shows while
// the label is active, fades and pops with it, and is as wide as the label's text, so that a
// message in any colour reads on any sky.
#pragma once

#include <string>

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace hoofbeat {

class PlatedText : public platform::Component {
public:
    // The label the plate lies under; the plate is drawn before it (an earlier sibling).
    platform::Object* label = nullptr;
    // Room left around the text, in canvas units.
    platform::Vec2 padding{48.0f, 14.0f};

    void lateUpdate() override;

private:
    platform::CachedGet<platform::Image> pictureOf_;
    std::string fittedTo_;
    bool fitted_ = false;
};

}  // namespace hoofbeat
