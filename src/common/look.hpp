// Small helpers for the looks the game switches on scene objects: text labels, their colours and
// cross-fades, particle effects, materials and lights. Each takes the object a scene reference
// points at and does nothing when the reference (or the piece it looks for) is absent, so a test
// world can leave out what a behaviour does not touch.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/core/tweens.hpp"
#include "platform/input/input.hpp"
#include "platform/render/texture.hpp"

namespace platform {
class Material;
class Object;
class World;
}  // namespace platform

namespace hoofbeat::look {

using platform::Object;

void setActive(Object* o, bool active);

// The Text label on the object.
void setText(Object* o, std::string text);
std::string text(const Object* o);
void setTextColour(Object* o, platform::Colour colour);
platform::Colour textColour(const Object* o);

// The cross-fade alpha of the object's screen graphic, set at once or faded over game time.
void setCrossFadeAlpha(Object* o, float alpha);
void crossFade(Object* o, float alpha, float seconds);
float crossFadeAlpha(const Object* o);

// The object's particle effect.
void playParticles(Object* o);
void stopParticles(Object* o);

// The material of the object's mesh renderer.
void setMainTexture(Object* o, const platform::TexturePtr& texture);
platform::TexturePtr mainTexture(const Object* o);
void setMaterialFloat(Object* o, std::string_view property, float value);
void setMaterialColour(const std::shared_ptr<platform::Material>& material, platform::Colour colour);

// The object's light.
void setLight(Object* o, float intensity, platform::Colour colour);

// Tween options with no completion message.
inline platform::TweenOptions tween(float time, platform::Ease ease,
                                    platform::Loop loop = platform::Loop::None) {
    platform::TweenOptions o;
    o.time = time;
    o.ease = ease;
    o.loop = loop;
    return o;
}

// A named controller button (or the keyboard key feeding it) went down this frame.
bool buttonDown(platform::World& world, platform::Input::Key button);

}  // namespace hoofbeat::look
