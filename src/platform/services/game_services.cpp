#include "platform/services/game_services.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/world.hpp"

namespace platform {

namespace {

// The profile's tables, beside the settings in the same file. Progress is kept in hundredths of
// a percent: the database binds whole numbers, and a report never needs finer steps.
constexpr const char* achievementsTable = "profile_achievements";
constexpr const char* scoresTable = "profile_scores";
constexpr const char* createAchievements =
    "CREATE TABLE IF NOT EXISTS profile_achievements (id TEXT PRIMARY KEY NOT NULL, progress INTEGER NOT "
    "NULL)";
constexpr const char* createScores =
    "CREATE TABLE IF NOT EXISTS profile_scores (board TEXT PRIMARY KEY NOT NULL, best INTEGER NOT NULL)";
constexpr const char* upsertProgress =
    "INSERT INTO profile_achievements (id, progress) VALUES (?1, ?2) "
    "ON CONFLICT(id) DO UPDATE SET progress = MAX(progress, excluded.progress)";
constexpr const char* upsertScore =
    "INSERT INTO profile_scores (board, best) VALUES (?1, ?2) "
    "ON CONFLICT(board) DO UPDATE SET best = MAX(best, excluded.best)";
constexpr const char* selectProgress = "SELECT progress FROM profile_achievements WHERE id = ?1";
constexpr const char* selectScore = "SELECT best FROM profile_scores WHERE board = ?1";

bool tableExists(Database& db, std::string_view name) {
    Statement st = db.prepare("SELECT 1 FROM sqlite_schema WHERE name = ?1");
    st.bind(1, name);
    return st.ok() && st.step();
}

// Whether every statement the client runs on a table compiles against it: a table of another
// shape (other columns, no key to update by) fails here rather than on the first report.
bool usable(Database& db, const char* upsert, const char* select) {
    return db.prepare(upsert).ok() && db.prepare(select).ok();
}

}  // namespace

const char* toString(SignInOutcome outcome) {
    switch (outcome) {
        case SignInOutcome::Success:
            return "success";
        case SignInOutcome::Failure:
            return "failure";
        case SignInOutcome::Cancelled:
            return "cancelled";
    }
    return "?";
}

std::optional<SignInOutcome> parseSignInOutcome(std::string_view text) {
    for (SignInOutcome o : {SignInOutcome::Success, SignInOutcome::Failure, SignInOutcome::Cancelled})
        if (text == toString(o)) return o;
    return std::nullopt;
}

GameServices::GameServices(World& world, GameServicesConfig config)
    : world_(world), config_(config), signedIn_(config.startSignedIn), alive_(std::make_shared<bool>(true)) {
    profileKept_ = prepareProfile();
}

GameServices::~GameServices() = default;

GameServices& GameServices::install(World& world, GameServicesConfig config) {
    return world.addService(std::make_unique<GameServices>(world, config));
}

bool GameServices::prepareProfile() {
    Database& db = world_.store().database();
    if (!db.isOpen()) {
        world_.log().warning("game services: no settings database; achievements and scores are not kept");
        return false;
    }
    struct Table {
        const char* name;
        const char* create;
        const char* upsert;
        const char* select;
    };
    const Table tables[] = {{achievementsTable, createAchievements, upsertProgress, selectProgress},
                            {scoresTable, createScores, upsertScore, selectScore}};
    bool kept = true;
    for (const Table& t : tables) {
        if (db.exec(t.create) && usable(db, t.upsert, t.select)) continue;
        // A damaged profile table is moved aside under a free name, never dropped, and never
        // touches the settings: the player loses at most the service's copy of the progress.
        std::string aside;
        for (int n = 1; aside.empty() || tableExists(db, aside); ++n)
            aside = std::string(t.name) + "_damaged_" + std::to_string(n);
        const bool moved = db.exec("ALTER TABLE " + std::string(t.name) + " RENAME TO " + aside);
        if (moved && db.exec(t.create) && usable(db, t.upsert, t.select)) {
            world_.log().warning("game services: the profile table " + std::string(t.name) +
                                 " was not readable; moved it to " + aside + " and started a fresh one");
            continue;
        }
        world_.log().warning("game services: cannot keep the profile table " + std::string(t.name) + ": " +
                             db.error());
        kept = false;
    }
    return kept;
}

void GameServices::debug(const std::string& line) {
    if (debugLogging_) world_.log().debug("game services: " + line);
}

void GameServices::finish(Done done, bool success, const Component* owner, std::string what) {
    // The line is written when the completion is delivered, as a hosted service would answer.
    std::weak_ptr<bool> alive = alive_;
    world_.post(
        [this, alive, success, what = std::move(what)] {
            if (!alive.expired()) debug(what + (success ? " succeeded" : " failed"));
        },
        nullptr);
    if (done) world_.post([done = std::move(done), success] { done(success); }, owner);
}

void GameServices::configure(const ClientConfiguration&) {
    configured_ = true;
    debug("configured");
}

void GameServices::activate() {
    active_ = true;
    debug("active");
}

void GameServices::signIn(Done done, const Component* owner) {
    // A player already signed in stays so; otherwise the outcome chosen now is told later.
    const SignInOutcome outcome = signedIn_ ? SignInOutcome::Success : config_.signInOutcome;
    debug("sign-in started");
    std::weak_ptr<bool> alive = alive_;
    // Unowned, so that the sign-in ends even when the caller's scene is gone by then.
    world_.post(
        [this, alive, outcome] {
            if (alive.expired()) return;
            if (outcome == SignInOutcome::Success) signedIn_ = true;
            debug(std::string("sign-in ended: ") + toString(outcome));
        },
        nullptr);
    if (done)
        world_.post([done = std::move(done), outcome] { done(outcome == SignInOutcome::Success); }, owner);
}

void GameServices::signOut() {
    signedIn_ = false;
    debug("signed out");
}

void GameServices::reportProgress(std::string_view achievement, double percent, Done done,
                                  const Component* owner) {
    std::string what = "progress " + std::string(achievement);
    bool ok = signedIn_ && profileKept_ && !achievement.empty() && !std::isnan(percent);
    if (ok) {
        const auto hundredths =
            static_cast<std::int64_t>(std::lround(std::clamp(percent, 0.0, 100.0) * 100.0));
        Statement st = world_.store().database().prepare(upsertProgress);
        st.bind(1, achievement).bind(2, hundredths);
        ok = st.ok() && st.run();
        if (!ok)
            world_.log().warning("game services: cannot keep the progress of " + std::string(achievement));
    }
    if (ok) ++reports_;
    finish(std::move(done), ok, owner, std::move(what));
}

void GameServices::reportScore(std::string_view leaderboard, std::int64_t score, Done done,
                               const Component* owner) {
    std::string what = "score " + std::to_string(score) + " on " + std::string(leaderboard);
    bool ok = signedIn_ && profileKept_ && !leaderboard.empty();
    if (ok) {
        Statement st = world_.store().database().prepare(upsertScore);
        st.bind(1, leaderboard).bind(2, score);
        ok = st.ok() && st.run();
        if (!ok) world_.log().warning("game services: cannot keep the score on " + std::string(leaderboard));
    }
    if (ok) ++reports_;
    finish(std::move(done), ok, owner, std::move(what));
}

void GameServices::showLeaderboard(std::string_view leaderboard) {
    if (!signedIn_) {
        world_.log().info("game services: the leaderboard screen needs a signed-in player");
        return;
    }
    ++leaderboardScreens_;
    lastLeaderboard_ = leaderboard;
    world_.log().debug("game services: leaderboard screen asked for " + lastLeaderboard_ +
                       " (the screens come with the menu)");
}

void GameServices::showAchievements() {
    if (!signedIn_) {
        world_.log().info("game services: the achievements screen needs a signed-in player");
        return;
    }
    ++achievementsScreens_;
    world_.log().debug("game services: achievements screen asked for (the screens come with the menu)");
}

double GameServices::progress(std::string_view achievement) const {
    if (!profileKept_) return 0.0;
    Statement st = world_.store().database().prepare(selectProgress);
    st.bind(1, achievement);
    return st.ok() && st.step() ? static_cast<double>(st.columnInt(0)) / 100.0 : 0.0;
}

std::optional<std::int64_t> GameServices::bestScore(std::string_view leaderboard) const {
    if (!profileKept_) return std::nullopt;
    Statement st = world_.store().database().prepare(selectScore);
    st.bind(1, leaderboard);
    if (st.ok() && st.step()) return st.columnInt(0);
    return std::nullopt;
}

}  // namespace platform
