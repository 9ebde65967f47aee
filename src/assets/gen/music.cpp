// Music: two opening tunes that end (dune by day and dark; dune by night and water) and one tune
// that loops without a seam. A small synthesiser: lead, plucked arpeggio, pad, bass and soft drums.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "art.hpp"
#include "audio.hpp"
#include "portable_math.hpp"

namespace hoofbeat::assetgen {

namespace {

// Each tune is described as a Song, a tempo with one chord per bar and a lead written as text, and
// render turns it into one buffer of samples. It walks the bars, has a voice function make a
// separate buffer for each note or drum hit, and adds that buffer into the mix at its beat. The
// lead goes on top once the bars are done, then the level is set and tunes that end are faded. The
// noise seeds come from the bar and beat, so a song renders the same way every time.
constexpr float kTau = 6.2831853f;

// Equal temperament around midi 69 = 440 Hz: twelve steps up double the frequency, so 81 gives 880
// Hz.
float midiHz(int m) { return 440.0f * portable::pow(2.0f, (m - 69) / 12.0f); }

// "E5:2 D5:1 R:1 ..." in eighth notes: a note name (sharps with #) and octave, or R for a rest.
struct Note {
    // The beat counts from the start of the song, not of the bar.
    float beat, length;  // in beats (quarter notes)
    int midi;
};
// Turns a name into a midi number, where C4 is 60. For G#4 the table gives 7, the sharp makes it
// 8, and 8 + 12 * 5 = 68. The letter must be a capital from A to G, because it indexes the table
// directly. Flats are not read here, only in chord names.
int parsePitch(const std::string& s) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int m = base[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#') ++m, ++i;
    const int octave = std::stoi(s.substr(i));
    return m + 12 * (octave + 1);
}
// Each token starts where the one before it ended, so a wrong length shifts every later note. C5:3
// lasts 1.5 beats; a rest moves the time on without adding a note.
std::vector<Note> melody(const std::string& text, float startBeat) {
    std::vector<Note> out;
    std::istringstream in(text);
    std::string tok;
    float beat = startBeat;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        const float len = std::stof(tok.substr(colon + 1)) * 0.5f;
        const std::string name = tok.substr(0, colon);
        if (name != "R") out.push_back({beat, len, parsePitch(name)});
        beat += len;
    }
    return out;
}

// A chord by its root (midi) and minor flag.
struct Chord {
    int root;
    bool minor;
};
// Reads names such as C, Am or Bb. The root is folded into midi 48 to 59, so Am gives 57 and a
// flattened C wraps to 59 instead of falling below the octave.
Chord chord(const std::string& name) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};
    int r = base[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == 'b') --r, ++i;
    return {48 + (r + 12) % 12, i < name.size() && name[i] == 'm'};
}
// Root, third and fifth: Am becomes 57, 60, 64.
std::vector<int> triad(Chord c) { return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7}; }

// ---- Voices: each renders one note into its own buffer ----

Buffer lead(float hz, float seconds, bool bell) {
    // The buffer outlasts the note so that its release has room to ring.
    Buffer b = silence(seconds + 0.4f);
    float ph = 0;
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // A 5 Hz vibrato of 0.4 percent that fades in between 0.12 and 0.3 seconds, so short notes
        // stay steady.
        const float vib = 1 + 0.004f * portable::sin(kTau * 5 * t) * smooth(0.12f, 0.3f, t);
        // The phase is summed sample by sample because the pitch moves; the overtones are
        // multiples of the same phase and stay locked to it.
        ph += kTau * hz * vib / kRate;
        float v;
        if (bell) {
            v = (portable::sin(ph) + 0.25f * portable::sin(3 * ph) * portable::exp(-t / 0.15f)) *
                portable::exp(-t / 0.9f) * adsr(t, seconds, 0.005f, 0.1f, 1.0f, 0.35f);
        } else {
            v = (portable::sin(ph) + 0.3f * portable::sin(2 * ph) + 0.12f * portable::sin(3 * ph)) *
                adsr(t, seconds, 0.012f, 0.12f, 0.7f, 0.18f);
        }
        b[i] = lp.step(v, 3500);
    }
    return b;
}

