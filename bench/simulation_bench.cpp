// The balancing simulation's pieces: one bot run from a fresh installation, and the recording
// writer and reader over an hour of window frames.
#include <benchmark/benchmark.h>

#include "program/recording.hpp"
#include "program/simulation.hpp"
#include "program/version.hpp"

namespace {

// 200 of these over two cores must stay well within a minute.
void BM_SimulateOneBotRun(benchmark::State& state) {
    std::uint64_t seed = 1;
    double play = 0;
    for (auto _ : state) {
        const hoofbeat::RunRecord r = hoofbeat::simulateRun(seed++, 300);
        play += r.playSeconds;
        benchmark::DoNotOptimize(r.score);
    }
    state.counters["play_s"] = benchmark::Counter(play, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimulateOneBotRun)->Unit(benchmark::kMillisecond)->Iterations(10);

// What a frame of a recorded window session costs to read back.
void BM_ParseAnHourOfRecording(benchmark::State& state) {
    std::string text = "hoofbeat-recording 1\nprogram ";
    text += std::string(hoofbeat::programVersion()) +
            "\nmode window\nseed 1\nwindow 1280x720\nsigned-in 0\nsign-in-outcome success\n"
            "ad-outcome finished\nad-seconds 3\nads 1\nsize 1280 720\n";
    for (int s = 0; s < 3600; ++s)
        text +=
            "down key:32 space,joystick button 0\nframes 1000 6\nup key:32 space,joystick button 0\nframes "
            "1000 54\n";
    text += "end 216000\n";
    for (auto _ : state) {
        auto r = hoofbeat::parseRecording(text, nullptr);
        if (!r) state.SkipWithError("the hour did not parse");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ParseAnHourOfRecording)->Unit(benchmark::kMillisecond);

}  // namespace
