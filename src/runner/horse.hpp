// The runner: its two states (on the ground, in the air), its look, its timed effects (fade-in,
// end freeze, end of the crash grace, the fire power's beam box, the power reset) and the four
// chakra powers with the power bar. The contact rules that score and hurt are further operations
// of the same component.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/named.hpp"
#include "common/runner_controls.hpp"
#include "common/scene_refs.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/render/texture.hpp"

namespace hoofbeat {

using platform::Object;

class game;
class ImageSequenceSingleTexture;
class score;
class spawner;

// The runner's two states, and their names as the report shows them.
enum class RunnerState { Running, Jumping };
inline constexpr Named<RunnerState> runnerStateNames[] = {{RunnerState::Running, "running"},
                                                          {RunnerState::Jumping, "jumping"}};
constexpr std::string_view text(RunnerState s) { return textOf(runnerStateNames, s); }

class horse : public RunnerControls {
public:
    Object* scoreboard = nullptr;
    Object* spawner0 = nullptr;
    Object* spawner1 = nullptr;
    Object* dust1 = nullptr;
    Object* crash = nullptr;
    Object* pickup = nullptr;
    Object* blastinto2 = nullptr;
    Object* flare = nullptr;
    platform::AudioClipPtr gold, diamond, neigh, jump, penalty, lamp, thud, sweep;
    // Where the runner's one-shot sounds play (all but the landing thud).
    Object* audiotarget = nullptr;
    // On the ground or in the air.
    RunnerState state = RunnerState::Running;
    // Obstacles pass through and bad coins cost nothing; drawn see-through meanwhile.
    bool ghostmode = false;
    Object* maingame = nullptr;
    Object* landingParticle = nullptr;
    Object* pickup2 = nullptr;
    platform::TexturePtr plus, minus;
    Object* SuperbeamBox = nullptr;
    // The object references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<horse>> sceneRefs();
    // The fire power is on: obstacles and bad coins are smashed without harm.
    bool superbeamMode = false;
    // Base durations of the powers, in seconds.
    float darkchakratime = 7;
    float ghostchakratime = 8;
    float crownchakratime = 5;
    float firechakratime = 6;

    // The runner's look is its material's colour: white at one of these alphas.
    static constexpr float opaque = 1.0f;
    static constexpr float seeThrough = 0.6f;
    static constexpr float invisible = 0.0f;
    static constexpr float powerBarWidth = 300.0f;
    static constexpr float powerBarHeight = 3.0f;

    void start() override;
    void update() override;
    // The power bar's value tween addresses changeChakrabar by name.
    static constexpr std::string_view changeChakrabarMessage = "changeChakrabar";
    bool onMessage(std::string_view message, float value) override;

    // The contact rules: the runner entered a track object's trigger volume.
    void onTriggerEnter(platform::Collider& volume) override;

    // Back on the ground: running, the jump chain cleared.
    void resetHorsy();

    // The tap and power buttons' part (RunnerControls).
    bool takeOff(platform::Vec3 up, float force) override;
    bool inAir() const override;
    void airJump(platform::Vec3 up, float force, platform::Object* burst) override;
    void firePower(Power power) override;

    // The powers: each ends whatever power was on and lasts its base time plus the run's boost.
    void DarkChakra();
    void GhostChakra();
    void CrownChakra();
    void FireChakra();
    // Shows the power bar and shrinks it from full to empty over `time` seconds.
    void chakrabar(float time);
    void changeChakrabar(float size);

    // Timed routines: each waits `delay` seconds of game time, does its work and drops every
    // other pending start of its own name.
    void Fadein(float delay);
    void SlowMo(float delay);
    void ResetThings(float delay);
    void ResetThings2(float delay);
    void DelaySuperbeamBox(float delay);
    // Their names.
    static constexpr std::string_view fadeinRoutine = "Fadein";
    static constexpr std::string_view slowMoRoutine = "SlowMo";
    static constexpr std::string_view resetThingsRoutine = "ResetThings";
    static constexpr std::string_view resetThings2Routine = "ResetThings2";
    static constexpr std::string_view delaySuperbeamBoxRoutine = "DelaySuperbeamBox";

    // The runner's material colour (white, with the look's alpha).
    platform::Colour colour() const;
    void setColour(platform::Colour colour);

    // Figures for the headless report.
    int jumps = 0;
    int landings = 0;

    game* run() const;
    ImageSequenceSingleTexture* animator() const;

private:
    // The power reset: ends every power, restores the look, the gallop and the time scale.
    void ResetThings3();
    // What every power shares after its own effect: its look, animation and burst; then its bar
    // and its end routine, after the base time plus the run's boost.
    void showPower(platform::Colour look, const char* folder, int frames);
    void endPower(float baseTime, bool keepEndRoutines);

    // The contact rules (horse_contacts.cpp).
    void obstacle(Object& touched);
    void endOfRun();
    void coin(Object& touched);
    void badCoin(Object& touched);
    void diamondPickup(Object& touched);
    void heart(Object& touched);
    void fullLife(Object& touched);
    void powerPickup(Object& touched);
    void newWave(Object& touched);
    void touchBurst(Object& touched);
    void giveBack(Object& touched);
    void playSound(const platform::AudioClipPtr& clip, float volume);
    // The run's score, kept by the score display.
    int runScore() const;
    void setRunScore(int value);

    // The components behind maingame, scoreboard and spawner0, looked up once (see CachedGet).
    platform::CachedGet<game> runOf_;
    platform::CachedGet<score> scoreOf_;
    platform::CachedGet<spawner> poolOf_;
};

}  // namespace hoofbeat
