/*
 * Turns a play session into a line-based text file and back, and cuts a single run out of one.
 * RecordingWriter takes the header first, then happenings and frame lengths in the order they
 * occurred, holds back keys or frames so that several share a line, and closes with a frame count.
 * Parser reads the same grammar one line at a time, refuses the file at the first line that breaks
 * it, and hands over a Recording only once that count agrees. Both sides keep the last frame's
 * length, because frames are mostly written as differences, so a change to one side's format needs
 * the same change in the other. RealFrameClock supplies frame lengths in whole units, which text
 * can hold exactly.
 */
#include "program/recording.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/daily.hpp"
#include "platform/app/quoted.hpp"
#include "program/json_line.hpp"
#include "program/version.hpp"

namespace hoofbeat {

namespace {

using platform::escapedText;
using platform::Input;
using platform::quotedText;

constexpr const char* magic = "hoofbeat-recording";
// A frame in a deltas line differs from the frame before it by (its character's code - 80)
// units; the printable characters '!' to '~' give -47 to +46.
constexpr int deltaZero = 80;
constexpr int deltaLeast = '!' - deltaZero;
constexpr int deltaMost = '~' - deltaZero;
constexpr std::size_t deltasPerLine = 100;
// Runs of equal lengths at least this long are written as one frames line.
constexpr std::size_t runWorthALine = 8;
// A flush cuts a run of equal lengths in two: 10000 equal frames with nothing between them become
// frames lines of 4096, 4096 and 1808.
constexpr std::size_t framesHeldBack = 4096;
// Keys and positions a file may hold: anything larger is damage, not a screen.
constexpr float largestCoordinate = 1e6f;
constexpr int largestSide = 16384;

// Nine significant digits are enough for a float to be read back as the very same value, so a
// replay gets the position that was recorded.
std::string printFloat(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Sources are single words in the file; the game never reads them, it only pairs a release
// with its press, which a consistent spelling keeps.
std::string sourceWord(const std::string& source) {
    // The parser refuses an empty source and splits the line at its first space, so an empty one
    // becomes "-" and "pad one" becomes "pad_one".
    std::string word = source.empty() ? "-" : source;
    for (char& c : word)
        if (c == ' ') c = '_';
    return word;
}

const char* onOff(bool b) { return b ? "1" : "0"; }

// Succeeds only when the digits fill the whole text: "12a" fails because the conversion stops at
// the a, and a number too large for 64 bits fails through ec. After a failure out may already have
// been changed, so callers must not use it.
bool parseUnsigned(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Takes a leading minus but no plus and no spaces; like parseUnsigned it demands that the whole
// text is used.
bool parseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// strtod also reads "inf" and "nan", and gives infinity for a number too large; isfinite refuses
// all of these, so the range checks of the callers see only ordinary numbers.
bool parseFloat(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// A line split at its first space: the word and the rest.
std::pair<std::string, std::string> split(const std::string& line) {
    // Only the first space counts, so the rest keeps its own spaces; the JSON of a result line
    // comes through untouched. A line without a space gives an empty rest.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

// Splits at any whitespace and never yields an empty word, so callers check the number of words to
// find a missing or extra value.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Reads one text once: run() moves the finished recording out. Each reading step returns false on
// failure, after fail() has stored the reason, so callers pass the false straight up and the first
// fault is the one reported.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    std::optional<Recording> run(std::string* error) {
        if (!parse()) {
            if (error) *error = why_;
            return std::nullopt;
        }
        return std::move(rec_);
    }

private:
    // Returns false so that a check can end with "return fail(...)". A line_ of 0 drops the "line
    // N" prefix, which callers use for faults of the file as a whole.
    bool fail(std::string why) {
        why_ = line_ > 0 ? "line " + std::to_string(line_) + ": " + why : why;
        return false;
    }

    // Gives the line without its newline and moves on to the next one. False means the text is
    // used up; a cut last line still returns true, so callers must look at unterminated_ as well.
    bool nextLine(std::string& out) {
        if (pos_ >= text_.size()) return false;
        const std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string::npos) {
            // The last line of a whole file ends with a newline: without one it was cut.
            out = text_.substr(pos_);
            pos_ = text_.size();
            unterminated_ = true;
        } else {
            out = text_.substr(pos_, nl - pos_);
            pos_ = nl + 1;
        }
        ++line_;
        return true;
    }

    bool parse() {
        std::string line;
        if (!nextLine(line) || !line.starts_with(magic)) {
            line_ = 0;
            return fail("not a hoofbeat recording");
        }
        {
            // The prefix test above lets through a first word that merely begins like the magic;
            // here the word must match exactly and be followed by one number.
            const auto w = words(line);
            int format = 0;
            if (w.size() != 2 || w[0] != magic || !parseInt(w[1], format)) {
                line_ = 0;
                return fail("not a hoofbeat recording");
            }
            // Settled before the other lines are read, because the format decides whether a day
            // line is expected and whether run lines are understood.
            if (format < oldestRecordingFormat || format > recordingFormat) {
                line_ = 0;
                return fail("made in recording format " + escapedText(w[1]) +
                            "; this hoofbeat reads formats " + std::to_string(oldestRecordingFormat) +
                            " to " + std::to_string(recordingFormat));
            }
            rec_.header.format = format;
        }
        if (!header()) return false;
        return body();
    }

    bool header() {
        RecordingHeader& h = rec_.header;
        // Every header line comes once, in this order; settings lines may follow in any number.
        // Format 1 had no day.
        static constexpr const char* order[] = {
            "program",         "mode",       "seed",       "day", "window", "signed-in",
            "sign-in-outcome", "ad-outcome", "ad-seconds", "ads"};
        std::string line;
        // A line without its newline is refused even if its value would parse: a seed of 1234 cut
        // to 12 is still a number, but the wrong one.
        for (const char* key : order) {
            if (h.format == 1 && std::string_view(key) == "day") continue;
            if (!nextLine(line) || unterminated_)
                return fail(std::string("cut short: no whole ") + key + " line");
            auto [word, rest] = split(line);
            if (word != key)
                return fail(std::string("expected the ") + key + " line, not " + quotedText(word));
            if (!headerValue(word, rest, h)) return false;
        }
        while (true) {
            // The settings have no end mark, so the loop reads one line too far. The first line
            // with another word is given back by restoring both the position and the line number,
            // and body() reads it again.
            const std::size_t before = pos_;
            const int lineBefore = line_;
            if (!nextLine(line)) return fail("cut short: no body");
            if (unterminated_) return fail("cut short: the last line is incomplete");
            auto [word, rest] = split(line);
            if (word != "setting") {
                pos_ = before;
                line_ = lineBefore;
                return true;
            }
            const auto w = words(rest);
            int value = 0;
            if (w.size() != 2 || !parseInt(w[1], value)) return fail("a setting is a key and a whole number");
            h.settings.emplace_back(w[0], value);
        }
    }

    // header() has already matched the key against its list, so this only checks and stores the
    // value. A value is stored only after its check, apart from the seed and the day, which are
    // parsed straight into the header.
    bool headerValue(const std::string& key, const std::string& value, RecordingHeader& h) {
        if (key == "program") {
            if (value != programVersion())
                return fail("made by hoofbeat " + escapedText(value) + "; this is hoofbeat " +
                            programVersion() + ", and a replay needs the version that recorded it");
            h.program = value;
        } else if (key == "mode") {
            if (value != "window" && value != "headless" && value != "screenshot")
                return fail("unknown mode " + quotedText(value));
            h.mode = value;
        } else if (key == "seed") {
            if (!parseUnsigned(value, h.seed)) return fail("the seed is not a whole number");
        } else if (key == "day") {
            // "-" where the launch did not know its day.
            h.day = value == "-" ? 0 : parseDate(value);
            // parseDate's 0 is taken as a failure, but "-" stores 0 as well, so the text has to be
            // looked at again to tell the two apart.
            if (h.day == 0 && value != "-") return fail("the day is not a date YYYY-MM-DD");
        } else if (key == "window") {
            // "800x600" splits at its first x into 800 and 600. "800x600x2" is refused, since
            // parseInt must use up all of "600x2".
            const std::size_t x = value.find('x');
            int w = 0, hgt = 0;
            if (x == std::string::npos || !parseInt(value.substr(0, x), w) ||
                !parseInt(value.substr(x + 1), hgt) || w < 1 || hgt < 1 || w > largestSide ||
                hgt > largestSide)
                return fail("the window size is not WxH");
            h.window = {w, hgt};
        } else if (key == "signed-in") {
            if (value != "0" && value != "1") return fail("signed-in is 0 or 1");
            h.services.startSignedIn = value == "1";
        } else if (key == "sign-in-outcome") {
            auto o = platform::parseSignInOutcome(value);
            if (!o) return fail("unknown sign-in outcome " + quotedText(value));
            h.services.signInOutcome = *o;
        } else if (key == "ad-outcome") {
            auto o = platform::parseShowResult(value);
            if (!o) return fail("unknown video outcome " + quotedText(value));
            h.ads.outcome = *o;
        } else if (key == "ad-seconds") {
            double s = 0;
            // At most an hour; parseFloat has already refused infinities and NaN, which a
            // comparison alone could let through.
            if (!parseFloat(value, s) || s < 0 || s > 3600)
                return fail("ad-seconds is not a number of seconds");
            h.ads.videoSeconds = static_cast<float>(s);
        } else if (key == "ads") {
            if (value != "0" && value != "1") return fail("ads is 0 or 1");
            h.ads.supported = value == "1";
        }
        return true;
    }

    // Takes a signed length because a delta can lead below zero: after a frame of 10 units the
    // character '!' means -37, which is refused here before it could wrap into a huge unsigned
    // length. An accepted length becomes the base of the next delta.
    bool frameLength(std::int64_t units) {
        if (units < 0 || units > longestFrameUnits)
            return fail("a frame length of " + std::to_string(units) + " units is out of range");
        if (rec_.frames.size() >= mostRecordedFrames)
            return fail("more frames than a recording holds (" + std::to_string(mostRecordedFrames) + ")");
        if (!addGameTime(static_cast<std::uint64_t>(units), 1)) return false;
        rec_.frames.push_back(static_cast<std::uint32_t>(units));
        last_ = static_cast<std::uint32_t>(units);
        return true;
    }

    // Count frames of this length against the game time a file may hold.
    bool addGameTime(std::uint64_t units, std::uint64_t count) {
        // Dividing the room left avoids a product that could overflow: with 10 units left and
        // frames of 3, 10 / 3 allows a count of 3 and refuses 4. The subtraction cannot wrap, as
        // gameUnits_ never passes the limit. Frames of zero units skip the division and add no
        // time.
        if (units > 0 && count > (mostRecordedUnits - gameUnits_) / units)
            return fail("more game time than a recording holds (" +
                        std::to_string(mostRecordedUnits / frameUnitsPerSecond / 3600) + " hours)");
        gameUnits_ += units * count;
        return true;
    }

    // "down", "up" or "tap": a source and one or more names, separated by commas.
    bool keys(const std::string& word, const std::string& rest) {
        // The source ends at the first space and the remainder is the list of names.
        const auto [source, list] = split(rest);
        if (source.empty() || list.empty()) return fail("a key line is a source and a name");
        if (source.find('|') != std::string::npos) return fail("a source cannot hold '|'");
        std::vector<std::string> names;
        // Each pass takes the name up to the next comma and checks it at once; the pass that finds
        // no comma takes the remainder and ends the loop.
        for (std::size_t from = 0;;) {
            const std::size_t comma = list.find(',', from);
            names.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (!Input::knownKey(names.back()))
                return fail("no key or button is named " + quotedText(names.back()));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        // A plain name for it: a lambda may not capture a structured binding before Clang 16 (the
        // browser build's compiler).
        const std::string& origin = source;
        const auto add = [&](Input::EventKind kind) {
            for (const std::string& name : names) {
                Happening h;
                // The number of frames read so far is the index of the frame that comes next, so a
                // happening belongs before that frame. The other lines of the body are stamped the
                // same way.
                h.frame = rec_.frames.size();
                h.event = {kind, origin, name};
                rec_.happenings.push_back(h);
            }
        };
        // A tap passes both tests. Its presses all come before its releases: "tap k a,b" gives
        // down a, down b, up a, up b, the order in which RecordingWriter::key gathered them.
        if (word != "up") add(Input::EventKind::Down);
        if (word != "down") add(Input::EventKind::Up);
        return true;
    }

    // Only an end line leads to success; running out of lines is a failure, however good the lines
    // before were.
    bool body() {
        std::string line;
        while (nextLine(line)) {
            if (unterminated_) return fail("cut short: the last line is incomplete");
            auto [word, rest] = split(line);
            // Cleared on each line and set again only by a run line or by a setting that follows
            // one. A setting anywhere else in the body therefore falls through to the unknown-line
            // refusal.
            const bool afterRun = std::exchange(runOpen_, false);
            if (word == "frames") {
                const auto w = words(rest);
                std::uint64_t units = 0, count = 1;
                // A missing count leaves the default of 1, while a written 0 is refused.
                if (w.empty() || w.size() > 2 || !parseUnsigned(w[0], units) ||
                    (w.size() == 2 && (!parseUnsigned(w[1], count) || count == 0)))
                    return fail("a frames line is a length in units and a count");
                // frameLength cannot succeed here; it is called for its out-of-range message. A
                // length too large for the signed type turns negative and is refused too.
                if (units > longestFrameUnits) return frameLength(static_cast<std::int64_t>(units));
                // A count is checked against the memory it would take before anything is made, and
                // room grows by doubling only up to the most a file may hold.
                if (count > mostRecordedFrames - rec_.frames.size())
                    return fail("more frames than a recording holds (" + std::to_string(mostRecordedFrames) +
                                ")");
                if (!addGameTime(units, count)) return false;
                // With 1000 frames held, no spare room and 500 to add, this reserves 2000, so many
                // short frames lines do not each cause a reallocation.
                if (rec_.frames.size() + count > rec_.frames.capacity())
                    rec_.frames.reserve(std::min<std::uint64_t>(
                        mostRecordedFrames,
                        std::max<std::uint64_t>(2 * rec_.frames.size(), rec_.frames.size() + count)));
                rec_.frames.insert(rec_.frames.end(), count, static_cast<std::uint32_t>(units));
                last_ = static_cast<std::uint32_t>(units);
                haveFrame_ = true;
            } else if (word == "deltas") {
                // A difference needs a length to start from; the writer meets this by writing the
                // first frame as a frames line.
                if (!haveFrame_) return fail("a deltas line needs a frame before it");
                if (rest.empty()) return fail("an empty deltas line");
                for (char c : rest) {
                    if (c < '!' || c > '~') return fail("a deltas line holds only the characters ! to ~");
                    // After a frame of 1000 units, "PSN" has the codes 80, 83 and 78, so the
                    // differences are 0, +3 and -2 and the frames are 1000, 1003 and 1001.
                    if (!frameLength(std::int64_t(last_) + (c - deltaZero))) return false;
                }
            } else if (word == "down" || word == "up" || word == "tap") {
                if (!keys(word, rest)) return false;
            } else if (word == "press") {
                const auto w = words(rest);
                double x = 0, y = 0;
                if (w.size() != 2 || !parseFloat(w[0], x) || !parseFloat(w[1], y) ||
                    std::fabs(x) > largestCoordinate || std::fabs(y) > largestCoordinate)
                    return fail("a press is two numbers, x and y in window pixels");
                Happening h;
                h.frame = rec_.frames.size();
                h.event = {Input::EventKind::Pointer, "replay", {}, platform::Vec2(float(x), float(y))};
                rec_.happenings.push_back(h);
            } else if (word == "focus") {
                if (rest != "0" && rest != "1") return fail("focus is 0 or 1");
                Happening h;
                h.frame = rec_.frames.size();
                h.event = {Input::EventKind::Focus, "replay", {}, platform::Vec2(0.0f), rest == "1"};
                rec_.happenings.push_back(h);
            } else if (word == "size") {
                const auto w = words(rest);
                double x = 0, y = 0;
                if (w.size() != 2 || !parseFloat(w[0], x) || !parseFloat(w[1], y) || x < 1 || y < 1 ||
                    x > largestSide || y > largestSide)
                    return fail("a size is a width and a height in pixels");
                Happening h;
                h.frame = rec_.frames.size();
                h.kind = Happening::Kind::Size;
                h.size = platform::Vec2(float(x), float(y));
                rec_.happenings.push_back(h);
            } else if (word == "run" && rec_.header.format >= 2) {
                // In a format 1 file the word run is not accepted and ends up as an unknown line.
                const auto w = words(rest);
                std::uint64_t seed = 0;
                if (w.size() != 3 || !parseUnsigned(w[0], seed) || w[1] != "signed-in" ||
                    (w[2] != "0" && w[2] != "1"))
                    return fail("a run line is a seed and signed-in 0 or 1");
                Happening h;
                h.frame = rec_.frames.size();
                h.kind = Happening::Kind::Run;
                h.runSeed = seed;
                h.signedIn = w[2] == "1";
                rec_.happenings.push_back(std::move(h));
                runOpen_ = true;
            } else if (word == "setting" && afterRun) {
                // The settings a run found follow its run line, before anything else.
                const auto w = words(rest);
                int value = 0;
                if (w.size() != 2 || !parseInt(w[1], value))
                    return fail("a setting is a key and a whole number");
                // The last happening is sure to be the run itself: afterRun holds only if nothing
                // but its settings came since the run line.
                rec_.happenings.back().settings.emplace_back(w[0], value);
                runOpen_ = true;
            } else if (word == "result") {
                // Parsing is only a check. The text is kept as it stood, so it can be written
                // again character for character.
                if (const auto result = parseJsonLine(rest); !result || !result->is_object())
                    return fail("the result is the run's JSON line");
                rec_.result = rest;
            } else if (word == "end") {
                std::uint64_t count = 0;
                if (!parseUnsigned(rest, count)) return fail("the end line is not a count of frames");
                // Frames lost or added in the middle of the file leave each line well formed; this
                // count is what gives them away.
                if (count != rec_.frames.size())
                    return fail("cut short or damaged: the end says " + escapedText(rest) +
                                " frames, the file holds " + std::to_string(rec_.frames.size()));
                if (pos_ < text_.size()) {
                    // Steps on so that the message names the line after the end line.
                    ++line_;
                    return fail("more after the end");
                }
                return true;
            } else {
                return fail("unknown line " + quotedText(word));
            }
        }
        // A missing end belongs to no line, so the message goes without a number.
        line_ = 0;
        return fail("cut short: the recording has no end (the session did not finish)");
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 0;
    bool unterminated_ = false;
    bool haveFrame_ = false;
    bool runOpen_ = false;  // the line before was a run line or one of its settings
    // Length of the latest frame read. It carries over from line to line, also across keys and
    // other happenings between two frame lines.
    std::uint32_t last_ = 0;
    std::uint64_t gameUnits_ = 0;
    std::string why_;
    Recording rec_;
};

std::string tooLarge() {
    return "not a hoofbeat recording (larger than " + std::to_string(largestRecordingBytes >> 20) +
           " MB, the most a recording may be)";
}

}  // namespace

// Turns a measured frame time into whole units, pulled to the display's steady beat so that jitter
// does not show. What the rounding adds or drops is carried into the next call, so the game's time
// does not drift from real time. The first call has no earlier frame to measure from and returns
// the fixed headless length.
std::uint32_t RealFrameClock::next(double realSeconds) {
    constexpr std::uint32_t longest = longestFrameUnits;
    // Half a millisecond: the wake-up jitter of a loop paced by the display.
    constexpr double steady = frameUnitsPerSecond / 2000.0;
    // The beat is learnt from frames near it; this many frames off it in a row set a new one.
    constexpr double nearBeat = frameUnitsPerSecond / 600.0;
    constexpr int offBeatForNewBeat = 30;
    if (first_) {
        first_ = false;
        return headlessFrameUnits;
    }
    // A negative time counts as zero.
    const double raw = std::max(realSeconds, 0.0) * frameUnitsPerSecond;
    // The beat is learnt from raw, the measured length alone, while the length handed out comes
    // from exact, which includes the carried rest.
    const double exact = raw + carried_;
    if (exact >= longest) {
        // A stall (a dragged window, a debugger): the game skips what it cannot catch up with.
        carried_ = 0;
        return longest;
    }
    // The counter is raised inside the condition, and only for a frame off the beat, so the order
    // of the tests matters. On the 30th such frame in a row its own length becomes the beat; a
    // single frame near the beat sets the count back to 0.
    if (beat_ <= 0 || (std::fabs(raw - beat_) > nearBeat && ++offBeat_ >= offBeatForNewBeat)) {
        beat_ = raw;
        beatUnits_ = std::round(raw);
        offBeat_ = 0;
    } else if (std::fabs(raw - beat_) <= nearBeat) {
        // A slow average: a frame 3 units too long moves the beat by just 0.01.
        beat_ += (raw - beat_) / 300;
        offBeat_ = 0;
    }
    // The whole-unit beat follows the learnt one only once it has clearly moved, so that the
    // learnt beat's own wobble never shows.
    if (std::fabs(beat_ - beatUnits_) > 0.75) beatUnits_ = std::round(beat_);
    // The 0.75 above is wider than the half unit at which rounding flips. From 500, a learnt beat
    // of 500.6 changes nothing, and one of 500.8 makes it 501.
    const double beat = beatUnits_;
    // Suppose half a millisecond is 5 units and the beat 500. A frame of 502.4 gives 500 and
    // carries 2.4; a next one of 498 makes 500.4, gives 500 again and carries 0.4. Further off
    // than 5 units, the length is just rounded.
    const double units = std::fabs(exact - beat) <= steady ? beat : std::round(exact);
    carried_ = exact - units;
    return static_cast<std::uint32_t>(units);
}

// The seconds are derived from the whole units alone, so equal units give equal seconds in the
// recorded session and in its replay.
float frameSeconds(std::uint32_t units) {
    return static_cast<float>(units) / static_cast<float>(frameUnitsPerSecond);
}

// The size is checked before any parsing. On refusal the result is empty and error, if given,
// holds the reason.
std::optional<Recording> parseRecording(const std::string& text, std::string* error) {
    if (text.size() > largestRecordingBytes) {
        if (error) *error = tooLarge();
        return std::nullopt;
    }
    return Parser(text).run(error);
}

std::optional<Recording> readRecording(const std::filesystem::path& file, std::string* error) {
    const auto refuse = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Not blocking: a FIFO would otherwise wait for a writer that may never come. A terminal
    // does not become this process's.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(std::string("cannot open it: ") + std::strerror(errno));
    // Closes the descriptor on every return from here on. The messages with strerror are built
    // before this runs, so close cannot disturb the errno they report.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(std::string("cannot read it: ") + std::strerror(errno));
    // A device, a FIFO or a socket can give bytes without end, or none until someone writes.
    if (!S_ISREG(st.st_mode)) return refuse("not a hoofbeat recording (not a regular file)");
    if (static_cast<std::uint64_t>(st.st_size) > largestRecordingBytes) return refuse(tooLarge());
    // The size said is not trusted: a file that grows while it is read is still read only so far.
    std::string text;
    // The spare byte lets the end be found without growing: for a file of 100 bytes the first read
    // can fill 100 of 101, and the next one returns 0. It also keeps the buffer from being empty,
    // which doubling could never enlarge.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    while (true) {
        // The buffer grows to at most one byte over the limit. Once that many bytes are filled,
        // the file is known to be too large.
        if (have == text.size()) {
            if (text.size() > largestRecordingBytes) return refuse(tooLarge());
            text.resize(std::min<std::uint64_t>(largestRecordingBytes + 1, 2 * text.size()));
        }
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        // A signal that interrupts the read is no error; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::string("cannot read it: ") + std::strerror(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    return parseRecording(text, error);
}

// The lines must stand in the order that Parser::header expects. The format written is the current
// one, whatever h.format says, and a day of 0 is written as "-".
void RecordingWriter::header(const RecordingHeader& h) {
    *out_ << magic << ' ' << recordingFormat << '\n';
    *out_ << "program " << h.program << '\n';
    *out_ << "mode " << h.mode << '\n';
    *out_ << "seed " << h.seed << '\n';
    *out_ << "day " << (h.day ? dateText(h.day) : std::string("-")) << '\n';
    *out_ << "window " << h.window.first << 'x' << h.window.second << '\n';
    *out_ << "signed-in " << onOff(h.services.startSignedIn) << '\n';
    *out_ << "sign-in-outcome " << platform::toString(h.services.signInOutcome) << '\n';
    *out_ << "ad-outcome " << platform::toString(h.ads.outcome) << '\n';
    *out_ << "ad-seconds " << printFloat(h.ads.videoSeconds) << '\n';
    *out_ << "ads " << onOff(h.ads.supported) << '\n';
    for (const auto& [key, value] : h.settings) *out_ << "setting " << key << ' ' << value << '\n';
}

// Replaces a file that already exists. The header is flushed at once, so it reaches the file even
// if the session ends early. On failure out_ is left as it was.
bool RecordingWriter::open(const std::filesystem::path& file, const RecordingHeader& h, std::string* error) {
    file_ = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!*file_) {
        file_.reset();
        if (error) *error = "cannot write the recording " + file.string();
        return false;
    }
    out_ = file_.get();
    header(h);
    out_->flush();
    return true;
}

// The limit is not applied to the header here; frame() checks the size as the recording grows.
void RecordingWriter::openInMemory(const RecordingHeader& h, std::size_t limit) {
    memory_ = std::make_unique<std::ostringstream>();
    limit_ = limit;
    out_ = memory_.get();
    header(h);
}

// Once this is true text() is empty, finish() returns false, and further happenings and frames are
// ignored.
bool RecordingWriter::overflowed() const { return overflowed_; }

// The memory outlives finish(), so the whole text can be fetched after it. A writer to a file
// gives an empty string.
std::string RecordingWriter::text() const { return memory_ ? memory_->str() : std::string(); }

// Frames held back are older than this happening, so they are written first. Since frame() in turn
// writes the open keys first, held keys and held frames never wait at the same time, and the file
// keeps the order of events.
void RecordingWriter::happening(const Happening& h) {
    if (!out_) return;
    flushFrames();
    if (h.kind == Happening::Kind::Input &&
        (h.event.kind == Input::EventKind::Down || h.event.kind == Input::EventKind::Up)) {
        key(h.event);
        return;
    }
    // Any other happening ends the open key line, which came before it.
    writeKeys();
    if (h.kind == Happening::Kind::Size) {
        *out_ << "size " << printFloat(h.size.x) << ' ' << printFloat(h.size.y) << '\n';
        return;
    }
    if (h.kind == Happening::Kind::Run) {
        *out_ << "run " << h.runSeed << " signed-in " << onOff(h.signedIn) << '\n';
        for (const auto& [key, value] : h.settings) *out_ << "setting " << key << ' ' << value << '\n';
        return;
    }
    const platform::Input::Event& e = h.event;
    if (e.kind == Input::EventKind::Pointer)
        *out_ << "press " << printFloat(e.position.x) << ' ' << printFloat(e.position.y) << '\n';
    else
        *out_ << "focus " << onOff(e.flag) << '\n';
}

// One key sends its keyboard name and the button it stands for at once, and an injected tap
// goes down and up in one frame: such runs of one source's events share a line.
void RecordingWriter::key(const platform::Input::Event& e) {
    // Down a, down b, up a, up b gather into names a,b and ups a,b and become one tap line. If
    // down c comes after up a instead, the line is written as down a,b and up a, and c opens a new
    // one.
    KeyLine& k = keys_;
    if (k.open && k.source == e.source) {
        // No name may join once a release is noted: the parser plays all the names before the ups,
        // so a later press would move ahead of that release.
        if (e.kind == k.kind && k.ups.empty()) {
            k.names.push_back(e.name);
            return;
        }
        // Releases are accepted only in the order of the presses, because a tap line lists its
        // names once and the parser uses that order for both.
        if (k.kind == Input::EventKind::Down && e.kind == Input::EventKind::Up &&
            k.ups.size() < k.names.size() && e.name == k.names[k.ups.size()]) {
            k.ups.push_back(e.name);
            return;
        }
    }
    writeKeys();
    k.open = true;
    k.kind = e.kind;
    k.source = e.source;
    k.names = {e.name};
    k.ups.clear();
}

void RecordingWriter::writeKeys() {
    KeyLine& k = keys_;
    if (!k.open) return;
    const auto names = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& n : list) joined += (joined.empty() ? "" : ",") + n;
        return joined;
    };
    const std::string word = sourceWord(k.source);
    // The kind has to be tested as well, since a line of releases keeps its names in names and
    // leaves ups empty.
    if (k.kind == Input::EventKind::Down && k.ups.size() == k.names.size()) {
        *out_ << "tap " << word << ' ' << names(k.names) << '\n';
    } else {
        *out_ << (k.kind == Input::EventKind::Down ? "down " : "up ") << word << ' ' << names(k.names)
              << '\n';
        if (!k.ups.empty()) *out_ << "up " << word << ' ' << names(k.ups) << '\n';
    }
    // Clearing the flag is enough; key() sets the other fields anew before they are used again.
    k.open = false;
}

// Happenings passed in before this call belong to this frame, so their keys are written before it
// is held back.
void RecordingWriter::frame(std::uint32_t units) {
    if (!out_) return;
    writeKeys();
    pending_.push_back(units);
    ++frames_;
    // Frames held back are not yet in the stream, so the size check below counts them only after a
    // flush.
    if (pending_.size() >= framesHeldBack) flushFrames();
    // Bounded in memory: a run too long to keep stops being written.
    if (memory_ && static_cast<std::size_t>(memory_->tellp()) > limit_) {
        out_ = nullptr;
        overflowed_ = true;
        memory_->str({});
    }
}

// Writes the held frames in the fewest kinds of line the parser needs: long equal runs as a length
// and a count, the others as deltas. last_ and wroteFrame_ outlast the call, so a deltas line can
// go on from a frame written in an earlier flush.
void RecordingWriter::flushFrames() {
    const std::vector<std::uint32_t>& p = pending_;
    const std::size_t n = p.size();
    if (n == 0) return;
    // How many equal lengths start at each frame.
    std::vector<std::size_t> run(n, 1);
    // Goes backwards so that each entry builds on the one after it: lengths 5, 5, 5, 7 give 3, 2,
    // 1, 1.
    for (std::size_t k = n - 1; k-- > 0;)
        if (p[k] == p[k + 1]) run[k] = run[k + 1] + 1;
    std::size_t i = 0;
    while (i < n) {
        if (run[i] >= runWorthALine || !wroteFrame_) {
            // The first frame of all comes here even without a long run and is then written alone:
            // 5, 5, 5 becomes "frames 5" and "deltas PP".
            const std::size_t count = run[i] >= runWorthALine ? run[i] : 1;
            *out_ << "frames " << p[i];
            if (count > 1) *out_ << ' ' << count;
            *out_ << '\n';
            last_ = p[i];
            wroteFrame_ = true;
            i += count;
            continue;
        }
        std::string deltas;
        std::uint32_t prev = last_;
        std::size_t k = i;
        // Stops at a full line, or where a long run starts, since the outer loop writes that more
        // briefly as a frames line. A step too large for one character ends the line in the loop.
        while (k < n && deltas.size() < deltasPerLine && run[k] < runWorthALine) {
            const std::int64_t d = std::int64_t(p[k]) - std::int64_t(prev);
            if (d < deltaLeast || d > deltaMost) break;
            deltas += static_cast<char>(deltaZero + d);
            prev = p[k];
            ++k;
        }
        // Only a first step beyond -47 to +46 leaves this empty. The frame is then written in
        // full, which also makes sure that the loop moves on.
        if (deltas.empty()) {
            *out_ << "frames " << p[i] << '\n';
            last_ = p[i];
            ++i;
            continue;
        }
        *out_ << "deltas " << deltas << '\n';
        last_ = prev;
        i = k;
    }
    pending_.clear();
}

// Writes what is still held, then the result, if there is one, and the end line that marks the
// recording as whole. It returns false when nothing is open, which includes a second call and a
// writer that overflowed.
bool RecordingWriter::finish(const std::string& result) {
    if (!out_) return false;
    writeKeys();
    flushFrames();
    if (!result.empty()) *out_ << "result " << result << '\n';
    *out_ << "end " << frames_ << '\n';
    // Flushed before the state is looked at, so that a write failing only now still counts.
    out_->flush();
    const bool ok = static_cast<bool>(*out_);
    if (file_) file_->close();
    out_ = nullptr;
    return ok;
}

// Drops the field for real time, which can differ between a run and its replay. Text that is not a
// JSON object comes back unchanged; an object comes back reprinted.
std::string withoutWallTime(const std::string& jsonLine) {
    std::optional<Json> document = parseJsonLine(jsonLine);
    if (!document || !document->is_object()) return jsonLine;
    document->erase("wall_seconds");
    // The parameter has the same name as the function and hides it, hence the qualified call.
    return hoofbeat::jsonLine(*document);
}

// Works like withoutWallTime, but drops each of the launchWideKeys, leaving what concerns the run
// itself.
std::string runResultOf(const std::string& jsonLine) {
    std::optional<Json> document = parseJsonLine(jsonLine);
    if (!document || !document->is_object()) return jsonLine;
    for (const char* key : launchWideKeys) document->erase(key);
    return hoofbeat::jsonLine(*document);
}

}  // namespace hoofbeat

