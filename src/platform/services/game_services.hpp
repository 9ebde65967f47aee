// The game-services client: sign-in, achievements and leaderboards, kept as a local profile in
// tables of its own inside the settings database. Every call that finishes later (sign-in and
// reports) hands its completion to the game thread with World::post, so it runs in a later frame,
// in the order of the calls, and never inside the call that started it. Tests and the program's
// flags choose how sign-ins end and whether the player starts signed in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/named.hpp"
#include "platform/core/service.hpp"

namespace platform {

class Component;
class World;

// How a sign-in ends: only Success signs the player in.
enum class SignInOutcome { Success, Failure, Cancelled };
// As the command line and a recording spell them (--sign-in-outcome).
inline constexpr Named<SignInOutcome> signInOutcomeNames[] = {{SignInOutcome::Success, "success"},
                                                              {SignInOutcome::Failure, "failure"},
                                                              {SignInOutcome::Cancelled, "cancelled"}};
inline std::string_view toString(SignInOutcome outcome) { return textOf(signInOutcomeNames, outcome); }
// The outcome named by text (as toString spells it); nullopt for anything else.
inline std::optional<SignInOutcome> parseSignInOutcome(std::string_view text) {
    return valueOf(signInOutcomeNames, text);
}

// How the local client behaves: chosen by tests and by the program's flags.
struct GameServicesConfig {
    bool startSignedIn = false;
    SignInOutcome signInOutcome = SignInOutcome::Success;
    // The root of a game-services server ("http://127.0.0.1:8080"), checked by
    // OnlineClient::checkAddress; empty for the local profile alone. With a server, sign-ins ask
    // it: the first makes an account, whose id and token stay in the settings database.
    std::string server;
    // How long a request may take to connect and to be answered (seconds).
    double connectSeconds = 5.0;
    double readSeconds = 15.0;
};

class OnlineClient;

// The account this installation holds on one server. The token is a secret: never logged,
// shown or written anywhere but the settings database.
struct OnlineAccount {
    std::string player;
    std::string token;
};

// What the game hands the client when it initialises it. The local profile needs no settings of
// its own, so the game builds it with all defaults, as it would for a hosted service.
struct ClientConfiguration {};

class GameServices : public Service {
public:
    using Done = std::function<void(bool success)>;

    explicit GameServices(World& world, GameServicesConfig config = {});
    ~GameServices() override;
    // Creates the client and adds it to the world; returns the client the world now owns.
    static GameServices& install(World& world, GameServicesConfig config = {});

    // Initialises the client with a configuration (again: replaces it). Reports do not wait for it.
    void configure(const ClientConfiguration& configuration = {});
    bool configured() const { return configured_; }
    // With debug logging on, every call and completion writes an information line.
    void setDebugLogging(bool on) { debugLogging_ = on; }
    bool debugLogging() const { return debugLogging_; }
    // Makes this client the active game-services implementation the game talks to.
    void activate();
    bool active() const { return active_; }

    // The server link, or null for the local profile alone (also when the server's address is
    // unusable, which the log says).
    OnlineClient* online() { return online_.get(); }
    // The account kept for the server in use, if any.
    std::optional<OnlineAccount> account() const;
    // Whether `text` has the shape of a player id (16 lowercase hex digits) or of a token for it.
    static bool playerIdShape(std::string_view text);
    static bool tokenShape(std::string_view text, std::string_view player);

