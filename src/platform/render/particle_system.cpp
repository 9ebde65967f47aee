#include "platform/render/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/world.hpp"
#include "platform/render/render_registry.hpp"

namespace platform {

namespace {

Colour mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour times(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

ParticleSystem::ParticleSystem() : material_(Material::create("Particles")) {
    material_->renderMode = RenderMode::Transparent;
    material_->lit = false;
}

ParticleSystem::~ParticleSystem() {
    if (registry_) RenderRegistry::remove(registry_->particleSystems, this);
}

void ParticleSystem::awake() {
    registry_ = &RenderRegistry::of(world());
    registry_->particleSystems.push_back(this);
    // Each system takes the next seed, so equal systems still look different, while the same order
    // of awakening repeats the same effects.
    random_.setSeed(registry_->nextParticleSeed++);
}

void ParticleSystem::onEnable() {
    // The flag outlives disabling, so enabling the object again does not restart the effect.
    if (playOnAwake && !playedOnAwake_) {
        playedOnAwake_ = true;
        play();
    }
}

void ParticleSystem::setMaterial(MaterialPtr material) {
    material_ = material ? std::move(material) : Material::create("Particles");
}

void ParticleSystem::play() {
    wakeUpdate();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    emitCarry_ = 0.0f;
    nextBurst_ = 0;
    sortedBursts_ = bursts;
    std::stable_sort(sortedBursts_.begin(), sortedBursts_.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleSystem::stop() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::clear() {
    stop();
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    wakeUpdate();
    spawn(count);
}

void ParticleSystem::update() { simulate(world().time().deltaTime()); }

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the living first, so that particles born in this step start at their origin.
    const Vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    std::erase_if(particles_, [&](Particle& p) {
        p.age += dt;
        if (p.age >= p.lifetime) return true;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        return false;
    });

    emissionTurns_ = 0;
    if (emitting_) {
        // One turn per cycle the step reaches into: bursts and rate up to the cycle's end (or to
        // the step's end), then on into the next cycle with what is left of the step. The step's
        // own length feeds the rate when it ends inside the cycle, so no rounding of the cycle's
        // clock can leave a sliver of time that advances nothing.
        float remaining = dt;
        while (remaining > 0 && emissionTurns_ < maxEmissionTurns) {
            ++emissionTurns_;
            const float room = duration > 0 ? std::max(0.0f, duration - cycleTime_) : 0.0f;
            const bool cycleEnds = duration > 0 && remaining >= room;
            const float span = cycleEnds ? room : remaining;
            const float end = cycleEnds ? duration : cycleTime_ + span;
            while (nextBurst_ < sortedBursts_.size() && sortedBursts_[nextBurst_].time <= end)
                spawn(sortedBursts_[nextBurst_++].count);
            emitCarry_ += rateOverTime * span;
            const int due = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(due);
            spawn(due);
            cycleTime_ = end;
            remaining = cycleEnds ? remaining - room : 0.0f;
            if (cycleEnds) {
                if (!loop) {
                    emitting_ = false;
                    break;
                }
                cycleTime_ = 0;
                nextBurst_ = 0;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    // Nothing alive, nothing to emit, and no turn taken: every later step would leave it as it
    // is, so the every-frame pass leaves it out until play() or emit(). Most of a scene's
    // systems wait like this most of the time.
    if (!playing_ && !emitting_ && particles_.empty() && emissionTurns_ == 0) restUpdate();
}

void ParticleSystem::spawn(int count) {
    if (count <= 0) return;
    const Transform& t = object().transform();
    // The quaternion takes w first, so this is no rotation. Local particles stay in the object's
    // space, and worldPosition applies the transform later.
    const Quat rot = worldSpace ? t.rotation() : Quat(1, 0, 0, 0);
    const Vec3 origin = worldSpace ? t.position() : Vec3(0.0f);
    const Vec3 scale = worldSpace ? t.lossyScale() : Vec3(1.0f);
    const float spread = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    constexpr float pi = std::numbers::pi_v<float>;
    auto draw = [&](const ParticleRange& r) { return random_.range(r.min, r.max); };
    // Whatever exceeds maxParticles is dropped, not saved for later. The order of the random draws
    // below is part of the effect: changing it changes what a given seed produces.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vec3 localPos{0.0f}, dir{0, 0, 1};
        if (shape == ParticleShape::Cone) {
            const float a = random_.range(0.0f, 2 * pi);
            // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
            // radius, within which a quarter of the area lies.
            const float r = shapeRadius * std::sqrt(random_.value());
            localPos = {r * std::cos(a), r * std::sin(a), 0};
            // Uniform over the cap of directions within the cone's angle.
            const float cosT = 1.0f - random_.value() * (1.0f - std::cos(spread));
            const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
            const float b = random_.range(0.0f, 2 * pi);
            dir = {sinT * std::cos(b), sinT * std::sin(b), cosT};
        } else {
            // An even z with an even angle gives even directions over the sphere.
            const float z = random_.range(-1.0f, 1.0f);
            const float a = random_.range(0.0f, 2 * pi);
            const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {s * std::cos(a), s * std::sin(a), z};
            // The cube root does the same for the ball's volume: a draw of 0.125 gives half the
            // radius, which holds an eighth of it.
            localPos = dir * (shapeRadius * std::cbrt(random_.value()));
        }
        // The object's scale stretches the shape emitted from, but not the speed below.
        p.position = origin + rot * (localPos * scale);
        p.velocity = rot * dir * draw(startSpeed);
        // Kept above zero because sizeOf and colourOf divide by it.
        p.lifetime = std::max(1e-3f, draw(startLifetime));
        p.startSize = draw(startSize);
        p.startColour = startColour;
        particles_.push_back(p);
    }
}

float ParticleSystem::sizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // With startSize 2, a scale over life from 1 to 0 and a quarter of the life gone, the size is
    // 2 * 0.75 = 1.5.
    return p.startSize * (sizeOverLifeStart + (sizeOverLifeEnd - sizeOverLifeStart) * t);
}

Colour ParticleSystem::colourOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return times(p.startColour, mix(colourOverLifeStart, colourOverLifeEnd, t));
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    if (worldSpace) return p.position;
    return Vec3(object().transform().localToWorld() * Vec4(p.position, 1.0f));
}

}  // namespace platform