namespace hoofbeat {

// A recording without run lines, as in format 1, counts as one run; runOf agrees and returns the
// whole of it for index 0.
std::size_t runsIn(const Recording& recording) {
    std::size_t runs = 0;
    for (const Happening& h : recording.happenings) runs += h.kind == Happening::Kind::Run;
    return std::max<std::size_t>(runs, 1);
}

// Builds a recording that starts at the chosen run, with the seed, sign-in state and settings from
// its run line in place of the header's. An index past the last run gives nothing.
std::optional<Recording> runOf(const Recording& recording, std::size_t index) {
    const auto& list = recording.happenings;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == Happening::Kind::Run) starts.push_back(i);
    if (starts.empty()) {
        if (index > 0) return std::nullopt;
        return recording;
    }
    if (index >= starts.size()) return std::nullopt;
    const Happening& start = list[starts[index]];
    const bool last = index + 1 == starts.size();
    // A run is its frames, from the one it loaded in up to the next run's: the inputs of its
    // first frame reach it even when they came before the load (a posted callback can ask for
    // one in the frame's input stage).
    const std::uint64_t from = start.frame;
    // With runs starting at frames 0 and 300 of 500, the first takes frames 0 to 299 and the
    // second 300 to 499.
    const std::uint64_t to = last ? recording.frames.size() : list[starts[index + 1]].frame;

