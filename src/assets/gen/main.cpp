// hoofbeat_assetgen: paints, synthesises and copies the game's placeholder assets.
//
//   hoofbeat_assetgen --out DIR --font DejaVuSans-Bold.ttf [--sheet contact-sheet.png]
//                     [--icons DIR --icon-size N [--icon-size N ...]]
//
// The output is the same bytes on every run. It ends with a check against the list of required
// files, so a file the game needs can never be forgotten here.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <string>

#include "art.hpp"
#include "assets/manifest.hpp"
#include "audio.hpp"

namespace hoofbeat::assetgen {

namespace {
std::set<std::string>& writtenFiles() {
    static std::set<std::string> files;
    return files;
}
}  // namespace

void Sink::image(std::string_view rel, const Image& img, bool withAlpha) {
    if (!savePng(img, root_ / rel, withAlpha)) fail("cannot write " + (root_ / rel).string());
    writtenFiles().insert(std::string(rel));
    // A thumbnail for the contact sheet: fit 160 x 120, at most twice the size.
    const float scale = std::min({160.0f / img.w(), 120.0f / img.h(), 2.0f});
    const int w = std::max(1, static_cast<int>(img.w() * scale)),
              h = std::max(1, static_cast<int>(img.h() * scale));
    std::string label(rel);
    if (label.size() > 4 && label.ends_with(".png")) label.resize(label.size() - 4);
    thumbs_.push_back({label, resized(img, w, h), img.w(), img.h()});
}

void Sink::sound(std::string_view rel, const std::vector<float>& samples, int rate) {
    if (!writeWav(root_ / rel, samples, rate)) fail("cannot write " + (root_ / rel).string());
    writtenFiles().insert(std::string(rel));
}

void Sink::copy(std::string_view rel, const std::filesystem::path& from) {
    std::error_code ec;
    std::filesystem::create_directories((root_ / rel).parent_path(), ec);
    std::filesystem::copy_file(from, root_ / rel, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) fail("cannot copy " + from.string() + " to " + (root_ / rel).string() + ": " + ec.message());
    writtenFiles().insert(std::string(rel));
}

void Sink::fail(std::string message) { errors_.push_back(std::move(message)); }

}  // namespace hoofbeat::assetgen

namespace {

int usage(const char* why) {
    std::fprintf(
        stderr,
        "hoofbeat_assetgen: %s\nusage: hoofbeat_assetgen --out DIR --font FONT.ttf [--sheet FILE.png]"
        " [--icons DIR --icon-size N ... [--maskable-icon-size N ...]]\n",
        why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hoofbeat::assetgen;
    std::filesystem::path out, fontPath, sheetPath, iconDir;
    std::vector<int> iconSizes, maskableSizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--font") {
            fontPath = argv[++i];
        } else if (arg == "--sheet") {
            sheetPath = argv[++i];
        } else if (arg == "--icons") {
            iconDir = argv[++i];
        } else if (arg == "--icon-size" || arg == "--maskable-icon-size") {
            const std::string_view v = argv[++i];
            int size = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
            if (ec != std::errc() || end != v.data() + v.size() || size < 8 || size > 1024)
                return usage((arg + " wants a number of pixels from 8 to 1024").c_str());
            (arg == "--icon-size" ? iconSizes : maskableSizes).push_back(size);
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    if (out.empty()) return usage("--out is required");
    if (fontPath.empty()) return usage("--font is required");
    if (iconDir.empty() != iconSizes.empty()) return usage("--icons and --icon-size go together");
    Font font;
    if (!font.load(fontPath)) {
        std::fprintf(stderr, "hoofbeat_assetgen: cannot read the font %s\n", fontPath.string().c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "hoofbeat_assetgen: cannot create %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    Sink sink(out, font);
    paintWorld(sink);
    paintHorses(sink);
    paintScreen(sink);
    makeSounds(sink);
    makeMusic(sink);
    sink.copy("fonts/DejaVuSans-Bold.ttf", fontPath);
    if (!sheetPath.empty() && !writeSheet(sink, sheetPath)) sink.fail("cannot write " + sheetPath.string());
    // The icons are the desktop's, not the game's: they go to a folder of their own, outside the
    // list of required files.
    std::vector<std::string> iconErrors;
    if (!iconDir.empty()) writeIcons(iconDir, iconSizes, maskableSizes, iconErrors);
    for (std::string& e : iconErrors) sink.fail(std::move(e));

    // Every required file written, and nothing written that the list does not know of.
    const auto required = hoofbeat::assets::requiredFiles();
    for (std::string_view f : required)
        if (!writtenFiles().contains(std::string(f)))
            sink.fail("required file not generated: " + std::string(f));
    for (const std::string& f : writtenFiles())
        if (std::find(required.begin(), required.end(), f) == required.end())
            sink.fail("generated file missing from the manifest: " + f);
    if (const std::string missing = hoofbeat::assets::firstMissing(out); !missing.empty())
        sink.fail("missing after generation: " + missing);

    for (const std::string& e : sink.errors()) std::fprintf(stderr, "hoofbeat_assetgen: %s\n", e.c_str());
    return sink.errors().empty() ? 0 : 1;
}
