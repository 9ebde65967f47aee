// The autoplayer: plays the game the way a good player would, from what a player can see of the
// track ahead (tiles, obstacles and pickups, their distance and height) and of the runner, by
// pressing the same buttons: the tap and the power button (controller buttons 0 and 1), and the
// screen's RESTART. Before each tap it tries the taps it could make over the next second and a
// half against the runner's body, the world's gravity and the objects as they move, and keeps the
// best. It draws from a random source of its own, never the game's, so a seed and the bot give
// one run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"
#include "track/spawner.hpp"

namespace platform {
class Collider;
class Object;
class World;
}  // namespace platform

namespace hoofbeat {

class game;
class horse;

class Bot {
public:
    struct Config {
        std::uint64_t seed = 1;
        // After a run's end it presses RESTART and plays the next run; otherwise it stops there.
        bool restarts = true;
        // A window's attract mode: the first key or press of a player stops the bot for good and
        // leaves the game to the player, as it is.
        bool yieldsToPlayer = false;
    };

    // An obstacle that took a life or ended the run.
    struct Hit {
        std::string kind;  // its pool kind: "barrel", "trunk", "cactus", "shurikan", "ghost"
        int wave = 1;
        double time = 0;  // game time since the run's first tap
        bool ended = false;
        // From the moment it came within the bot's reach, no tap the bot could make avoided it.
        bool unavoidable = false;
    };
    // A power fired.
    struct PowerUse {
        std::string kind;  // "dark", "ghost", "crown", "fire"
        double time = 0;
        int scoreBefore = 0;
        int scoreAfter = -1;   // the score when it ended (-1: still on at the end)
        int obstaclesMet = 0;  // obstacles passed through or smashed while it was on
        double seconds = 0;    // how long it was on
    };

    explicit Bot(Config config);

    // The session's player: looks at the world and presses what it will for the next frame.
    void operator()(platform::World& world);
    // Every input event of the run (the session's watch): a player's own key or press ends an
    // attract mode.
    void watch(const platform::Input::Event& event);
    bool stopped() const { return stopped_; }

    // What happened in the current (or last) run, for the simulation's report.
    const std::vector<Hit>& hits() const { return hits_; }
    const std::vector<PowerUse>& powers() const { return powers_; }
    int taps() const { return taps_; }
    int runsStarted() const { return runsStarted_; }

private:
    // One thing on the track as the bot sees it: its box now and how fast it comes.
    struct Thing {
        const platform::Object* object = nullptr;
        std::string_view kind;  // as the hit report names it: the pool kind (the object's tag), or "ground"
        std::optional<PoolKind> pool;                // none: the ground
        platform::Vec3 least{0.0f}, greatest{0.0f};  // world box now, once boxed
        bool boxed = false;
        const platform::Object* owner = nullptr;  // the object of the collider that touches
        const platform::Collider* collider = nullptr;
        float vx = 0;        // travel along x, units a second
        bool solid = false;  // a floor tile's slab (or the ground)
        bool obstacle = false;
        float value = 0;  // what touching it is worth (pickups)
    };
    // The runner as the planner moves it.
    struct Body {
        float y = 0, vy = 0;
        float pushDv = 0;  // a tap's push waiting for the next step
        int jumps = 0;     // taps of the current flight: 0 on the ground
        std::uint64_t taken = 0;
    };
    // A thing within reach over the horizon: the steps in which it overlaps the runner along x.
    struct Active {
        const Thing* thing;
        int from, to;
    };
    struct Plan {
        double value = 0;
        int firstTap = -1;  // the step of its first tap, -1: none
        bool hit = false;
    };

    void newScene(platform::World& world);
    void look(platform::World& world);
    void trackPowers(platform::World& world, int score);
    void noticeHits(platform::World& world, int score);
    void play(platform::World& world);
    void pressRestart(platform::World& world);
    Plan search();
    // Works out a thing's world box (once a look).
    void measure(Thing& thing) const;
    void boxAll();
    bool reach(const Thing& thing, int& from, int& to) const;
    double stillToHave(int step, std::uint64_t taken) const;
    Plan branch(int step, Body body, int tapsLeft, double value, bool decided);
    void tapNow(platform::World& world);
    bool canJump(const Body& body) const;
    void push(Body& body) const;
    void press(platform::World& world, const char* button);
    void calibrate(platform::World& world);

    Config config_;
    std::mt19937_64 random_;
    bool stopped_ = false;

    // The scene being played and what the bot keeps of it.
    std::uint64_t scene_ = 0;
    platform::Object* controller_ = nullptr;
    platform::Object* runner_ = nullptr;
    std::vector<Thing> statics_;  // solids that are not the pool's (the ground)
    // Where each thing on the track stood along x at the last look (and at this one), by object.
    std::vector<std::pair<const platform::Object*, float>> lastX_, seen_;
    double lastTime_ = -1;
    double sceneTime_ = 0;   // unscaled time the scene loaded
    double startDelay_ = 0;  // how long the bot looks at the menu before its first tap
    double endedAt_ = -1;
    bool restartPressed_ = false;
    double runStart_ = 0;

    // The world as seen this frame.
    std::vector<Thing> things_;
    float runnerX0_ = 0, runnerX1_ = 0;  // the runner's box along x (it never moves along x)
    float bottom_ = 0, top_ = 0;         // its box's bottom and top below and above its origin
    Body now_;
    float gravity_ = 0;
    float maxRise_ = 0;
    bool tripleAllowed_ = false;
    bool protectedNow_ = false;
    double protectedFor_ = 0;  // seconds the running power still protects
    bool multiplier_ = false;
    int livesNow_ = 0;
    int fullLives_ = 2;
    int stepsBeforeTap_ = 1;  // physics steps before a tap pressed now pushes
    double stepClock_ = 0;    // physics steps so far (from the world's step time)

    // What a jump adds to the rise, learnt from the jumps made (first, second, third).
    float jumpRise_[3] = {0, 0, 0};
    int pendingCalibration_ = -1;
    float riseBefore_ = 0;
    double calibrationStep_ = 0;

    // The plan in hand: a tap due at this absolute step, and when to think again.
    double tapAtStep_ = -1;
    double pushAtStep_ = -1;
    float pendingPush_ = 0;
    double thinkAgainAt_ = -1;
    // What was within reach, the lives and the protection when the plan in hand was made.
    std::vector<const platform::Object*> reachAtPlan_, inReach_;
    int livesAtPlan_ = -1;
    bool protectedAtPlan_ = false;
    bool dangerAhead_ = false;

    // The power bar's width as last seen, to tell how long the power still lasts.
    float barWidth_ = -1;
    double barSeenAt_ = 0;
    float barRate_ = 0;
    double powerHeldSince_ = -1;

    // Obstacles some plan avoided once they came within reach.
    std::map<const platform::Object*, bool> avoidable_;
    std::vector<Thing> lastObstacles_;

    std::vector<Active> active_;
    // By step of the horizon, the indices into active_ of what is in reach then: the solids at
    // [solidsAt_[s], othersAt_[s]) of atStep_, the rest up to solidsAt_[s + 1].
    std::vector<std::uint32_t> solidsAt_, othersAt_, atStep_, counts_;
    int nodes_ = 0;
    static constexpr int nodeBudget = 30000;
    int livesAtLastLook_ = 0;
    bool sawEnd_ = false;
    std::set<const platform::Object*> metDuringPower_;

    std::vector<Hit> hits_;
    std::vector<PowerUse> powers_;
    int taps_ = 0;
    int runsStarted_ = 0;
    int lastScore_ = 0;
    bool lastProtected_ = false;
};

}  // namespace hoofbeat
