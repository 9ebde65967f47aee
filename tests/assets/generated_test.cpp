// Checks the folder the build generated (HOOFBEAT_ASSETS): complete, images of the right shape,
// scrolling textures seamless, sounds well-formed and unclipped, loops and tunes of fitting length.

#include <gtest/gtest.h>

#include <map>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/manifest.hpp"

namespace fs = std::filesystem;

namespace {

fs::path assetsDir() {
    // The variable wins when set; otherwise the folder is looked up relative to the working
    // directory.
    const char* env = std::getenv("HOOFBEAT_ASSETS");
    return env ? fs::path(env) : fs::path("assets");
}

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGBA
    // Rows lie one after another at four bytes a pixel: in an image 256 wide, (3, 2) starts at
    // byte (2 * 256 + 3) * 4 = 2060. Nothing checks the range, so callers stay within w and h.
    const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// The final 4 makes stb convert to RGBA whatever channels the file has, which at() relies on. A
// file that cannot be read comes back without pixels.
Png load(const std::string& rel) {
    Png p;
    int ch = 0;
    unsigned char* data = stbi_load((assetsDir() / rel).string().c_str(), &p.w, &p.h, &ch, 4);
    if (!data) return p;
    p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
    return p;
}

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<std::int16_t> samples;
    // Counts one sample per moment, so the length is right for mono files.
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// Walks the RIFF chunks and keeps the format fields and the samples. Data that is too short or not
// RIFF returns the zeroed Wav, whose format 0 then fails the PCM check.
Wav loadWav(const std::string& rel) {
    std::ifstream in(assetsDir() / rel, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav w;
    // WAV numbers are little-endian: bytes 0x22 0x56 read as 0x5622, which is 22050.
    auto u16 = [&](size_t o) { return static_cast<int>(b[o] | (b[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return static_cast<std::uint32_t>(u16(o) | (u16(o + 2) << 16)); };
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
    // The first chunk follows the 12 bytes of "RIFF", the size and "WAVE". The condition makes
    // sure a whole chunk header is left to read.
    for (size_t o = 12; o + 8 <= b.size();) {
        const std::string id(b.begin() + o, b.begin() + o + 4);
        const std::uint32_t size = u32(o + 4);
        if (id == "fmt ") {
            w.format = u16(o + 8), w.channels = u16(o + 10), w.rate = static_cast<int>(u32(o + 12)),
            w.bits = u16(o + 22);
        } else if (id == "data") {
            // Stops at the declared size or at the file's real end, whichever comes first, and
            // drops an odd last byte. Samples are read as 16-bit whatever the format chunk says.
            for (size_t i = 0; i + 1 < size && o + 8 + i + 1 < b.size(); i += 2)
                w.samples.push_back(static_cast<std::int16_t>(u16(o + 8 + i)));
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        o += 8 + size + (size & 1);
    }
    return w;
}

// Mean colour difference between two columns of an image.
double columnStep(const Png& p, int a, int b) {
    double sum = 0;
    for (int y = 0; y < p.h; ++y)
        for (int c = 0; c < 3; ++c) sum += std::abs(p.at(a, y)[c] - p.at(b, y)[c]);
    // Averages over rows and the three colour channels; alpha plays no part.
    return sum / (p.h * 3);
}

}  // namespace

TEST(GeneratedAssets, FolderIsComplete) { EXPECT_EQ(hoofbeat::assets::firstMissing(assetsDir()), ""); }

TEST(GeneratedAssets, RunnerFramesAreSilhouettesOnClearGround) {
    // Frame counts by sequence. Folders count from 1 and frames from 0, so the last file is
    // Sequence5/horse00002.png.
    const int frames[] = {6, 6, 4, 4, 3};
    for (int s = 0; s < 5; ++s)
        for (int f = 0; f < frames[s]; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "Sequence%d/horse%05d.png", s + 1, f);
            const Png p = load(name);
            ASSERT_EQ(p.w, 256) << name;
            ASSERT_EQ(p.h, 192) << name;
            for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 191}, {255, 191}})
                EXPECT_EQ(p.at(x, y)[3], 0) << name;
            // Counts nearly opaque pixels. Of the 49152 in a 256 by 192 frame, more than 6144 and
            // fewer than 24576 must be solid.
            int solid = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) solid += p.at(x, y)[3] > 200;
            EXPECT_GT(solid, p.w * p.h / 8) << name;  // a horse, not a speck
            EXPECT_LT(solid, p.w * p.h / 2) << name;  // and not a filled box
        }
    // Successive frames show different poses.
    EXPECT_NE(load("Sequence1/horse00000.png").px, load("Sequence1/horse00003.png").px);
}