    // Runs played against a server. A run takes a start ticket as it begins; `done` gets it, or
    // an empty text when signed out or the server cannot give one.
    void takeTicket(std::function<void(std::string ticket)> done);
    // Queues a run just finished, its recording with its ticket, under a fresh run id (returned)
    // and sends the queue. The queue lives in the settings database, the newest queueLimit runs,
    // until the server has answered for each: a run is sent until the server gives a verdict or
    // refuses it, and counts once however often it is sent.
    static constexpr int queueLimit = 16;
    std::string submitRun(const std::string& recording, const std::string& ticket);
    // The run under way, as the game plays it: beginRun at its scene load takes its ticket (at
    // once when signed in, else as soon as the sign-in ends); endRun queues its recording with
    // that ticket and sends it, and returns the run's id ("" when it is not sent: no server, the
    // player signed out, or no ticket at all). A run whose ticket could not be had (the server
    // away) takes the spare ticket, one kept in the settings database from the last time the
    // server answered, so that a run played while the server is away still goes when it is back.
    void beginRun();
    std::string endRun(const std::string& recording);
    // Whether a ticket for the run under way is held; and the spare ticket kept for this server.
    bool runTicketHeld() const { return !runTicket_.empty(); }
    std::string spareTicket() const;
    // Sends the runs that wait, one at a time, while signed in; again every retrySeconds of
    // game time while any wait. A run sent other than at its end says so (Run-Late): its ticket's
    // age then says nothing of how long it was played, and the server keeps it off the boards
    // if that age would otherwise refuse it as slowed.
    void sendQueuedRuns();
    static constexpr double retrySeconds = 30.0;
    int queuedRuns() const;
    // What the server said about a run sent: "accepted", "refused" or "queued" (verdict later).
    struct RunVerdict {
        std::string id;
        std::string status;
        std::string reason;
        std::int64_t score = 0;
        bool late = false;  // accepted, but sent too late for the boards
    };
    std::function<void(const RunVerdict&)> onVerdict;

    // The server's top-score board as last fetched: its top rows, the player's rank and the rows
    // around it; `offline` when the last fetch could not reach the server (the rows are then
    // those of the last board it had). Fetched again by each leaderboard screen asked for.
    struct BoardRow {
        int rank = 0;
        std::string name;  // printable ASCII only, as the screen can draw it
        std::int64_t score = 0;
        std::string player;
        std::string run;
    };
    struct Board {
        std::vector<BoardRow> top;
        std::vector<BoardRow> around;
        int rank = 0;  // 0: not on the board
        bool loaded = false;
        bool offline = false;
    };
    const Board& board() const { return board_; }
    // Today's board (the daily run's, of the UTC day the game runs on), fetched with the other:
    // its top rows and the player's place on it, each row a run on the same track.
    const Board& dailyBoard() const { return daily_; }
    // Rows of a board's top asked for, and rows around the player's own.
    static constexpr int topRows = 5;
    static constexpr int aroundRows = 3;
    // Asks the server to show the player as `name` on its boards; `done` gets "" when it did, or
    // the server's reason ("bad_name", "name_taken", "offline", "signed_out").
    void setDisplayName(const std::string& name, std::function<void(std::string reason)> done);
    // Counts the board's changes, so that a screen knows when to draw it again.
    int boardVersion() const { return boardVersion_; }
    void refreshBoard();

    // The server's record of the player's achievements (the ids its replays granted), fetched by
    // each achievements screen asked for while signed in. `loaded` once an answer came; `offline`
    // when the last fetch could not reach the server (the ids are then those of the last answer).
    struct ServerAchievements {
        std::vector<std::string> ids;
        bool loaded = false;
        bool offline = false;
    };
    const ServerAchievements& serverAchievements() const { return serverAchievements_; }
    // Counts the changes of the server's record, so that a screen knows when to draw it again.
    int achievementsVersion() const { return achievementsVersion_; }
    void refreshAchievements();
    // Whether an achievement is unlocked here or on the server's record: what the player has.
    bool unlockedAnywhere(std::string_view achievement) const;

    // Fetches an accepted run's recording (a run id of a board's row); `done` gets its text, or
    // an empty text and why ("offline", "not_found", "bad_run", "too_large", "refused").
    void fetchRecording(const std::string& run, std::function<void(std::string text, std::string why)> done);

    // Runs the server's answers that came in since the last frame.
    void input(World& world) override;

    // Sets how the sign-ins started from now on end.
    void setSignInOutcome(SignInOutcome outcome) { config_.signInOutcome = outcome; }
    SignInOutcome signInOutcome() const { return config_.signInOutcome; }
    // Starts a sign-in of the local player; in a later frame the player is signed in (Success)
    // and then `done` gets true, or false for a failure or a cancel. With a server, the outcome is
    // the server's: true once it has made or known the account, false when it refuses or cannot
    // be reached; sign-ins started while one is on its way end with it. A completion posted for an
    // owner is dropped if the owner's scene is unloaded first; the sign-in itself still ends.
    void signIn(Done done, const Component* owner = nullptr);
    // Whether the local player is signed in now (a pending sign-in does not count yet).
    bool isSignedIn() const { return signedIn_; }
    // Signs the local player out at once; the profile stays.
    void signOut();

