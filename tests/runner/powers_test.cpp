// The four powers: their effects, looks and animations, how long they last, how one ends
// another, the fire power's beam box, the crash grace, and the power bar.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/ui/rect_transform.hpp"
#include "support/runner_world.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::horse;
using testing_support::RunnerWorld;

// One row drives the whole timed test: the member pointer starts the power, the folder, frame
// count and alpha are the look expected while it runs, and the callable asks the world whether its
// effect holds. A new power needs only a row here.
struct PowerCase {
    const char* name;
    void (horse::*fire)();
    float seconds;  // without the boost
    const char* folder;
    int frames;
    float alpha;
    std::function<bool(RunnerWorld&)> on;  // the power's effect is on
};

bool goldRush(RunnerWorld& w) { return w.obj("spawner0").get<hoofbeat::spawner>()->goldrushmode; }

const PowerCase powers[] = {
    {"dark", &horse::DarkChakra, 7, "Sequence4", 4, 1.0f,
     [](RunnerWorld& w) {
         // All three signs must hold together, so this turns false as soon as one is gone; the
         // timed test therefore checks flag, colour and label one by one after the end.
         return w.run().multiplier && w.obj("multiplierGUI").activeSelf() &&
                w.run().coinMat->colour == platform::Colour{138 / 255.0f, 221 / 255.0f, 149 / 255.0f, 1};
     }},
    {"ghost", &horse::GhostChakra, 8, "Sequence3", 4, 0.6f,
     [](RunnerWorld& w) { return w.runner().ghostmode; }},
    {"crown", &horse::CrownChakra, 5, "Sequence2", 6, 1.0f, goldRush},
    {"fire", &horse::FireChakra, 6, "Sequence5", 3, 1.0f,
     [](RunnerWorld& w) { return w.runner().superbeamMode; }},
};

// Points into the file-wide table, which outlives the test parameters built from it.
struct Boosted {
    const PowerCase* power;
    float extra;
};

class Powers : public testing::TestWithParam<Boosted> {};

TEST_P(Powers, LastTheirTimeThenTheResetRestoresTheRun) {
    const PowerCase& p = *GetParam().power;
    RunnerWorld w;
    w.load();
    w.seconds(1.2);  // faded in
    w.run().extraCharkatime = GetParam().extra;
    // Differs from the 0.85 expected after the end, so a light left untouched would fail that
    // check.
    w.obj("flare").get<platform::Light>()->intensity = 0.3f;
    (w.runner().*p.fire)();
    EXPECT_TRUE(p.on(w));
    EXPECT_EQ(w.animator().folderName, p.folder);
    EXPECT_EQ(w.animator().numberOfFrames, p.frames);
    EXPECT_FLOAT_EQ(w.runner().colour().a, p.alpha);
    EXPECT_TRUE(w.fx("blastinto2").isPlaying());
    EXPECT_TRUE(w.obj("progressbar1").activeSelf());

    // For the boosted dark power this is 7 + 6 = 13 s: still on at 12.9, off at 13.04.
    const float d = p.seconds + GetParam().extra;
    w.seconds(d - 0.1);
    EXPECT_TRUE(p.on(w)) << "ended early";
    // Silences the burst from the start, so one found playing later must have begun within the
    // last 0.14 s.
    w.fx("blastinto2").stop();
    w.seconds(0.14);
    EXPECT_FALSE(p.on(w));
    // Looks at the other powers' flags too, since the reset must leave none of them on.
    EXPECT_FALSE(w.run().multiplier || w.runner().ghostmode || goldRush(w) || w.runner().superbeamMode);
    EXPECT_EQ(w.run().coinMat->colour, platform::colours::white);
    EXPECT_FALSE(w.obj("multiplierGUI").activeSelf());
    EXPECT_FALSE(w.obj("SuperbeamBox").activeSelf());
    EXPECT_FALSE(w.obj("progressbar1").activeSelf());
    EXPECT_EQ(w.animator().folderName, "Sequence1");
    EXPECT_EQ(w.animator().numberOfFrames, 6);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 1.0f);
    EXPECT_FLOAT_EQ(w.obj("flare").get<platform::Light>()->intensity, 0.85f);
    EXPECT_TRUE(w.fx("blastinto2").isPlaying()) << "one burst as the gallop comes back";
    EXPECT_FLOAT_EQ(w.time().timeScale(), 1.0f);
}

// Four powers with and without 6 extra seconds make eight cases. The loop variable must stay a
// reference, because its address is kept.
std::vector<Boosted> allPowers() {
    std::vector<Boosted> out;
    for (const PowerCase& p : powers)
        for (float extra : {0.0f, 6.0f}) out.push_back({&p, extra});
    return out;
}

// googletest needs unique names, hence "dark" beside "darkBoosted".
INSTANTIATE_TEST_SUITE_P(AllFour, Powers, testing::ValuesIn(allPowers()), [](const auto& info) {
    return std::string(info.param.power->name) + (info.param.extra > 0 ? "Boosted" : "");
});

