// A run's upload as hoofbeat-server takes it: any body (gzip or not) is refused with a reason or
// becomes a recording, which a replay then judges in this process as a worker would: a verdict
// with a stated reason, never a crash, a hang past the frame cap or an uncaught exception; a
// verdict survives its trip from the worker to the server unchanged; and an accepted run's
// replay ended with the result the recording claims.
#include <string>

#include "fuzz_target.hpp"
#include "server/replay_check.hpp"
#include "server/upload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // Gzip bodies start with its magic bytes; the server goes by the header, the fuzzer by them.
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    const hoofbeat::server::Upload upload = hoofbeat::server::readUpload(body, gzip ? "gzip" : "", 1u << 20);
    if (!upload.text) {
        stress::fuzzCheck(!upload.error.empty() && upload.status >= 400,
                          "a refused body was given no reason");
        return 0;
    }
    // A few seconds of frames at most, so that each input replays in a moment.
    hoofbeat::server::ReplayLimits limits;
    limits.maxFrames = 1200;
    const hoofbeat::server::ReplayVerdict v = hoofbeat::server::checkRecording(*upload.text, limits);
    stress::fuzzCheck(v.accepted != !v.reason.empty(), "a verdict is accepted or refused with a reason");
    if (!v.accepted) stress::fuzzCheck(!v.message.empty(), "a refusal was given no message");
    if (v.accepted) {
        const std::size_t at = upload.text->find("\nresult " + v.result + "\n");
        stress::fuzzCheck(at != std::string::npos, "an accepted run's replay ended unlike its recording");
    }
    const std::string trip = hoofbeat::server::ReplayVerdict::fromJson(v.toJson()).toJson();
    stress::fuzzCheck(trip == v.toJson(), "a verdict changed on its way from the worker");
    return 0;
}
