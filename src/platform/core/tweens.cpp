/*
 * Animates scale, alpha or a plain number by keeping a list of tweens that advance moves on once
 * per frame. Each start method records the two end values and the current frame; advance turns
 * elapsed time into a fraction, apply eases and writes or sends the value, and finish marks the
 * tween done and sends the closing message. Ended and stopped tweens are only flagged, and leave
 * the list at the end of advance. Tweens hold plain Object pointers, so the list has to be cleared
 * before the objects are destroyed, as World::unloadScene does.
 */
#include "platform/core/tweens.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace platform {

float ease(Ease kind, float start, float end, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (kind) {
        case Ease::Linear:
            return start + (end - start) * t;
        // At t = 0.5 the factor s is about 1.05, already past the end; at t = 1 the sine term
        // vanishes and s is exactly 1.
        case Ease::Spring: {
            // Overshoots and settles: a damped sine on top of the straight line.
            const float s =
                (std::sin(t * glm::pi<float>() * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
                (1.0f + 1.2f * (1.0f - t));
            return start + (end - start) * s;
        }
    }
    return end;
}

namespace {
AlphaTarget* alphaOf(Object& object) { return object.get<AlphaTarget>(); }
}  // namespace

void TweenEngine::scaleFrom(Object& object, float x, float y, TweenOptions options) {
    Vec3& scale = object.transform().localScale;
    // The current scale is saved as the end value, so this has to come before x and y are
    // overwritten. The z scale is left alone.
    Tween t{Kind::ScaleFrom, &object, Vec2(x, y), Vec2(scale.x, scale.y), std::move(options)};
    t.startFrame = frame_;
    scale.x = x;
    scale.y = y;
    tweens_.push_back(std::move(t));
}

void TweenEngine::value(Object& object, float from, float to, TweenOptions options) {
    Tween t{Kind::Value, &object, Vec2(from, 0), Vec2(to, 0), std::move(options)};
    t.startFrame = frame_;
    tweens_.push_back(std::move(t));
}

void TweenEngine::fadeTo(Object& object, float alpha, TweenOptions options) {
    AlphaTarget* target = alphaOf(object);
    // Without an AlphaTarget the fade changes nothing, but it still runs its full time and sends
    // its closing message.
    const float start = target ? target->alpha() : alpha;
    Tween t{Kind::Fade, &object, Vec2(start, 0), Vec2(alpha, 0), std::move(options)};
    t.startFrame = frame_;
    tweens_.push_back(std::move(t));
}

int TweenEngine::count(const Object& object) const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [&](const Tween& t) { return t.object == &object && !t.done; }));
}

void TweenEngine::stop(const Object& object) {
    // Flagged rather than erased, since a message sent from advance may call this while the loop
    // is indexing the list. Until the next clean-up running() still counts these tweens, while
    // count() does not.
    for (Tween& t : tweens_)
        if (t.object == &object) t.done = true;
}

void TweenEngine::apply(Tween& tw, float t) {
    switch (tw.kind) {
        case Kind::ScaleFrom: {
            Vec3& scale = tw.object->transform().localScale;
            scale.x = ease(tw.options.ease, tw.from.x, tw.to.x, t);
            scale.y = ease(tw.options.ease, tw.from.y, tw.to.y, t);
            break;
        }
        case Kind::Value: {
            const float v = ease(tw.options.ease, tw.from.x, tw.to.x, t);
            Object* target = tw.options.target ? tw.options.target : tw.object;
            if (tw.options.message.empty()) break;
            const std::string message = tw.options.message;  // tw may move while the message runs
            if (!target->sendMessage(message, v)) unanswered(*target, message);
            break;
        }
        case Kind::Fade:
            if (AlphaTarget* a = alphaOf(*tw.object))
                a->setAlpha(ease(tw.options.ease, tw.from.x, tw.to.x, t));
            break;
    }
}

void TweenEngine::finish(Tween& tw) {
    // Set before the message goes out, so a receiver calling count() no longer sees this tween.
    tw.done = true;
    // A value tween has already sent its last value through apply, so it gets no separate closing
    // message.
    if (tw.kind == Kind::Value || !tw.options.target || tw.options.message.empty()) return;
    Object* target = tw.options.target;
    const std::string message = tw.options.message;  // tw may move while the message runs
    if (!target->sendMessage(message)) unanswered(*target, message);
}

void TweenEngine::unanswered(const Object& target, std::string_view message) {
    // Not an error: a tween may name an operation that only some objects carry.
    target.world().log().debug("tween message \"" + std::string(message) + "\": no component of \"" +
                               target.name() + "\" answers it");
}

void TweenEngine::advance(float dt) {
    // Callbacks may start new tweens, which grows the vector: index, never hold references
    // across apply() or finish(). New tweens wait for the next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (tweens_[i].done || tweens_[i].startFrame == frame_) continue;
        // The lower bound keeps a zero time from dividing by zero, or from trapping the ping-pong
        // loop below.
        const float duration = std::max(tweens_[i].options.time, 1e-6f);
        tweens_[i].elapsed += dt;
        if (tweens_[i].options.loop == Loop::PingPong) {
            // Carries the surplus into the next leg: with duration 1, elapsed 0.9 and dt 0.3,
            // elapsed becomes 0.2 going backwards, so t is 0.8. This branch never calls finish, so
            // a ping-pong tween runs until stop or clear.
            while (tweens_[i].elapsed >= duration) {
                tweens_[i].elapsed -= duration;
                tweens_[i].backwards = !tweens_[i].backwards;
            }
            const float t = tweens_[i].elapsed / duration;
            apply(tweens_[i], tweens_[i].backwards ? 1.0f - t : t);
        } else if (tweens_[i].elapsed >= duration) {
            // Passing exactly 1 lands on the end value however far dt overshot.
            apply(tweens_[i], 1.0f);
            finish(tweens_[i]);
        } else {
            apply(tweens_[i], tweens_[i].elapsed / duration);
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace platform
