#pragma once
// The pieces of the generator: each writes its files through a Sink, which also keeps a small
// copy of every image for the contact sheet.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.hpp"

namespace hoofbeat::assetgen {

struct Thumb {
    std::string label;
    Image image;
    int fullW = 0, fullH = 0;
};

class Sink {
public:
    Sink(std::filesystem::path root, const Font& font) : root_(std::move(root)), font_(font) {}
    const Font& font() const { return font_; }
    const std::filesystem::path& root() const { return root_; }
    // Writes a PNG at the relative path (with extension) and keeps a thumbnail.
    void image(std::string_view rel, const Image& img, bool withAlpha);
    // Writes mono 16-bit PCM samples (floats in [-1, 1]) as a WAV file.
    void sound(std::string_view rel, const std::vector<float>& samples, int rate);
    void copy(std::string_view rel, const std::filesystem::path& from);
    void fail(std::string message);
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Thumb>& thumbs() const { return thumbs_; }

private:
    std::filesystem::path root_;
    const Font& font_;
    std::vector<Thumb> thumbs_;
    std::vector<std::string> errors_;
};

void paintWorld(Sink& sink);   // theme backgrounds, grounds, skies and track objects
void paintHorses(Sink& sink);  // the runner's five frame sequences
void paintScreen(Sink& sink);  // screen images and particle sprites
void makeSounds(Sink& sink);   // sound effects
void makeMusic(Sink& sink);    // opening tunes and the loop
bool writeSheet(const Sink& sink, const std::filesystem::path& path);
// The launcher icon at each size, as DIR/<size>x<size>.png, and the maskable one a phone cuts to
// its own shape, as DIR/maskable-<size>x<size>.png; failures are added to errors.
void writeIcons(const std::filesystem::path& dir, const std::vector<int>& sizes,
                const std::vector<int>& maskableSizes, std::vector<std::string>& errors);

// The runner in its normal look at phase t of the gallop, on a transparent frame of
// 256 x 192 times scale (in art_horse.cpp).
Image runnerFrame(float scale, float t);

// Shapes shared by several pieces (in art_world.cpp).
float sdHeart(V p, V c, float size);
float sdFlame(V p, V base, float height, float width, float wobble);
void paintCoin(Image& img, V c, float r);
void paintLantern(Image& img, V c, float scale);
void paintCrown(Image& img, V c, float w);

}  // namespace hoofbeat::assetgen
