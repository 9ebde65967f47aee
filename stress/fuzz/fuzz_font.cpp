// The UI font as the game reads it: the check of every offset the glyph reader will follow,
// then, for a font that passes, what text drawing does with it (the glyphs' measures, the glyphs
// baked into an atlas, kerning between letters).
#include <fstream>

#include "fuzz_target.hpp"
#include "platform/app/log.hpp"
#include "platform/app/resources.hpp"
#include "platform/ui/font_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty file is a missing one, and the game then reads the system's copy of the font.
    if (size == 0) return 0;
    const auto root = stress::scratchDir() / "font-assets";
    std::filesystem::create_directories(root / "fonts");
    {
        std::ofstream out(root / "fonts" / "DejaVuSans-Bold.ttf", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    platform::Log log;
    log.setEcho(false);
    platform::Resources resources(root, log);
    platform::FontCache fonts(resources, log);
    if (!fonts.loaded()) {
        stress::fuzzCheck(log.count(platform::LogLevel::Error) == 1, "a refused font was not reported once");
        return 0;
    }
    const platform::GlyphMetrics* metrics = fonts.metrics(16);
    stress::fuzzCheck(metrics != nullptr, "a loaded font has no measures");
    const platform::GlyphAtlas* atlas = fonts.atlas(16);
    if (!atlas) return 0;
    const char sample[] = "AVATAR Wave 7, 1/2: \"PROGRESS\" ?!\xe9\xff";
    for (const char* a = sample; *a; ++a) {
        const auto ca = static_cast<unsigned char>(*a);
        stress::fuzzCheck(atlas->glyph(ca) != nullptr || atlas->glyph('?') == nullptr,
                          "a baked glyph cannot be found");
        stress::fuzzCheck(metrics->glyph(ca) != nullptr || metrics->glyph('?') == nullptr,
                          "a glyph's measures cannot be found");
        if (a[1]) metrics->kerning(ca, static_cast<unsigned char>(a[1]));
    }
    return 0;
}
