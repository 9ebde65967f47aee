#include "program/bot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/power.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"
#include "track/track_kinds.hpp"

namespace hoofbeat {

namespace {

using platform::Object;
using platform::Vec3;

constexpr const char* tapButton = "joystick button 0";
constexpr const char* powerButton = "joystick button 1";
constexpr const char* menuButton = "joystick button 7";

// How far ahead the bot thinks, in physics steps, and how finely it places its taps.
constexpr int horizonSteps = 70;
constexpr int tapGrid = 3;
constexpr int nearSteps = 24;
constexpr int farTapGrid = 9;
constexpr int tapsPerPlan = 2;
// The longest a plan is kept while nothing new comes.
constexpr int framesToKeepAPlan = 6;
// Boxes are grown for what hurts and shrunk for what pays: the bot's picture of the track is a
// frame old and its runner a little turned.
constexpr float hurtMargin = 0.12f;
constexpr float payMargin = 0.1f;
// What a plan is worth: a hit costs far more than anything pays; a tap costs a little, so that
// the bot does not hop for nothing, and ending a plan high in the air with no jump left a bit.
constexpr double hitCost = 1000;
constexpr double lastLifeHitCost = 4000;
constexpr double tapCost = 0.03;
constexpr double strandedCost = 0.5;

// What a pooled object is to the runner; an object of no kind is nothing.
KindRole roleOrNothing(std::optional<PoolKind> kind) { return kind ? roleOf(*kind) : KindRole::Nothing; }

// The world box of a collider on its object, rotation included.
bool worldBox(const Object& o, const platform::Collider& c, Vec3& least, Vec3& greatest) {
    const platform::Collider::Shape s = c.shape();
    Vec3 half{0.0f};
    switch (s.kind) {
        case platform::Collider::Kind::Box:
            half = s.size * 0.5f;
            break;
        case platform::Collider::Kind::Sphere:
            half = Vec3(s.size.x);
            break;
        case platform::Collider::Kind::Capsule: {
            half = Vec3(s.size.x);
            half[s.axis] = std::max(s.size.y * 0.5f, s.size.x);
            break;
        }
    }
    const platform::Transform& t = o.transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    const platform::Quat rot = t.rotation();
    const Vec3 centre = t.position() + rot * (s.centre * t.lossyScale());
    least = Vec3(std::numeric_limits<float>::max());
    greatest = Vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1 ? 1.0f : -1.0f) * half.x * scale.x,
                          (i & 2 ? 1.0f : -1.0f) * half.y * scale.y,
                          (i & 4 ? 1.0f : -1.0f) * half.z * scale.z};
        const Vec3 p = centre + rot * corner;
        least = glm::min(least, p);
        greatest = glm::max(greatest, p);
    }
    return true;
}

// The collider an object is touched by: a trigger volume on a child for pickups and obstacles,
// the solid slab on the object itself for a floor tile.
const platform::Collider* touchedBy(const Object& o, bool solid, const Object** owner) {
    if (solid) {
        for (auto* c : o.getAll<platform::Collider>())
            if (!c->isTrigger) {
                *owner = &o;
                return c;
            }
        return nullptr;
    }
    for (Object* child : o.children())
        if (auto* c = child->get<platform::Collider>(); c && c->isTrigger) {
            *owner = child;
            return c;
        }
    if (auto* c = o.get<platform::Collider>(); c && c->isTrigger) {
        *owner = &o;
        return c;
    }
    return nullptr;
}

game* runOf(const Object* controller) { return controller ? controller->get<game>() : nullptr; }

int scoreOf(const game* run) {
    const Object* o = run ? run->currentscore : nullptr;
    const score* s = o ? o->get<score>() : nullptr;
    return s ? s->currentscore : 0;
}

// The first active object in this subtree whose label reads `words`.
Object* labelled(Object* root, const std::string& words) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (auto* t = root->get<platform::Text>(); t && t->text == words) return root;
    for (Object* child : root->children())
        if (Object* found = labelled(child, words)) return found;
    return nullptr;
}

}  // namespace

Bot::Bot(Config config) : config_(config), random_(config.seed ^ 0x9e3779b97f4a7c15ULL) {}

void Bot::watch(const platform::Input::Event& event) {
    if (!config_.yieldsToPlayer || stopped_) return;
    const bool players =
        !event.source.starts_with("inject") && !event.source.empty() && event.source != "window";
    if (players &&
        (event.kind == platform::Input::EventKind::Down || event.kind == platform::Input::EventKind::Pointer))
        stopped_ = true;
}