// The decay is fixed, so the seconds only set the buffer's length. The gain climbs from zero over
// the first 1/300 second, which avoids a click at the start.
Buffer pluck(float hz, float seconds) {
    Buffer b = silence(seconds + 0.3f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        b[i] = (portable::sin(kTau * hz * t) +
                0.4f * portable::sin(kTau * 2 * hz * t) * portable::exp(-t / 0.05f)) *
               portable::exp(-t / 0.22f) * std::min(1.0f, t * 300);
    }
    return b;
}

// Three slightly detuned saws for each note beat against each other and thicken the sound. The
// notes play an octave above those passed in.
Buffer pad(const std::vector<int>& notes, float seconds) {
    Buffer b = silence(seconds + 0.8f);
    for (int m : notes)
        for (float detune : {-0.004f, 0.0f, 0.005f}) {
            const float hz = midiHz(m + 12) * (1 + detune);
            // This phase counts cycles, not radians. Negative values are fine, since subtracting
            // the floor brings them into [0, 1).
            float ph = detune * 7;  // distinct starting phases keep the voices apart
            LowPass a, c;
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                ph += hz / kRate;
                const float saw = 2 * (ph - std::floor(ph)) - 1;
                // Two filters in a row cut the saw's bright overtones more steeply than one. Each
                // voice has its own pair, since they carry state from sample to sample.
                b[i] += c.step(a.step(saw, 1100), 1100) * adsr(t, seconds, 0.25f, 0.3f, 0.8f, 0.7f) / 3;
            }
        }
    return b;
}

Buffer bass(float hz, float seconds) {
    Buffer b = silence(seconds + 0.15f);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        ph += kTau * hz / kRate;
        const float v = portable::sin(ph) + 0.35f * portable::sin(2 * ph) + 0.1f * portable::sin(3 * ph);
        // The tanh rounds off the peaks and keeps the wave within -1 to 1 before the envelope is
        // applied.
        b[i] = portable::tanh(1.3f * v) * adsr(t, seconds, 0.006f, 0.15f, 0.7f, 0.08f);
    }
    return b;
}

Buffer kick() {
    Buffer b = silence(0.3f);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch falls from 138 Hz towards 48 Hz within a few hundredths of a second, which
        // gives the thump.
        ph += kTau * (48 + 90 * portable::exp(-t / 0.03f)) / kRate;
        b[i] = portable::sin(ph) * portable::exp(-t / 0.09f);
    }
    return b;
}

Buffer snare(std::uint32_t seed) {
    Buffer b = silence(0.22f);
    Noise n(seed);
    BandPass bp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Filtered noise makes the rattle, and a 190 Hz tone that dies sooner gives it body.
        b[i] = 0.8f * bp.step(n.next(), 2200, 1.2f) * portable::exp(-t / 0.06f) +
               0.4f * portable::sin(kTau * 190 * t) * portable::exp(-t / 0.04f);
    }
    return b;
}

Buffer hat(std::uint32_t seed, float decay) {
    // Six decay times long, by which point the level is down to about 0.25 percent.
    Buffer b = silence(decay * 6);
    Noise n(seed);
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float w = n.next();
        // Taking the low-passed noise away from the noise itself leaves the high part.
        b[i] = (w - lp.step(w, 6000)) * portable::exp(-t / decay);
    }
    return b;
}

// ---- Arrangement ----

struct Song {
    float bpm;
    std::vector<std::string> chords;  // one per bar
    std::string tune;                 // the lead, in eighths
    int tuneStartBar = 0;
    bool bell = false;  // bell-like lead (night) or soft singing lead
    int drumsFromBar = 0;
    int drumStyle = 0;  // 0 soft, 1 full
    bool loop = false;  // tails wrap to the start; no ending
    float tail = 0;     // seconds of ring-out after the last bar
};

