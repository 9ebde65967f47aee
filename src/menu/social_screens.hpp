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

class SocialScreens : public platform::Component {
public:
    // The leaderboard panel with its text label for the board's lines.
    Object* leaderboardPanel = nullptr;
    Object* leaderboardText = nullptr;
    // The achievements panel, a page at a time: its caption and its rows, each with a mark, a
    // tick, a title and a rule.
    Object* achievementsPanel = nullptr;
    Object* achievementsCaption = nullptr;
    static constexpr int rowsPerPage = 8;
    // The references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<SocialScreens>> sceneRefs();

    void start() override;
    void update() override;

    void openLeaderboard();
    void openAchievements();
    void closeScreens();
    // Shows the page `by` pages on (−1 back), wrapping round.
    void turnPage(int by);
    int page() const { return page_; }
    static int pageCount();

    // Each achievement's title and what earns it, by its identifier (empty for an unknown one).
    static std::string achievementTitle(const char* id);
    static std::string achievementRule(const char* id);

private:
    void showPage();

    int leaderboardsSeen_ = 0;
    int achievementsSeen_ = 0;
    int boardSeen_ = 0;
    int page_ = 0;
};

}  // namespace hoofbeat
