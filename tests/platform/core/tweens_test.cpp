/*
 * Drives a test world's tween service in simulated time: each test builds objects, starts tweens
 * through opts, runs the world for a while and reads back scale, alpha, messages, tween counts or
 * the log. The easing test calls the curve function directly and needs no world. Durations are
 * chosen so that a run stops clearly inside a tween or clearly past its end, which keeps the
 * checks independent of the exact frame it finishes on.
 */
#include <gtest/gtest.h>

#include "support/test_world.hpp"

using namespace platform;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {
// Gives fadeTo something to drive: the fade writes through setAlpha, and the test reads the plain
// field.
struct Fadeable : Component, AlphaTarget {
    float a = 1;
    float alpha() const override { return a; }
    void setAlpha(float v) override { a = v; }
};
TweenOptions opts(float time, Object* target = nullptr, std::string message = "", Loop loop = Loop::None) {
    TweenOptions o;
    o.time = time;
    o.target = target;
    o.message = std::move(message);
    o.loop = loop;
    return o;
}
}  // namespace

TEST(Tweens, ScaleFromPopsAndReturnsToOwnScaleThenCompletes) {
    TestWorld w;
    std::vector<std::string> j;
    Object& label = w.createObject("label");
    label.transform().localScale = {1, 1, 1};
    Object& target = w.createObject("target");
    auto& rec = target.add<Recorder>(j);
    w.step();
    w.tweens().scaleFrom(label, 1.5f, 1.5f, opts(0.5f, &target, "popped"));
    EXPECT_FLOAT_EQ(label.transform().localScale.x, 1.5f);
    EXPECT_EQ(w.tweens().count(label), 1);
    w.run(0.25);
    EXPECT_GT(label.transform().localScale.x, 1.0f);
    EXPECT_LT(label.transform().localScale.x, 1.5f);
    EXPECT_EQ(rec.messages, 0);
    // 0.25 + 0.3 = 0.55 s passes the 0.5 s duration, so the tween has ended, sent its message once
    // and left the count.
    w.run(0.3);
    EXPECT_FLOAT_EQ(label.transform().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(label.transform().localScale.z, 1.0f);
    EXPECT_EQ(rec.messages, 1);
    EXPECT_EQ(w.tweens().count(label), 0);
}

TEST(Tweens, PingPongNeverEndsAndStopHaltsEveryTweenOfTheObject) {
    TestWorld w;
    Object& o = w.createObject("o");
    Object& other = w.createObject("other");
    w.tweens().scaleFrom(o, 2, 2, opts(0.2f, nullptr, "", Loop::PingPong));
    w.tweens().value(o, 0, 1, opts(5.0f));
    // Lasts 5 s so that it is still running after the 1.1 s below, and its count proves that stop
    // spares other objects.
    w.tweens().scaleFrom(other, 3, 3, opts(5.0f));
    w.run(1.1);  // 5.5 legs: going back towards the popped scale
    EXPECT_EQ(w.tweens().count(o), 2);
    EXPECT_GT(o.transform().localScale.x, 1.0f);
    w.tweens().stop(o);
    EXPECT_EQ(w.tweens().count(o), 0);
    EXPECT_EQ(w.tweens().count(other), 1);
    // Stopping leaves the scale where it was in mid-leg, neither at its own size nor at the popped
    // one.
    const float frozen = o.transform().localScale.x;
    w.run(0.5);
    EXPECT_FLOAT_EQ(o.transform().localScale.x, frozen);
}

TEST(Tweens, ValueTweenSendsEachValueAndFadeDrivesAlphaOnScaledTime) {
    TestWorld w;
    std::vector<std::string> j;
    Object& o = w.createObject("o");
    auto& rec = o.add<Recorder>(j);
    auto& fade = o.add<Fadeable>();
    w.step();
    // No target is given, so the messages reach the Recorder on the tweened object itself.
    w.tweens().value(o, 300, 0, opts(1.0f, nullptr, "changeChakrabar"));
    w.tweens().fadeTo(o, 0.0f, opts(1.0f));
    w.run(0.5);
    // Halfway from 300 to 0 is 150; the tolerance of 5 is a sixtieth of the range.
    EXPECT_NEAR(rec.lastValue, 150, 5);
    EXPECT_NEAR(fade.a, 0.5f, 0.02f);
    w.time().setTimeScale(0);
    // A whole second at time scale 0 must not advance the fade, although its remaining half second
    // would fit in it.
    w.run(1.0);
    EXPECT_NEAR(fade.a, 0.5f, 0.02f);
    w.time().setTimeScale(1);
    w.run(0.6);
    EXPECT_FLOAT_EQ(rec.lastValue, 0.0f);
    EXPECT_FLOAT_EQ(fade.a, 0.0f);
}

TEST(Tweens, SpringEasingOvershootsAndEndsExactly) {
    float maxSeen = 0;
    for (int i = 0; i <= 100; ++i) maxSeen = std::max(maxSeen, ease(Ease::Spring, 0, 1, i / 100.0f));
    EXPECT_GT(maxSeen, 1.0f);
    EXPECT_FLOAT_EQ(ease(Ease::Spring, 0, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(ease(Ease::Spring, 2, 5, 0), 2.0f);
    EXPECT_FLOAT_EQ(ease(Ease::Linear, 2, 4, 0.5f), 3.0f);
}

TEST(Tweens, AMessageNoComponentAnswersLeavesADebugLine) {
    TestWorld w;
    std::vector<std::string> j;
    Object& label = w.createObject("label");
    Object& listener = w.createObject("listener");
    listener.add<Recorder>(j);
    Object& deaf = w.createObject("deaf");
    w.step();
    w.tweens().scaleFrom(label, 1.5f, 1.5f, opts(0.1f, &listener, "popped"));
    // Both tweens end within the run, but only this one's target lacks a Recorder, so exactly one
    // debug line is expected.
    w.tweens().scaleFrom(label, 1.5f, 1.5f, opts(0.1f, &deaf, "popped"));
    w.run(0.2);
    EXPECT_EQ(w.log().count(LogLevel::Debug), 1u);
    EXPECT_TRUE(w.log().contains(LogLevel::Debug, "\"popped\": no component of \"deaf\""));
    EXPECT_EQ(w.log().count(LogLevel::Warning) + w.log().count(LogLevel::Error), 0u);
}
