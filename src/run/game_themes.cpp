// The four world themes. Each sets the background and ground textures, the point light and the
// sky, records its name in backgroundname and plays the transition effect, all at once.
#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "run/game.hpp"

namespace hoofbeat {

namespace {

// Off switches the light off without calling setLight, while SetThenOff calls setLight first and
// then switches it off, so both end with an inactive light.
enum class LightRule { On, Off, SetThenOff };
enum class SkyRule { Keep, OneOfTwo, OneOfThree };

// Built with positional braces by the four setters below, so a reordered field must be reordered
// in each of them too.
struct ThemeLook {
    Theme theme;
    platform::TexturePtr background;
    platform::TexturePtr ground;
    LightRule light;
    SkyRule sky;
    float shininess;
};

constexpr float lightIntensity = 0.85f;

}  // namespace

// A free function outside the class, so it can reach only the public members of game.
static void applyTheme(game& g, const ThemeLook& t) {
    look::setMainTexture(g.background1, t.background);
    look::setMainTexture(g.ground, t.ground);

    if (t.light == LightRule::Off) {
        // Intensity and colour stay as the last lit theme left them.
        look::setActive(g.pointlight, false);
    } else {
        look::setActive(g.pointlight, true);
        look::setLight(g.pointlight, lightIntensity, platform::colours::white);
        if (t.light == LightRule::SetThenOff) look::setActive(g.pointlight, false);
    }

    // Under Keep no sky is picked, so DuneDay following Dark stays with the sky Dark picked.
    if (t.sky != SkyRule::Keep) {
        // The upper bound has to be exclusive for OneOfTwo to stay within SkyTexture1 and
        // SkyTexture2: 3 then gives 1 or 2, and 4 gives 1 to 3. A pick other than 1 or 2 lands on
        // SkyTexture3.
        const int pick = g.world().random().range(1, t.sky == SkyRule::OneOfTwo ? 3 : 4);
        const platform::TexturePtr& sky = pick == 1   ? g.SkyTexture1
                                          : pick == 2 ? g.SkyTexture2
                                                      : g.SkyTexture3;
        look::setMainTexture(g.sky, sky);
    }
    look::setActive(g.sky, true);

    // nextTheme reads this to find its place in the cycle; without it, each new wave would ask for
    // the same theme again.
    g.backgroundname = t.theme;
    look::playParticles(g.transitionParticles);
    look::setMaterialFloat(g.ground, "_Shininess", t.shininess);
}

void game::setbackgroundDuneDay() {
    applyTheme(*this, {Theme::DuneDay, dunebackground, duneground, LightRule::On, SkyRule::Keep, 0.2453521f});
}

void game::setbackgroundDuneNight() {
    applyTheme(*this, {Theme::DuneNight, dunebackgroundnight, dunegroundnight, LightRule::Off,
                       SkyRule::OneOfTwo, 0.2453521f});
}

void game::setWaterground() {
    applyTheme(*this, {Theme::WaterDay, waterbackground, waterground, LightRule::On, SkyRule::OneOfThree,
                       0.4453521f});
}

void game::setDarkground() {
    applyTheme(*this,
               {Theme::Dark, darkbackground, darkground, LightRule::SetThenOff, SkyRule::OneOfThree, 0.09f});
}

// It writes no state itself: the setter it calls records the new theme through applyTheme. From
// DuneDay, four calls lead back to DuneDay.
bool game::nextTheme() {
    switch (backgroundname) {
        case Theme::DuneDay:
            setbackgroundDuneNight();
            return true;
        case Theme::DuneNight:
            setWaterground();
            return true;
        case Theme::WaterDay:
            setDarkground();
            return true;
        case Theme::Dark:
            setbackgroundDuneDay();
            return true;
        // Named instead of using a default label, so a compiler can warn when a new Theme has no
        // case here.
        case Theme::None:
            break;
    }
    return false;
}

}  // namespace hoofbeat
