/*
 * Drives a loaded scene into a named state by calling the operations that play itself uses, so a
 * picture shows what the game really draws. poseForScreenshot finds the run controller and the
 * menu, starts the match where the pose needs one, then applies a theme, power, panel or contact.
 * Contacts go through touch, which takes an object from the track's pool and hands its collider to
 * the runner. No frame is run here; that is left to the caller.
 */
#include "program/screenshot_poses.hpp"

#include <array>

#include "menu/menu1.hpp"
#include "platform/app/quoted.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

namespace {

// The size is spelled out: a name too many does not compile, but one too few leaves a null pointer
// at the end. A new name also needs its branch in poseForScreenshot.
constexpr std::array<const char*, 18> poses = {
    "intro",       "run-duneday", "run-dunenight", "run-waterday", "run-dark", "power-dark",
    "power-ghost", "power-crown", "power-fire",    "crash",        "end",      "store",
    "pause",       "video",       "leaderboard",   "achievements", "wave",     "unsaved"};

// The runner touches a freshly taken track object of this kind, as the physics would report it.
void touch(platform::World& w, game& g, PoolKind kind) {
    auto* h = g.horse ? g.horse->get<horse>() : nullptr;
    auto* s = h && h->spawner0 ? h->spawner0->get<spawner>() : nullptr;
    if (!s) return;
    s->GetFromPool(kind);
    if (spawner::usedList().empty()) return;
    // The object just taken is looked for at the back of the used list, so this relies on the pool
    // adding there.
    platform::Object* o = spawner::usedList().back();
    // The runner is told of the child's collider, not the object's own; an object without a
    // "volume" child makes no contact.
    if (platform::Object* volume = o->findChild("volume"))
        if (auto* c = volume->get<platform::Collider>()) h->onTriggerEnter(*c);
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const char* const> screenshotPoses() { return poses; }

bool poseForScreenshot(platform::World& w, std::string_view pose, std::string* error) {
    platform::Object* controller = w.find("maingame");
    game* g = controller ? controller->get<game>() : nullptr;
    platform::Object* menuObject = w.find("menu");
    menu1* m = menuObject ? menuObject->get<menu1>() : nullptr;
    if (!g || !m) {
        if (error) *error = "the scene has no run controller or menu to pose";
        return false;
    }
    horse* h = g->horse ? g->horse->get<horse>() : nullptr;
    // Taps only while no match is started, so a pose asked for in the middle of a run does not tap
    // again.
    const auto start = [&] {
        if (!g->matchStarted) g->chakraBtn();
    };
    if (pose == "intro") return true;
    if (pose == "unsaved") {
        // A run under way when saves start failing: the notice the player then reads.
        start();
        if (platform::Object* notice = w.find("savewarning")) notice->setActive(true);
        return true;
    }
    if (pose.starts_with("run-")) {
        start();
        if (pose == "run-duneday") g->setbackgroundDuneDay();
        if (pose == "run-dunenight") g->setbackgroundDuneNight();
        if (pose == "run-waterday") g->setWaterground();
        if (pose == "run-dark") g->setDarkground();
        return true;
    }
    if (pose.starts_with("power-") && h) {
        start();
        if (pose == "power-dark") h->DarkChakra();
        if (pose == "power-ghost") h->GhostChakra();
        if (pose == "power-crown") h->CrownChakra();
        if (pose == "power-fire") h->FireChakra();
        return true;
    }
    if (pose == "crash") {
        start();
        touch(w, *g, PoolKind::Barrel);
        return true;
    }
    if (pose == "wave") {
        start();
        touch(w, *g, PoolKind::Lamp2);
        return true;
    }
    if (pose == "end" || pose == "video") {
        start();
        // Set after the start and before the touch, so the barrel is met with a single life left;
        // "crash" makes the same touch with whatever lives the run has.
        g->lives = 1;
        touch(w, *g, PoolKind::Barrel);
        if (pose == "video") m->watchAd();
        return true;
    }
    if (pose == "store") {
        // The balance is set before the panel is opened, so it is in place when the store is
        // built. It is a static of the game and is not put back afterwards.
        game::allcoins = 900;
        m->lifeButton();
        return true;
    }
    if (pose == "pause") {
        start();
        g->ShowInGameMenu();
        return true;
    }
    if (pose == "leaderboard") {
        m->showLeaderboards();
        return true;
    }
    if (pose == "achievements") {
        m->showAchievements();
        return true;
    }
    if (error) *error = "no pose named " + platform::quotedText(pose);
    return false;
}

}  // namespace hoofbeat