TEST(GeneratedAssets, ScrollingTexturesTileLeftToRight) {
    for (const char* name :
         {"dunebackground.png", "duneground.png", "dunebackgroundnight.png", "dunegroundnight.png",
          "waterbackground.png", "waterground.png", "darkbackground.png", "darkground.png", "SkyTexture1.png",
          "SkyTexture2.png", "SkyTexture3.png", "barrel.png", "trunk.png"}) {
        const Png p = load(name);
        ASSERT_GT(p.w, 0) << name;
        // The usual step between neighbouring columns sets the limit for the seam, so a busy
        // picture may differ more there than a smooth one. A mean of 4 allows 2.5 * 4 + 1 = 11,
        // and the added 1 leaves a flat picture some room.
        double inside = 0;
        for (int x = 0; x + 1 < p.w; ++x) inside += columnStep(p, x, x + 1);
        inside /= p.w - 1;
        // Across the seam the picture changes no more than between neighbouring columns inside.
        EXPECT_LE(columnStep(p, p.w - 1, 0), 2.5 * inside + 1.0) << name;
    }
}

TEST(GeneratedAssets, SoundsAreMonoPcmAndUnclipped) {
    for (std::string_view f : hoofbeat::assets::requiredFiles()) {
        if (!f.ends_with(".wav")) continue;
        const Wav w = loadWav(std::string(f));
        EXPECT_EQ(w.format, 1) << f;
        EXPECT_EQ(w.channels, 1) << f;
        EXPECT_EQ(w.bits, 16) << f;
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << f;
        // The peak is the largest distance from zero on either side. The bounds of 8000 and 32000
        // are about 0.24 and 0.98 of full scale.
        int peak = 0;
        for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << f;   // audible
        EXPECT_LT(peak, 32000) << f;  // never at full scale
        // The length limit is for sound effects; music files are also in this list and run longer.
        if (f.starts_with("sounds/")) {
            EXPECT_LT(w.seconds(), 2.5) << f;
        }
    }
    for (const char* tune : {"music/opening_day.wav", "music/opening_night.wav"}) {
        const Wav w = loadWav(tune);
        EXPECT_GE(w.seconds(), 20) << tune;
        EXPECT_LE(w.seconds(), 40) << tune;
        // A tune that ends fades to silence.
        EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 100) << tune;
    }
}

TEST(GeneratedAssets, LoopsJoinWithoutAClick) {
    for (const char* loop : {"music/loop.wav", "sounds/whirr.wav", "sounds/wail.wav"}) {
        const Wav w = loadWav(loop);
        // Has to stop the test when it fails, since the code below divides by the sample count
        // less one and reads the first and last samples.
        ASSERT_GT(w.samples.size(), 1000u) << loop;
        double mean = 0;
        // The typical step between samples is the measure for the jump from the last sample back
        // to the first. With a mean of 100, a jump of up to 4 * 100 + 50 = 450 passes.
        for (size_t i = 1; i < w.samples.size(); ++i) mean += std::abs(w.samples[i] - w.samples[i - 1]);
        mean /= w.samples.size() - 1;
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), 4 * mean + 50) << loop;
    }
}

// The sound effects at the volumes the game plays them: alike in loudness and, together with the
// music, below full scale.
TEST(GeneratedAssets, SoundLevelsAreBalancedAndTheMixDoesNotClip) {
    struct Played {
        const char* file;
        float volume;
    };
    const Played crashMoment[] = {{"music/loop.wav", 1.0f},  {"sounds/neigh.wav", 1.0f},
                                  {"sounds/thud.wav", 0.8f}, {"sounds/jump.wav", 0.1f},
                                  {"sounds/coin.wav", 0.4f}, {"sounds/whirr.wav", 0.6f}};
    std::vector<double> mix;
    std::map<std::string, double> level;
    for (const Played& p : crashMoment) {
        const Wav w = loadWav(p.file);
        // The mix grows to the longest sound, padded with silence, and every sound starts at its
        // first sample, as if all were triggered at once.
        if (mix.size() < w.samples.size()) mix.resize(w.samples.size(), 0.0);
        int peak = 0;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            mix[i] += w.samples[i] / 32768.0 * p.volume;
            peak = std::max(peak, std::abs(int(w.samples[i])));
        }
        // Loudness here is the peak after volume: a peak of 16384 at volume 0.4 gives 0.2.
        level[p.file] = peak / 32768.0 * p.volume;
    }
    double loudest = 0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    EXPECT_LT(loudest, 0.95) << "the crash moment clips";
    // The jump is heard beside the landing it leads to (it was 8 times softer).
    EXPECT_GT(level["sounds/jump.wav"], level["sounds/thud.wav"] / 3);
    // The neigh is listed at volume 1.0, so its file must peak below 16384.
    EXPECT_LT(level["sounds/neigh.wav"], 0.5);
}
