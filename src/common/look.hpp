// Small helpers for the looks the game switches on scene objects: text labels, their colours and
// cross-fades, particle effects, materials and lights. Each takes the object a scene reference
// points at and does nothing when the reference (or the piece it looks for) is absent, so a test
// world can leave out what a behaviour does not touch. In the dev build (assertions on) the first
// null reference each call site hands a helper is told on stderr, once, with the call site: a
// reference the scene never wired would otherwise go unseen.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// Where a helper was called from, filled in by the call. The compiler's builtins rather than
// std::source_location, which the browser build's standard library does not have yet.
class Site {
public:
    static constexpr Site current(const char* file = __builtin_FILE(),
                                  const char* function = __builtin_FUNCTION(),
                                  unsigned line = __builtin_LINE()) noexcept {
        Site at;
        at.file_ = file;
        at.function_ = function;
        at.line_ = line;
        return at;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    unsigned line_ = 0;
};

void setActive(Object* o, bool active, Site at = Site::current());

// The Text label on the object.
void setText(Object* o, std::string text, Site at = Site::current());
std::string text(const Object* o, Site at = Site::current());
void setTextColour(Object* o, platform::Colour colour, Site at = Site::current());
platform::Colour textColour(const Object* o, Site at = Site::current());

// The cross-fade alpha of the object's screen graphic, set at once or faded over game time.
void setCrossFadeAlpha(Object* o, float alpha, Site at = Site::current());
void crossFade(Object* o, float alpha, float seconds, Site at = Site::current());
float crossFadeAlpha(const Object* o, Site at = Site::current());

// The object's particle effect.
void playParticles(Object* o, Site at = Site::current());
void stopParticles(Object* o, Site at = Site::current());

// The material of the object's mesh renderer.
void setMainTexture(Object* o, const platform::TexturePtr& texture, Site at = Site::current());
platform::TexturePtr mainTexture(const Object* o, Site at = Site::current());
void setMaterialFloat(Object* o, std::string_view property, float value, Site at = Site::current());
void setMaterialColour(const std::shared_ptr<platform::Material>& material, platform::Colour colour);

// The object's light.
void setLight(Object* o, float intensity, platform::Colour colour, Site at = Site::current());

// Tween options with no completion message.
inline platform::TweenOptions tween(float time, platform::Ease ease,
                                    platform::Loop loop = platform::Loop::None) {
    platform::TweenOptions o;
    o.time = time;
    o.ease = ease;
    o.loop = loop;
    return o;
}

// The call sites that have handed a helper a null reference so far, as "file:line" (empty
// outside the dev build).
std::vector<std::string> nullReferenceSites();

// A named controller button (or the keyboard key feeding it) went down this frame.
bool buttonDown(platform::World& world, platform::Input::Key button);

}  // namespace hoofbeat::look
