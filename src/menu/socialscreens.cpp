/*
 * Shows the leaderboard and achievements panels when the game-services client has been asked for
 * them. Nothing calls the opening methods from the menu: the client counts the requests, and
 * update compares its counts with the last ones seen. start must therefore take the current counts
 * first, or old requests would open a panel in a new scene. Opening either panel closes both
 * beforehand, so at most one shows, and the texts are built afresh at each opening.
 */
#include "menu/socialscreens.hpp"

#include <cctype>
#include <string>

#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "runner/GPGSIds.hpp"
#include "runner/achievements.hpp"

namespace hoofbeat {

std::span<const SceneRef<socialscreens>> socialscreens::sceneRefs() {
    // Static, because the returned span points into the table. The lines, left and right texts are
    // named by their path from the panel that holds them.
    static constexpr SceneRef<socialscreens> rows[] = {
        {"leaderboardPanel", &socialscreens::leaderboardPanel},
        {"leaderboardPanel/lines", &socialscreens::leaderboardText},
        {"achievementsPanel", &socialscreens::achievementsPanel},
        {"achievementsPanel/left", &socialscreens::achievementsLeft},
        {"achievementsPanel/right", &socialscreens::achievementsRight}};
    return rows;
}

void socialscreens::start() {
    if (auto* client = world().service<platform::GameServices>()) {
        // Requests made before this scene are not this scene's to answer.
        leaderboardsSeen_ = client->leaderboardScreensShown();
        achievementsSeen_ = client->achievementsScreensShown();
    }
    closeScreens();
}

void socialscreens::update() {
    auto* client = world().service<platform::GameServices>();
    if (!client) return;
    // Any difference opens the screen, so several requests between two frames open it once. The
    // count is stored first, or the panel would reopen at every frame. If both counts change in
    // one frame, achievements is opened last and stays.
    if (client->leaderboardScreensShown() != leaderboardsSeen_) {
        leaderboardsSeen_ = client->leaderboardScreensShown();
        openLeaderboard();
    }
    if (client->achievementsScreensShown() != achievementsSeen_) {
        achievementsSeen_ = client->achievementsScreensShown();
        openAchievements();
    }
}

// Keeps what follows the last dot, in capitals with underscores as spaces: "a.b.first_run" gives
// "FIRST RUN". A text without a dot is used whole, and a null id gives an empty title.
std::string socialscreens::achievementTitle(const char* id) {
    std::string s = id ? id : "";
    if (const auto dot = s.rfind('.'); dot != std::string::npos) s = s.substr(dot + 1);
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char& c : s) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void socialscreens::openLeaderboard() {
    closeScreens();
    auto* client = world().service<platform::GameServices>();
    const auto best = client ? client->bestScore(GPGSIds::leaderboard_topscore) : std::nullopt;
    // The local profile holds one player: the board is that player's best.
    look::setText(leaderboardText, best ? "1.   YOU   " + std::to_string(*best) : "NO SCORE YET");
    look::setActive(leaderboardPanel, true);
}

namespace {

// What earns each achievement, in the table's order (achv1 first), from its rule.
constexpr const char* howToEarn[] = {"SCORE 100 IN A RUN",  "SCORE 300 IN A RUN",
                                     "SCORE 500 IN A RUN",  "SCORE 800 IN A RUN",
                                     "SCORE 1000 IN A RUN", "SCORE 10000 IN A RUN",
                                     "BANK 1000 COINS",     "BANK 5000 COINS",
                                     "BANK 10000 COINS",    "BANK 20000 COINS",
                                     "BANK 30000 COINS",    "BANK 50000 COINS",
                                     "BANK 100000 COINS",   "BANK 1000000 COINS",
                                     "REACH WAVE 5",        "REACH WAVE 10",
                                     "REACH WAVE 20",       "REACH WAVE 50",
                                     "REACH WAVE 100",      "END A RUN WITH NO POINTS",
                                     "TAKE A PUMPKIN",      "DOUBLE A RUN'S COINS WITH A VIDEO",
                                     "OWN ALL THREE BOOSTS"};

}  // namespace

void socialscreens::openAchievements() {
    closeScreens();
    auto* client = world().service<platform::GameServices>();
    std::string left, right;
    int n = 0;
    const auto rows = achievementRows();
    // Rounded up, so an odd row goes to the left column: 23 rows make 12 and 11.
    const std::size_t half = (rows.size() + 1) / 2;
    for (const AchievementRow& row : rows) {
        const bool done = client && client->unlocked(row.id);
        const std::size_t i = static_cast<std::size_t>(n++);
        std::string line = std::string(done ? "+ " : "-  ") + achievementTitle(row.id) + "\n";
        // Matched by position alone, so howToEarn must keep the order of achievementRows. A row
        // past the table's end shows just its title.
        if (i < std::size(howToEarn)) line += std::string("      ") + howToEarn[i] + "\n";
        (i < half ? left : right) += line;
    }
    look::setText(achievementsLeft, left);
    look::setText(achievementsRight, right);
    look::setActive(achievementsPanel, true);
}

void socialscreens::closeScreens() {
    look::setActive(leaderboardPanel, false);
    look::setActive(achievementsPanel, false);
}

}  // namespace hoofbeat