void Bot::press(platform::World& world, const char* button) {
    if (auto* input = world.service<platform::Input>()) input->pressKey(button);
}

void Bot::newScene(platform::World& world) {
    scene_ = world.scenesLoaded();
    controller_ = world.find("maingame");
    game* run = runOf(controller_);
    runner_ = run ? run->horse : nullptr;
    statics_.clear();
    lastX_.clear();
    avoidable_.clear();
    lastObstacles_.clear();
    // The solids that are not the track's own: the ground the runner starts on.
    std::set<const Object*> pooled(spawner::freeList().begin(), spawner::freeList().end());
    pooled.insert(spawner::usedList().begin(), spawner::usedList().end());
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o.get() == runner_ || pooled.contains(o.get()) ||
            o->get<platform::Rigidbody>())
            continue;
        for (auto* c : o->getAll<platform::Collider>()) {
            if (c->isTrigger || !c->enabled()) continue;
            Thing t;
            t.object = o.get();
            t.kind = "ground";
            t.solid = true;
            worldBox(*o, *c, t.least, t.greatest);
            t.boxed = true;
            statics_.push_back(t);
        }
    }
    sceneTime_ = world.time().unscaledTime();
    std::uniform_real_distribution<double> wait(0.8, 1.6);
    startDelay_ = wait(random_);
    endedAt_ = -1;
    restartPressed_ = false;
    tapAtStep_ = thinkAgainAt_ = -1;
    pendingCalibration_ = -1;
    barWidth_ = -1;
    powerHeldSince_ = -1;
    hits_.clear();
    powers_.clear();
    taps_ = 0;
    lastScore_ = 0;
    livesNow_ = run ? run->lives : 0;
    livesAtLastLook_ = livesNow_;
    sawEnd_ = false;
}

void Bot::operator()(platform::World& world) {
    if (stopped_ || world.scenesLoaded() == 0) return;
    if (world.scenesLoaded() != scene_) newScene(world);
    game* run = runOf(controller_);
    if (!run || !runner_) return;
    const double now = world.time().unscaledTime();

    if (game::ended) {
        if (endedAt_ < 0) {
            look(world);
            noticeHits(world, scoreOf(run));
            trackPowers(world, scoreOf(run));
            endedAt_ = now;
        }
        if (config_.restarts && !restartPressed_) {
            std::uniform_real_distribution<double> wait(1.5, 2.5);
            if (now - endedAt_ > wait(random_)) pressRestart(world);
        }
        return;
    }
    if (game::paused) {
        // Back from the in-game menu (a lost focus opened it), as a player would.
        if (now - sceneTime_ > 0.5 && world.time().frameCount() % 60 == 0) press(world, menuButton);
        return;
    }
    if (!run->matchStarted) {
        if (now - sceneTime_ >= startDelay_) {
            look(world);
            pushAtStep_ = stepClock_ + stepsBeforeTap_;
            pendingPush_ = jumpRise_[0] > 0 ? jumpRise_[0] : 17.6f;
            press(world, tapButton);
            ++runsStarted_;
            runStart_ = world.time().time();
            pendingCalibration_ = 0;
            riseBefore_ = 0;
            calibrationStep_ = -1;
        }
        return;
    }
    look(world);
    calibrate(world);
    noticeHits(world, scoreOf(run));
    trackPowers(world, scoreOf(run));
    play(world);
}

