// Game-services sign-in and the leaderboard and achievements screens. The wish to sign in is the
// saved "Social"; the signed-in state is the client's own.
#include "common/settings_keys.hpp"
#include "menu/menu1.hpp"
#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/toggle.hpp"
#include "runner/gpgs_ids.hpp"

namespace hoofbeat {

namespace {

platform::Toggle* toggleOf(Object* o) { return o ? o->get<platform::Toggle>() : nullptr; }

}  // namespace

void menu1::SocialLogin0() {
    auto* client = world().service<platform::GameServices>();
    if (!client || client->isSignedIn()) return;
    client->configure(platform::ClientConfiguration{});
    client->setDebugLogging(true);
    client->activate();
    client->signIn([this](bool success) { signedInCallback(success); }, this);
}

void menu1::signedInCallback(bool) {
    // Whatever the outcome, the next scene load tries again. The value reaches the disk with the
    // next save of any key.
    world().store().set(settingskeys::Social, 1);
    if (platform::Toggle* t = toggleOf(loginToggle)) t->setIsOnWithoutNotify(true);
}

void menu1::SocialLogin() {
    platform::Toggle* t = toggleOf(loginToggle);
    const bool on = !(t && t->isOn());
    if (t) t->setIsOnWithoutNotify(on);
    world().store().set(settingskeys::Social, on ? 1 : 0);
    world().store().save();
    if (on) SocialLogin0();
}

void menu1::showLeaderboards() {
    auto* client = world().service<platform::GameServices>();
    if (!client) return;
    if (!client->isSignedIn()) SocialLogin0();
    if (client->isSignedIn()) client->showLeaderboard(GPGSIds::leaderboard_topscore);
}

void menu1::showAchievements() {
    auto* client = world().service<platform::GameServices>();
    if (!client) return;
    if (!client->isSignedIn()) SocialLogin0();
    if (client->isSignedIn()) client->showAchievements();
}

}  // namespace hoofbeat
