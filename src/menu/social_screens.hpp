// The game-services client's own screens, drawn locally: the top-score leaderboard and the
// achievements list, read from the client's profile. Each opens whenever the client is asked for
// it (by anyone) and closes with its close button or the next request for the other.
#pragma once

#include <functional>
#include <memory>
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
    // The name entry: the typed name, a line of help or of the server's answer, and the keys.
    Object* namePanel = nullptr;
    static constexpr int rowsPerPage = 8;
    // The references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<SocialScreens>> sceneRefs();

    void start() override;
    void update() override;

    void openLeaderboard();
    void openAchievements();
    void closeScreens();

    // --- the server's boards ----------------------------------------------------------------
    // Each board's column holds its top rows and then the rows around the player's own.
    static constexpr int rowsPerBoard = 8;
    // A press on a row of a board (0 the top scores, 1 today's): chosen for WATCH and RACE.
    void chooseRow(int board, int row);
    // The run of the chosen row fetched from the server, then watched in the window, or raced as
    // the ghost of a daily run (today's board only).
    void watchChosen();
    void raceChosen();
    // What the program does with a fetched recording: plays it back in the window and returns to
    // the menu after it (watch), or works out its ghost and starts the day's run against it
    // (race). False, with the reason for the player in *why, when it cannot. Unset where this
    // build cannot (the screens then say so).
    using RunHandler = std::function<bool(const std::string& recording, std::string* why)>;
    static inline RunHandler watchRun;
    static inline RunHandler raceRun;
    // The line under the boards: what became of the last press.
    const std::string& message() const { return message_; }

    // --- the name entry -----------------------------------------------------------------------
    // The names this screen lets a player type: 3 to 16 of A-Z, 0-9 and single spaces inside.
    // The server takes more; a name of these it may still refuse as taken.
    static constexpr std::size_t longestName = 16;
    // Why a name is not sent, in the player's words; empty when it is a name to send.
    static std::string nameProblem(const std::string& name);
    void openNameEntry();
    // A key of the entry: a letter, a digit or ' ' adds itself, '\b' takes the last one away.
    void typeKey(char key);
    const std::string& typedName() const { return typed_; }
    // Sends the typed name to the server; the entry says what it answered.
    void saveName();
    void cancelName();
    // Shows the page `by` pages on (−1 back), wrapping round.
    void turnPage(int by);
    int page() const { return page_; }
    static int pageCount();

    // Each achievement's title and what earns it, by its identifier (empty for an unknown one).
    static std::string achievementTitle(const char* id);
    static std::string achievementRule(const char* id);

private:
    void showPage();
    void showBoards();
    void say(const std::string& text);
    void sayOnEntry(const std::string& text);
    void showEntry();
    void takeTypedKeys();
    void fetchChosen(bool race);

    int leaderboardsSeen_ = 0;
    int achievementsSeen_ = 0;
    int boardSeen_ = 0;
    int achievementsVersionSeen_ = 0;
    int page_ = 0;
    int chosenBoard_ = -1;
    std::string chosenPlayer_;
    std::string chosenRun_;
    std::string message_;
    std::string typed_;
    bool fetching_ = false;
    bool sendingName_ = false;
    bool pausedBefore_ = false;
    // Answers that come after the scene is gone find this gone too.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hoofbeat
