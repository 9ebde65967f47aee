// A particle effect: bursts and a steady rate of particles from a cone or sphere, each living its
// lifetime under gravity with size and colour changing over its life. Simulated on scaled game
// time in its every-frame hook (so headless runs simulate it too) with its own random source, so
// the game's draws are the same with or without a window; drawn as camera-facing quads, one batch
// per system, with the system's own material (whose texture the game may swap between plays).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/random.hpp"
#include "platform/render/material.hpp"

namespace platform {

class RenderRegistry;

// A value drawn anew for each particle, evenly between min and max.
struct ParticleRange {
    float min = 1.0f, max = 1.0f;
    ParticleRange() = default;
    ParticleRange(float value) : min(value), max(value) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;
};

enum class ParticleShape {
    Cone,    // from a disc of shapeRadius, along the object's forward axis, spreading by coneAngle
    Sphere,  // from a ball of shapeRadius, outwards in every direction
};

struct Particle {
    Vec3 position;  // world space (or the object's space when simulating locally)
    Vec3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    Colour startColour;
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // --- emission -------------------------------------------------------------------------
    // Length of one emission cycle in seconds; a looping system starts a new cycle after it.
    float duration = 1.0f;
    bool loop = false;
    // Starts by itself when the object first comes alive.
    bool playOnAwake = false;
    // Particles per second over the cycle.
    float rateOverTime = 0.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;

    // --- each particle --------------------------------------------------------------------
    ParticleRange startLifetime{1.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    Colour startColour = colours::white;
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;  // degrees from the axis
    float shapeRadius = 0.0f;
    // Times the world's gravity (9.81 down the world's y).
    float gravityModifier = 0.0f;
    // Size and colour over life: linear from the start values to the end values, multiplying
    // the particle's own start size and colour.
    float sizeOverLifeStart = 1.0f, sizeOverLifeEnd = 1.0f;
    Colour colourOverLifeStart = colours::white, colourOverLifeEnd = colours::white;
    // World: particles stay where they were emitted when the object moves; local: they move
    // with it.
    bool worldSpace = true;

    // --- control --------------------------------------------------------------------------
    // Starts a new cycle from its beginning (bursts at time 0 fire in the next simulation step).
    void play();
    // Emission ends; the particles alive finish their lives.
    void stop();
    // Stops and removes every particle at once.
    void clear();
    // Emits count particles now, playing or not.
    void emit(int count);
    // Emitting, or a non-looping cycle whose particles are still alive; false after stop().
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    std::size_t particleCount() const { return particles_.size(); }
    std::span<const Particle> particles() const { return particles_; }

    // The system's own material (transparent, unlit, white, no texture at first).
    const MaterialPtr& material() const { return material_; }
    void setMaterial(MaterialPtr material);

    // The drawn size and colour of a particle now.
    float sizeOf(const Particle& p) const;
    Colour colourOf(const Particle& p) const;
    // A particle's position in world space.
    Vec3 worldPosition(const Particle& p) const;

    // Advances the simulation by dt seconds (the every-frame hook passes the scaled frame length).
    void simulate(float dt);
    // Turns the last simulate() took through its emission cycles: one, plus one for each cycle
    // end the step reached, at most maxEmissionTurns (a step longer than that many cycles
    // drops the rest).
    int emissionTurns() const { return emissionTurns_; }
    static constexpr int maxEmissionTurns = 1000;

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void spawn(int count);

    MaterialPtr material_;
    std::vector<Particle> particles_;
    std::vector<ParticleBurst> sortedBursts_;
    Random random_;
    RenderRegistry* registry_ = nullptr;
    float cycleTime_ = 0.0f;
    float emitCarry_ = 0.0f;
    std::size_t nextBurst_ = 0;
    int emissionTurns_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool playedOnAwake_ = false;
};

}  // namespace platform
