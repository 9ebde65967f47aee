// The on-screen score: the run's points on this object's label and its drop shadow, a pop on
// every change, red while the score falls, and a flood mask that rises towards the next wave.
// Before the first tap it shows the saved top score.
#pragma once

#include <span>

#include "common/scene_refs.hpp"
#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

using platform::Object;

class RunState;

class score : public platform::Component {
public:
    // The run's score; written by the contact rules, doubled by the coin bonus.
    int currentscore = 0;

private:
    int oldscore = 0;

public:
    // The colour of the number while the score rises.
    platform::Colour scorecolor = platform::colours::white;
    // Shows the same text as a drop shadow.
    Object* scoreshadower = nullptr;
    // Only its local height changes: -73 at the start of a wave, 12 at the wave threshold.
    Object* scorefloodmask = nullptr;
    // Carries the run controller, for scoreSwitchAt and levelsize.
    Object* maingame = nullptr;

    // The references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<score>> sceneRefs();

    void start() override;
    void update() override;

    // Sets the label's colour and keeps it as the colour of a rising score.
    void SetColor(platform::Colour col);

    // The flood mask's height for a score, with the wave begun at switchAt and levelSize long.
    static int floodMaskHeight(int score, int switchAt, int levelSize);

private:
    // The run state on maingame, looked up once (see CachedGet).
    platform::CachedGet<RunState> runOf_;
};

}  // namespace hoofbeat
