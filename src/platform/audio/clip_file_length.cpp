#include <cstring>

#include "platform/audio/audio_backend.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

double wavLength(const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    // Chunks in any order; a truncated last chunk counts for what is there.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + at;
        const std::size_t size = le32(head + 4);
        const std::size_t body = at + 8;
        const std::size_t present = std::min(size, bytes.size() - body);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (present < 16) break;
            const std::uint16_t channels = le16(bytes.data() + body + 2);
            const std::uint32_t rate = le32(bytes.data() + body + 4);
            const std::uint16_t blockAlign = le16(bytes.data() + body + 12);
            if (channels == 0 || rate == 0 || blockAlign == 0) {
                error = "WAV format chunk is damaged";
                return -1;
            }
            byteRate = rate * blockAlign;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (byteRate == 0) break;
            return static_cast<double>(present) / byteRate;
        }
        at = body + size + (size & 1);
    }
    error = byteRate == 0 ? "WAV file has no format chunk" : "WAV file has no sound data";
    return -1;
}

double oggLength(const std::vector<std::uint8_t>& bytes, std::string& error) {
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) {
        error = "OGG file is not readable Vorbis (stb_vorbis error " + std::to_string(code) + ")";
        return -1;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned samples = stb_vorbis_stream_length_in_samples(v);
    stb_vorbis_close(v);
    if (info.sample_rate == 0) {
        error = "OGG file has no sample rate";
        return -1;
    }
    // No last page found: a cut-off file, whose length cannot be told.
    if (samples == 0) {
        error = "OGG file has no readable length (cut off?)";
        return -1;
    }
    return static_cast<double>(samples) / info.sample_rate;
}

}  // namespace

double clipFileLength(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return wavLength(bytes, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return oggLength(bytes, error);
    error = "not a WAV or OGG file";
    return -1;
}

}  // namespace platform
