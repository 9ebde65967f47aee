// Every kind of file the game reads, damaged: cut off, with flipped bits and with forged headers.
// Each is refused with one line naming it, or, where a damaged file still passes the check, the
// reader behind the check runs over it without reading outside it (the sanitizers watch).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include "audio/audio_test_support.hpp"
#include "platform/app/log.hpp"
#include "platform/app/resources.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/render/frame_image.hpp"
#include "platform/render/jpeg_check.hpp"
#include "platform/render/png_check.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/font_cache.hpp"
#include "platform/ui/font_check.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The damaged copies of a file: cut at `cuts` places, `flips` single-bit flips, and each forged
// header in turn. Seeded: the same copies every run.
std::vector<Bytes> damagedCopies(const Bytes& whole, int cuts, int flips) {
    std::vector<Bytes> out;
    std::mt19937 random(20);
    for (int i = 0; i < cuts; ++i) out.emplace_back(whole.begin(), whole.begin() + (whole.size() * i) / cuts);
    for (int i = 0; i < flips; ++i) {
        Bytes copy = whole;
        copy[random() % copy.size()] ^= std::uint8_t(1u << (random() % 8));
        out.push_back(std::move(copy));
    }
    return out;
}

void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

TEST(DamagedAssets, EveryCutOrFlippedOggIsRefusedBeforeAnyDecoderSeesIt) {
    const Bytes whole = readFile(fs::path(AUDIO_FIXTURES) / "tone.ogg");
    std::string error;
    ASSERT_NEAR(platform::clipFileLength(whole, error, ".ogg"), 0.5, 1e-3) << error;
    // Each page carries a checksum: every cut and every single flipped bit is caught.
    for (const Bytes& copy : damagedCopies(whole, 200, 3000)) {
        error.clear();
        EXPECT_LT(platform::clipFileLength(copy, error, ".ogg"), 0);
        EXPECT_FALSE(error.empty());
    }
}

TEST(DamagedAssets, SoundFilesWithForgedHeadersOrTheWrongNameAreRefused) {
    const fs::path dir = testing_support::freshTempDir("damaged-sounds");
    const Bytes ogg = readFile(fs::path(AUDIO_FIXTURES) / "tone.ogg");
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        const char* extension;
    };
    const auto wav = [&](int rate, int channels) {
        audio_tests::writeWav(dir / "x.wav", rate, channels, 1000);
        return readFile(dir / "x.wav");
    };
    const Case cases[] = {
        {"a WAV of 1 Hz", [&] { return wav(1, 1); }, ".wav"},
        {"a WAV of 4 GHz", [&] { return wav(-1, 1); }, ".wav"},
        {"a WAV of 300 channels", [&] { return wav(22050, 300); }, ".wav"},
        {"a WAV whose frame size is not its channels'",
         [&] {
             Bytes b = wav(22050, 1);
             b[32] = 7;  // block align
             return b;
         },
         ".wav"},
        // The decoder allocates these chunks at the size they claim before reading them.
        {"a WAV whose data chunk claims 4 GiB",
         [&] {
             Bytes b = wav(22050, 1);
             putLe32(b, 40, 0xffffff90u);
             return b;
         },
         ".wav"},
        {"a WAV whose format chunk claims more than the file",
         [&] {
             Bytes b = wav(22050, 1);
             putLe32(b, 16, 1u << 30);
             return b;
         },
         ".wav"},
        {"a WAV cut inside its data",
         [&] {
             Bytes b = wav(22050, 1);
             b.resize(b.size() - 10);
             return b;
         },
         ".wav"},
        {"Ogg bytes named .wav", [&] { return ogg; }, ".wav"},
        {"WAV bytes named .ogg", [&] { return wav(22050, 1); }, ".ogg"},
        {"an Ogg file whose sound ends at sample 2^62",
         [&] {
             // Forged with its checksum right: the length still must be a clip's.
             Bytes b = ogg;
             std::size_t last = 0;
             for (std::size_t at = 0; at + 4 < b.size(); ++at)
                 if (b[at] == 'O' && b[at + 1] == 'g' && b[at + 2] == 'g' && b[at + 3] == 'S') last = at;
             putLe32(b, last + 6, 0);
             putLe32(b, last + 10, 1u << 30);
             putLe32(b, last + 22, 0);
             // The page checksum: CRC-32/MPEG-2 over the page with its checksum field zero.
             std::uint32_t crc = 0;
             for (std::size_t i = last; i < b.size(); ++i) {
                 crc ^= std::uint32_t(b[i]) << 24;
                 for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
             }
             for (int i = 0; i < 4; ++i) b[last + 22 + i] = std::uint8_t(crc >> (8 * i));
             return b;
         },
         ".ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const Bytes bytes = c.make();
        EXPECT_LT(platform::clipFileLength(bytes, error, c.extension), 0);
        EXPECT_FALSE(error.empty());
        // A silent run reads only a file's head: it refuses the file just the same, or asks for
        // the whole of it.
        for (std::size_t headSize : {std::size_t(12), std::size_t(40), std::size_t(100), bytes.size()}) {
            SCOPED_TRACE(headSize);
            const Bytes head(bytes.begin(), bytes.begin() + std::min(headSize, bytes.size()));
            std::string headError;
            bool whole = false;
            const double length = platform::clipHeadLength(head, bytes.size(), headError, whole, c.extension);
            if (whole) {
                EXPECT_LT(head.size(), bytes.size());
                EXPECT_TRUE(headError.empty());
                continue;
            }
            EXPECT_LT(length, 0);
            EXPECT_EQ(headError, error);
        }
    }
    fs::remove_all(dir);
}

