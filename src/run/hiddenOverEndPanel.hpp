// Over the end panel the run's own buttons (tap, power, pause) and the power hint hide their
// pictures: the run is over and the panel's restart and bonus buttons are what is left to press.
// So do the opening's tips (GO!, the double-jump tip, the coin), which a run over in its first
// seconds would leave running through the panel.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/component.hpp"

namespace hoofbeat {

class game;

class hiddenOverEndPanel : public platform::Component {
public:
    // The run controller whose end panel, buttons and tips these are.
    game* run = nullptr;

    void lateUpdate() override;

private:
    // What a pass sees: its run, its answer, the world's structure count, and the objects whose
    // pictures it sets: the controls, and the messages with their children's too.
    struct Seen {
        game* run = nullptr;
        bool over = false;
        std::uint64_t changes = 0;
        std::array<platform::Object*, 5> controls{};
        std::array<platform::Object*, 4> messages{};
        bool operator==(const Seen&) const = default;
    };
    Seen seen_;
    bool settled_ = false;  // that pass changed nothing
};

}  // namespace hoofbeat
