// A despawn gate behind the runner: every track object whose volume reaches it goes back to the
// pool. Floor tiles pass unless the gate is the one marked for them.
#pragma once

#include <string_view>

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace hoofbeat {

using platform::Object;

class spawner;

class deleter : public platform::Component {
public:
    // The object carrying the spawner that receives the returns.
    Object* spawner = nullptr;
    // This gate also returns floor tiles.
    bool deleteFloor = false;

    // The ground's name: its volume spans both gates, which let it be.
    static constexpr std::string_view groundName = "groundPlane";

    void onTriggerEnter(platform::Collider& other) override;

private:
    platform::CachedGet<hoofbeat::spawner> poolOf_;
};

}  // namespace hoofbeat