// The lead notes that start in the last bar of an ending tune are held 1.5 seconds longer, into
// the tail.
Buffer render(const Song& s) {
    const float spb = 60.0f / s.bpm;  // seconds per beat
    const int bars = static_cast<int>(s.chords.size());
    const float songSeconds = bars * 4 * spb;
    Buffer out = silence(songSeconds + s.tail);
    // Beats are converted from the song's start, so rounding to whole samples never adds up over
    // the bars.
    auto at = [&](float beat) { return static_cast<long>(std::lround(beat * spb * kRate)); };
    const bool wrap = s.loop;
    // Bars from this one on get no regular drum pattern.
    const int lastBar = s.loop ? bars : bars - 1;  // an ending tune holds its last chord

    for (int bar = 0; bar < bars; ++bar) {
        const Chord c = chord(s.chords[bar]);
        const auto tri = triad(c);
        const float b0 = bar * 4.0f;
        const bool final = !s.loop && bar == bars - 1;
        // Pad: the whole bar (the final chord rings out).
        mixInto(out, pad(tri, final ? 4 * spb + s.tail * 0.5f : 4 * spb), at(b0), 0.11f, wrap);
        // Bass.
        if (final) {
            mixInto(out, bass(midiHz(c.root - 12), 3 * spb), at(b0), 0.32f, wrap);
        } else if (s.drumStyle == 1) {
            // Eighth notes on the root, with the fourth and eighth an octave higher.
            for (int e = 0; e < 8; ++e) {
                const int m = c.root - 12 + ((e % 4 == 3) ? 12 : 0);
                mixInto(out, bass(midiHz(m), 0.42f * spb), at(b0 + e * 0.5f), 0.3f, wrap);
            }
        } else {
            // Semitones above the root, one per beat: the third beat takes the fifth. Bell songs
            // hold each note for 1.8 beats, so neighbours overlap.
            const int pattern[4] = {0, 0, 7, 0};
            for (int q = 0; q < 4; ++q)
                mixInto(out, bass(midiHz(c.root - 12 + pattern[q]), (s.bell ? 1.8f : 0.85f) * spb),
                        at(b0 + q), 0.3f, wrap);
        }
        // Plucked arpeggio in eighths: up and back down through the chord.
        if (!final) {
            // Index 3 means the root an octave up, which the three-note triad does not hold. A C
            // chord runs 48, 52, 55, 60 and back, before the octave added below.
            const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
            for (int e = 0; e < 8; ++e) {
                const int m = order[e] == 3 ? c.root + 12 : tri[order[e]];
                mixInto(out, pluck(midiHz(m + 12), 0.4f * spb), at(b0 + e * 0.5f), 0.09f, wrap);
            }
        }
        // Drums.
        if (bar >= s.drumsFromBar && bar < lastBar + (s.loop ? 0 : 0)) {
            for (int q = 0; q < 4; ++q) {
                // Kicks fall on the first and third beats. The full style adds one every fourth
                // bar, half a beat after the fourth beat.
                if (q == 0 || q == 2 || (s.drumStyle == 1 && q == 3 && bar % 4 == 3))
                    mixInto(out, kick(), at(b0 + q + (q == 3 ? 0.5f : 0)), s.drumStyle ? 0.42f : 0.3f, wrap);
                if (s.drumStyle == 1 && (q == 1 || q == 3))
                    mixInto(out, snare(100 + bar * 4 + q), at(b0 + q), 0.2f, wrap);
                if (s.drumStyle == 0 && q == 3 && !s.bell)
                    mixInto(out, snare(100 + bar * 4 + q), at(b0 + q), 0.1f, wrap);
                // Two hats per beat, the off-beat one quieter, each with its own seed so that no
                // two are identical.
                for (int h = 0; h < 2; ++h) {
                    const float g = (h == 0 ? 0.05f : 0.035f) * (s.bell ? 0.7f : 1.0f);
                    mixInto(out, hat(300 + bar * 8 + q * 2 + h, 0.012f), at(b0 + q + h * 0.5f), g, wrap);
                }
            }
        }
        if (final) {
            mixInto(out, kick(), at(b0), 0.35f, wrap);
            mixInto(out, hat(999, 0.35f), at(b0), 0.08f, wrap);  // a soft cymbal on the last chord
        }
    }
    // The lead.
    for (const Note& n : melody(s.tune, s.tuneStartBar * 4.0f))
        mixInto(out,
                lead(midiHz(n.midi),
                     n.length * spb * 0.92f + (n.beat >= (bars - 1) * 4 && !s.loop ? 1.5f : 0), s.bell),
                at(n.beat), s.bell ? 0.26f : 0.22f, wrap);

    // Under the sound effects, and with room for them: the mix of music, a crash, a landing, a
    // jump and a coin at their volumes stays below full scale.
    normalise(out, 0.3f);
    // The fade is no longer than the tail. A loop gets none, as a dip to silence would be heard at
    // the seam.
    if (!s.loop) fadeEdges(out, 0.005f, std::min(2.5f, s.tail));
    return out;
}