TEST(DamagedAssets, ASoundsLengthFromItsHeadIsItsLengthFromTheWholeFile) {
    // Every sound the game plays, read as a silent run reads it (its first 64 KiB) and whole.
    std::size_t sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(platform::Resources::defaultRoot())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".wav" && ext != ".ogg") continue;
        SCOPED_TRACE(entry.path().string());
        ++sounds;
        const Bytes bytes = readFile(entry.path());
        std::string error;
        const double length = platform::clipFileLength(bytes, error, ext);
        ASSERT_GT(length, 0) << error;
        const Bytes head(bytes.begin(), bytes.begin() + std::min<std::size_t>(64 * 1024, bytes.size()));
        std::string headError;
        bool whole = false;
        const double fromHead = platform::clipHeadLength(head, bytes.size(), headError, whole, ext);
        if (ext == ".ogg") {
            EXPECT_EQ(whole, head.size() < bytes.size());
            continue;
        }
        EXPECT_FALSE(whole);
        EXPECT_EQ(fromHead, length) << headError;
    }
    EXPECT_GT(sounds, 10u);
}

// Reads the font the way the game does: its metrics, every glyph the atlases bake, and kerning.
void readAsTheGameDoes(Bytes& ttf) {
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return;
    font.gpos = 0;
    std::vector<unsigned char> pixels(256 * 256);
    stbtt_pack_context pack;
    ASSERT_TRUE(stbtt_PackBegin(&pack, pixels.data(), 256, 256, 0, 1, nullptr));
    stbtt_packedchar packed[96];
    stbtt_PackFontRange(&pack, ttf.data(), 0, 9.0f, 32, 95, packed);
    stbtt_PackFontRange(&pack, ttf.data(), 0, 9.0f, 160, 96, packed);
    stbtt_PackEnd(&pack);
    for (int c = 0; c < 0x10000; c += 251) stbtt_GetCodepointKernAdvance(&font, c, 'A');
}

TEST(DamagedAssets, DamagedFontsAreRefusedOrReadWithinTheirBytes) {
    const Bytes whole = readFile(SYSTEM_FONT);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(platform::checkTrueType(whole), "");
    int refused = 0;
    for (Bytes copy : damagedCopies(whole, 100, 400)) {
        if (!platform::checkTrueType(copy).empty()) {
            ++refused;
            continue;
        }
        readAsTheGameDoes(copy);
    }
    EXPECT_GT(refused, 100);
}