TEST(Powers, ASecondPowerEndsTheFirstAndGetsItsFullTime) {
    RunnerWorld w;
    w.load();
    w.runner().DarkChakra();
    w.seconds(3);
    w.runner().GhostChakra();
    EXPECT_FALSE(w.run().multiplier);
    // The ghost power starts at 3 and ends at 11. This wait reaches 10.9, crossing 7, where the
    // dark power would have ended.
    w.seconds(7.9);  // past the dark power's own end
    EXPECT_TRUE(w.runner().ghostmode);
    EXPECT_EQ(w.animator().folderName, "Sequence3");
    w.seconds(0.14);
    EXPECT_FALSE(w.runner().ghostmode);
}

// Unlike the ghost power above, the fire power leaves the earlier end pending: it is on at 6.9 and
// off at 7.04, and no end routine remains to fire at 8.
TEST(Powers, AnEarlierEndRoutineEndsTheFirePowerAndItsOwnEnd) {
    RunnerWorld w;
    w.load();
    w.runner().DarkChakra();  // ends at 7
    w.seconds(2);
    w.runner().FireChakra();  // would end at 8
    w.seconds(4.9);
    EXPECT_TRUE(w.runner().superbeamMode);
    w.seconds(0.14);
    EXPECT_FALSE(w.runner().superbeamMode);
    EXPECT_EQ(w.animator().folderName, "Sequence1");
    EXPECT_FALSE(w.runner().hasRoutine(horse::resetThingsRoutine));
}

TEST(Powers, TheBeamBoxShowsAFifthOfASecondAfterTheFirePower) {
    RunnerWorld w;
    w.load();
    w.runner().FireChakra();
    // Brackets the 0.2 s delay: hidden at 0.18, shown at 0.22.
    w.seconds(0.18);
    EXPECT_FALSE(w.obj("SuperbeamBox").activeSelf());
    w.seconds(0.04);
    EXPECT_TRUE(w.obj("SuperbeamBox").activeSelf());
}

TEST(Powers, AnotherPowerWithinAFifthOfASecondCancelsTheBeamBox) {
    RunnerWorld w;
    w.load();
    w.runner().FireChakra();
    w.seconds(0.1);
    w.runner().DarkChakra();
    // Runs to 1.1 s, well past the 0.2 at which the box would have shown.
    w.seconds(1);
    EXPECT_FALSE(w.obj("SuperbeamBox").activeSelf());
    w.runner().FireChakra();  // a second fire power shows its own box
    w.seconds(0.22);
    EXPECT_TRUE(w.obj("SuperbeamBox").activeSelf());
}

TEST(Powers, AGhostPowerDuringACrashGraceLosesItsProtectionWhenTheGraceEnds) {
    RunnerWorld w;
    w.load();
    // A crash that cost a life: see-through and protected for a second.
    w.runner().ghostmode = true;
    w.runner().setColour({1, 1, 1, 0.6f});
    // The grace ends at 1.0, while the ghost power begun at 0.5 would last until 8.5. The checks
    // at 1.04 find protection and transparency gone but the ghost animation still running.
    w.runner().ResetThings2(1.0f);
    w.seconds(0.5);
    w.runner().GhostChakra();
    w.seconds(0.54);
    EXPECT_FALSE(w.runner().ghostmode);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 1.0f);
    EXPECT_EQ(w.animator().folderName, "Sequence3");  // until the power's own end
}

TEST(Powers, APowerEndCutsACrashGraceShort) {
    RunnerWorld w;
    w.load();
    w.runner().CrownChakra();
    // The crown power ends at 5 and the grace begun here would end at 5.5, so at 5.04 only the
    // power's end can have cleared it.
    w.seconds(4.5);
    w.runner().ghostmode = true;
    w.runner().ResetThings2(1.0f);
    w.seconds(0.54);
    EXPECT_FALSE(w.runner().ghostmode);
    EXPECT_FALSE(w.runner().hasRoutine(horse::resetThings2Routine));
}

TEST(Powers, ThePowerResetStartsTimeAgain) {
    RunnerWorld w;
    w.load();
    w.runner().GhostChakra();
    w.time().setTimeScale(0);
    // No frame runs between this call and the checks, so the reset must happen inside the call
    // itself, even with time stopped.
    w.runner().DarkChakra();
    EXPECT_FLOAT_EQ(w.time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 1.0f);
    EXPECT_FALSE(w.runner().ghostmode);
}

TEST(Powers, TheBarShrinksFromFullToEmptyOverThePowersTime) {
    RunnerWorld w;
    w.load();
    w.runner().FireChakra();
    auto width = [&] { return w.obj("progressbar1").get<platform::RectTransform>()->size().x; };
    auto height = [&] { return w.obj("progressbar1").get<platform::RectTransform>()->size().y; };
    w.steps(2);
    EXPECT_NEAR(width(), 300.0f, 2.0f);
    EXPECT_FLOAT_EQ(height(), 3.0f);
    // Takes off the two steps already run, so the bar is read at 3 s of 6: half of 300 is 150.
    w.seconds(3 - 2 * RunnerWorld::step);
    EXPECT_NEAR(width(), 150.0f, 2.0f);
    // At 5.98 s about 300 * 0.02 / 6 = 1 unit is left, within the tolerance; past 6 s the width
    // must be exactly zero.
    w.seconds(2.98);
    EXPECT_NEAR(width(), 0.0f, 2.0f);
    w.seconds(0.04);
    EXPECT_FLOAT_EQ(width(), 0.0f);
}

}  // namespace
