// A headless world whose settings live in a file of its own temporary folder, with the
// game-services client installed; reopen() makes a new world on the same file, as a restart of
// the program would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/game_services.hpp"
#include "support/test_world.hpp"

namespace testing_support {

class ServicesWorld {
public:
    explicit ServicesWorld(platform::GameServicesConfig config = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir_ = freshTempDir("services-" + name);
        reopen(config);
    }
    ~ServicesWorld() {
        world_.reset();
        std::filesystem::remove_all(dir_);
    }
    ServicesWorld(const ServicesWorld&) = delete;
    ServicesWorld& operator=(const ServicesWorld&) = delete;

    // Ends the current world (its unsaved settings are lost, as in a crash) and starts a new one.
    void reopen(platform::GameServicesConfig config = {}) {
        world_.reset();
        platform::WorldConfig wc = testConfig();
        wc.storePath = storeFile();
        world_ = std::make_unique<TestWorld>(wc);
        client_ = &platform::GameServices::install(*world_, config);
    }
    // Ends the current world without starting another, so the file can be changed from outside.
    void close() {
        world_.reset();
        client_ = nullptr;
    }

    TestWorld& world() { return *world_; }
    platform::GameServices& client() { return *client_; }
    std::filesystem::path storeFile() const { return dir_ / "settings.db"; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<TestWorld> world_;
    platform::GameServices* client_ = nullptr;
};

}  // namespace testing_support
