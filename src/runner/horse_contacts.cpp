// The contact rules: what touching each kind of track object does to the run. The touched object
// is the parent of the trigger volume the runner entered; its name gives its kind (see
// track/track_kinds.hpp): every obstacle meets one rule, each coin and pickup its own.
#include <limits>
#include <string>

#include "common/coins.hpp"
#include "common/colours.hpp"
#include "common/look.hpp"
#include "common/saturating.hpp"
#include "common/settings_keys.hpp"
#include "common/sound.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/image.hpp"
#include "presentation/score.hpp"
#include "presentation/scroll.hpp"
#include "run/game.hpp"
#include "runner/achievements.hpp"
#include "runner/gpgs_ids.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"
#include "track/track_kinds.hpp"

namespace hoofbeat {

namespace {

// The two arrow positions differ only in height: 6.5 once the next wave is due, 1.25 when it
// begins.
constexpr platform::Vec3 arrowWhenDue{12.11969f, 6.5f, 0.8363594f};
constexpr platform::Vec3 arrowAtNewWave{12.11969f, 1.25f, 0.8363594f};
// The same value is set at every wave, whatever the level.
constexpr float newWaveSpeed = 0.92f;

// The wave lamp comes due once a coin or a diamond brings the score to the wave threshold:
// true when it is due now.
bool waveLampDue(game& g, int score) {
    if (score < saturatingAdd(g.scoreSwitchAt, g.levelsize)) return false;
    g.lamp2ready = true;
    look::setActive(g.lamppickup, true);
    return true;
}

// Gains and losses share one particle system, so the image has to be swapped before it plays.
void gainOrLoss(horse& h, const platform::TexturePtr& image) {
    if (auto* p = h.pickup2 ? h.pickup2->get<platform::ParticleSystem>() : nullptr) {
        p->material()->mainTexture = image;
        p->play();
    }
}

}  // namespace

int horse::runScore() const {
    const score* s = scoreOf_(scoreboard);
    return s ? s->currentscore : 0;
}

void horse::setRunScore(int value) {
    if (score* s = scoreOf_(scoreboard)) s->currentscore = value;
}

void horse::playSound(const platform::AudioClipPtr& clip, float volume) {
    sound::oneShot(world(), clip, audiotarget, volume);
}

// Reads the touched object's position, so the rules call it before giveBack hands the object to
// the pool. One burst object serves every contact and is moved to each in turn.
void horse::touchBurst(Object& touched) {
    game* g = run();
    Object* boom = g ? g->boomParticles : nullptr;
    if (!boom) return;
    boom->transform().setPosition(touched.transform().position());
    boom->transform().translate({-3.0f, 0.0f, 0.0f});
    look::playParticles(boom);
}

void horse::giveBack(Object& touched) {
    if (spawner* s = poolOf_(spawner0)) s->ReturnToPool(&touched);
}

void horse::onTriggerEnter(platform::Collider& volume) {
    Object* touched = volume.object().parent();
    if (!touched || game::paused || game::ended || !run()) return;
    // A pooled copy is named after its template; the name picks its kind, and the kind the rule.
    const TrackKind* kind = trackKindOfCopy(touched->name());
    if (!kind) return;
    if (kind->role == KindRole::Obstacle) {
        obstacle(*touched);
        return;
    }
    struct ContactRule {
        PoolKind kind;
        void (horse::*rule)(Object&);
    };
    static constexpr ContactRule rules[] = {
        {PoolKind::Pumpkin, &horse::fullLife},      {PoolKind::Gold, &horse::coin},
        {PoolKind::BadGold, &horse::badCoin},       {PoolKind::Health, &horse::heart},
        {PoolKind::Diamond, &horse::diamondPickup}, {PoolKind::Lamp, &horse::powerPickup},
        {PoolKind::Lamp2, &horse::newWave}};
    for (const ContactRule& r : rules)
        if (kind->kind == r.kind) {
            (this->*r.rule)(*touched);
            return;
        }
}

void horse::obstacle(Object& touched) {
    game& g = *run();
    if (superbeamMode) {
        touchBurst(touched);
        giveBack(touched);
        return;
    }
    if (ghostmode) return;  // passes through; the obstacle stays
    if (g.lives < 2) {
        endOfRun();  // the obstacle that ends the run stays where it is
        return;
    }
    touchBurst(touched);
    giveBack(touched);
    playSound(neigh, 1.0f);
    look::playParticles(crash);
    g.lives -= 1;
    g.PushMessage("CRASH !", colours::dangerRed);
    g.showHearts(g.lives);  // one or two: the last life ends the run above
    ghostmode = true;
    setColour({1, 1, 1, seeThrough});
    ResetThings2(1.0f);
}

void horse::endOfRun() {
    platform::World& w = world();
    game& g = *run();
    g.showHearts(0);
    look::setActive(g.lamppickup, false);
    scroll::ended = true;
    playSound(neigh, 1.0f);
    look::playParticles(crash);
    if (g.messagebox) g.messagebox->transform().translate({-2000.0f, -2000.0f, -2000.0f});
    game::ended = true;
    look::setActive(g.Panel, true);

    platform::SettingsStore& store = w.store();
    const int points = runScore();
    const int top = store.get(settingskeys::Score);
    look::setText(g.score, std::to_string(points));
    look::setText(g.maxscore, std::to_string(top));
    look::setActive(g.newtopscore, true);

    // The coins and a new top score in one save: a kill between two saves would drop the score.
    if (points > top) store.set(settingskeys::Score, points);
    bankCoins(store, g.coinsbox, points);

    platform::GameServices* services = w.service<platform::GameServices>();
    if (services) services->activate();
    const bool signedIn = services && services->isSignedIn();
    if (signedIn) services->reportScore(GPGSIds::leaderboard_topscore, points, [](bool) {});
    if (points > top) return;
    look::setText(g.newtopscore, "");
    evaluateEndOfRunAchievements(w, game::allcoins, points);
}

void horse::coin(Object& touched) {
    game& g = *run();
    setRunScore(saturatingAdd(runScore(), g.multiplier ? 2 : 1));
    look::playParticles(pickup);
    playSound(gold, 0.4f);
    gainOrLoss(*this, plus);
    // Only a coin raises the arrow: a diamond leaves it where it was.
    if (waveLampDue(g, runScore()) && g.arrowicon) g.arrowicon->transform().localPosition = arrowWhenDue;
    touchBurst(touched);
    giveBack(touched);
    evaluateScoreAchievements(world(), runScore());
}

// The burst and the return to the pool happen in any case; the fire power and ghostmode spare the
// runner only the penalty.
void horse::badCoin(Object& touched) {
    touchBurst(touched);
    giveBack(touched);
    if (superbeamMode || ghostmode) return;
    // The score stops at 0: with 1 point, left is -1 and 0 is stored.
    const int left = runScore() - 2;
    setRunScore(left < 0 ? 0 : left);
    playSound(penalty, 0.5f);
    gainOrLoss(*this, minus);
}

void horse::diamondPickup(Object& touched) {
    game& g = *run();
    setRunScore(saturatingAdd(runScore(), 5));
    look::playParticles(pickup);
    playSound(diamond, 0.5f);
    gainOrLoss(*this, plus);
    waveLampDue(g, runScore());
    touchBurst(touched);
    giveBack(touched);
}

void horse::heart(Object& touched) {
    game& g = *run();
    const int full = g.extraHeart + 2;
    g.PushMessage(g.lives == full ? "MAX LIFE!" : "EXTRA LIFE!", colours::white);
    playSound(diamond, 0.5f);
    if (g.lives < full) g.lives += 1;
    g.showHearts(g.lives);
    touchBurst(touched);
    giveBack(touched);
}

void horse::fullLife(Object& touched) {
    game& g = *run();
    touchBurst(touched);
    giveBack(touched);
    g.PushMessage("MAXXX LIFE!", colours::yellow);
    g.showHearts(3);  // all three, whatever full lives is
    playSound(sweep, 0.5f);
    g.lives = g.extraHeart + 2;
    evaluatePumpkinAchievement(world());
}

// Picks a power at random and stores it in currentChakra behind the button; no effect starts here.
// A second pickup replaces a power still waiting.
void horse::powerPickup(Object& touched) {
    platform::World& w = world();
    game& g = *run();
    playSound(lamp, 0.5f);
    const int r = w.random().range(1, 5);
    look::setActive(g.chakra2button, true);
    if (g.chakra2button) {
        // Its end names "disableChakra" on the runner's own object, which answers no such name
        // unless the run controller sits there: the button then stays until it is pressed.
        platform::TweenOptions pop{.time = 0.5f, .ease = platform::Ease::Spring};
        pop.target = &object();
        pop.message = game::disableChakraMessage;
        w.tweens().scaleFrom(*g.chakra2button, 1.2f, 1.2f, pop);
    }
    look::setActive(g.tap2, true);
    struct PowerRow {
        const char* message;
        Power power;
        platform::TexturePtr game::*image;
    };
    // The row order ties each power to its number: r = 1 takes the first row, r = 4 the last.
    // Adding or removing a row means changing the random range as well.
    static constexpr PowerRow table[] = {{"X2 CHAKRA !", Power::Dark, &game::chakraTex4},
                                         {"GOD CHAKRA !", Power::Ghost, &game::chakraTex3},
                                         {"GOLD CHAKRA !", Power::Crown, &game::chakraTex2},
                                         {"FIRE CHAKRA !", Power::Fire, &game::chakraTex5}};
    const PowerRow& p = table[r - 1];
    g.PushMessage(p.message, colours::yellow);
    g.currentChakra = p.power;
    if (auto* image = g.chakra2button ? g.chakra2button->get<platform::Image>() : nullptr)
        image->sprite = g.*p.image;
    touchBurst(touched);
    giveBack(touched);
}

// Starts the next wave: it raises the level, lengthens the wave, clears the due signs and changes
// the theme.
void horse::newWave(Object& touched) {
    platform::World& w = world();
    game& g = *run();
    g.level += 1;
    g.PushMessage("WAVE " + std::to_string(g.level), colours::white);
    g.lamp2ready = false;
    // Each wave is 30% longer (in single precision, truncated); the length stays at the largest
    // 32-bit value once it gets there.
    const float growth = static_cast<float>(g.levelsize) * 0.3f;
    // For example, a levelsize of 33 gives a growth of 9.9, cut to 9, so the next wave is 42
    // points long.
    g.levelsize = saturatingAdd(
        g.levelsize, growth < 2147483648.0f ? static_cast<int>(growth) : std::numeric_limits<int>::max());
    // Taken before the wave's own point is added below, so that point already counts towards the
    // next wave: reached at 70, the wave counts from 70 while the score becomes 71.
    g.scoreSwitchAt = runScore();
    game::setTrackSpeed(newWaveSpeed);
    for (Object* o : {spawner0, spawner1})
        if (spawner* s = o ? o->get<spawner>() : nullptr) s->counter = 15;
    spawner::lamp2spawned = false;
    look::setActive(g.lamppickup, false);
    if (g.arrowicon) g.arrowicon->transform().localPosition = arrowAtNewWave;
    setRunScore(saturatingAdd(runScore(), 1));
    playSound(lamp, 0.5f);
    g.nextTheme();
    // Looping is switched off before play, so the stars run once for each wave.
    if (auto* stars = g.starrain ? g.starrain->get<platform::ParticleSystem>() : nullptr) {
        stars->loop = false;
        stars->play();
    }
    touchBurst(touched);
    giveBack(touched);
    evaluateWaveAchievements(w, g.level);
}

}  // namespace hoofbeat
