// Loads put off until after the first frame, so that what the first frame does not show (the
// later themes' images, the music) does not hold it up. A load waits for its file (in the browser
// such files arrive after the first frame) and for a frame outside a run: the game holds the
// loads while a run is on, where reading and decoding a file would stall a frame, unless the
// thing loaded is wanted at once. Ready loads run at the end of a frame, one a frame, in the order
// they were added. A world without this service loads everything when it is asked for, as tests
// and headless runs do.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/service.hpp"

namespace platform {

class LaterLoads : public Service {
public:
    struct Load {
        // What is loaded (a resource path), for the log and the tests.
        std::string name;
        // Whether its file is there to be read.
        std::function<bool()> ready;
        // Reads it and hands it to what waits for it; runs once.
        std::function<void()> run;
        // Whether it is wanted now (a texture about to be drawn): it then runs even while held.
        std::function<bool()> wanted;
        // Whether it feeds the scene's objects (and goes with the scene) or a cache that outlives
        // scenes (the audio service's clips), which still waits for it after a scene load.
        bool ofScene = true;
    };

    // Adds a load after those already waiting.
    void add(Load load);
    // While held, only loads that are wanted run (the game holds them during a run).
    void hold(bool held) { held_ = held; }
    bool held() const { return held_; }
    // The names of the loads still waiting, in order.
    std::vector<std::string> waiting() const;
    std::size_t waitingCount() const { return loads_.size(); }
    // The number of loads run so far.
    std::size_t done() const { return done_; }

    // Runs the first load that may run now.
    void endOfFrame(World&) override;
    // The scene's textures go with it: the loads that waited to fill them are dropped.
    void sceneUnloading(World&) override;

private:
    std::vector<Load> loads_;
    bool held_ = false;
    std::size_t done_ = 0;
};

}  // namespace platform
