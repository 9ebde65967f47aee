// Small builders for recurring shapes of the scene "main": screen elements placed by anchor, a
// text label with its shadow, a labelled button, and textures loaded once per build.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/math.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/text.hpp"

namespace platform {
class Object;
class World;
}  // namespace platform

namespace hoofbeat::scene {

using platform::Object;
using platform::Vec2;

// Textures from the assets folder by path without extension, each decoded once per build.
class Textures {
public:
    explicit Textures(platform::World& world);
    ~Textures();
    platform::TexturePtr operator()(std::string_view path);
    // One the first frame does not show: read after it where the world puts loads off.
    platform::TexturePtr later(std::string_view path);

private:
    platform::World& world_;
    std::unique_ptr<platform::TextureCache> cache_;
};

// A clip from the assets folder through the world's audio service; nullptr without one.
platform::AudioClipPtr clip(platform::World& world, std::string_view path);
// The same, read after the first frame where the world puts loads off.
platform::AudioClipPtr laterClip(platform::World& world, std::string_view path);

// Where an element sits in its parent: one anchor point (fractions of the parent's size), its
// offset from there and its size, in canvas units (1280x720 reference, y up).
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0.0f, 0.0f};
    Vec2 size{100.0f, 100.0f};
};

// An empty screen element (a panel or a group).
Object& element(platform::World& world, const char* name, Object& parent, const Place& place);
// An element showing a texture (or a plain colour when texture is null) in colour.
Object& image(platform::World& world, const char* name, Object& parent, const Place& place,
              platform::TexturePtr texture, platform::Colour colour = platform::colours::white);
// A text label; it takes no presses.
Object& label(platform::World& world, const char* name, Object& parent, const Place& place, const char* text,
              float fontSize, platform::Colour colour = platform::colours::white,
              platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);

// A text label and, drawn under it, its drop shadow: a dark copy offset down and right.
struct ShadowedLabel {
    Object* text;
    Object* shadow;
};
ShadowedLabel shadowedLabel(platform::World& world, const char* name, const char* shadowName, Object& parent,
                            const Place& place, const char* text, float fontSize, platform::Colour colour);

// Makes p a one-off burst: count particles at once, thrown out of a ball of `radius` in every
// direction, with these speeds, sizes and lifetimes.
void burst(platform::ParticleSystem& p, int count, float radius, platform::ParticleRange speed,
           platform::ParticleRange size, platform::ParticleRange life);

// A button with a background image and a label on it, calling onClick.
Object& labelledButton(platform::World& world, const char* name, Object& parent, const Place& place,
                       platform::TexturePtr background, const char* text, float fontSize,
                       std::function<void()> onClick);

}  // namespace hoofbeat::scene