    // Reports progress (percent, 0 to 100) of an achievement; `done` gets false while signed out,
    // for an empty id or a progress that is not a number, or when the profile cannot be written.
    // Progress never goes down; 100 unlocks the achievement.
    void reportProgress(std::string_view achievement, double percent, Done done,
                        const Component* owner = nullptr);
    // Reports a score on a leaderboard, which keeps the player's best; refused like reportProgress.
    void reportScore(std::string_view leaderboard, std::int64_t score, Done done,
                     const Component* owner = nullptr);

    // Asks for the leaderboard screen of one board: counted and logged for now (the screens come
    // with the menu); refused with a log line while signed out.
    void showLeaderboard(std::string_view leaderboard);
    // Asks for the achievements screen: counted and logged like showLeaderboard.
    void showAchievements();
    // Screens asked for while signed in, and the board of the last leaderboard screen.
    int leaderboardScreensShown() const { return leaderboardScreens_; }
    int achievementsScreensShown() const { return achievementsScreens_; }
    const std::string& lastLeaderboardShown() const { return lastLeaderboard_; }

    // The local profile, for the screens and for tests.
    // Progress of an achievement, 0 when never reported.
    double progress(std::string_view achievement) const;
    // Whether an achievement has reached 100.
    bool unlocked(std::string_view achievement) const { return progress(achievement) >= 100.0; }
    // The best score reported on a leaderboard, if any.
    std::optional<std::int64_t> bestScore(std::string_view leaderboard) const;
    // False when the database cannot hold the profile: every report is then refused.
    bool profileKept() const { return profileKept_; }
    // Reports accepted since the client was made.
    int reportsMade() const { return reports_; }

private:
    bool prepareProfile();
    void signInOnline();
    void endSignIn(bool success, const std::string& why);
    bool keepAccount(const OnlineAccount& account);
    void forgetAccount();
    void finish(Done done, bool success, const Component* owner, std::string what);
    void debug(const std::string& line);

    World& world_;
    GameServicesConfig config_;
    bool configured_ = false;
    bool active_ = false;
    bool debugLogging_ = false;
    bool signedIn_ = false;
    bool profileKept_ = false;
    int reports_ = 0;
    int leaderboardScreens_ = 0;
    int achievementsScreens_ = 0;
    std::string lastLeaderboard_;
    void sendNextRun();
    Board board_;
    Board daily_;
    ServerAchievements serverAchievements_;
    int achievementsVersion_ = 0;
    bool achievementsLoading_ = false;
    void fetchBoard(const std::string& path, const std::optional<OnlineAccount>& a, Board* into,
                    std::function<void()> then);
    int boardVersion_ = 0;
    bool boardLoading_ = false;
    std::unique_ptr<OnlineClient> online_;
    bool sendingRun_ = false;
    void takeSpareTicket();
    // Keeps a run in the queue and sends the queue; `onTime`: its first send is at its end.
    std::string queueRun(const std::string& recording, const std::string& ticket, bool onTime);
    bool keepSpareTicket(const std::string& ticket);
    // The run under way: its ticket once the server gave it, whether one has been asked for, and
    // a count that tells a late answer for an earlier run from this one's.
    std::string runTicket_;
    bool runUnderWay_ = false;
    bool runTicketAsked_ = false;
    int runCount_ = 0;
    bool takingSpare_ = false;
    // Runs queued at their end in this launch on their own tickets, each sent as on time once.
    std::set<std::string> promptRuns_;
    double lastSendTry_ = -1e9;
    bool accountKept_ = false;
    struct Waiting {
        Done done;
        const Component* owner;
    };
    std::vector<Waiting> signInsWaiting_;
    // Completions posted by the client check it, so none runs after the client is gone.
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
