// Over the end panel the run's own buttons (tap, power, pause) and the power hint hide their
// pictures: the run is over and the panel's restart and bonus buttons are what is left to press.
// So do the opening's tips (GO!, the double-jump tip, the coin), which a run over in its first
// seconds would leave running through the panel.
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class game;

class HiddenOverEndPanel : public platform::Component {
public:
    // The run controller whose end panel, buttons and tips these are.
    game* run = nullptr;

    void lateUpdate() override;
};

}  // namespace hoofbeat