TEST(DamagedAssets, TheGamesFontCacheRefusesADamagedFontOrDrawsItWithinItsBytes) {
    // The cache checks only the outlines it draws: every damaged copy is refused with one error,
    // or measured, baked and kerned without reading past its bytes.
    const Bytes whole = readFile(SYSTEM_FONT);
    const fs::path dir = testing_support::freshTempDir("damaged-font-cache");
    fs::create_directories(dir / "fonts");
    int refused = 0, drawn = 0;
    for (const Bytes& copy : damagedCopies(whole, 40, 400)) {
        {
            std::ofstream out(dir / "fonts" / "DejaVuSans-Bold.ttf", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
        }
        platform::Log log;
        log.setEcho(false);
        platform::Resources resources(dir, log);
        platform::FontCache fonts(resources, log);
        if (!fonts.loaded()) {
            EXPECT_EQ(log.count(platform::LogLevel::Error), 1u);
            ++refused;
            continue;
        }
        const platform::GlyphMetrics* metrics = fonts.metrics(12);
        ASSERT_NE(metrics, nullptr);
        for (const char* k = "AVATAR Wave 7"; k[1]; ++k)
            metrics->kerning(std::uint8_t(k[0]), std::uint8_t(k[1]));
        if (fonts.atlas(12)) ++drawn;
    }
    EXPECT_GT(refused, 10);
    EXPECT_GT(drawn, 10);
    fs::remove_all(dir);
}

TEST(DamagedAssets, FontsWithForgedTablesAreRefused) {
    const Bytes whole = readFile(SYSTEM_FONT);
    const auto be16 = [](Bytes& b, std::size_t at, unsigned v) {
        b[at] = std::uint8_t(v >> 8);
        b[at + 1] = std::uint8_t(v);
    };
    // Where a table starts, from the table directory.
    const auto tableAt = [&](const char* tag) -> std::size_t {
        const std::size_t count = whole[4] << 8 | whole[5];
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = 12 + 16 * i;
            if (std::memcmp(&whole[r], tag, 4) == 0)
                return std::size_t(whole[r + 8]) << 24 | whole[r + 9] << 16 | whole[r + 10] << 8 |
                       whole[r + 11];
        }
        return 0;
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> forge;
    };
    const Case cases[] = {
        {"a table directory longer than the file", [&](Bytes& b) { be16(b, 4, 0xffff); }},
        {"no glyphs", [&](Bytes& b) { be16(b, tableAt("maxp") + 4, 0); }},
        {"more glyphs than the index holds", [&](Bytes& b) { be16(b, tableAt("maxp") + 4, 0xfffe); }},
        {"no units per em", [&](Bytes& b) { be16(b, tableAt("head") + 18, 0); }},
        {"an unknown index format", [&](Bytes& b) { be16(b, tableAt("head") + 50, 7); }},
        {"no long metrics", [&](Bytes& b) { be16(b, tableAt("hhea") + 34, 0); }},
        {"a line of no height",
         [&](Bytes& b) {
             be16(b, tableAt("hhea") + 4, 0);
             be16(b, tableAt("hhea") + 6, 0);
         }},
        {"a kerning table of vast pairs", [&](Bytes& b) { be16(b, tableAt("kern") + 10, 0xffff); }},
        {"a file cut after its table directory", [&](Bytes& b) { b.resize(12 + 16 * (b[4] << 8 | b[5])); }},
        {"a collection", [&](Bytes& b) { std::memcpy(b.data(), "ttcf", 4); }},
        {"a composite whose box leaves out its component",
         [&](Bytes& b) {
             // The first composite's top brought down near the baseline, its component unmoved:
             // the rasterizer sizes its bitmap by that box and stops on an assertion.
             const auto u16 = [&](std::size_t at) -> std::size_t { return b[at] << 8 | b[at + 1]; };
             const std::size_t loca = tableAt("loca"), glyf = tableAt("glyf");
             const bool longIndex = u16(tableAt("head") + 50) == 1;
             const auto glyphAt = [&](std::size_t g) {
                 return glyf +
                        (longIndex ? u16(loca + 4 * g) << 16 | u16(loca + 4 * g + 2) : 2 * u16(loca + 2 * g));
             };
             for (std::size_t g = 0; g < u16(tableAt("maxp") + 4); ++g) {
                 const std::size_t at = glyphAt(g);
                 if (glyphAt(g + 1) > at && (b[at] & 0x80)) {
                     be16(b, at + 8, 40);
                     return;
                 }
             }
             FAIL() << "no composite glyph";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes copy = whole;
        c.forge(copy);
        EXPECT_NE(platform::checkTrueType(copy), "");
    }
}

// Fonts the fuzzer made that passed the check and then had the glyph reader read past its own
// buffers, overflow the 16 bits it keeps points in, or stop on its rasterizer's assertion (an
// outline outside the box its bitmap is sized by). Each is refused; the first reason the check
// meets is the outline outside its box, which the other two also have.
TEST(DamagedAssets, FontsTheFuzzerFoundAreRefused) {
    const char* files[] = {"last-contour-one-point-off-curve.ttf", "component-beyond-16-bits.ttf",
                           "outline-outside-its-box.ttf"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const Bytes font = readFile(fs::path(FUZZ_REGRESSIONS) / "font" / file);
        ASSERT_FALSE(font.empty());
        EXPECT_NE(platform::checkTrueType(font), "");
    }
    // Every font of the system's family still passes.
    for (const auto& entry : fs::directory_iterator(fs::path(SYSTEM_FONT).parent_path())) {
        if (entry.path().extension() != ".ttf") continue;
        EXPECT_EQ(platform::checkTrueType(readFile(entry.path())), "") << entry.path();
    }
}

TEST(DamagedAssets, ADamagedFontInTheAssetsIsOneLineNamingItAndNoText) {
    const fs::path dir = testing_support::freshTempDir("damaged-font");
    fs::create_directories(dir / "fonts");
    Bytes font = readFile(SYSTEM_FONT);
    font.resize(font.size() / 3);
    writeFile(dir / "fonts/DejaVuSans-Bold.ttf", font);
    platform::Log log;
    log.setEcho(false);
    platform::Resources resources(dir, log);
    platform::FontCache cache(resources, log);
    EXPECT_FALSE(cache.loaded());
    EXPECT_EQ(cache.atlas(20), nullptr);
    EXPECT_EQ(log.count(platform::LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, (dir / "fonts/DejaVuSans-Bold.ttf").string()));
    fs::remove_all(dir);
}

TEST(DamagedAssets, DamagedImagesAreOneLineNamingThem) {
    const fs::path dir = testing_support::freshTempDir("damaged-image");
    fs::create_directories(dir / "ui");
    // A sound image, then damaged: its header cut, and its data cut after a sound header.
    const std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
    const platform::FrameImage image{16, 16, rgba};
    ASSERT_TRUE(image.writePng(dir / "ui/whole.png", nullptr));
    const Bytes whole = readFile(dir / "ui/whole.png");
    writeFile(dir / "ui/header.png", Bytes(whole.begin(), whole.begin() + 20));
    writeFile(dir / "ui/data.png", Bytes(whole.begin(), whole.begin() + 40));
    platform::Log log;
    log.setEcho(false);
    platform::Resources resources(dir, log);
    platform::TextureCache cache(resources);
    ASSERT_NE(cache.load("ui/whole"), nullptr);
    EXPECT_FALSE(cache.load("ui/whole")->pixels().empty());
    EXPECT_EQ(cache.load("ui/header"), nullptr);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, (dir / "ui/header.png").string()));
    platform::TexturePtr data = cache.load("ui/data");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->pixels().empty());
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "ui/data"));
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 2u);
    fs::remove_all(dir);
}

