// Shows its object's picture exactly while another object is active: the power bar's track, shown
// with the bar.
#pragma once

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class Image;
}

namespace hoofbeat {

class ShownWith : public platform::Component {
public:
    // The object whose being active shows the picture.
    platform::Object* other = nullptr;

    void lateUpdate() override;

private:
    platform::CachedGet<platform::Image> pictureOf_;
};

}  // namespace hoofbeat