void Bot::look(platform::World& world) {
    game* run = runOf(controller_);
    auto* h = runner_->get<horse>();
    auto* body = runner_->get<platform::Rigidbody>();
    const platform::Collider* box = nullptr;
    for (auto* c : runner_->getAll<platform::Collider>())
        if (!c->isTrigger) box = c;
    if (!run || !h || !body || !box) return;

    // The runner: its box about its origin, its height and rise, its jumps.
    Vec3 least, greatest;
    worldBox(*runner_, *box, least, greatest);
    const float y = runner_->transform().position().y;
    runnerX0_ = least.x;
    runnerX1_ = greatest.x;
    bottom_ = least.y - y;
    top_ = greatest.y - y;
    now_.y = y;
    now_.vy = body->velocity().y;
    now_.taken = 0;
    if (h->state == RunnerState::Running)
        now_.jumps = 0;
    else
        now_.jumps = run->triplejump ? 3 : run->doublejump ? 2 : 1;
    if (auto* physics = world.service<platform::PhysicsWorld>()) gravity_ = physics->gravity().y;
    now_.pushDv = 0;
    maxRise_ = body->maxRiseSpeed;
    tripleAllowed_ = run->triplejumpallowed;
    multiplier_ = run->multiplier;
    fullLives_ = run->extraHeart + 2;

    // Physics steps: where the last one left the runner, and when a tap pressed now pushes.
    const platform::Time& clock = world.time();
    constexpr double step = platform::Time::fixedDeltaTime;
    const double behind = std::clamp(clock.time() - clock.fixedTime() - step, 0.0, step);
    stepClock_ = std::round(clock.fixedTime() / step) + 1;
    const double nextFrame = std::max<double>(clock.deltaTime(), 1.0 / 240);
    stepsBeforeTap_ = static_cast<int>(std::floor((behind + nextFrame + 1e-7) / step)) + 1;
    // A tap taken whose push the physics has not yet given.
    if (pushAtStep_ > stepClock_ && now_.jumps > 0) now_.pushDv = pendingPush_;

    // The power on, and how long it will still protect: the power bar shrinks to nothing over it.
    Object* bar = run->progressbar1;
    const bool barOn = bar && bar->activeInHierarchy();
    if (barOn) {
        const auto* rect = bar->get<platform::RectTransform>();
        const float width = rect ? rect->sizeDelta.x : 0;
        if (barWidth_ >= 0 && clock.time() > barSeenAt_ && width < barWidth_)
            barRate_ = float((barWidth_ - width) / (clock.time() - barSeenAt_));
        barWidth_ = width;
        barSeenAt_ = clock.time();
    } else {
        barWidth_ = -1;
        barRate_ = 0;
    }
    protectedNow_ = h->superbeamMode || (h->ghostmode && barOn);
    protectedFor_ = protectedNow_ ? (barRate_ > 0 ? barWidth_ / barRate_ : 0.3) : 0;

    // The track: everything the pool has out, with how fast it comes.
    things_.clear();
    const double t = clock.time();
    const double dt = lastTime_ >= 0 ? t - lastTime_ : 0;
    seen_.clear();
    std::vector<float> speeds;
    for (Object* o : spawner::usedList()) {
        if (!o || !o->activeInHierarchy()) continue;
        Thing thing;
        thing.object = o;
        thing.kind = o->tag();
        thing.pool = kindByText(thing.kind);
        const KindRole role = roleOrNothing(thing.pool);
        if (role == KindRole::Sight) continue;  // nothing to touch
        thing.solid = role == KindRole::Tile;
        thing.collider = touchedBy(*o, thing.solid, &thing.owner);
        if (!thing.collider || !thing.owner) continue;
        const float x = o->transform().position().x;
        seen_.emplace_back(o, x);
        const auto it =
            std::lower_bound(lastX_.begin(), lastX_.end(), std::pair<const Object*, float>(o, 0.0f),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        if (it != lastX_.end() && it->first == o && dt > 0) {
            const float v = float((x - it->second) / dt);
            if (std::fabs(v) < 100) {
                thing.vx = v;
                speeds.push_back(v);
            } else {
                thing.vx = std::numeric_limits<float>::quiet_NaN();
            }
        } else {
            thing.vx = std::numeric_limits<float>::quiet_NaN();
            avoidable_[o] = false;
        }
        thing.obstacle = role == KindRole::Obstacle;
        // An obstacle's box is wanted every frame (the hit report looks back at it); the others'
        // only when a search or a power's choice looks at them.
        if (thing.obstacle) measure(thing);
        const int lives = run->lives;
        if (thing.pool == PoolKind::Gold)
            thing.value = multiplier_ ? 2 : 1;
        else if (thing.pool == PoolKind::Diamond)
            thing.value = 5;
        else if (thing.pool == PoolKind::BadGold)
            thing.value = (h->ghostmode || h->superbeamMode) ? 0 : -2;
        else if (thing.pool == PoolKind::Health || thing.pool == PoolKind::Pumpkin)
            thing.value = lives < fullLives_ ? 6 : 0.2f;
        else if (thing.pool == PoolKind::Lamp)
            thing.value = 3;
        else if (thing.pool == PoolKind::Lamp2)
            thing.value = 40;
        things_.push_back(thing);
    }
    // Something just taken from the pool moves like the rest of the track.
    float typical = 0;
    if (!speeds.empty()) {
        std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
        typical = speeds[speeds.size() / 2];
    }
    for (Thing& thing : things_)
        if (std::isnan(thing.vx)) thing.vx = typical;
    std::sort(seen_.begin(), seen_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lastX_.swap(seen_);
    lastTime_ = t;
    livesNow_ = run->lives;
}

// What a jump adds to the rise is learnt from the jumps made: the velocity one push later, less
// what gravity took meanwhile.
void Bot::calibrate(platform::World&) {
    if (pendingCalibration_ < 0) return;
    if (calibrationStep_ < 0) {
        // The tap has been taken; its push comes with the next step.
        calibrationStep_ = stepClock_;
        return;
    }
    const double steps = stepClock_ - calibrationStep_;
    if (steps < 1) return;
    if (steps <= 2 && now_.jumps > 0) {
        const float rise = now_.vy - riseBefore_ - float(steps) * gravity_ * platform::Time::fixedDeltaTime;
        const bool capped = maxRise_ > 0 && now_.vy >= maxRise_ - 1e-3f;
        if (rise > 0 && !capped) jumpRise_[pendingCalibration_] = rise;
        if (capped && jumpRise_[pendingCalibration_] <= 0) jumpRise_[pendingCalibration_] = rise;
    }
    pendingCalibration_ = -1;
}

void Bot::noticeHits(platform::World& world, int score) {
    game* run = runOf(controller_);
    if (!run) return;
    const bool lostLife = run->lives < livesAtLastLook_;
    const bool endedNow = game::ended && !sawEnd_;
    livesAtLastLook_ = run->lives;
    if (game::ended) sawEnd_ = true;
    if (lostLife || endedNow) {
        // The obstacle nearest the runner's box, as the bot last saw them.
        const Thing* best = nullptr;
        float bestGap = std::numeric_limits<float>::max();
        auto consider = [&](const Thing& t) {
            const float gx = std::max({0.0f, t.least.x - runnerX1_, runnerX0_ - t.greatest.x});
            const float gy = std::max({0.0f, t.least.y - (now_.y + top_), (now_.y + bottom_) - t.greatest.y});
            const float gap = gx + gy;
            if (gap < bestGap) {
                bestGap = gap;
                best = &t;
            }
        };
        for (const Thing& t : lastObstacles_) consider(t);
        for (const Thing& t : things_)
            if (t.obstacle) consider(t);
        Hit hit;
        hit.kind = best ? std::string(best->kind) : "unknown";
        hit.wave = run->level;
        hit.time = world.time().time() - runStart_;
        hit.ended = game::ended;
        hit.unavoidable = best ? !avoidable_[best->object] : false;
        hits_.push_back(hit);
        // HOOFBEAT_BOT_TRACE=1: a line on stderr for each hit, for whoever tunes the bot.
        if (std::getenv("HOOFBEAT_BOT_TRACE"))
            std::fprintf(stderr,
                         "bot: hit by a %s in wave %d at %.2f s%s%s, score %d, runner at %.2f rising %.2f\n",
                         hit.kind.c_str(), hit.wave, hit.time, hit.ended ? ", the end" : "",
                         hit.unavoidable ? ", unavoidable" : "", score, now_.y, now_.vy);
    }
    lastObstacles_.clear();
    for (const Thing& t : things_)
        if (t.obstacle) lastObstacles_.push_back(t);
}

void Bot::trackPowers(platform::World& world, int score) {
    game* run = runOf(controller_);
    if (!run) return;
    const bool on = run->progressbar1 && run->progressbar1->activeInHierarchy();
    if (!powers_.empty() && powers_.back().scoreAfter < 0) {
        PowerUse& p = powers_.back();
        // Obstacles met while it was on: touched, and so smashed or passed through.
        for (const Thing& t : things_)
            if (t.obstacle && t.least.x < runnerX1_ && t.greatest.x > runnerX0_ &&
                t.least.y < now_.y + top_ && t.greatest.y > now_.y + bottom_ &&
                !metDuringPower_.contains(t.object)) {
                metDuringPower_.insert(t.object);
                ++p.obstaclesMet;
            }
        if (!on || game::ended) {
            p.scoreAfter = score;
            p.seconds = world.time().time() - runStart_ - p.time;
        }
    }
    lastScore_ = score;
}

void Bot::pressRestart(platform::World& world) {
    game* run = runOf(controller_);
    auto* canvas = world.service<platform::ScreenCanvas>();
    auto* input = world.service<platform::Input>();
    Object* label = run ? labelled(run->Panel, "RESTART") : nullptr;
    if (!canvas || !input || !label) return;
    Object* button = label->parent() ? label->parent() : label;
    platform::Vec2 corners[4];
    if (!canvas->screenCorners(*button, corners)) return;
    input->injectPointerPress((corners[0] + corners[2]) * 0.5f);
    restartPressed_ = true;
}

bool Bot::canJump(const Body& b) const { return b.jumps < 2 || (b.jumps == 2 && tripleAllowed_); }

void Bot::push(Body& b) const {
    const float first = jumpRise_[0] > 0 ? jumpRise_[0] : 17.6f;
    if (b.jumps == 0) {
        b.vy = 0;
        b.pushDv = first;
    } else if (b.jumps == 1) {
        b.pushDv = jumpRise_[1] > 0 ? jumpRise_[1] : first * 1.15f;
    } else {
        b.pushDv = jumpRise_[2] > 0 ? jumpRise_[2] : first * 0.95f;
    }
    ++b.jumps;
}

void Bot::play(platform::World& world) {
    game* run = runOf(controller_);
    if (!run) return;
    const std::uint64_t frame = world.time().frameCount();

    // A tap the plan in hand places now.
    if (tapAtStep_ >= 0 && stepClock_ + stepsBeforeTap_ >= tapAtStep_) {
        tapNow(world);
        return;
    }
    // The plan in hand holds while the track goes as it foresaw: nothing new within reach (a
    // pickup taken or a thing passed is nothing new), the same lives and protection, for up to
    // framesToKeepAPlan frames. Anything else, or a tap taken, brings a new search.
    inReach_.clear();
    for (const Thing& t : things_)
        if (int from = 0, to = 0; reach(t, from, to)) inReach_.push_back(t.object);
    std::sort(inReach_.begin(), inReach_.end());
    const bool fresh =
        !std::includes(reachAtPlan_.begin(), reachAtPlan_.end(), inReach_.begin(), inReach_.end());
    if (!fresh && double(frame) < thinkAgainAt_ && livesNow_ == livesAtPlan_ &&
        protectedNow_ == protectedAtPlan_)
        return;
    reachAtPlan_.swap(inReach_);
    livesAtPlan_ = livesNow_;
    protectedAtPlan_ = protectedNow_;
    thinkAgainAt_ = double(frame + framesToKeepAPlan);

    const Plan best = search();
    dangerAhead_ = best.hit;
    tapAtStep_ = -1;
    if (best.firstTap == stepsBeforeTap_)
        tapNow(world);
    else if (best.firstTap > 0)
        tapAtStep_ = stepClock_ + best.firstTap;

    // The stored power: the double coins and the gold rush at once; the ghost and the fire kept
    // against a hit no tap avoids (or spent before another lamp would replace them).
    const Power held = run->currentChakra;
    const std::string power(text(held));
    const bool powerOn = run->progressbar1 && run->progressbar1->activeInHierarchy();
    if (power.empty()) {
        powerHeldSince_ = -1;
        return;
    }
    if (powerHeldSince_ < 0) powerHeldSince_ = world.time().time();
    bool fire = false;
    if (held == Power::Dark || held == Power::Crown) fire = !powerOn;
    if (held == Power::Ghost || held == Power::Fire) {
        boxAll();
        const bool lampAhead = std::any_of(things_.begin(), things_.end(), [&](const Thing& t) {
            return t.pool == PoolKind::Lamp && t.greatest.x > runnerX0_;
        });
        fire = (best.hit && !protectedNow_) ||
               (!powerOn && (lampAhead || world.time().time() - powerHeldSince_ > 15));
    }
    if (fire) {
        press(world, powerButton);
        PowerUse use;
        use.kind = power;
        use.time = world.time().time() - runStart_;
        use.scoreBefore = scoreOf(run);
        if (!powers_.empty() && powers_.back().scoreAfter < 0) {
            powers_.back().scoreAfter = use.scoreBefore;
            powers_.back().seconds = use.time - powers_.back().time;
        }
        powers_.push_back(use);
        metDuringPower_.clear();
        powerHeldSince_ = -1;
    }
}

void Bot::tapNow(platform::World& world) {
    press(world, tapButton);
    ++taps_;
    tapAtStep_ = -1;
    thinkAgainAt_ = -1;
    // Until its push has come, the planner counts it in.
    if (canJump(now_)) {
        pushAtStep_ = stepClock_ + stepsBeforeTap_;
        Body b = now_;
        push(b);
        pendingPush_ = b.pushDv;
    }
    // The push that this tap gives is measured once it has come, unless already known.
    const int kind = std::min(now_.jumps, 2);
    if (canJump(now_) && jumpRise_[kind] <= 0) {
        pendingCalibration_ = kind;
        riseBefore_ = now_.jumps == 0 ? 0.0f : now_.vy;
        calibrationStep_ = -1;
    }
}

// The steps of the horizon in which this thing overlaps the runner along x; false when none.
bool Bot::reach(const Thing& t, int& from, int& to) const {
    const float dt = platform::Time::fixedDeltaTime;
    const float grow = t.obstacle ? hurtMargin : t.solid ? 0.0f : -payMargin;
    const float x0 = t.least.x - grow, x1 = t.greatest.x + grow;
    double enter = 0, leave = 0;
    if (std::fabs(t.vx) < 1e-4f) {
        if (!(x0 < runnerX1_ && x1 > runnerX0_)) return false;
        enter = -1e9;
        leave = 1e9;
    } else if (t.vx < 0) {
        enter = (runnerX1_ - x0) / t.vx;
        leave = (runnerX0_ - x1) / t.vx;
    } else {
        enter = (runnerX0_ - x1) / t.vx;
        leave = (runnerX1_ - x0) / t.vx;
    }
    // Steps are counted from where the physics world stands. A thing that barely moves
    // enters or leaves billions of steps away: held to the horizon's range before it
    // becomes a step number, which could not hold it.
    const double far = 4.0 * horizonSteps;
    from = static_cast<int>(std::ceil(std::clamp(enter / dt, -far, far)));
    to = static_cast<int>(std::floor(std::clamp(leave / dt, -far, far)));
    from = std::max(from, 1);
    to = std::min(to, horizonSteps);
    return from <= to;
}

void Bot::measure(Thing& thing) const {
    if (thing.boxed) return;
    worldBox(*thing.owner, *thing.collider, thing.least, thing.greatest);
    thing.boxed = true;
}

void Bot::boxAll() {
    for (Thing& thing : things_) measure(thing);
}

Bot::Plan Bot::search() {
    boxAll();
    // Only what comes within reach over the horizon matters; each thing's window of steps in
    // which it overlaps the runner along x.
    active_.clear();
    for (const Thing& t : statics_) {
        Active a{&t, 1, horizonSteps};
        active_.push_back(a);
    }
    for (const Thing& t : things_) {
        Active a{&t, 0, 0};
        if (reach(t, a.from, a.to)) active_.push_back(a);
    }
    // Each step's solids and other things in reach, in the order of active_ (a later solid
    // places the runner after an earlier one, and the first obstacle met ends a plan).
    // Counted first, then filled going through active_ in order.
    counts_.assign(2 * (horizonSteps + 2), 0);
    for (const Active& a : active_)
        for (int step = a.from; step <= a.to; ++step) ++counts_[2 * step + (a.thing->solid ? 0 : 1)];
    solidsAt_.assign(horizonSteps + 2, 0);
    othersAt_.assign(horizonSteps + 2, 0);
    std::uint32_t at = 0;
    for (int step = 1; step <= horizonSteps + 1; ++step) {
        solidsAt_[step] = at;
        at += counts_[2 * step];
        othersAt_[step] = at;
        at += counts_[2 * step + 1];
    }
    atStep_.resize(at);
    for (int step = 1; step <= horizonSteps; ++step) {
        counts_[2 * step] = solidsAt_[step];
        counts_[2 * step + 1] = othersAt_[step];
    }
    for (std::size_t i = 0; i < active_.size(); ++i)
        for (int step = active_[i].from; step <= active_[i].to; ++step)
            atStep_[counts_[2 * step + (active_[i].thing->solid ? 0 : 1)]++] = static_cast<std::uint32_t>(i);
    nodes_ = 0;
    Plan best = branch(1, now_, tapsPerPlan, 0.0, false);

    // The obstacles a hit-free plan gets past were avoidable from here on.
    if (!best.hit)
        for (const Active& a : active_)
            if (a.thing->obstacle) avoidable_[a.thing->object] = true;
    return best;
}

// The most that touching what is in reach from `step` on can add to a plan that has taken
// `taken`: every pickup of worth not yet taken.
double Bot::stillToHave(int step, std::uint64_t taken) const {
    double most = 0;
    for (std::size_t i = 0; i < active_.size() && i < 64; ++i) {
        const Thing& th = *active_[i].thing;
        if (th.solid || th.obstacle || th.value <= 0 || active_[i].to < step) continue;
        if (!(taken & (std::uint64_t(1) << i))) most += th.value;
    }
    return most;
}

// Runs the runner on from `step` to the horizon, trying a tap at each place one may go (once
// `decided` is false there), and gives the best plan of what follows.
Bot::Plan Bot::branch(int step, Body b, int tapsLeft, double value, bool decided) {
    const float dt = platform::Time::fixedDeltaTime;
    for (; step <= horizonSteps; ++step, decided = false) {
        // Taps soon are placed finely; those further off only shape the plan, so coarsely.
        const int since = step - stepsBeforeTap_;
        const bool place = since >= 0 && (since < nearSteps ? since % tapGrid == 0 : since % farTapGrid == 0);
        if (!decided && place && tapsLeft > 0 && canJump(b) && nodes_ < nodeBudget) {
            Plan without = branch(step, b, tapsLeft, value, true);
            // A tap here can win only by more than what is still to be had along the way: when
            // the plan without it gets that already, no plan with it is worth running.
            if (value - tapCost + stillToHave(step, b.taken) <= without.value - 1e-6) return without;
            Body tapped = b;
            push(tapped);
            Plan with = branch(step, tapped, tapsLeft - 1, value - tapCost, true);
            with.firstTap = step;
            if (with.value > without.value) return with;
            return without;
        }
        ++nodes_;
        // One physics step: the push, gravity, then the solids the runner meets.
        float v = b.vy + b.pushDv + gravity_ * dt;
        if (b.pushDv > 0 && maxRise_ > 0 && v > maxRise_) v = std::max(b.vy + gravity_ * dt, maxRise_);
        b.pushDv = 0;
        const float y0 = b.y;
        float y = b.y + v * dt;
        const float t = step * dt;
        bool landed = false;
        for (std::uint32_t k = solidsAt_[step]; k < othersAt_[step]; ++k) {
            const Thing& s = *active_[atStep_[k]].thing;
            if (v <= 0 && y0 + bottom_ >= s.greatest.y - 0.05f && y + bottom_ < s.greatest.y) {
                y = s.greatest.y - bottom_;
                v = 0;
                landed = true;
            } else if (v > 0 && y0 + top_ <= s.least.y + 0.05f && y + top_ > s.least.y) {
                y = s.least.y - top_;
                v = 0;
                landed = true;
            }
        }
        if (landed) b.jumps = 0;
        b.y = y;
        b.vy = v;
        // What the runner's box touches.
        const float lo = y + bottom_, hi = y + top_;
        for (std::uint32_t k = othersAt_[step]; k < solidsAt_[step + 1]; ++k) {
            const std::size_t i = atStep_[k];
            const Thing& th = *active_[i].thing;
            if (th.obstacle) {
                if (lo < th.greatest.y + hurtMargin && hi > th.least.y - hurtMargin &&
                    !(protectedNow_ && t < protectedFor_ - 0.1)) {
                    Plan p;
                    p.hit = true;
                    // A later hit leaves more time to react (and to be saved by a power).
                    p.value = value - (livesNow_ > 1 ? hitCost : lastLifeHitCost) *
                                          (2.0 - double(step) / horizonSteps);
                    return p;
                }
                continue;
            }
            const std::uint64_t bit = i < 64 ? std::uint64_t(1) << i : 0;
            if (bit && !(b.taken & bit) && lo < th.greatest.y - payMargin && hi > th.least.y + payMargin) {
                b.taken |= bit;
                value += th.value;
            }
        }
    }
    Plan p;
    p.value = value;
    if (!canJump(b) && b.vy < 0) p.value -= strandedCost;
    return p;
}

}  // namespace hoofbeat
