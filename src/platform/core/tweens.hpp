// Tweens on scaled time: scale-from pops, value tweens and alpha fades, counted and stopped per object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

class Object;

enum class Ease { Linear, Spring };
enum class Loop { None, PingPong };

struct TweenOptions {
    float time = 1.0f;
    Ease ease = Ease::Linear;
    Loop loop = Loop::None;
    // Scale-from and fade: a named message sent to this object at the end.
    // Value: a named message with each new value, sent to this object (the tweened one if null).
    Object* target = nullptr;
    std::string message;
};

// The eased fraction of the way from start to end at t (0 to 1).
float ease(Ease ease, float start, float end, float t);

class TweenEngine {
public:
    // Jumps the object's x and y scale to (x, y) and eases them back to its own scale.
    void scaleFrom(Object& object, float x, float y, TweenOptions options);
    // Runs a number from `from` to `to`, sending options.message with each new value.
    void value(Object& object, float from, float to, TweenOptions options);
    // Fades the alpha of the object's AlphaTarget component to `alpha`.
    void fadeTo(Object& object, float alpha, TweenOptions options);

    int count(const Object& object) const;
    void stop(const Object& object);
    void clear() { tweens_.clear(); }
    std::size_t running() const { return tweens_.size(); }

    void beginFrame(std::uint64_t frame) { frame_ = frame; }
    // Advances every tween by dt; tweens made in this frame start moving in the next.
    void advance(float dt);

private:
    // Logs, at debug level, a named message that no component of its target answered.
    static void unanswered(const Object& target, std::string_view message);

    enum class Kind { ScaleFrom, Value, Fade };
    struct Tween {
        Kind kind;
        Object* object;
        Vec2 from;  // scale-from: the popped scale; value/fade: x is the start
        Vec2 to;    // scale-from: the object's own scale; value/fade: x is the end
        TweenOptions options;
        std::uint64_t startFrame = 0;
        float elapsed = 0;
        bool backwards = false;
        bool done = false;
    };
    void apply(Tween& tween, float t);
    void finish(Tween& tween);

    std::vector<Tween> tweens_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
