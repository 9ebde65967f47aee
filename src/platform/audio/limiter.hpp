// Keeps the mixed output inside full scale whatever plays at once: the mix is made in floating
// point, where sums above 1 survive, and this brings each frame down to the ceiling before the
// device turns it into its own format (which would clip it). A frame louder than the ceiling
// takes the gain that brings it there at once; the gain then returns to 1 over the next half
// second or so. Below the ceiling with the gain back at 1, samples pass untouched, so the levels the
// game sets are what is heard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What the output carried since the meter was last cleared.
struct MixMeter {
    std::uint64_t samples = 0;  // samples sent to the device
    std::uint64_t clipped = 0;  // of them at or beyond full scale (heard as clipping)
    std::uint64_t limited = 0;  // samples the limiter turned down
    float peak = 0;             // the loudest sample sent
    float lowestGain = 1;       // the deepest the limiter turned the mix down
};

class Limiter {
public:
    static constexpr float ceiling = 0.98f;
    static constexpr float releaseSeconds = 0.1f;

    Limiter(int sampleRate, int channels);

    // Interleaved frames of `channels` samples, in place; adds what it sent to the meter.
    void process(float* samples, std::size_t count, MixMeter& meter);
    float gain() const { return gain_; }

private:
    int channels_;
    float recovery_;  // the share of the way back to 1 the gain goes each frame
    float gain_ = 1;
};

}  // namespace platform
