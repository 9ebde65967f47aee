// Images as the game reads them: the header is read when the texture is made (a side beyond the
// largest texture is refused there) and the body decoded at the first look at its pixels.
#include <vector>

#include "fuzz_target.hpp"
#include "platform/app/log.hpp"
#include "platform/render/texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log log;
    log.setEcho(false);
    auto texture = platform::Texture::decode("fuzz.png", std::vector<std::uint8_t>(data, data + size), &log);
    if (!texture) return 0;
    const int w = texture->width(), h = texture->height();
    stress::fuzzCheck(w > 0 && h > 0 && w <= platform::Texture::maxSide && h <= platform::Texture::maxSide,
                      "a texture was made with a side out of range");
    const auto& pixels = texture->pixels();
    stress::fuzzCheck(pixels.empty() || pixels.size() == std::size_t(w) * h * 4,
                      "the decoded pixels are not the header's size");
    // A body that does not decode is said, naming the file.
    stress::fuzzCheck(!pixels.empty() || log.contains(platform::LogLevel::Warning, "fuzz.png"),
                      "an image that did not decode was not reported");
    return 0;
}
