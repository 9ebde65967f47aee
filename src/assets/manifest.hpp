#pragma once
// The files the game needs from its assets folder, in one list. The generator checks that it
// wrote each of them; the game checks at start that each is present. Real art may replace any of
// these files under the same path.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace hoofbeat::assets {

// Every required file, as a path relative to the assets folder with its extension
// ("Sequence1/horse00000.png", "sounds/coin.wav", "fonts/DejaVuSans-Bold.ttf").
std::span<const std::string_view> requiredFiles();

// The first required file that is not a non-empty regular file under assetsDir, as its relative
// path; "" when every one is present. A WAV sound may be present as OGG Vorbis of the same name,
// a PNG image as a JPEG one, and a file named on a line of the folder's laterFilesList arrives
// after start (the page's second download). A missing assetsDir reports the first file of the list.
std::string firstMissing(const std::filesystem::path& assetsDir);
// The same check where the assets are not files on disk (an Android package): `present` says
// whether the file at a path of the list (or its OGG or JPEG form) is there.
std::string firstMissing(const std::function<bool(const std::string&)>& present);
inline constexpr std::string_view laterFilesList = "later-files.txt";

}  // namespace hoofbeat::assets
