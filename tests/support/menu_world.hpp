// A small world around one menu: a scene "main" with a run controller (coin box, hearts, end and
// pause panels, the score display) and a `menu1` wired by its own table of scene references to
// toggles, labels, effects and panels where the table says they sit, a camera with a music source,
// and the screen, input, silent audio, game-services and ad services the menu talks to. Reloading
// the scene starts a new menu.
#pragma once

#include <string_view>

#include "menu/menu1.hpp"
#include "platform/input/input.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "support/test_world.hpp"

namespace testing_support {

struct MenuWorldConfig {
    platform::GameServicesConfig services;
    platform::AdServiceConfig ads;
};

// Common set-ups: the player starts signed in; sign-ins end this way; videos end this way; a
// device without ads.
inline MenuWorldConfig startSignedIn() {
    MenuWorldConfig c;
    c.services.startSignedIn = true;
    return c;
}
inline MenuWorldConfig signInEnds(platform::SignInOutcome outcome) {
    MenuWorldConfig c;
    c.services.signInOutcome = outcome;
    return c;
}
inline MenuWorldConfig videosEnd(platform::ShowResult outcome) {
    MenuWorldConfig c;
    c.ads.outcome = outcome;
    return c;
}
inline MenuWorldConfig withoutAds() {
    MenuWorldConfig c;
    c.ads.supported = false;
    return c;
}

class MenuWorld : public TestWorld {
public:
    explicit MenuWorld(MenuWorldConfig config = {});

    // Loads the scene "main" (again) and runs its first frame, so every set-up has run.
    void load();

    hoofbeat::menu1& menu() const;
    hoofbeat::game& controller() const;
    hoofbeat::score& scoreDisplay() const;
    platform::Input& input() const { return *input_; }
    platform::GameServices& client() const { return *client_; }
    platform::AdService& ads() const { return *ads_; }
    // The scene object with this name; fails the test when there is none.
    platform::Object& obj(std::string_view name) const;
    bool shown(std::string_view name) const;
    // Whether the object this menu reference points at is shown (fails the test when it is empty).
    bool shown(platform::Object* hoofbeat::menu1::*ref) const;
    // The toggle of the named row: on the row itself or, like the sign-in's, on one of its parts.
    bool toggleOn(std::string_view name) const;
    // The label's text.
    std::string text(std::string_view name) const;
    // Clicks the named object's button or toggle as a player would, and runs that frame.
    void click(std::string_view name);

private:
    platform::Input* input_ = nullptr;
    platform::GameServices* client_ = nullptr;
    platform::AdService* ads_ = nullptr;
};

}  // namespace testing_support
