/*
 * Checks toggles, buttons and the cross-fade of labels and images in a small UI world. Presses and
 * clicks are collected and take effect in the next step, where the control under them changes its
 * state and calls its bound operation. Cross-fades also move during steps, by game time, and are
 * multiplied into the alpha when the screen is drawn.
 */
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

using namespace platform;
using ui_testing::UiWorld;

namespace {
// A toggle with a checkmark as its child and graphic. toggleObject must stay declared before
// check, since members are initialised in that order and the child needs its parent. stateSeen
// holds isOn() as read inside each call, which tells whether the state changed before or after it.
// The callback captures this, so the fixture must not be copied or moved.
struct ToggleWorld : UiWorld {
    ToggleWorld()
        : toggleObject(element("music", 0, 0, 100, 100)),
          check(element("check", 10, 10, 80, 80, &toggleObject)) {
        toggleObject.add<Image>();
        toggle = &toggleObject.add<Toggle>();
        toggle->graphic = &check;
        check.add<Image>();
        toggle->onValueChanged = [this](bool on) {
            calls.push_back(on);
            stateSeen.push_back(toggle->isOn());
        };
        step();
    }
    Object& toggleObject;
    Object& check;
    Toggle* toggle;
    std::vector<bool> calls, stateSeen;
};
}  // namespace

TEST(Toggle, StateSetFromCodeCallsNothing) {
    ToggleWorld w;
    w.toggle->setIsOnWithoutNotify(false);
    w.step(3);
    EXPECT_FALSE(w.toggle->isOn());
    EXPECT_FALSE(w.check.activeSelf());
    w.toggle->setIsOnWithoutNotify(true);
    // Setting the state it already has is harmless and just as silent.
    w.toggle->setIsOnWithoutNotify(true);
    w.step();
    EXPECT_TRUE(w.toggle->isOn());
    EXPECT_TRUE(w.check.activeSelf());
    EXPECT_TRUE(w.calls.empty());
}

TEST(Toggle, APlayersClickFlipsTheStateThenCallsTheOperationOnce) {
    ToggleWorld w;
    w.toggle->setIsOnWithoutNotify(true);
    w.pressAt(50, 50);  // on the checkmark, which belongs to the toggle
    w.step();
    EXPECT_FALSE(w.toggle->isOn());
    EXPECT_EQ(w.calls, std::vector<bool>{false});
    EXPECT_EQ(w.stateSeen, std::vector<bool>{false});  // the state had changed before the call
    EXPECT_FALSE(w.check.activeSelf());
    // More frames without a press must not repeat the call.
    w.step(5);
    EXPECT_EQ(w.calls.size(), 1u);

    // Clicking by object is a press like any other.
    w.screen.click(w.toggleObject);
    w.step();
    EXPECT_TRUE(w.toggle->isOn());
    EXPECT_EQ(w.calls, (std::vector<bool>{false, true}));
}

TEST(Toggle, NotInteractableSwallowsThePress) {
    ToggleWorld w;
    w.toggle->interactable = false;
    w.pressAt(50, 50);
    w.screen.click(w.toggleObject);
    w.step();
    EXPECT_TRUE(w.toggle->isOn());
    // The check that counts: two presses that both got through would flip the toggle twice and
    // leave it on, just as it began.
    EXPECT_TRUE(w.calls.empty());
}

TEST(Button, AClickCallsTheBoundOperationOnceAndNothingWhenNotInteractable) {
    UiWorld w;
    // Same rectangle as play and beneath it, so a press that leaked through would show up as
    // "under" in clicks.
    w.button("under", 0, 0, 100, 100);
    Object& b = w.button("play", 0, 0, 100, 100);
    w.step();
    w.screen.click(b);
    w.step(3);
    EXPECT_EQ(w.clicks, std::vector<std::string>{"play"});

    w.clicks.clear();
    b.get<Button>()->interactable = false;
    w.pressAt(50, 50);  // a disabled button still covers what is under it
    w.screen.click(b);
    w.step();
    EXPECT_TRUE(w.clicks.empty());
}

