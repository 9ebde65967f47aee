// Sound effects: short, distinct, synthesised. The throwing star's whirr and the ghost's wail
// loop without a seam.

#include <cmath>

#include "art.hpp"
#include "audio.hpp"
#include "portable_math.hpp"

namespace hoofbeat::assetgen {

namespace {

constexpr float kTau = 6.2831853f;

// A struck bell-like tone: a sine with a bright overtone, decaying.
Buffer ding(float freq, float length, float decay, float bright = 0.35f) {
    Buffer b = silence(length);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = portable::exp(-t / decay) * std::min(1.0f, t * 400);
        b[i] = env * (portable::sin(kTau * freq * t) +
                      bright * portable::sin(kTau * freq * 2.76f * t) * portable::exp(-t / (decay * 0.4f)));
    }
    return b;
}

Buffer coin() {
    Buffer b = silence(0.4f);
    mixInto(b, ding(987.8f, 0.1f, 0.05f), 0, 0.8f);
    mixInto(b, ding(1318.5f, 0.34f, 0.11f), static_cast<long>(0.07f * kRate), 1.0f);
    return b;
}

Buffer diamond() {
    Buffer b = silence(1.0f);
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f, 2637.0f};
    for (int i = 0; i < 5; ++i)
        mixInto(b, ding(notes[i], 0.6f, 0.16f, 0.5f), static_cast<long>(i * 0.055f * kRate), 0.7f);
    // Shimmer on top.
    Noise n(5);
    BandPass bp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        b[i] += 0.12f * bp.step(n.next(), 6000, 4) * portable::exp(-t / 0.3f);
    }
    return b;
}

Buffer neigh() {
    // A whinny: a harmonic voice through two formants, rising, then a shaking descent, then a snort.
    const float length = 1.3f;
    Buffer b = silence(length);
    BandPass f1, f2, f3;
    Noise n(7);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float f0;
        if (t < 0.12f) {
            f0 = 520 + 480 * (t / 0.12f);
        } else {
            const float u = std::min(1.0f, (t - 0.12f) / 0.8f);
            f0 = 1000 - 620 * u * u * (0.6f + 0.4f * u);
        }
        const float shake = 1 + 0.11f * portable::sin(kTau * 13 * t) * smooth(0.1f, 0.25f, t);
        phase += kTau * f0 * shake / kRate;
        float src = 0;
        for (int h = 1; h <= 9; ++h) src += portable::sin(phase * h) / h;
        src += 0.35f * n.next();
        const float voiced = smooth(0.0f, 0.03f, t) * (1 - smooth(0.75f, 0.95f, t)) *
                             (0.75f + 0.25f * portable::sin(kTau * 13 * t));
        float v = 0.9f * f1.step(src, 900, 5) + 0.6f * f2.step(src, 1900, 6) + 0.3f * f3.step(src, 3100, 6);
        v *= voiced;
        // The closing snort: breathy noise.
        const float snort = smooth(0.95f, 1.0f, t) * (1 - smooth(1.05f, 1.28f, t));
        v += snort * 0.5f * f3.step(n.next(), 700, 1.5f);
        b[i] = v;
    }
    return b;
}

Buffer jump() {
    Buffer b = silence(0.32f);
    Noise n(11);
    BandPass bp;
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate, u = t / 0.32f;
        const float env = portable::sin(3.14159f * std::min(1.0f, u * 1.2f)) * (1 - u);
        ph += kTau * (280 + 520 * u) / kRate;
        b[i] = env * (0.5f * portable::sin(ph) + 0.8f * bp.step(n.next(), 500 + 2500 * u, 2.5f));
    }
    return b;
}

Buffer penalty() {
    Buffer b = silence(0.65f);
    float ph = 0;
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = t < 0.22f ? 330 : 330 - 170 * std::min(1.0f, (t - 0.22f) / 0.35f);
        ph += f / kRate;
        const float saw = 2 * (ph - std::floor(ph)) - 1;
        const float env =
            std::min(1.0f, t * 200) * (t < 0.2f ? 1 : (t < 0.24f ? 0.3f : 1)) * (1 - smooth(0.45f, 0.65f, t));
        b[i] = env * lp.step(saw, 1800) * (0.8f + 0.2f * portable::sin(kTau * 30 * t));
    }
    return b;
}

Buffer lamp() {
    Buffer b = silence(1.1f);
    for (int k = 0; k < 8; ++k) {
        const float f = 523.25f * portable::pow(2.0f, k * 4 / 12.0f);
        mixInto(b, ding(f, 0.7f, 0.25f, 0.2f), static_cast<long>(k * 0.06f * kRate), 0.4f);
    }
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        ph += kTau * (400 + 900 * t) * (1 + 0.01f * portable::sin(kTau * 6 * t)) / kRate;
        b[i] += 0.25f * portable::sin(ph) * portable::sin(3.14159f * t / 1.1f);
    }
    return b;
}

