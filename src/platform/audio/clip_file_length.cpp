#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/audio/audio_backend.hpp"

namespace platform {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }

// Rates a sound can sensibly have: the mixer converts every clip to its own rate, and a rate of a
// few hertz would have it ask for a buffer thousands of times the file's size.
constexpr std::uint32_t leastRate = 1000;
constexpr std::uint32_t mostRate = 384000;
constexpr std::uint16_t mostChannels = 8;

// `bytes` are the first bytes of a file of `fileSize` bytes (all of them, or its head): the length
// needs the chunks' headers and the format chunk's body, never the sound itself. When the head
// ends before them, `more` is set and the whole file must be read.
double wavLength(const std::vector<std::uint8_t>& bytes, std::size_t fileSize, std::string& error,
                 bool& more) {
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    // Chunks in any order. The decoder allocates the format and data chunks at the size they
    // claim before reading them, so those must lie inside the file; another chunk cut off at the
    // end counts for what is there.
    while (at + 8 <= fileSize) {
        if (at + 8 > bytes.size()) {
            more = true;
            return -1;
        }
        const std::uint8_t* head = bytes.data() + at;
        const std::size_t size = le32(head + 4);
        const std::size_t body = at + 8;
        const std::size_t present = std::min(size, fileSize - body);
        const bool read = std::memcmp(head, "fmt ", 4) == 0 || std::memcmp(head, "data", 4) == 0;
        if (read && present < size) {
            error = "WAV " + std::string(reinterpret_cast<const char*>(head), 4) + " chunk claims " +
                    std::to_string(size) + " bytes where the file holds " + std::to_string(present) +
                    " (cut off or damaged)";
            return -1;
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (present < 16) break;
            if (body + 16 > bytes.size()) {
                more = true;
                return -1;
            }
            const std::uint16_t channels = le16(bytes.data() + body + 2);
            const std::uint32_t rate = le32(bytes.data() + body + 4);
            const std::uint16_t blockAlign = le16(bytes.data() + body + 12);
            const std::uint16_t bits = le16(bytes.data() + body + 14);
            if (channels == 0 || channels > mostChannels || rate < leastRate || rate > mostRate ||
                bits == 0 || bits > 64 || blockAlign != channels * ((bits + 7) / 8)) {
                error = "WAV format chunk is damaged (" + std::to_string(channels) + " channels, " +
                        std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits)";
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

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, unreflected, from 0.
std::uint32_t oggChecksum(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// Whether the packet is a Vorbis identification header a decoder can work with.
bool soundIdentification(const std::uint8_t* packet, std::size_t size, std::uint32_t& rate) {
    if (size < 30 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    const std::uint32_t version = le32(packet + 7);
    const unsigned channels = packet[11];
    rate = le32(packet + 12);
    const unsigned small = packet[28] & 0x0f, large = packet[28] >> 4;
    return version == 0 && channels >= 1 && channels <= mostChannels && rate >= leastRate &&
           rate <= mostRate && small >= 6 && small <= large && large <= 13 && (packet[29] & 1) == 1;
}

// The length from the pages alone, without decoding: every page's structure, order and checksum
// is checked and the first packet must be a sound Vorbis identification header. The decoder that
// plays the file (the mixer's, in a window) then sees only files whose every byte is as written;
// the length costs no decoding at all.
double oggLength(const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::size_t at = 0;
    std::uint32_t serial = 0;
    std::uint32_t rate = 0;
    std::uint64_t lastGranule = 0;
    bool ended = false;
    std::size_t page = 0;
    const auto refuse = [&](const std::string& what) {
        error = "OGG page " + std::to_string(page) + " at byte " + std::to_string(at) + " " + what;
        return -1.0;
    };
    for (; at < bytes.size(); ++page) {
        const std::uint8_t* p = bytes.data() + at;
        const std::size_t left = bytes.size() - at;
        if (ended) return refuse("follows the end of the stream");
        if (left < 27 || left < 27 + std::size_t(p[26])) return refuse("is cut off");
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return refuse("is damaged");
        const std::uint8_t flags = p[5];
        const std::size_t segments = p[26];
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += p[27 + s];
        const std::size_t size = 27 + segments + body;
        if (left < size) return refuse("is cut off");
        static constexpr std::uint8_t zeros[4] = {};
        std::uint32_t crc = oggChecksum(0, p, 22);
        crc = oggChecksum(crc, zeros, 4);
        crc = oggChecksum(crc, p + 26, size - 26);
        if (crc != le32(p + 22)) return refuse("is damaged (checksum)");
        if (le32(p + 18) != page) return refuse("is out of order");
        if (page == 0) {
            serial = le32(p + 14);
            if (!(flags & 2) || !soundIdentification(p + 27 + segments, body, rate))
                return refuse("does not begin a Vorbis stream");
        } else if (le32(p + 14) != serial || (flags & 2)) {
            return refuse("belongs to another stream");
        }
        if (const std::uint64_t granule = le64(p + 6); granule != ~std::uint64_t(0)) lastGranule = granule;
        ended = (flags & 4) != 0;
        at += size;
    }
    if (page == 0) return refuse("is missing");
    if (!ended) return refuse("is missing: the file is cut off");
    const double seconds = static_cast<double>(lastGranule) / rate;
    if (lastGranule == 0 || seconds > 3600.0)
        return refuse("ends the stream at sample " + std::to_string(lastGranule) + ", not a clip's length");
    return seconds;
}

}  // namespace

double clipHeadLength(const std::vector<std::uint8_t>& head, std::size_t fileSize, std::string& error,
                      bool& wholeNeeded, std::string_view extension) {
    wholeNeeded = false;
    const bool wav = head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
                     std::memcmp(head.data() + 8, "WAVE", 4) == 0;
    // The name decides what the file must be, as for the whole file.
    if (wav && extension != ".ogg") {
        const double length = wavLength(head, std::max(fileSize, head.size()), error, wholeNeeded);
        if (wholeNeeded) error.clear();
        return length;
    }
    // Anything else (an OGG file, each of whose pages is checked, or bytes of neither kind) is
    // judged on the whole file.
    if (head.size() < fileSize) {
        wholeNeeded = true;
        return -1;
    }
    return clipFileLength(head, error, extension);
}

double clipFileLength(const std::vector<std::uint8_t>& bytes, std::string& error,
                      std::string_view extension) {
    const bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                     std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    // The name decides what the file must be: the mixer would take Ogg bytes in a file named
    // .wav, past the check meant for WAV.
    bool more = false;
    if (wav && extension != ".ogg") return wavLength(bytes, bytes.size(), error, more);
    if (ogg && extension != ".wav") return oggLength(bytes, error);
    error = extension == ".wav"   ? "not a WAV file"
            : extension == ".ogg" ? "not an OGG file"
                                  : "not a WAV or OGG file";
    return -1;
}

}  // namespace platform
