// Particle systems headless: emission, stop, looping, life and the random draws they leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/render/particle_system.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {
ParticleSystem& makeSystem(TestWorld& w) {
    Object& o = w.createObject("effect");
    auto& ps = o.add<ParticleSystem>();
    ps.startLifetime = 0.5f;
    ps.startSpeed = 2.0f;
    w.step();
    return ps;
}
}  // namespace

TEST(Particles, BurstsAndRateEmitOverTheCycleThenTheLastParticlesFinish) {
    TestWorld w;
    ParticleSystem& ps = makeSystem(w);
    ps.duration = 1.0f;
    ps.bursts = {{0.0f, 10}, {0.5f, 5}};
    ps.rateOverTime = 20.0f;
    ps.startLifetime = 2.0f;
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    w.step();
    EXPECT_EQ(ps.particleCount(), 10u);  // the first burst, and not yet a whole rate particle
    w.run(0.45);                         // rate particles arrive, the 0.5 s burst not yet
    const std::size_t beforeBurst = ps.particleCount();
    EXPECT_GE(beforeBurst, 15u);
    w.run(0.1);
    EXPECT_GE(ps.particleCount(), beforeBurst + 5 - 1);
    w.run(0.5);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // the cycle is over but particles still live
    w.run(2.0);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying());
}

TEST(Particles, StopEndsEmissionAndLiveParticlesFinishTheirLives) {
    TestWorld w;
    ParticleSystem& ps = makeSystem(w);
    ps.loop = true;
    ps.rateOverTime = 100.0f;
    ps.play();
    w.run(0.3);
    const std::size_t alive = ps.particleCount();
    EXPECT_GT(alive, 20u);
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    w.step();
    EXPECT_GT(ps.particleCount(), 0u);
    EXPECT_LE(ps.particleCount(), alive);
    w.run(0.6);
    EXPECT_EQ(ps.particleCount(), 0u);
}

TEST(Particles, LoopingRepeatsTheBurstsEachCycle) {
    TestWorld w;
    ParticleSystem& ps = makeSystem(w);
    ps.duration = 0.25f;
    ps.loop = true;
    ps.bursts = {{0.0f, 3}};
    ps.startLifetime = 10.0f;
    ps.play();
    w.run(1.0);
    // Bursts at 0, 0.25, 0.5, 0.75 and 1.0 of game time.
    EXPECT_GE(ps.particleCount(), 12u);
    EXPECT_LE(ps.particleCount(), 15u);
    EXPECT_TRUE(ps.isEmitting());
}

TEST(Particles, MoveUnderGravityGrowAndFadeOverLifeAndFreezeWhenTimeStands) {
    TestWorld w;
    ParticleSystem& ps = makeSystem(w);
    ps.startSpeed = 0.0f;
    ps.startLifetime = 1.0f;
    ps.gravityModifier = 1.0f;
    ps.sizeOverLifeStart = 1.0f;
    ps.sizeOverLifeEnd = 3.0f;
    ps.colourOverLifeEnd = Colour{1, 1, 1, 0};
    ps.emit(1);
    w.run(0.5);
    ASSERT_EQ(ps.particleCount(), 1u);
    const Particle p = ps.particles()[0];
    EXPECT_LT(p.position.y, -0.9f);  // about g t^2 / 2
    EXPECT_NEAR(ps.sizeOf(p), 2.0f, 0.1f);
    EXPECT_NEAR(ps.colourOf(p).a, 0.5f, 0.05f);
    w.time().setTimeScale(0);
    w.run(2.0);
    EXPECT_EQ(ps.particleCount(), 1u);
    EXPECT_EQ(ps.particles()[0].position, p.position);
}

TEST(Particles, ConesAndSpheresEmitWithinTheirShape) {
    TestWorld w;
    ParticleSystem& ps = makeSystem(w);
    ps.object().transform().setEulerAngles({-90, 0, 0});  // forward points up
    ps.coneAngle = 20.0f;
    ps.emit(200);
    for (const Particle& p : ps.particles()) {
        const Vec3 dir = glm::normalize(p.velocity);
        EXPECT_GE(dir.y, std::cos(glm::radians(20.5f)));
    }
    ps.clear();
    ps.shape = ParticleShape::Sphere;
    ps.shapeRadius = 1.0f;
    ps.emit(200);
    float lowest = 1, highest = -1;
    for (const Particle& p : ps.particles()) {
        EXPECT_LE(glm::length(p.position), 1.0001f);
        const float y = glm::normalize(p.velocity).y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_LT(lowest, -0.8f);
    EXPECT_GT(highest, 0.8f);
}

TEST(Particles, DrawFromTheirOwnRandomSourceNotTheGames) {
    TestWorld a, b;
    ParticleSystem& pa = makeSystem(a);
    makeSystem(b);
    pa.rateOverTime = 200.0f;
    pa.loop = true;
    pa.play();
    a.run(0.5);
    b.run(0.5);
    EXPECT_GT(pa.particleCount(), 50u);
    EXPECT_EQ(a.random().draws(), b.random().draws());
    EXPECT_EQ(a.random().range(0, 1000000), b.random().range(0, 1000000));
}

TEST(Particles, PlayOnAwakeStartsByItselfAndMaxParticlesCaps) {
    TestWorld w;
    Object& o = w.createObject("auto");
    auto& ps = o.add<ParticleSystem>();
    ps.playOnAwake = true;
    ps.bursts = {{0.0f, 50}};
    ps.maxParticles = 20;
    w.step(2);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 20u);
}