// Thirteen bars: two of introduction, then a lead of 88 eighths that fills the other eleven.
// Changing the chords or the tune means keeping these in step.
Song openingDay() {
    Song s;
    s.bpm = 110;
    s.chords = {"C", "G", "C", "G", "Am", "F", "F", "G", "C", "Am", "F", "G", "C"};
    s.tuneStartBar = 2;
    s.tune =
        "E5:2 D5:1 E5:1 G5:2 E5:2 D5:2 B4:1 D5:1 G5:3 R:1 C5:2 E5:1 A5:1 G5:2 E5:2 F5:2 E5:1 D5:1 C5:3 R:1 "
        "A5:2 C6:2 A5:1 G5:1 F5:2 G5:2 B5:2 D6:2 B5:2 C6:3 B5:1 G5:2 E5:2 A5:2 G5:1 E5:1 C5:2 E5:2 "
        "F5:2 A5:2 C6:2 A5:2 G5:2 F5:1 E5:1 D5:2 B4:2 C5:8";
    s.drumsFromBar = 2;
    s.drumStyle = 0;
    s.tail = 2.5f;
    return s;
}

// The lead fills nine bars after two of introduction. Its G# is the third of the E major chord
// beneath it.
Song openingNight() {
    Song s;
    s.bpm = 84;
    s.chords = {"Am", "F", "Am", "F", "C", "G", "Am", "F", "G", "E", "Am"};
    s.tuneStartBar = 2;
    s.tune =
        "A4:2 C5:2 E5:3 D5:1 C5:2 A4:2 C5:2 F5:2 E5:3 D5:1 C5:2 G4:2 D5:4 B4:2 R:2 "
        "E5:2 A5:2 G5:2 E5:2 F5:3 E5:1 C5:2 A4:2 D5:2 G5:2 F5:2 D5:2 E5:4 G#4:2 B4:2 A4:8";
    s.bell = true;
    s.drumsFromBar = 4;
    s.drumStyle = 0;
    s.tail = 3.0f;
    return s;
}

// Sixteen bars of chords and 128 eighths of lead, so both end together at 32 seconds. The tail
// stays zero, because extra samples would put a gap before the repeat.
Song runLoop() {
    Song s;
    s.bpm = 120;
    s.chords = {"C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "F", "G", "C", "C"};
    s.tune =
        "G5:1 E5:1 G5:1 C6:1 G5:2 E5:2 A5:1 E5:1 A5:1 C6:1 B5:2 A5:2 F5:1 A5:1 C6:1 A5:1 G5:2 F5:2 G5:2 D5:2 "
        "B4:2 D5:2 "
        "G5:1 E5:1 G5:1 C6:1 E6:2 D6:2 C6:2 A5:2 E5:2 A5:2 F5:1 E5:1 D5:1 F5:1 A5:2 F5:2 G5:3 F5:1 E5:2 D5:2 "
        "A5:3 G5:1 F5:2 A5:2 B5:3 A5:1 G5:2 B5:2 E6:2 D6:1 B5:1 G5:2 B5:2 C6:3 B5:1 A5:4 "
        "A5:2 C6:2 F6:2 E6:1 D6:1 D6:2 B5:2 G5:2 A5:1 B5:1 C6:4 G5:2 E5:2 D5:1 E5:1 G5:1 A5:1 G5:2 R:2";
    s.drumsFromBar = 0;
    s.drumStyle = 1;
    s.loop = true;
    return s;
}

}  // namespace

// These paths must agree with the required files that main checks. A failed write is recorded in
// the sink and the next song is still rendered.
void makeMusic(Sink& sink) {
    sink.sound("music/opening_day.wav", render(openingDay()), kRate);
    sink.sound("music/opening_night.wav", render(openingNight()), kRate);
    sink.sound("music/loop.wav", render(runLoop()), kRate);
}

}  // namespace hoofbeat::assetgen
