/*
 * Polls the store for a failure notice every frame and times the label on unscaled time; a
 * negative shownFor_ means that no notice is being timed.
 */
#include "presentation/save_notice.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

void SaveNotice::start() {
    if (label) label->setActive(false);
}

void SaveNotice::update() {
    if (!label) return;
    if (world().store().takeFailureNotice()) {
        label->setActive(true);
        shownFor_ = 0.0f;
        return;
    }
    if (shownFor_ < 0.0f) return;
    shownFor_ += world().time().unscaledDeltaTime();
    if (shownFor_ >= seconds) {
        label->setActive(false);
        shownFor_ = -1.0f;
    }
}

}  // namespace hoofbeat
