// The soak: one process plays the game headless for a long time under the sanitizers, the way
// players wear it down. First it restarts again and again, the autoplayer playing a few seconds
// between restarts from the pause menu's RESTART (or the end panel's, when a run ends first);
// then the autoplayer plays on for hours of game time, restarting after each run. The game's
// invariants are checked after every frame, and the process's memory is sampled after each
// restart and each minute of play, so that a leak shows as growth; LeakSanitizer checks the rest
// at exit.
//
// usage: hoofbeat_soak [--hours H] [--restarts N] [--seed S] [--samples FILE.csv]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "invariants.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "program/bot.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOOFBEAT_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOOFBEAT_SOAK_ASAN 1
#endif
#if defined(HOOFBEAT_SOAK_ASAN)
// The sanitizer runtime's count of live heap bytes (GCC ships the runtime but not its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

struct Memory {
    long rssKb = 0, peakKb = 0;
    long long heapBytes = -1;  // live heap, as the sanitizer's allocator counts it
};

Memory sampleMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::atol(line.c_str() + 6);
    }
#if defined(HOOFBEAT_SOAK_ASAN)
    m.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#endif
    return m;
}

// The button labelled with these words, if one is shown.
platform::Object* shownButton(platform::World& world, const std::string& words) {
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        auto* text = o->get<platform::Text>();
        if (!text || text->text != words) continue;
        for (platform::Object* up = o.get(); up; up = up->parent())
            if (up->get<platform::Button>()) return up;
    }
    return nullptr;
}

class Soak {
public:
    Soak(std::uint64_t seed, const std::string& samples) : random_(seed) {
        platform::WorldConfig config;
        config.seed = seed;
        config.storePath = ":memory:";
        config.headless = true;
        config.echoLog = false;
        world_ = std::make_unique<platform::World>(config);
        hoofbeat::addWorldServices(*world_, false);
        hoofbeat::registerMainScene(*world_);
        world_->loadScene("main");
        session_ = std::make_unique<hoofbeat::Session>(*world_);
        hoofbeat::Bot::Config bot;
        bot.seed = seed;
        bot_ = std::make_unique<hoofbeat::Bot>(bot);
        if (!samples.empty()) {
            samples_.open(samples, std::ios::trunc);
            samples_ << "phase,restarts,game_hours,rss_kb,peak_rss_kb,heap_bytes\n";
        }
    }

    // One frame with the autoplayer at the controls unless `botPlays` is false.
    void frame(bool botPlays = true) {
        if (botPlays) (*bot_)(*world_);
        session_->runFrame(hoofbeat::headlessFrameUnits);
        if (const std::string broken = invariants_.check(*world_); !broken.empty()) {
            std::fprintf(stderr, "soak: after %.1f hours of game time and %llu restarts: %s\n", hours(),
                         static_cast<unsigned long long>(restarts()), broken.c_str());
            std::exit(1);
        }
    }

    double hours() const { return world_->time().unscaledTime() / 3600.0; }
    std::uint64_t restarts() const { return world_->scenesLoaded() - 1; }

    // Plays a few seconds, then restarts from the pause menu (or the end panel) as a player
    // would, and waits for the scene to load again.
    bool restartOnce() {
        const std::uint64_t scene = world_->scenesLoaded();
        std::uniform_real_distribution<double> playFor(0.5, 8.0);
        const double until = world_->time().unscaledTime() + playFor(random_);
        while (world_->time().unscaledTime() < until && world_->scenesLoaded() == scene) frame();
        // At most a minute for the menu, a video and the load.
        const double giveUp = world_->time().unscaledTime() + 60;
        while (world_->scenesLoaded() == scene && world_->time().unscaledTime() < giveUp) {
            auto* input = world_->service<platform::Input>();
            auto* canvas = world_->service<platform::ScreenCanvas>();
            const auto* controller = world_->find("maingame");
            const auto* run = controller ? controller->get<hoofbeat::game>() : nullptr;
            platform::Object* restart = shownButton(*world_, "RESTART");
            platform::Vec2 corners[4];
            if (restart && canvas && canvas->screenCorners(*restart, corners)) {
                input->injectPointerPress((corners[0] + corners[2]) * 0.5f);
                for (int i = 0; i < 10 && world_->scenesLoaded() == scene; ++i) frame(false);
            } else if (run && run->matchStarted && !hoofbeat::game::paused && !hoofbeat::game::ended) {
                input->pressKey("joystick button 7");
                frame(false);
            } else {
                frame();  // the menu before the first tap, or a video: let the bot start the run
            }
        }
        return world_->scenesLoaded() != scene;
    }

