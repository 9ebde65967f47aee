// The contact sheet: every image of the folder, scaled into a labelled cell, on one PNG.

#include "art.hpp"

namespace hoofbeat::assetgen {

// Sizes the canvas from the thumbnail count, then fills the cells left to right and top to bottom
// in the order the sink holds them. The result is that of savePng.
bool writeSheet(const Sink& sink, const std::filesystem::path& path) {
    constexpr int kCellW = 176, kCellH = 152, kThumbW = 160, kThumbH = 120, kCols = 8, kTitle = 40;
    const auto& thumbs = sink.thumbs();
    // Rounds up so a part-filled last row still gets its height: 9 thumbnails give (9 + 7) / 8 = 2
    // rows. With none, rows is 0 and the sheet is just the 40-pixel title strip.
    const int rows = static_cast<int>((thumbs.size() + kCols - 1) / kCols);
    Image sheet(kCols * kCellW, kTitle + rows * kCellH);
    sheet.fill(hex(0x2a2d34));
    const Font& font = sink.font();
    font.draw(sheet, "Hoofbeat placeholder assets", 12, 28, 22, hex(0xffffff));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const int cx = static_cast<int>(i % kCols) * kCellW,
                  cy = kTitle + static_cast<int>(i / kCols) * kCellH;
        const Thumb& t = thumbs[i];
        // Centres the thumbnail in its cell: one 100 wide starts 38 pixels in.
        const int ox = cx + (kCellW - t.image.w()) / 2, oy = cy + 4 + (kThumbH - t.image.h()) / 2;
        // A checkerboard shows transparency.
        for (int y = 0; y < t.image.h(); ++y)
            for (int x = 0; x < t.image.w(); ++x)
                sheet.blend(ox + x, oy + y, ((x / 8 + y / 8) % 2) ? hex(0x9a9ea8) : hex(0x6a6e78));
        sheet.draw(t.image, ox, oy);
        const std::string size = std::to_string(t.fullW) + "x" + std::to_string(t.fullH);
        // Long labels shrink in half steps down to size 8, where the loop stops even if the text
        // is still too wide.
        float px = 12;
        while (px > 8 && font.width(t.label, px) > kCellW - 6) px -= 0.5f;
        font.draw(sheet, t.label, cx + (kCellW - font.width(t.label, px)) / 2, cy + kThumbH + 16, px,
                  hex(0xffffff));
        font.draw(sheet, size, cx + (kCellW - font.width(size, 10)) / 2, cy + kThumbH + 28, 10,
                  hex(0xa8b0c0));
    }
    (void)kThumbW;
    return savePng(sheet, path, false);
}

}  // namespace hoofbeat::assetgen