    Recording run;
    run.header = recording.header;
    run.header.format = recordingFormat;
    run.header.seed = start.runSeed;
    run.header.services.startSignedIn = start.signedIn;
    run.header.settings = start.settings;
    run.frames.assign(recording.frames.begin() + static_cast<std::ptrdiff_t>(from),
                      recording.frames.begin() + static_cast<std::ptrdiff_t>(to));
    std::size_t first = starts[index];
    while (first > 0 && list[first - 1].frame == from) --first;
    // The screen size the run began on, which a size line before it set.
    for (std::size_t i = first; i-- > 0;)
        if (list[i].kind == Happening::Kind::Size) {
            // The search goes backwards, so the nearest earlier size wins. It goes in at frame 0,
            // ahead of the run's own happenings; a size within the first frame is copied by the
            // loop below instead.
            Happening size = list[i];
            size.frame = 0;
            run.happenings.push_back(size);
            break;
        }
    // The last run also keeps happenings stamped with the frame count itself, which came after the
    // final frame. For an earlier run that stamp is the next run's first frame and is left out.
    for (std::size_t i = first; i < list.size() && list[i].frame < to + (last ? 1 : 0); ++i) {
        Happening h = list[i];
        // Counted from the run's own start: frame 310 of a run that began at 300 becomes 10.
        h.frame -= from;
        run.happenings.push_back(std::move(h));
    }
    if (last) run.result = recording.result;
    return run;
}

// The reverse of parseRecording, through the same writer that records a session. The happenings
// must be sorted by frame: one that is out of order would stop the cursor, and neither it nor
// those after it would be written. If the text outgrows the limit, the result is empty.
std::string recordingText(const Recording& recording) {
    RecordingWriter writer;
    writer.openInMemory(recording.header, largestRecordingBytes);
    std::size_t next = 0;
    const auto& list = recording.happenings;
    // Goes one step past the last frame to write the happenings that came after it.
    for (std::uint64_t f = 0; f <= recording.frames.size(); ++f) {
        for (; next < list.size() && list[next].frame == f; ++next) writer.happening(list[next]);
        if (f < recording.frames.size()) writer.frame(recording.frames[f]);
    }
    writer.finish(recording.result);
    return writer.text();
}

}  // namespace hoofbeat
