// A small world around the runner: the run controller with the buttons and screen pieces the
// jumps and powers touch, the horse with its body, look, effects and sounds as the scene "main"
// shapes them, a spawner for the gold rush, and the ground under the horse carrying the floor
// contact, the track's pool (made by the spawner the runner returns objects to) and the
// game-services client, signed out. Frames are one physics step long.
#pragma once

#include <string_view>

#include "platform/audio/audio_service.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/services/game_services.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "support/test_world.hpp"

namespace testing_support {

class RunnerWorld : public TestWorld {
public:
    // groundFloor: the floor value of the ground's contact (0 plays the landing effects).
    explicit RunnerWorld(int groundFloor = 0, std::uint64_t seed = 1);

    static constexpr float step = platform::Time::fixedDeltaTime;

    // Loads the scene and runs its first frame: every set-up has run.
    void load();
    // Runs n frames of one physics step each.
    void steps(int n = 1) { TestWorld::step(n, step); }
    // Runs frames until `seconds` more of game time have passed (to the nearest step).
    void seconds(double s);

    hoofbeat::game& run() const;
    hoofbeat::horse& runner() const;
    hoofbeat::ImageSequenceSingleTexture& animator() const;
    platform::Rigidbody& body() const;
    platform::Object& obj(std::string_view name) const;
    // The particle effect on the object with this name.
    platform::ParticleSystem& fx(std::string_view name) const;
    // Taps until the runner stands on the ground again (at most a few seconds).
    bool landed();
    // A track object of this kind, taken from the pool (placed at the spawner, far from the horse).
    platform::Object& take(std::string_view kind);
    // The runner enters the object's trigger volume, as the physics step reports it.
    void touch(platform::Object& trackObject);
    // Whether the object is in use on the track (not given back to the pool).
    bool onTrack(const platform::Object& trackObject) const;
    int score() const;
    void setScore(int value);
    // The banner's text and a label's text.
    std::string banner() const;
    std::string label(std::string_view name) const;
    // Heart icons shown.
    int hearts() const;

    // The horse's turn about the vertical axis, in degrees from -180 to 180.
    float yaw() const;

    platform::PhysicsWorld& physics;
    platform::AudioService& audio;
    platform::Input& input;
    platform::GameServices& services;
};

}  // namespace testing_support