// The PNG chunk checksum, to forge chunks that are damaged in one way only.
std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// The image decoder grew its buffers to what a PNG's chunks and header claim before finding
// the bytes were not there: each of these is refused before it decodes, naming the file.
TEST(DamagedAssets, PngsThatClaimMoreThanTheyHoldAreRefusedBeforeDecoding) {
    const std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
    const platform::FrameImage image{16, 16, rgba};
    const auto file = testing_support::tempPath("claims.png");
    ASSERT_TRUE(image.writePng(file, nullptr));
    const Bytes whole = readFile(file);
    fs::remove(file);
    // The header chunk starts at byte 8; the image data chunk follows it at 33.
    ASSERT_EQ(std::memcmp(&whole[37], "IDAT", 4), 0);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> forge;
        const char* why;
    };
    const Case cases[] = {
        {"image data that claims 770 MB", [](Bytes& b) { putBe32(b, 33, 771752343u); },
         "claims 771752343 bytes"},
        {"a header that claims 8192x8192 pixels over a few bytes of data",
         [](Bytes& b) {
             putBe32(b, 16, 8192);
             putBe32(b, 20, 8192);
             putBe32(b, 29, pngCrc(&b[12], 17));
         },
         "more than its"},
        {"a flipped bit in the image data", [](Bytes& b) { b[45] ^= 4; }, "checksum"},
        {"a file cut before its end chunk", [](Bytes& b) { b.resize(b.size() - 12); }, "cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes copy = whole;
        c.forge(copy);
        EXPECT_NE(platform::checkPng(copy).find(c.why), std::string::npos) << platform::checkPng(copy);
        platform::Log log;
        log.setEcho(false);
        auto texture = platform::Texture::decode("ui/forged", copy, &log);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->pixels().empty());
        EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "ui/forged"));
    }
    EXPECT_EQ(platform::checkPng(whole), "");
    // The file the fuzzer found.
    EXPECT_NE(platform::checkPng(readFile(fs::path(FUZZ_REGRESSIONS) / "png" / "idat-claims-770mb.png")), "");
}

