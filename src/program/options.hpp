// What the command line asks of the hoofbeat program, as src/main.cpp parses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/app/log.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"

namespace hoofbeat {

struct ProgramOptions {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::uint64_t seed = 1;
    // Whether --seed was given; without it a windowed launch draws its own (see launchSeed).
    bool seedGiven = false;
    std::string dataDir;
    std::string screenshot;
    // A screenshot's state of the game (see screenshotPoses), reached a few frames in.
    std::string pose;
    std::optional<std::pair<int, int>> size;
    std::optional<double> tapEvery;
    platform::GameServicesConfig services;
    platform::AdServiceConfig ads;
    // Write every input of the run to this file, or play the run back from one.
    std::string record;
    std::string replay;
    // The autoplayer presses the buttons.
    bool bot = false;
    // The least level of the log's lines on stderr.
    platform::LogLevel logLevel = platform::LogLevel::Info;
    // Play this day's run (a date as 20270104) from the start, as if its DAILY were pressed.
    std::optional<int> daily;
    // Race the run in this recording: its horse runs beside the player's as a ghost.
    std::string ghost;
};

// Headless runs and screenshots step fixed frames of this length.
inline constexpr float headlessFrameLength = 1.0f / 60.0f;

}  // namespace hoofbeat