Buffer thud() {
    Buffer b = silence(0.45f);
    Noise n(13);
    LowPass lp;
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        ph += kTau * (40 + 70 * portable::exp(-t / 0.04f)) / kRate;
        b[i] = portable::exp(-t / 0.11f) * portable::sin(ph) +
               0.6f * portable::exp(-t / 0.03f) * lp.step(n.next(), 900);
    }
    return b;
}

Buffer sweep() {
    Buffer b = silence(0.6f);
    Noise n(17);
    BandPass bp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate, u = t / 0.6f;
        const float f = 300 * portable::pow(14.0f, portable::sin(3.14159f * u * 0.8f));
        b[i] = portable::sin(3.14159f * u) * bp.step(n.next(), f, 3);
    }
    return b;
}

Buffer coinSplash() {
    Buffer b = silence(1.3f);
    Rng rng(19);
    const float scale[] = {1046.5f, 1174.7f, 1318.5f, 1568.0f, 1760.0f, 2093.0f};
    for (int k = 0; k < 14; ++k) {
        const float at = 0.06f * k + rng.uniform(0, 0.03f);
        mixInto(b, ding(scale[rng.below(6)], 0.35f, 0.09f), static_cast<long>(at * kRate), 0.55f - 0.02f * k);
    }
    return b;
}

// The spinning star: a band of air chopped by its four blades, 16 passes a second.
Buffer whirr() {
    Buffer b = silence(1.0f + 0.1f);
    Noise n(23);
    BandPass bp, bp2;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float chop = 0.5f + 0.5f * portable::sin(kTau * 16 * t);
        const float air = bp.step(n.next(), 1700, 2.5f) * (0.25f + 0.75f * chop * chop);
        b[i] = air + 0.25f * portable::sin(kTau * 320 * t) * chop + 0.3f * bp2.step(n.next(), 4200, 4);
    }
    loopSeam(b, 0.1f);  // 1.0 s remains, a whole number of blade passes
    return b;
}

// The ghost: a breathy, wavering "oooo" that rises and falls over two seconds.
Buffer wail() {
    Buffer b = silence(2.0f + 0.2f);
    Noise n(29);
    BandPass breath;
    LowPass lp;
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = 392 + 90 * portable::sin(kTau * t / 2.0f) + 8 * portable::sin(kTau * 5.5f * t);
        ph += kTau * f / kRate;
        const float voice = portable::sin(ph) + 0.3f * portable::sin(2 * ph) + 0.1f * portable::sin(3 * ph);
        const float swell = 0.75f + 0.25f * portable::sin(kTau * t / 2.0f + 0.5f);
        b[i] = swell * (lp.step(voice, 1400) + 0.35f * breath.step(n.next(), f * 2, 5));
    }
    loopSeam(b, 0.2f);
    return b;
}

}  // namespace

void makeSounds(Sink& sink) {
    // Each clip's peak is set against the volume the game plays it at, so that they sound alike
    // in the mix (a jump, played at 0.1, as loud as a file allows; a landing, at 0.8, far softer;
    // the crash a little above the rest) and together stay below full scale.
    struct Item {
        const char* path;
        Buffer buffer;
        float peak;
    };
    Item items[] = {{"sounds/coin.wav", coin(), 0.45f},
                    {"sounds/diamond.wav", diamond(), 0.4f},
                    {"sounds/neigh.wav", neigh(), 0.4f},
                    {"sounds/jump.wav", jump(), 0.95f},
                    {"sounds/penalty.wav", penalty(), 0.4f},
                    {"sounds/lamp.wav", lamp(), 0.4f},
                    {"sounds/thud.wav", thud(), 0.3f},
                    {"sounds/sweep.wav", sweep(), 0.5f},
                    {"sounds/coinsplash.wav", coinSplash(), 0.5f},
                    {"sounds/whirr.wav", whirr(), 0.35f},
                    {"sounds/wail.wav", wail(), 0.3f}};
    for (Item& it : items) {
        normalise(it.buffer, it.peak);
        const std::string path = it.path;
        // Loops keep their ends as they are; one-shots get a tiny fade against clicks.
        if (path.find("whirr") == std::string::npos && path.find("wail") == std::string::npos)
            fadeEdges(it.buffer, 0.002f, 0.01f);
        sink.sound(it.path, it.buffer, kRate);
    }
}

}  // namespace hoofbeat::assetgen
