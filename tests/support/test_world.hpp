// The smallest headless world a test needs: a memory store, a fixed frame length, a seed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/world.hpp"

namespace testing_support {

// A path in the temporary folder, named so that copies of the tests running side by side (two
// users, two checkouts) never share it.
std::filesystem::path tempPath(const std::string& name);
// An empty folder at tempPath(name), whatever was there before.
std::filesystem::path freshTempDir(const std::string& name);

inline constexpr float frameLength = 1.0f / 60.0f;

platform::WorldConfig testConfig(std::uint64_t seed = 1);

class TestWorld : public platform::World {
public:
    explicit TestWorld(platform::WorldConfig config = testConfig()) : World(std::move(config)) {}

    // Runs n frames of the fixed length (or of dt).
    void step(int frames = 1, float dt = frameLength);
    // Runs frames until at least `seconds` of real (unscaled) time have passed.
    void run(double seconds, float dt = frameLength);
    // Runs frames until pred() holds, at most maxFrames; returns whether it held.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames = 6000);
};

// A component that records its hook calls into a shared journal, for order tests.
class Recorder : public platform::Component {
public:
    explicit Recorder(std::vector<std::string>& journal, std::string label = "")
        : journal_(journal), label_(std::move(label)) {}
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    bool onMessage(std::string_view message, float value) override {
        note("msg:" + std::string(message));
        lastValue = value;
        ++messages;
        return true;
    }
    float lastValue = 0;
    int messages = 0;

private:
    void note(const std::string& what) { journal_.push_back(label_.empty() ? what : label_ + ":" + what); }
    std::vector<std::string>& journal_;
    std::string label_;
};

}  // namespace testing_support