TEST(Button, AFaultInTheBoundOperationIsLoggedAndTheNextPressesStillArrive) {
    UiWorld w;
    // Replaces the operation that would record the name, so "bad" can never appear in clicks. Both
    // presses fall in one frame, and the throw from the first must not cost the second.
    w.button("bad", 0, 0, 100, 100).get<Button>()->onClick = [] { throw std::runtime_error("boom"); };
    w.button("good", 200, 0, 100, 100);
    w.step();
    w.pressAt(50, 50);
    w.pressAt(250, 50);
    w.step();
    EXPECT_EQ(w.clicks, std::vector<std::string>{"good"});
    EXPECT_TRUE(w.log().contains(LogLevel::Error, "boom"));
}

TEST(CrossFade, AlphaMovesOverGameTimeAndStandsStillAtTimeScaleZero) {
    UiWorld w;
    Object& o = w.element("banner", 0, 0, 100, 100);
    Text& text = o.add<Text>();
    w.step();
    EXPECT_FLOAT_EQ(text.canvasAlpha(), 1.0f);
    // A duration of zero takes effect at once, without a step. The timed fade after it leaves the
    // alpha alone until time passes.
    text.crossFadeAlpha(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(text.canvasAlpha(), 0.0f);
    text.crossFadeAlpha(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(text.canvasAlpha(), 0.0f);

    struct Check {
        int frames;  // of 1/60 s, from the previous check
        float timeScale;
        float alpha;
    };
    // The fade lasts 0.5 s, or 30 frames. 15 frames give 0.25 / 0.5 = 0.5; 6 more make 0.35 s, so
    // 0.7; 9 more reach 0.5 s and 1.0. The paused 30 frames add nothing.
    const Check checks[] = {
        {15, 1, 0.5f},                // a quarter of a second: half way
        {30, 0, 0.5f},                // paused: frozen
        {6, 1, 0.7f},  {9, 1, 1.0f},  // done at 0.5 s of game time
        {30, 1, 1.0f},                // and stays
    };
    for (const Check& c : checks) {
        w.time().setTimeScale(c.timeScale);
        w.step(c.frames);
        EXPECT_NEAR(text.canvasAlpha(), c.alpha, 1e-4f) << "after " << w.time().time() << " s";
    }
    // A new fade starts from where the label is.
    text.crossFadeAlpha(0.0f, 1.0f);
    // Half of a one-second fade from 1 to 0, at the time scale of 1 left by the last check.
    w.step(30);
    EXPECT_NEAR(text.canvasAlpha(), 0.5f, 1e-4f);
    EXPECT_TRUE(text.crossFading());
}

TEST(CrossFade, TheDrawnAlphaIsTheColourAlphaTimesTheCrossFade) {
    UiWorld w;
    Object& o = w.element("panel", 0, 0, 100, 100);
    Image& image = o.add<Image>();
    image.colour = {1, 0.5f, 0, 0.8f};
    image.crossFadeAlpha(0.5f, 0);
    // The fade tween drives the colour's alpha, separately from the cross-fade.
    EXPECT_FLOAT_EQ(image.alpha(), 0.8f);
    w.step();
    auto list = w.draw();
    ASSERT_EQ(list.quads().size(), 1u);
    // 0.8 from the colour times 0.5 from the cross-fade. The green stays 0.5, so the fade is not
    // multiplied into the colour channels.
    EXPECT_FLOAT_EQ(list.quads()[0].colour.a, 0.4f);
    EXPECT_FLOAT_EQ(list.quads()[0].colour.g, 0.5f);
    image.crossFadeAlpha(0, 0);
    // Something wholly transparent yields no quad at all, not one with zero alpha.
    EXPECT_TRUE(w.draw().quads().empty());
}
