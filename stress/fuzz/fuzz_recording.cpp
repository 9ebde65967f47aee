// Recordings as --replay reads them: any bytes are refused with a reason or read; a recording
// that was read, written out again, reads back as the same run, and writing that copy gives the
// same file.
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_target.hpp"
#include "program/recording.hpp"

namespace {

using hoofbeat::Happening;
using hoofbeat::Recording;

// The file a recorder writes for this run.
std::string written(const Recording& rec) {
    // The path is the same on each call, so one copy has to be in a string before the next is
    // written.
    const auto file = stress::scratchDir() / "copy.rec";
    hoofbeat::RecordingWriter writer;
    std::string error;
    stress::fuzzCheck(writer.open(file, rec.header, &error), "cannot write the copy: " + error);
    std::size_t next = 0;
    // Goes one pass beyond the last frame, because a happening may stand at a frame number equal
    // to the frame count. With 3 frames the passes are 0 to 3, and pass 3 writes happenings only.
    for (std::size_t frame = 0; frame <= rec.frames.size(); ++frame) {
        // Happenings go in ahead of the frame they share a number with. The index only moves
        // forward, so the list must be sorted by frame: one out of order would stop it for good
        // and leave the rest unwritten.
        for (; next < rec.happenings.size() && rec.happenings[next].frame == frame; ++next)
            writer.happening(rec.happenings[next]);
        if (frame < rec.frames.size()) writer.frame(rec.frames[frame]);
    }
    stress::fuzzCheck(writer.finish(rec.result), "the copy was not written in full");
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Compares just the fields that belong to the kind; whatever is neither a size nor a run counts as
// an input event.
bool sameHappening(const Happening& a, const Happening& b) {
    if (a.frame != b.frame || a.kind != b.kind) return false;
    if (a.kind == Happening::Kind::Size) return a.size == b.size;
    if (a.kind == Happening::Kind::Run)
        return a.runSeed == b.runSeed && a.signedIn == b.signedIn && a.settings == b.settings;
    return a.event.kind == b.event.kind && a.event.source == b.event.source && a.event.name == b.event.name &&
           a.event.position == b.event.position && a.event.flag == b.event.flag;
}

}  // namespace

// Parses the input to rec, writes that as copy, parses it to again, writes copy2 and parses it to
// third; each stage is held against an earlier one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto rec = hoofbeat::parseRecording(text, &error);
    if (!rec) {
        stress::fuzzCheck(!error.empty(), "a refused recording was given no reason");
        return 0;
    }
    // Equal frames are fine, since several happenings may share one; going backwards is not.
    std::uint64_t last = 0;
    for (const Happening& h : rec->happenings) {
        stress::fuzzCheck(h.frame >= last && h.frame <= rec->frames.size(), "a happening out of frame order");
        last = h.frame;
    }
    for (std::uint32_t units : rec->frames)
        stress::fuzzCheck(units <= hoofbeat::longestFrameUnits, "a frame longer than a file may hold");

    const std::string copy = written(*rec);
    const auto again = hoofbeat::parseRecording(copy, &error);
    stress::fuzzCheck(again.has_value(), "a written recording does not read back: " + error);
    stress::fuzzCheck(again->frames == rec->frames, "a written recording reads back other frame lengths");
    stress::fuzzCheck(again->result == rec->result && again->header.settings == rec->header.settings &&
                          again->header.seed == rec->header.seed && again->header.day == rec->header.day,
                      "a written recording reads back another header or result");
    // The loop below indexes both lists with one counter, so their lengths must agree first.
    stress::fuzzCheck(again->happenings.size() == rec->happenings.size(),
                      "a written recording reads back another number of inputs");
    // The copy spells sources as single words; from there on every copy is the same file.
    const std::string copy2 = written(*again);
    stress::fuzzCheck(copy2 == copy, "writing a recording read back gives another file");
    // Only frame and kind are held against the first reading, as a source may be spelled
    // differently there; whole happenings are compared between the later two readings.
    for (std::size_t i = 0; i < again->happenings.size(); ++i)
        stress::fuzzCheck(again->happenings[i].frame == rec->happenings[i].frame &&
                              again->happenings[i].event.kind == rec->happenings[i].event.kind,
                          "a written recording reads back inputs at other frames");
    const auto third = hoofbeat::parseRecording(copy2, &error);
    for (std::size_t i = 0; third && i < third->happenings.size(); ++i)
        stress::fuzzCheck(sameHappening(third->happenings[i], again->happenings[i]),
                          "a recording read back twice holds other inputs");
    // Each run cut out alone is a recording of its own.
    const std::size_t runs = hoofbeat::runsIn(*rec);
    std::uint64_t frames = 0;
    for (std::size_t i = 0; i < runs; ++i) {
        const auto run = hoofbeat::runOf(*rec, i);
        stress::fuzzCheck(run.has_value(), "a run a recording holds cannot be cut out");
        frames += run->frames.size();
        // Every run is cut out and counted, but just the first four are written and parsed again,
        // which bounds the work for an input with many runs.
        if (i < 4) {
            const auto alone = hoofbeat::parseRecording(hoofbeat::recordingText(*run), &error);
            stress::fuzzCheck(alone.has_value() && alone->frames == run->frames,
                              "a run cut out does not read back: " + error);
        }
    }
    // Runs are numbered from 0, so the count itself is the first number past the end; with no
    // runs, even 0 must give nothing.
    stress::fuzzCheck(!hoofbeat::runOf(*rec, runs).has_value(), "a run past the last was cut out");
    // Frames ahead of the first run belong to no run and are added back for the sum. With 10
    // frames, a first run at frame 4 and runs of 5 and 1 frames, 6 + 4 gives 10.
    std::uint64_t firstRun = 0;
    for (const Happening& h : rec->happenings)
        if (h.kind == Happening::Kind::Run) {
            firstRun = h.frame;
            break;
        }
    stress::fuzzCheck(frames + firstRun == rec->frames.size(),
                      "the runs cut out do not add up to the recording");
    return 0;
}
