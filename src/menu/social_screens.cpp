/*
 * Draws the leaderboard, achievements and name-entry panels and carries out what the player does
 * on them. Once per update the game-services client's counters and version numbers are compared
 * with the last values seen here, and a change opens a screen or redraws the one showing. The
 * drawing methods rebuild their panel from the client's data and a few members (the chosen row,
 * the message, the typed name, the page), so an action changes those members first and then
 * redraws. Fetching a run and saving a name finish later in callbacks, which first check that this
 * object still exists. Opening a screen closes the others, and name entry holds the game paused
 * until it is left.
 */
#include "menu/social_screens.hpp"

#include <iterator>
#include <optional>
#include <string>

#include "common/colours.hpp"
#include "common/game_state.hpp"
#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "runner/achievements.hpp"
#include "runner/gpgs_ids.hpp"

namespace hoofbeat {

// Declared ahead because update() calls it before its definition below.
static std::string boardText(const platform::GameServices& client);

namespace {
constexpr platform::Colour unlockedMark{0.2f, 0.62f, 0.3f, 1};
constexpr platform::Colour lockedMark{0.18f, 0.2f, 0.28f, 1};
constexpr platform::Colour lockedTitle{0.62f, 0.64f, 0.7f, 1};
constexpr platform::Colour lockedRule{0.72f, 0.68f, 0.5f, 1};
constexpr platform::Colour plainRow{0.05f, 0.08f, 0.16f, 0.85f};
constexpr platform::Colour ownRow{0.1f, 0.3f, 0.14f, 0.95f};
constexpr platform::Colour chosenRowColour{0.2f, 0.32f, 0.62f, 1};
constexpr platform::Colour unusable{0.55f, 0.56f, 0.6f, 1};

using Board = platform::GameServices::Board;
using BoardRow = platform::GameServices::BoardRow;

// The rows a board's column shows: its top, then the rows around the player's own that are not
// among them; `gapAt` is where the second part begins (the column's "..."), or -1.
std::vector<BoardRow> shownRows(const Board& b, int* gapAt) {
    // `top` is cut at topRows, and both parts together never exceed rowsPerBoard rows as long as
    // topRows does not either. showBoards and chooseRow both call this, so a row number means the
    // same row when drawn and when pressed.
    std::vector<BoardRow> rows;
    *gapAt = -1;
    for (const BoardRow& r : b.top)
        if (static_cast<int>(rows.size()) < platform::GameServices::topRows) rows.push_back(r);
    // With an empty top this is 0, so rows around the player with ranks from 1 up still pass the
    // test below.
    const int lastTop = rows.empty() ? 0 : rows.back().rank;
    for (const BoardRow& r : b.around) {
        // Ranks the top already covers are dropped: with a top ending at rank 5 and around-rows 4,
        // 5 and 6, only 6 is added.
        if (r.rank <= lastTop || static_cast<int>(rows.size()) >= SocialScreens::rowsPerBoard) continue;
        if (*gapAt < 0 && r.rank > lastTop + 1) *gapAt = static_cast<int>(rows.size());
        rows.push_back(r);
    }
    return rows;
}

// What a fetch's or a name's refusal means to the player.
std::string fetchWords(const std::string& why) {
    if (why == "offline") return "OFFLINE: TRY AGAIN LATER";
    if (why == "not_found") return "THE SERVER NO LONGER HAS THAT RUN";
    if (why == "too_large") return "THAT RUN IS TOO LONG TO FETCH";
    // Any reason not listed above ends here, so an unfamiliar code still gives the player a
    // sentence.
    return "THE SERVER REFUSED THAT RUN";
}

// As with fetchWords, the last line catches codes not listed. An empty `why` means success to
// saveName and must not be passed here, as it would read as a refusal.
std::string nameWords(const std::string& why) {
    if (why == "name_taken") return "ANOTHER PLAYER HAS THAT NAME";
    if (why == "bad_name") return "THE BOARD DOES NOT TAKE THAT NAME";
    if (why == "offline") return "OFFLINE: TRY AGAIN LATER";
    if (why == "signed_out") return "SIGN IN FIRST";
    if (why == "rate_limited") return "TOO MANY TRIES: WAIT A MOMENT";
    return "THE SERVER REFUSED THAT NAME";
}

// Board 0 is the top-score column and any other number the daily one, so callers keep `board` to 0
// or 1. Gives null when the panel or its inner "panel" is absent.
Object* boardColumn(Object* panel, int board) {
    Object* inner = panel ? panel->findChild("panel") : nullptr;
    return inner ? inner->findChild(board == 0 ? "topboard" : "dailyboard") : nullptr;
}

// Rows count from 0 in code and from 1 in the scene: row 0 is the object "row1".
Object* rowObject(Object* column, int row) {
    return column ? column->findChild("row" + std::to_string(row + 1)) : nullptr;
}

// Greys the label along with switching the button off, so the player can see that a press will do
// nothing. A null button is ignored.
void setInteractable(Object* button, bool on) {
    if (!button) return;
    if (auto* b = button->get<platform::Button>()) b->interactable = on;
    look::setTextColour(button->findChild("label"), on ? platform::colours::white : unusable);
}

}  // namespace

std::span<const SceneRef<SocialScreens>> SocialScreens::sceneRefs() {
    // Static, because the returned span only points at the rows and would dangle if they were
    // local to the call.
    static constexpr SceneRef<SocialScreens> rows[] = {
        {"leaderboardPanel", &SocialScreens::leaderboardPanel},
        {"leaderboardPanel/lines", &SocialScreens::leaderboardText},
        {"achievementsPanel", &SocialScreens::achievementsPanel},
        {"achievementsPanel/pagecaption", &SocialScreens::achievementsCaption},
        {"namePanel", &SocialScreens::namePanel}};
    return rows;
}

// Takes the client's current request counts as already seen; otherwise the first update() would
// open a screen for a request made in an earlier scene.
void SocialScreens::start() {
    if (auto* client = world().service<platform::GameServices>()) {
        // Requests made before this scene are not this scene's to answer.
        leaderboardsSeen_ = client->leaderboardScreensShown();
        achievementsSeen_ = client->achievementsScreensShown();
    }
    closeScreens();
}

// Polls the client rather than being called by it. Counts are tested for being different, so
// several requests between two updates open the screen once.
void SocialScreens::update() {
    auto* client = world().service<platform::GameServices>();
    if (!client) return;
    if (client->leaderboardScreensShown() != leaderboardsSeen_) {
        leaderboardsSeen_ = client->leaderboardScreensShown();
        openLeaderboard();
    }
    // The server's board drawn again when an answer changes it while the screen shows.
    if (client->online() && client->boardVersion() != boardSeen_ && leaderboardPanel &&
        leaderboardPanel->activeSelf()) {
        // Taken only while the panel shows. A change that comes while it is hidden, as during name
        // entry, stays unseen and is drawn on the first update after the panel returns.
        boardSeen_ = client->boardVersion();
        look::setText(leaderboardText, boardText(*client));
        showBoards();
    }
    // Handled after the leaderboard: if both were asked for since the last update, the
    // achievements screen opens last and closes the other.
    if (client->achievementsScreensShown() != achievementsSeen_) {
        achievementsSeen_ = client->achievementsScreensShown();
        openAchievements();
    }
    // The server's record merged in when it comes.
    if (client->achievementsVersion() != achievementsVersionSeen_) {
        achievementsVersionSeen_ = client->achievementsVersion();
        if (achievementsPanel && achievementsPanel->activeSelf()) showPage();
    }
    // Typing is read only while the name panel is up, so the same keys do nothing here at other
    // times.
    if (namePanel && namePanel->activeSelf()) takeTypedKeys();
}

// The server's board as lines: its top rows, then the player's rank and the rows around it.
// Online, the rows are the columns' (showBoards) and this says only how the board stands.
static std::string boardText(const platform::GameServices& client) {
    const platform::GameServices::Board& b = client.board();
    // Offline is tested first, so a board that failed to load says OFFLINE rather than LOADING...
    // for ever. A loaded board that is online gives an empty line, leaving the columns to speak.
    if (b.offline) return "OFFLINE" + std::string(b.loaded ? ": THE LAST BOARD" : "");
    return b.loaded ? "" : "LOADING...";
}

// The board as lines, for a screen without the columns: its top rows, then the player's rank
// and the rows around it.
[[maybe_unused]] static std::string boardLines(const platform::GameServices& client) {
    const platform::GameServices::Board& b = client.board();
    const std::optional<platform::OnlineAccount> me = client.account();
    std::string text;
    if (b.offline) text += "OFFLINE" + std::string(b.loaded ? ": THE LAST BOARD" : "") + "\n";
    if (!b.loaded) return text.empty() ? "LOADING..." : text;
    const auto line = [&](const platform::GameServices::BoardRow& r) {
        const bool you = me && r.player == me->player;
        text +=
            std::to_string(r.rank) + ".   " + (you ? "YOU" : r.name) + "   " + std::to_string(r.score) + "\n";
    };
    for (const auto& r : b.top) line(r);
    if (b.top.empty()) text += "NO SCORE YET\n";
    if (b.rank > static_cast<int>(b.top.size())) {
        text += "...\n";
        for (const auto& r : b.around) line(r);
    }
    return text;
}

// Starts afresh: the earlier choice and message are dropped, while a fetch still under way keeps
// fetching_ set and the buttons grey. Online it shows the server's columns, otherwise one line
// with the local best score.
void SocialScreens::openLeaderboard() {
    closeScreens();
    auto* client = world().service<platform::GameServices>();
    chosenBoard_ = -1;
    chosenRun_.clear();
    chosenPlayer_.clear();
    message_.clear();
    if (client && client->online()) {
        // Marks this version as drawn, so the next update() does not draw the same board again.
        boardSeen_ = client->boardVersion();
        look::setText(leaderboardText, boardText(*client));
        look::setActive(leaderboardPanel, true);
        showBoards();
        return;
    }
    const auto best = client ? client->bestScore(GPGSIds::leaderboard_topscore) : std::nullopt;
    // The local profile holds one player: the board is that player's best.
    look::setText(leaderboardText, best ? "1.   YOU   " + std::to_string(*best) : "NO SCORE YET");
    look::setActive(leaderboardPanel, true);
    // Still needed offline: it hides the columns and the online buttons and places the single line
    // in the middle.
    showBoards();
}

// Redraws the whole leaderboard panel from the client's boards and the members for choice, message
// and fetch. It also drops a choice whose row is no longer shown, so it can change state as well
// as draw it.
void SocialScreens::showBoards() {
    if (!leaderboardPanel) return;
    auto* client = world().service<platform::GameServices>();
    const bool online = client && client->online();
    Object* inner = leaderboardPanel->findChild("panel");
    const std::optional<platform::OnlineAccount> me = online ? client->account() : std::nullopt;
    bool chosenShown = false;
    for (int board = 0; board < 2; ++board) {
        Object* column = boardColumn(leaderboardPanel, board);
        look::setActive(column, online);
        if (!online || !column) continue;
        const Board& b = board == 0 ? client->board() : client->dailyBoard();
        int gapAt = -1;
        const std::vector<BoardRow> rows = shownRows(b, &gapAt);
        std::string caption = board == 0 ? "TOP SCORE" : "TODAY";
        // A rank of 0 or less adds nothing. Rank 12 gives "TOP SCORE   YOU: 12."
        if (b.rank > 0) caption += "   YOU: " + std::to_string(b.rank) + ".";
        look::setText(column->findChild("caption"), caption);
        // Shown only once the board has loaded, so that a board still on its way is not called
        // empty.
        look::setActive(column->findChild("empty"), b.loaded && rows.empty());
        look::setText(column->findChild("empty"), board == 0 ? "NO SCORE YET" : "NO DAILY RUN YET TODAY");
        look::setActive(column->findChild("gap"), gapAt >= 0);
        for (int i = 0; i < rowsPerBoard; ++i) {
            Object* row = rowObject(column, i);
            if (!row) continue;
            const bool used = i < static_cast<int>(rows.size());
            look::setActive(row, used);
            if (!used) continue;
            // With gapAt 5, row index 4 is placed at 140 - 168 = -28, and index 5 at 140 - 210 -
            // 20 = -90.
            const BoardRow& r = rows[i];
            // The rows after the gap sit one step lower, clear of the "...".
            if (auto* rt = row->get<platform::RectTransform>())
                rt->anchoredPosition.y =
                    140.0f - 42.0f * float(i) - (gapAt >= 0 && i >= gapAt ? 20.0f : 0.0f);
            const bool mine = me && r.player == me->player;
            // Matched by board, run and player, not by row number, so the highlight follows the
            // run when new scores move it up or down.
            const bool chosen = board == chosenBoard_ && r.run == chosenRun_ && r.player == chosenPlayer_;
            chosenShown = chosenShown || chosen;
            // The choice's colour wins over the player's own, so choosing one's own row is still
            // visible.
            if (auto* img = row->get<platform::Image>())
                img->colour = chosen ? chosenRowColour : mine ? ownRow : plainRow;
            look::setText(row->findChild("rank"), std::to_string(r.rank) + ".");
            look::setText(row->findChild("name"), mine ? r.name + " (YOU)" : r.name);
            look::setText(row->findChild("score"), std::to_string(r.score));
        }
    }
    // Must come after both columns are drawn and before the buttons below, which read chosenRun_:
    // a run that has left the board can then no longer be watched or raced. Offline no row is
    // drawn, so the choice is cleared too.
    if (!chosenShown) {
        chosenBoard_ = -1;
        chosenRun_.clear();
        chosenPlayer_.clear();
    }
    // Offline, the local profile's line in the middle; online, the state of the boards above them.
    if (Object* lines = leaderboardText)
        if (auto* rt = lines->get<platform::RectTransform>()) rt->anchoredPosition.y = online ? 240.0f : 0.0f;
    if (auto* t = leaderboardText ? leaderboardText->get<platform::Text>() : nullptr)
        t->fontSize = online ? 26.0f : 40.0f;
    if (inner) {
        // The name button is visible whenever online but works only with a signed-in account.
        const bool signedIn = online && me && client->isSignedIn();
        look::setActive(inner->findChild("namebutton"), online);
        setInteractable(inner->findChild("namebutton"), signedIn);
        look::setActive(inner->findChild("watchbutton"), online);
        setInteractable(inner->findChild("watchbutton"), !chosenRun_.empty() && !fetching_);
        look::setActive(inner->findChild("racebutton"), online);
        // Racing needs a run from board 1, the daily one; raceChosen() tests the same and tells
        // the player why.
        setInteractable(inner->findChild("racebutton"),
                        chosenBoard_ == 1 && !chosenRun_.empty() && !fetching_);
        look::setActive(inner->findChild("message"), online);
        look::setText(inner->findChild("message"),
                      !message_.empty() ? message_
                      : online          ? "CHOOSE A ROW TO WATCH IT, OR TO RACE IT ON TODAY'S TRACK"
                                        : "");
    }
}

// Keeps the text in message_ instead of writing it straight to the screen, so it survives redraws
// caused by new board data.
void SocialScreens::say(const std::string& text) {
    message_ = text;
    showBoards();
}

// Turns a pressed row into a chosen run and player. A row number past the rows now shown is
// ignored, which covers a board that shrank since it was drawn.
void SocialScreens::chooseRow(int board, int row) {
    auto* client = world().service<platform::GameServices>();
    if (!client || !client->online() || board < 0 || board > 1) return;
    int gapAt = -1;
    const std::vector<BoardRow> rows = shownRows(board == 0 ? client->board() : client->dailyBoard(), &gapAt);
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    chosenBoard_ = board;
    chosenRun_ = rows[row].run;
    chosenPlayer_ = rows[row].player;
    // A row without a run can be chosen and highlighted, but the empty chosenRun_ keeps both
    // buttons off. On board 1 a row of ANN with 420 gives "ANN: 420   WATCH IT, OR RACE IT".
    message_ = chosenRun_.empty() ? "THAT ROW HAS NO RUN TO WATCH"
                                  : rows[row].name + ": " + std::to_string(rows[row].score) +
                                        (board == 1 ? "   WATCH IT, OR RACE IT" : "   WATCH IT");
    showBoards();
}

void SocialScreens::watchChosen() { fetchChosen(false); }

void SocialScreens::raceChosen() {
    if (chosenBoard_ != 1) return say("ONLY A RUN OF TODAY'S BOARD CAN BE RACED");
    fetchChosen(true);
}

// Fetches the chosen run's recording and hands its text to raceRun or watchRun. One fetch runs at
// a time: fetching_ turns further calls away until the answer comes.
void SocialScreens::fetchChosen(bool race) {
    auto* client = world().service<platform::GameServices>();
    if (!client || chosenRun_.empty() || fetching_) return;
    // Tested before the request, so nothing is fetched that could not be played.
    const RunHandler& handler = race ? raceRun : watchRun;
    if (!handler)
        return say(race ? "THIS GAME CANNOT RACE A RUN FROM THE BOARD"
                        : "THIS GAME CANNOT PLAY A RUN FROM THE BOARD");
    // Set before say(), whose redraw greys the watch and race buttons from it.
    fetching_ = true;
    say("FETCHING THE RUN...");
    // The answer may come after this object is gone. The weak pointer expires with alive_, and it
    // has to be tested before the callback touches any member.
    std::weak_ptr<bool> alive = alive_;
    // The run asked for and `race` are fixed now, so choosing another row while waiting does not
    // change what is done with the answer.
    client->fetchRecording(chosenRun_, [this, alive, race](std::string text, std::string why) {
        if (alive.expired()) return;
        fetching_ = false;
        // An empty text is the sign of failure, and `why` then holds the reason code.
        if (text.empty()) return say(fetchWords(why));
        // Looked up again, since the handler may have been replaced or removed while the fetch was
        // under way.
        const RunHandler& h = race ? raceRun : watchRun;
        std::string problem;
        // A handler refuses a run by returning false. It may put its own words in `problem`;
        // otherwise a general sentence is shown.
        if (!h || !h(text, &problem))
            return say(problem.empty() ? "THAT RUN CANNOT BE PLAYED HERE" : problem);
        say(race ? "RACING THE RUN..." : "PLAYING THE RUN...");
    });
}

// Returns the first rule a name breaks, in words for the player, or an empty string for a name
// that may be sent. Small letters are refused here because typeKey() has already made them
// capitals.
std::string SocialScreens::nameProblem(const std::string& name) {
    if (name.size() < 3) return "A NAME HAS AT LEAST 3 LETTERS";
    if (name.size() > longestName) return "A NAME HAS AT MOST " + std::to_string(longestName) + " LETTERS";
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return "LETTERS, DIGITS AND SPACES ONLY";
    // front() and back() need a non-empty string, which the length test at the top guarantees.
    // Keep that test first.
    if (name.front() == ' ' || name.back() == ' ') return "NO SPACE AT EITHER END";
    if (name.find("  ") != std::string::npos) return "NO TWO SPACES TOGETHER";
    return "";
}

void SocialScreens::openNameEntry() {
    auto* client = world().service<platform::GameServices>();
    if (!client || !client->online() || !client->isSignedIn()) return;
    // Starts empty unless a name is found on either board. A name made of "PLAYER " and the first
    // four characters of the player's id is passed over: for id "ab12cd", "PLAYER ab12" is not
    // offered for editing.
    typed_.clear();
    // The name the board shows now, when it is one the keys can type.
    if (const auto me = client->account())
        for (const Board* b : {&client->board(), &client->dailyBoard()})
            for (const auto* rows : {&b->top, &b->around})
                for (const BoardRow& r : *rows)
                    if (r.player == me->player && r.name != "PLAYER " + r.player.substr(0, 4) &&
                        nameProblem(r.name).empty())
                        typed_ = r.name;
    look::setActive(leaderboardPanel, false);
    look::setActive(namePanel, true);
    // While a name is typed, the keys type: the run's keys wait (Space would start it).
    pausedBefore_ = gamestate::paused;
    // Set after the old value is stored, so leaving name entry restores the state from before,
    // including a game that was already paused.
    gamestate::paused = true;
    sayOnEntry("3 TO 16 LETTERS, DIGITS OR SPACES");
}

void SocialScreens::showEntry() {
    Object* inner = namePanel ? namePanel->findChild("panel") : nullptr;
    if (!inner) return;
    // The underscore marks where the next letter goes and disappears when the name is full: BOB
    // shows as "BOB_".
    look::setText(inner->findChild("entry"), typed_ + (typed_.size() < longestName ? "_" : ""));
    // Off while a save is pending as well as for a bad name, so one name is sent at a time.
    setInteractable(inner->findChild("savebutton"), nameProblem(typed_).empty() && !sendingName_);
}

// Unlike say(), the hint is not stored: the next key typed replaces it. Also redraws the typed
// name and the save button through showEntry().
void SocialScreens::sayOnEntry(const std::string& text) {
    Object* inner = namePanel ? namePanel->findChild("panel") : nullptr;
    if (inner) look::setText(inner->findChild("hint"), text);
    showEntry();
}

// Takes one character, with '\b' for backspace. Characters a name cannot hold, and letters beyond
// longestName, leave typed_ as it was.
void SocialScreens::typeKey(char key) {
    // The name stays fixed while it is being saved, because the message on success reads typed_
    // again.
    if (sendingName_) return;
    if (key == '\b') {
        if (!typed_.empty()) typed_.pop_back();
    } else if (key >= 'a' && key <= 'z') {
        // Small letters go round once more as capitals: 'b' - 'a' + 'A' is 'B'.
        return typeKey(static_cast<char>(key - 'a' + 'A'));
    } else if (((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ' ') &&
               typed_.size() < longestName) {
        typed_ += key;
    }
    const std::string problem = nameProblem(typed_);
    // A name under 3 letters gets the general hint, as the player is still typing. "BOB " with its
    // trailing space does show the warning about spaces, until another letter follows.
    sayOnEntry(problem.empty() || typed_.size() < 3 ? "3 TO 16 LETTERS, DIGITS OR SPACES" : problem);
}

// Keys pressed within one update are taken in this fixed order, not the order of pressing: B and A
// together give "AB". Return comes last, so letters from the same update are part of the saved
// name.
void SocialScreens::takeTypedKeys() {
    const auto* input = world().service<platform::Input>();
    if (!input) return;
    for (char c = 'a'; c <= 'z'; ++c)
        if (input->getKeyDown(std::string(1, c))) typeKey(c);
    for (char c = '0'; c <= '9'; ++c)
        if (input->getKeyDown(std::string(1, c))) typeKey(c);
    if (input->getKeyDown("space")) typeKey(' ');
    if (input->getKeyDown("backspace")) typeKey('\b');
    if (input->getKeyDown("return") || input->getKeyDown("enter")) saveName();
}

// Checks the name again, since the Return key gets here without passing the save button. The
// server has the last word, and its refusal leaves the panel open with the name still there to
// correct.
void SocialScreens::saveName() {
    auto* client = world().service<platform::GameServices>();
    if (!client || sendingName_) return;
    if (const std::string problem = nameProblem(typed_); !problem.empty()) return sayOnEntry(problem);
    // Set before sayOnEntry(), which redraws the save button from it.
    sendingName_ = true;
    sayOnEntry("SAVING...");
    std::weak_ptr<bool> alive = alive_;
    client->setDisplayName(typed_, [this, alive](std::string why) {
        if (alive.expired()) return;
        // Cleared before either outcome, so that after a refusal the redraw makes the save button
        // usable again.
        sendingName_ = false;
        if (!why.empty()) return sayOnEntry(nameWords(why));
        // Saved: back to the board, fetched again with the new name on it.
        cancelName();
        if (auto* c = world().service<platform::GameServices>()) c->refreshBoard();
        say("YOUR NAME ON THE BOARD: " + typed_);
    });
}

// Does nothing when the name panel is not up. Without that test, a save answered after the panel
// was closed would put an old pausedBefore_ over the game's present pause state and reopen the
// leaderboard.
void SocialScreens::cancelName() {
    if (!namePanel || !namePanel->activeSelf()) return;
    look::setActive(namePanel, false);
    gamestate::paused = pausedBefore_;
    look::setActive(leaderboardPanel, true);
    showBoards();
}

namespace {

// Each achievement as a player reads it: its title, what earns it (the rule as the game checks
// it), and the page it is shown on with others of its kind. The identifiers stay the service's.
struct Shown {
    const char* id;
    const char* title;
    const char* rule;
};

// The order matters: pages[] below picks its entries by position. Adding, removing or moving an
// entry means adjusting the first and count of the pages after it as well.
constexpr Shown shown[] = {
    {GPGSIds::achievement_money_grows_on_spirit_trees, "MONEY GROWS ON SPIRIT TREES", "SCORE 100 IN ONE RUN"},
    {GPGSIds::achievement_money_money_money, "MONEY MONEY MONEY", "SCORE 300 IN ONE RUN"},
    {GPGSIds::achievement_young_blood, "YOUNG BLOOD", "SCORE 500 IN ONE RUN"},
    {GPGSIds::achievement_youll_probably_get_fired_from_work, "YOU'LL PROBABLY GET FIRED FROM WORK",
     "SCORE 800 IN ONE RUN"},
    {GPGSIds::achievement_dont_drive_while_playing_this_award, "DON'T DRIVE WHILE PLAYING THIS AWARD",
     "SCORE 1000 IN ONE RUN"},
    {GPGSIds::achievement_mobile_master_race_award, "MOBILE MASTER RACE AWARD", "SCORE 10000 IN ONE RUN"},
    {GPGSIds::achievement_starving_artist, "STARVING ARTIST", "NO POINTS IN A RUN, NO NEW BEST"},
    {GPGSIds::achievement_pumpkin_pie, "PUMPKIN PIE", "TAKE THE PUMPKIN"},
    {GPGSIds::achievement_lepricon_gold, "LEPRECHAUN GOLD", "1000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_you_deserve_a_snack, "YOU DESERVE A SNACK",
     "5000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_gold_plate, "GOLD PLATE", "10000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_business_class_soul, "BUSINESS CLASS SOUL",
     "20000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_bank_man, "BANK MAN", "30000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_zorbax_level, "ZORBAX LEVEL", "50000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_quimbly_pimpin, "QUIMBLY PIMPIN'", "100000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_scroodge_award, "SCROOGE AWARD", "1000000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_wave_man, "WAVE MAN", "REACH WAVE 5"},
    {GPGSIds::achievement_spirit_runner, "SPIRIT RUNNER", "REACH WAVE 10"},
    {GPGSIds::achievement_wave_musician, "WAVE MUSICIAN", "REACH WAVE 20"},
    {GPGSIds::achievement_zombie_apocalypse_survivor, "ZOMBIE APOCALYPSE SURVIVOR", "REACH WAVE 50"},
    {GPGSIds::achievement_buffer_overflow, "BUFFER OVERFLOW", "REACH WAVE 100"},
    {GPGSIds::achievement_coin_doubler, "COIN DOUBLER", "DOUBLE A RUN'S COINS WITH A VIDEO"},
    {GPGSIds::achievement_one_punch_man, "ONE PUNCH MAN", "BUY ALL THREE BOOSTS FOR ONE RUN"},
};

// The pages: where each begins in the list above, and what its achievements are for.
struct Page {
    int first, count;
    const char* kind;
};
// The pages follow on from each other without gaps: 0 + 8 = 8, 8 + 8 = 16, and 16 + 7 = 23, the
// length of the list. A count above rowsPerPage would leave its last entries undrawn.
constexpr Page pages[] = {{0, 8, "SCORES"}, {8, 8, "COINS"}, {16, 7, "WAVES AND MORE"}};

// Compares the characters, not the pointers, so an equal id stored elsewhere is found too. Null or
// an unknown id gives null, which the two lookups below turn into an empty string.
const Shown* find(const char* id) {
    if (!id) return nullptr;
    for (const Shown& s : shown)
        if (std::string_view(s.id) == id) return &s;
    return nullptr;
}

}  // namespace

std::string SocialScreens::achievementTitle(const char* id) {
    const Shown* s = find(id);
    return s ? s->title : "";
}

std::string SocialScreens::achievementRule(const char* id) {
    const Shown* s = find(id);
    return s ? s->rule : "";
}

int SocialScreens::pageCount() { return static_cast<int>(std::size(pages)); }

// Always begins at the first page, and fills it before the panel is made visible.
void SocialScreens::openAchievements() {
    closeScreens();
    page_ = 0;
    showPage();
    look::setActive(achievementsPanel, true);
}

// Wraps in both directions. The added pageCount() is for negative steps: from page 0 by -1, -1 % 3
// is -1 in C++, then -1 + 3 = 2, the last page.
void SocialScreens::turnPage(int by) {
    page_ = ((page_ + by) % pageCount() + pageCount()) % pageCount();
    showPage();
}

// Redraws the caption and the rows of page_, which must be a valid index into pages[];
// openAchievements() and turnPage() keep it so.
void SocialScreens::showPage() {
    if (!achievementsPanel) return;
    auto* client = world().service<platform::GameServices>();
    // Unlocked on this device (offline too) or on the server's record: the two merged.
    const auto has = [client](const char* id) { return client && client->unlockedAnywhere(id); };
    int unlocked = 0;
    // Counts over every page, not only the one shown. The total in the caption comes from shown[],
    // so the two lists have to hold the same achievements for "n OF 23" to add up.
    for (const AchievementRow& row : achievementRows())
        if (has(row.id)) ++unlocked;
    const Page& p = pages[page_];
    std::string where;
    // The record's state is mentioned only to a signed-in player online; otherwise the caption
    // ends at the count.
    if (client && client->online() && client->isSignedIn()) {
        const auto& record = client->serverAchievements();
        if (record.offline)
            where = record.loaded ? "   OFFLINE: THE LAST RECORD" : "   OFFLINE: THIS DEVICE'S";
        else if (!record.loaded)
            where = "   LOADING...";
    }
    look::setText(achievementsCaption, std::string(p.kind) + "   " + std::to_string(page_ + 1) + " OF " +
                                           std::to_string(pageCount()) + "   " + std::to_string(unlocked) +
                                           " OF " + std::to_string(std::size(shown)) + " UNLOCKED" + where);
    Object* list = achievementsPanel->findChild("panel");
    for (int i = 0; i < rowsPerPage; ++i) {
        const std::string name = "row" + std::to_string(i + 1);
        Object* row = list ? list->findChild(name) : nullptr;
        if (!row) continue;
        // The last page has 7 entries, so a row with i = 7 or more is hidden there instead of
        // keeping the previous page's text.
        const bool used = i < p.count;
        look::setActive(row, used);
        if (!used) continue;
        // On the second page, which starts at 8, i = 2 picks shown[10], GOLD PLATE.
        const Shown& s = shown[p.first + i];
        const bool done = has(s.id);
        look::setActive(row->findChild("tick"), done);
        if (Object* mark = row->findChild("mark"))
            if (auto* look = mark->get<platform::Image>()) look->colour = done ? unlockedMark : lockedMark;
        look::setText(row->findChild("title"), s.title);
        look::setTextColour(row->findChild("title"), done ? platform::colours::white : lockedTitle);
        look::setText(row->findChild("rule"), s.rule);
        look::setTextColour(row->findChild("rule"), done ? colours::yellow : lockedRule);
    }
}

// Hides all three panels. The pause state is put back only if name entry was up, since only then
// does pausedBefore_ belong to the present moment.
void SocialScreens::closeScreens() {
    if (namePanel && namePanel->activeSelf()) {
        look::setActive(namePanel, false);
        gamestate::paused = pausedBefore_;
    }
    look::setActive(leaderboardPanel, false);
    look::setActive(achievementsPanel, false);
}

}  // namespace hoofbeat