// A step must cost one turn per cycle it reaches into, whatever rounding the cycle's clock
// gathers: a sliver of time left over once spun the emission loop to its cap, frame after frame.
TEST(Particles, EachStepEmitsWhatItShouldInABoundedNumberOfTurns) {
    struct Kind {
        const char* name;
        float duration;
        bool loop;
        float rate;
        std::vector<ParticleBurst> bursts;
        int least, most;  // particles after 2.5 s
        bool emittingAfter;
    };
    const Kind kinds[] = {
        // Bursts at the starts of cycles 0, 1 and 2, and 30 a second throughout.
        {"looping", 1.0f, true, 30.0f, {{0.0f, 5}}, 15 + 74, 15 + 75, true},
        // One cycle: both bursts and a second of rate, then nothing.
        {"burst", 1.0f, false, 10.0f, {{0.0f, 10}, {0.5f, 5}}, 15 + 9, 15 + 10, false},
        // No cycle at all: the burst once, the rate for ever.
        {"endless", 0.0f, false, 50.0f, {{0.0f, 4}}, 4 + 124, 4 + 125, true},
    };
    for (const Kind& kind : kinds)
        for (const float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at frames of " << dt << " s");
            TestWorld w;
            ParticleSystem& ps = makeSystem(w);
            ps.duration = kind.duration;
            ps.loop = kind.loop;
            ps.rateOverTime = kind.rate;
            ps.bursts = kind.bursts;
            ps.startLifetime = 100.0f;
            ps.play();
            const int steps = static_cast<int>(std::lround(2.5 / dt));
            int mostTurns = 0;
            for (int i = 0; i < steps; ++i) {
                const std::size_t before = ps.particleCount();
                ps.simulate(dt);
                mostTurns = std::max(mostTurns, ps.emissionTurns());
                // Never more than the rate's share and every burst at once.
                EXPECT_LE(ps.particleCount() - before, static_cast<std::size_t>(kind.rate * dt + 1 + 15));
            }
            // A frame shorter than a cycle reaches at most into the next one.
            EXPECT_LE(mostTurns, 2);
            EXPECT_GE(static_cast<int>(ps.particleCount()), kind.least);
            EXPECT_LE(static_cast<int>(ps.particleCount()), kind.most);
            EXPECT_EQ(ps.isEmitting(), kind.emittingAfter);
        }
}

namespace {
// Calls `wake` on a system from its own update, once, when armed.
class Waker : public Component {
public:
    std::function<void()> wake;
    void update() override {
        if (wake) std::exchange(wake, nullptr)();
    }
};
}  // namespace

// A system with nothing alive and nothing to emit sits out the every-frame pass; play() and
// emit() bring it back in the same frame when they come before its turn, and in the next when
// they come after it, as though it had been stepped idle all along.
TEST(Particles, AnIdleSystemStartsAgainOnPlayOrEmitFromAnywhereInTheFrame) {
    enum class From { Outside, EarlierUpdate, LaterUpdate };
    struct Case {
        const char* name;
        bool play;  // or emit
        From from;
        bool toggledWhileIdle;  // disabled and enabled again before the wake
        std::size_t count;      // particles after the waking frame
        float age;              // of the first of them, in frames
    };
    const Case cases[] = {
        {"emit from outside", false, From::Outside, false, 3, 1},
        {"emit before its turn", false, From::EarlierUpdate, false, 3, 1},
        {"emit after its turn", false, From::LaterUpdate, false, 3, 0},
        {"play from outside", true, From::Outside, false, 3, 0},
        {"play before its turn", true, From::EarlierUpdate, false, 3, 0},
        {"play after its turn", true, From::LaterUpdate, false, 0, 0},
        {"play after a disable and an enable", true, From::Outside, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Waker& earlier = w.createObject("earlier").add<Waker>();
        ParticleSystem& ps = w.createObject("effect").add<ParticleSystem>();
        Waker& later = w.createObject("later").add<Waker>();
        ps.bursts = {{0.0f, 3}};
        ps.startLifetime = 10.0f;
        w.step(5);  // idle from the first frame
        if (c.toggledWhileIdle) {
            ps.setEnabled(false);
            w.step();
            ps.setEnabled(true);
            w.step();
        }
        const std::function<void()> wake = [&ps, &c] { c.play ? ps.play() : ps.emit(3); };
        if (c.from == From::Outside) wake();
        (c.from == From::EarlierUpdate ? earlier : later).wake = c.from == From::Outside ? nullptr : wake;
        w.step();
        ASSERT_EQ(ps.particleCount(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(ps.particles()[0].age, c.age * testing_support::frameLength);
        }
        // Whichever way it woke, it then lives as any playing system: it ages every frame.
        w.step();
        ASSERT_EQ(ps.particleCount(), 3u);
        EXPECT_EQ(ps.particles()[0].age,
                  (c.age + (c.count > 0 ? 1.0f : 0.0f)) * testing_support::frameLength);
        w.run(10.5);
        EXPECT_EQ(ps.particleCount(), 0u);
        EXPECT_FALSE(ps.isPlaying());
    }
}
