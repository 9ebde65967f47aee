// The audio service's per-frame costs on the silent backend: the end-of-frame clock for a scene's
// sources, and one-shot sounds with their records.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"

#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

using namespace platform;

// A frame of a scene with 50 sources, half of them looping, half restarted as their clip ends
// (the pooled hazards' hums).
static void BM_AudioFrameOf50Sources(benchmark::State& state) {
    World world(bench::quietConfig());
    AudioService::install(world, false);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 50; ++i) {
        auto& s = world.createObject("speaker" + std::to_string(i)).add<AudioSource>();
        s.clip = AudioClip::silence("hum", 0.5f + 0.01f * i);
        s.loop = i % 2 == 0;
        sources.push_back(&s);
    }
    world.flushCreated();
    for (auto* s : sources) s->play();
    for (auto _ : state) {
        world.frame(1.0f / 60.0f);
        for (auto* s : sources)
            if (!s->isPlaying()) s->play();
    }
}
BENCHMARK(BM_AudioFrameOf50Sources);

// A one-shot with its record, past the record limit (a long headless run).
static void BM_AudioOneShot(benchmark::State& state) {
    World world(bench::quietConfig());
    AudioService& audio = AudioService::install(world, false);
    auto clip = AudioClip::silence("gold", 0.3f);
    for (auto _ : state) audio.playOneShot(clip, {0, 1, 0}, 0.4f);
    benchmark::DoNotOptimize(audio.oneShotCount());
}
BENCHMARK(BM_AudioOneShot);