    void sample(const char* phase) {
        const Memory m = sampleMemory();
        if (samples_.is_open())
            samples_ << phase << ',' << restarts() << ',' << hours() << ',' << m.rssKb << ',' << m.peakKb
                     << ',' << m.heapBytes << '\n';
        last_ = m;
        if (first_.rssKb == 0) first_ = m;
    }

    void report(const char* what) const {
        std::printf(
            "soak: %s: %llu restarts, %.2f hours of game time, rss %ld KB (peak %ld KB), live heap %lld KB\n",
            what, static_cast<unsigned long long>(restarts()), hours(), last_.rssKb, last_.peakKb,
            last_.heapBytes < 0 ? -1LL : last_.heapBytes / 1024);
        std::fflush(stdout);
    }

    Memory first_, last_;

private:
    std::mt19937_64 random_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<hoofbeat::Session> session_;
    std::unique_ptr<hoofbeat::Bot> bot_;
    stress::GameInvariants invariants_;
    std::ofstream samples_;
};

double number(const char* text, const char* flag) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!text[0] || *end || !(v >= 0) || v > 1e6) {
        std::fprintf(stderr, "soak: %s wants a number from 0 to 1000000, not \"%s\"\n", flag, text);
        std::exit(2);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 1;
    std::uint64_t restarts = 1000, seed = 1;
    std::string samples;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: %s wants a value\n", flag.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (flag == "--hours")
            hours = number(value, "--hours");
        else if (flag == "--restarts")
            restarts = static_cast<std::uint64_t>(number(value, "--restarts"));
        else if (flag == "--seed")
            seed = static_cast<std::uint64_t>(number(value, "--seed"));
        else if (flag == "--samples")
            samples = value;
        else {
            std::fprintf(stderr, "soak: unknown option %s (--hours, --restarts, --seed, --samples)\n",
                         flag.c_str());
            return 2;
        }
    }

    Soak soak(seed, samples);
    soak.frame();
    soak.sample("start");
    soak.report("start");
    for (std::uint64_t i = 1; i <= restarts; ++i) {
        if (!soak.restartOnce()) {
            std::fprintf(stderr, "soak: restart %llu did not load the scene again within a minute\n",
                         static_cast<unsigned long long>(i));
            return 1;
        }
        soak.sample("restarts");
        if (i % 100 == 0) soak.report("restarting");
    }
    const double playedBefore = soak.hours();
    double nextSample = 0;
    while (soak.hours() - playedBefore < hours) {
        soak.frame();
        const double played = soak.hours() - playedBefore;
        if (played >= nextSample) {
            soak.sample("play");
            if (static_cast<long>(played * 60) % 10 == 0) soak.report("playing");
            nextSample = (static_cast<long>(played * 60) + 1) / 60.0;
        }
    }
    soak.sample("end");
    soak.report("end");
    std::printf(
        "soak: memory from the first sample to the last: rss %ld -> %ld KB, live heap %lld -> %lld KB\n",
        soak.first_.rssKb, soak.last_.rssKb, soak.first_.heapBytes / 1024, soak.last_.heapBytes / 1024);
    return 0;
}