// The decoder trusted a JPEG's Huffman code counts (257 codes wrote past its table) and
// allocates the image a frame header claims before reading its data.
TEST(DamagedAssets, JpegsThatClaimMoreThanTheyHoldAreRefused) {
    Bytes whole;
    const std::vector<std::uint8_t> rgb(32 * 32 * 3, 90);
    stbi_write_jpg_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<Bytes*>(out);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                          static_cast<std::uint8_t*>(data) + size);
        },
        &whole, 32, 32, 3, rgb.data(), 90);
    ASSERT_EQ(platform::checkJpeg(whole), "");
    const auto segment = [&](std::uint8_t marker) {
        for (std::size_t at = 2; at + 1 < whole.size(); ++at)
            if (whole[at] == 0xff && whole[at + 1] == marker) return at;
        return std::size_t(0);
    };
    ASSERT_NE(segment(0xc4), 0u);
    ASSERT_NE(segment(0xc0), 0u);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> forge;
        const char* why;
    };
    const Case cases[] = {
        {"a Huffman table of more than 256 codes",
         [&](Bytes& b) { b[segment(0xc4) + 5 + 14] = b[segment(0xc4) + 5 + 15] = 255; }, "Huffman table"},
        {"a frame header that claims 65535x65535 pixels",
         [&](Bytes& b) {
             const std::size_t at = segment(0xc0) + 5;
             b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xff;
         },
         "more than its"},
        {"a segment longer than the file", [&](Bytes& b) { b[segment(0xc4) + 2] = 0xff; }, "claims more"},
        {"a file cut before its image data", [&](Bytes& b) { b.resize(segment(0xda)); }, "cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes copy = whole;
        c.forge(copy);
        EXPECT_NE(platform::checkJpeg(copy).find(c.why), std::string::npos) << platform::checkJpeg(copy);
        EXPECT_EQ(platform::Texture::decode("ui/forged", copy), nullptr);
    }
    auto texture = platform::Texture::decode("ui/whole", whole);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixels().size(), 32u * 32 * 4);
    // The file the fuzzer found.
    EXPECT_EQ(platform::Texture::decode("ui/found", readFile(fs::path(FUZZ_REGRESSIONS) / "png" /
                                                             "jpeg-huffman-table-of-257-codes.jpg")),
              nullptr);
}

// The decoder reads a dozen kinds of image by their first bytes, whatever the file's name; the
// game's are PNG and JPEG, and the readers of the other kinds overflowed on damaged bytes.
TEST(DamagedAssets, ImagesOfOtherKindsAreRefusedNamingTheFile) {
    const fs::path dir = testing_support::freshTempDir("other-images");
    fs::create_directories(dir / "ui");
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"pnm", readFile(fs::path(FUZZ_REGRESSIONS) / "png" / "pnm-width-overflows.png")},
        {"bmp", Bytes{'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0,  0x28,
                      0,   0,   0,    2, 0, 0, 0, 2, 0, 0, 0,    1, 0, 24, 0}},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
    };
    platform::Log log;
    log.setEcho(false);
    platform::Resources resources(dir, log);
    platform::TextureCache cache(resources);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        writeFile(dir / "ui" / (std::string(c.name) + ".png"), c.bytes);
        EXPECT_EQ(cache.load(std::string("ui/") + c.name), nullptr);
        EXPECT_TRUE(log.contains(platform::LogLevel::Warning,
                                 (dir / "ui" / (std::string(c.name) + ".png")).string()));
    }
    fs::remove_all(dir);
}

}  // namespace
