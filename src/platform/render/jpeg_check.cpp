/*
 * Walks a JPEG's header segments in file order, returning a phrase for the first fault found, or
 * an empty string on reaching a scan whose data could hold the image. The offset only moves
 * forward, past each marker and then by the segment's own length. The frame header's pixel count
 * is kept until the scan header, where it is weighed against the bytes left.
 */
#include "platform/render/jpeg_check.hpp"

namespace platform {

namespace {

// Every 8x8 block of every component takes at least a bit of the data (its DC step), so a file
// holds at most 512 pixels a byte of data; some slack for the smallest images.
constexpr std::uint64_t mostPixelsPerByte = 512;
constexpr std::uint64_t pixelSlack = 65536;

}  // namespace

bool looksLikeJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

std::string checkJpeg(const std::vector<std::uint8_t>& jpeg) {
    if (!looksLikeJpeg(jpeg)) return "is not a JPEG file";
    std::uint64_t pixels = 0;
    bool frame = false;
    // The third byte, which looksLikeJpeg has found to be 0xff, so it begins the first marker.
    std::size_t at = 2;
    while (true) {
        // A marker, after any fill bytes.
        if (at >= jpeg.size()) return "is cut off";
        if (jpeg[at] != 0xff) return "has a damaged segment at byte " + std::to_string(at);
        while (at < jpeg.size() && jpeg[at] == 0xff) ++at;
        if (at >= jpeg.size()) return "is cut off";
        const std::uint8_t marker = jpeg[at++];
        if (marker == 0xd9) return "ends before its image data";
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (jpeg.size() - at < 2) return "is cut off";
        // Big-endian, and it counts its own two bytes: 0x00 0x43 is 67, leaving 65 of payload,
        // just one table of 64 one-byte entries with its leading byte.
        const std::size_t length = std::size_t(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2 || length > jpeg.size() - at)
            return "has a segment that claims more than the file holds";
        const std::uint8_t* s = jpeg.data() + at + 2;
        const std::size_t n = length - 2;
        if (marker == 0xc4) {
            // Huffman tables: a class and slot, 16 code counts, then that many codes.
            for (std::size_t i = 0; i < n;) {
                // Having 17 bytes left is tested first: the counts read below, and the subtraction
                // of 17 after them, rely on it.
                if (n - i < 17 || (s[i] >> 4) > 1 || (s[i] & 15) > 3) return "has a damaged Huffman table";
                std::size_t codes = 0;
                for (int k = 1; k <= 16; ++k) codes += s[i + k];
                if (codes > 256 || codes > n - i - 17) return "has a damaged Huffman table";
                i += 17 + codes;
            }
        } else if (marker == 0xdb) {
            for (std::size_t i = 0; i < n;) {
                // The high half of the byte picks one-byte (0) or two-byte (1) entries, 64 of them
                // either way; one segment may hold several tables.
                const std::size_t size = (s[i] >> 4) ? 128 : 64;
                if ((s[i] >> 4) > 1 || (s[i] & 15) > 3 || n - i < 1 + size)
                    return "has a damaged quantisation table";
                i += 1 + size;
            }
        } else if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            if (frame) return "has two frame headers";
            frame = true;
            if (n < 6) return "has a damaged frame header";
            const std::uint32_t height = std::uint32_t(s[1]) << 8 | s[2],
                                width = std::uint32_t(s[3]) << 8 | s[4];
            const std::size_t components = s[5];
            if (s[0] != 8 || width == 0 || height == 0 ||
                (components != 1 && components != 3 && components != 4) || n < 6 + 3 * components)
                return "has a damaged frame header";
            // Three bytes a component: the second packs the horizontal and vertical sampling
            // factors (0x22 is 2 by 2), the third names a quantisation table, 0 to 3.
            for (std::size_t c = 0; c < components; ++c) {
                const std::uint8_t sampling = s[6 + 3 * c + 1];
                if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 ||
                    (sampling & 15) > 4 || s[6 + 3 * c + 2] > 3)
                    return "has a damaged frame header";
            }
            pixels = std::uint64_t(width) * height;
        } else if (marker >= 0xc3 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            return "is a kind of JPEG the game does not read";
        } else if (marker == 0xda) {
            if (!frame) return "has image data before its frame header";
            // Everything after the scan header counts, to the end of the file. With 1000 bytes the
            // limit is 1000 * 512 + 65536 = 577536 pixels, so 1000x500 passes and 1000x600 does
            // not.
            const std::uint64_t data = jpeg.size() - at - length;
            if (pixels > data * mostPixelsPerByte + pixelSlack)
                return "claims " + std::to_string(pixels) + " pixels, more than its " + std::to_string(data) +
                       " bytes of image data can hold";
            return {};
        }
        at += length;
    }
}

}  // namespace platform
