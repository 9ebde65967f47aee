#pragma once
// Sound synthesis helpers: oscillators, envelopes, filters and a deterministic noise source,
// plus the WAV writer.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace hoofbeat::assetgen {

constexpr int kRate = 22050;

using Buffer = std::vector<float>;

Buffer silence(float seconds);
// Mixes src into dst starting at sample offset, times gain; with wrap the tail wraps to the start
// (for loops).
void mixInto(Buffer& dst, const Buffer& src, long offset, float gain, bool wrap = false);
// Scales so that the loudest sample is at peak.
void normalise(Buffer& b, float peak);
float peakOf(const Buffer& b);
// Fades in and out over the given seconds.
void fadeEdges(Buffer& b, float in, float out);
// Makes a buffer loop without a click: the last fade seconds are cross-faded into the start and
// removed.
void loopSeam(Buffer& b, float fade);

// Attack-decay-sustain-release envelope at time t for a note held for hold seconds.
float adsr(float t, float hold, float a, float d, float s, float r);

class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
    float next();  // white, [-1, 1]

private:
    std::uint32_t s_;
};

// One-pole low-pass and a state-variable band-pass, both per sample.
struct LowPass {
    float y = 0;
    float step(float x, float cutoff);
};
struct BandPass {
    float low = 0, band = 0;
    float step(float x, float cutoff, float q);
};

bool writeWav(const std::filesystem::path& path, const Buffer& samples, int rate);

}  // namespace hoofbeat::assetgen
