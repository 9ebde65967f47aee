// Shows its object's picture only while the match is on: the arrow towards the wave lamp would
// otherwise peek out from behind the intro menu's right column, and point at nothing beside the
// end panel.
#pragma once

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class MeshRenderer;
}

namespace hoofbeat {

class game;

class ShownInPlay : public platform::Component {
public:
    // The run controller whose first tap shows the picture.
    game* run = nullptr;

    void lateUpdate() override;

private:
    platform::CachedGet<platform::MeshRenderer> pictureOf_;
};

}  // namespace hoofbeat
