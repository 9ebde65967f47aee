// The game-services client's own screens, drawn locally: the top-score leaderboard and the
// achievements list, read from the client's profile. Each opens whenever the client is asked for
// it (by anyone) and closes with its close button or the next request for the other.
#pragma once

#include <span>
#include <string>

#include "common/scene_refs.hpp"
#include "platform/core/component.hpp"

namespace hoofbeat {

using platform::Object;

class socialscreens : public platform::Component {
public:
    // The leaderboard panel with its text label for the board's lines.
    Object* leaderboardPanel = nullptr;
    Object* leaderboardText = nullptr;
    // The achievements panel with its two column labels.
    Object* achievementsPanel = nullptr;
    Object* achievementsLeft = nullptr;
    Object* achievementsRight = nullptr;
    // The references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<socialscreens>> sceneRefs();

    void start() override;
    void update() override;

    void openLeaderboard();
    void openAchievements();
    void closeScreens();

    // "money_grows_on_spirit_trees" style ids shown as "MONEY GROWS ON SPIRIT TREES".
    static std::string achievementTitle(const char* id);

private:
    int leaderboardsSeen_ = 0;
    int achievementsSeen_ = 0;
};

}  // namespace hoofbeat
