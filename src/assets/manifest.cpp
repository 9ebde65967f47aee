#include "assets/manifest.hpp"

#include <fstream>
#include <set>
#include <system_error>

namespace hoofbeat::assets {

namespace {

// The order decides which file is reported when several are missing. Entries are relative paths
// with forward slashes, and the .wav ending matters, since it alone lets an .ogg stand in.
constexpr std::string_view kFiles[] = {
    // The runner's frame sequences: normal, crown, ghost, dark, fire.
    "Sequence1/horse00000.png",
    "Sequence1/horse00001.png",
    "Sequence1/horse00002.png",
    "Sequence1/horse00003.png",
    "Sequence1/horse00004.png",
    "Sequence1/horse00005.png",
    "Sequence2/horse00000.png",
    "Sequence2/horse00001.png",
    "Sequence2/horse00002.png",
    "Sequence2/horse00003.png",
    "Sequence2/horse00004.png",
    "Sequence2/horse00005.png",
    "Sequence3/horse00000.png",
    "Sequence3/horse00001.png",
    "Sequence3/horse00002.png",
    "Sequence3/horse00003.png",
    "Sequence4/horse00000.png",
    "Sequence4/horse00001.png",
    "Sequence4/horse00002.png",
    "Sequence4/horse00003.png",
    "Sequence5/horse00000.png",
    "Sequence5/horse00001.png",
    "Sequence5/horse00002.png",
    // World themes and skies.
    "dunebackground.png",
    "duneground.png",
    "dunebackgroundnight.png",
    "dunegroundnight.png",
    "waterbackground.png",
    "waterground.png",
    "darkbackground.png",
    "darkground.png",
    "SkyTexture1.png",
    "SkyTexture2.png",
    "SkyTexture3.png",
    // Track objects.
    "coin.png",
    "badcoin.png",
    "diamond.png",
    "heart.png",
    "lamp.png",
    "wavelamp.png",
    "pumpkin.png",
    "barrel.png",
    "barreltop.png",
    "trunk.png",
    "trunkend.png",
    "cactus.png",
    "throwingstar.png",
    "ghost.png",
    "ufo.png",
    "floor.png",
    // Screen images.
    "ui/taphint.png",
    "ui/pause.png",
    "ui/chakraTex2.png",
    "ui/chakraTex3.png",
    "ui/chakraTex4.png",
    "ui/chakraTex5.png",
    "ui/heart.png",
    "ui/tick.png",
    "ui/star.png",
    "ui/arrow.png",
    "ui/coin.png",
    "ui/wavelamp.png",
    "ui/powerbar.png",
    "ui/button.png",
    "ui/panel.png",
    // Particle sprites.
    "particles/dust.png",
    "particles/sparkle.png",
    "particles/star.png",
    "particles/plus.png",
    "particles/minus.png",
    "particles/flame.png",
    "particles/smoke.png",
    // Sounds (16-bit PCM WAV).
    "sounds/coin.wav",
    "sounds/diamond.wav",
    "sounds/neigh.wav",
    "sounds/jump.wav",
    "sounds/penalty.wav",
    "sounds/lamp.wav",
    "sounds/thud.wav",
    "sounds/sweep.wav",
    "sounds/coinsplash.wav",
    "sounds/whirr.wav",
    "sounds/wail.wav",
    // Music: two opening tunes that end and one that loops.
    "music/opening_day.wav",
    "music/opening_night.wav",
    "music/loop.wav",
    // The screen font.
    "fonts/DejaVuSans-Bold.ttf",
};

}  // namespace

// The span views a constant array of string literals, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const std::string_view> requiredFiles() { return kFiles; }

namespace {

// Uses the error_code overloads, so a missing or unreadable path gives false instead of throwing.
bool presentFile(const std::filesystem::path& path) {
    std::error_code ec;
    // On failure file_size returns the largest uintmax_t, which passes the > 0 test, so ec must be
    // read after it. An empty file fails on its size.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec;
}

}  // namespace

std::string firstMissing(const std::filesystem::path& assetsDir) {
    // The page's first download names the files its second one brings, after the first frame.
    std::set<std::string, std::less<>> later;
    if (std::ifstream list(assetsDir / laterFilesList); list)
        for (std::string line; std::getline(list, line);) later.insert(line);
    for (std::string_view file : kFiles) {
        std::filesystem::path path = assetsDir / file;
        if (presentFile(path) || later.contains(file)) continue;
        // The game loads a sound from either, and an image from a PNG or a JPEG file; the page's
        // download carries its sounds as OGG and its opaque pictures as JPEG.
        if (path.extension() == ".wav" && presentFile(path.replace_extension(".ogg"))) continue;
        if (path.extension() == ".png" && presentFile(path.replace_extension(".jpg"))) continue;
        return std::string(file);
    }
    return {};
}

std::string firstMissing(const std::function<bool(const std::string&)>& present) {
    for (std::string_view file : kFiles) {
        std::string path(file);
        if (present(path)) continue;
        const std::string stem = path.substr(0, path.size() - 4);
        if (path.ends_with(".wav") && present(stem + ".ogg")) continue;
        if (path.ends_with(".png") && present(stem + ".jpg")) continue;
        return path;
    }
    return {};
}

}  // namespace hoofbeat::assets
