// The run controller: one per scene. It prepares a run, paces spawning and speed-up, pauses,
// maps the controller buttons, and owns the run state every other component reads and writes.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/colours.hpp"
#include "common/game_state.hpp"
#include "common/power.hpp"
#include "common/run_state.hpp"
#include "common/scene_refs.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/render/texture.hpp"

namespace platform {
class Object;
class Material;
}  // namespace platform

namespace hoofbeat {

using platform::Object;

// The class-wide state (paused, ended, musicON, sfxON, allcoins) comes from gamestate, the state
// the track and the presentation read from RunState.
class game : public RunState, public gamestate {
public:
    // --- run state: a fresh component, and so fresh values, with every scene load ----------
    // The first tap has come.
    bool matchStarted = false;
    // Lives left, and the store's boosts bought for this run.
    int lives = 2;
    int extraHeart = 0;
    float extraCharkatime = 0;
    bool triplejumpallowed = false;
    // Jumps of the current flight beyond the first.
    bool doublejump = false;
    bool triplejump = false;
    // The stored power, if any.
    Power currentChakra = Power::None;
    // The dark power doubles each coin.
    bool multiplier = false;
    // The wave (level, levelsize, scoreSwitchAt, lamp2ready) and the theme on show
    // (backgroundname) come from RunState.

    // --- scene references, all set by the scene, grouped by what the player sees ----------
    // The track: the runner (horse, from RunState) and the spawners the spawn tick drives.
    std::vector<Object*> spawners;
    // The themed world: the surfaces a theme retextures, its light, and the textures it picks.
    Object* background1 = nullptr;
    Object* ground = nullptr;
    Object* pointlight = nullptr;
    Object* sky = nullptr;
    platform::TexturePtr SkyTexture1, SkyTexture2, SkyTexture3;
    platform::TexturePtr dunebackground, duneground, waterbackground, waterground;
    platform::TexturePtr dunebackgroundnight, dunegroundnight, darkbackground, darkground;
    // World effects: the theme change, the double jump, a touched object, a new wave's stars.
    Object* transitionParticles = nullptr;
    Object* doublejumpParticle = nullptr;
    Object* boomParticles = nullptr;
    Object* starrain = nullptr;
    // The coins' shared material, tinted by the dark power.
    std::shared_ptr<platform::Material> coinMat;
    // Screen, top: the coin box, the score display, the hearts and the pause button.
    Object* coinsbox = nullptr;
    Object* currentscore = nullptr;
    Object* heart1 = nullptr;
    Object* heart2 = nullptr;
    Object* heart3 = nullptr;
    Object* pausebutton = nullptr;
    // Screen, middle: the intro until shortly after the first tap, and the message banner.
    Object* tapicon = nullptr;
    Object* intromsg1 = nullptr;
    Object* intromsg2 = nullptr;
    Object* intromsg3 = nullptr;
    Object* guiCoin2 = nullptr;
    Object* messagebox = nullptr;
    Object* messageboxParticles = nullptr;
    // Screen, bottom: the tap and power buttons, the power's pictures, bar and x2, the wave lamp.
    Object* chakrabutton = nullptr;
    Object* chakrabuttonClone = nullptr;
    Object* chakra2button = nullptr;
    platform::TexturePtr chakraTex2, chakraTex3, chakraTex4, chakraTex5;
    Object* tap2 = nullptr;
    Object* progressbar1 = nullptr;
    Object* multiplierGUI = nullptr;
    Object* lamppickup = nullptr;
    Object* arrowicon = nullptr;
    // Panels: the end of a run with its numbers, and the in-game menu.
    Object* Panel = nullptr;
    Object* score = nullptr;
    Object* maxscore = nullptr;
    Object* newtopscore = nullptr;
    Object* inGamePanel = nullptr;

    // The object references above, each with the name of the scene object it points at: the scene
    // wires them by this table, and the tests check and build them from it.
    using SceneRef = hoofbeat::SceneRef<game>;
    static std::span<const SceneRef> sceneRefs();

    // --- set-up and the frame tick (game.cpp) --------------------------------------------
    void start() override;
    void update() override;
    // Tween completions address operations by name.
    static constexpr std::string_view disableChakraMessage = "disableChakra";
    bool onMessage(std::string_view message, float value) override;

    void pause();
    void unpause();
    // Refused once the run has ended.
    void ShowInGameMenu();
    void HideInGameMenu();

    // The life icons: the first `count` of heart1, heart2 and heart3 on and the others off. A
    // count below none or past three leaves them as they are.
    void showHearts(int count);

    // Timed routines: each waits `delay` seconds of game time, works once, and stops every
    // pending routine of its own name.
    void Spawn(float delay);
    void Ticktock(float delay);
    void HideTip(float delay);
    // Their names.
    static constexpr std::string_view spawnRoutine = "Spawn";
    static constexpr std::string_view ticktockRoutine = "Ticktock";
    static constexpr std::string_view hideTipRoutine = "HideTip";

    // --- the tap and power buttons (game_buttons.cpp) -------------------------------------
    void chakraBtn();
    void chakra2Btn();
    void disableChakra();

    // --- world themes (game_themes.cpp) ----------------------------------------------------
    void setbackgroundDuneDay();
    void setbackgroundDuneNight();
    void setWaterground();
    void setDarkground();
    // The next theme of the cycle duneday, dunenight, waterday, dark, duneday... as a new wave
    // asks; false (and nothing switched) when backgroundname is none of the four.
    bool nextTheme();

    // --- the message banner (game_messages.cpp) --------------------------------------------
    // Shows msg in col (always at alpha 0.8) with a pop and a burst; it fades after 0.8 s.
    void PushMessage(std::string_view msg, platform::Colour col) override;
    void PopMessage(float delay);
    void PopMessage2(float delay);
    static constexpr std::string_view popMessageRoutine = "PopMessage";
    static constexpr std::string_view popMessage2Routine = "PopMessage2";

    // How long the frame tick's routines wait, in seconds.
    static constexpr float ticktockDelay = 1.5f;
    static constexpr float hideTipDelay = 3.0f;
    static constexpr float startingSpeed = 0.85f;

    float spawnInterval() const { return updatetimer; }

    // The track speed: every mover's and every scrolling texture's factor, set or raised together.
    static void setTrackSpeed(float speed);
    static void raiseTrackSpeed(float step);

private:
    // The spawn interval, in seconds; shortened by each speed-up tick.
    float updatetimer = 1;
};

}  // namespace hoofbeat
