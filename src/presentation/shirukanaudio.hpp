// Starts the sound of a track object (the throwing star's whirr, the ghost's wail) when it comes
// onto the track, if sound effects are on at that moment. The pool makes its objects once and
// switches them off at once, which stops their sources, so "coming onto the track" is each time
// the object is switched on (its creation included). A change of the setting while the object is
// on the track neither starts nor stops it. Like every sound effect it plays on real time, so it
// goes on while game time stands still (pause, the end of a run).
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class shirukanaudio : public platform::Component {
public:
    void awake() override;
    void onEnable() override;

private:
    void sound();
};

}  // namespace hoofbeat
