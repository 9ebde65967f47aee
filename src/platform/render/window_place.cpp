#include "platform/render/window_place.hpp"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

using Wide = std::int64_t;

// How much of the saved window must show on a display for it to count as there: enough to see
// and grab it.
constexpr Wide leastOverlapAcross = 64;
constexpr Wide leastOverlapDown = 32;

Wide overlap(Wide a, Wide aLength, Wide b, Wide bLength) {
    return std::max<Wide>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

// The room a display leaves for a window's inside once its frame is allowed for.
Wide roomAcross(const ScreenRect& d) { return Wide(d.width) - 2 * frameSide; }
Wide roomDown(const ScreenRect& d) { return Wide(d.height) - frameTop - frameBottom; }

// Scales width x height down (never up) to fit the room, keeping width to height; in whole
// numbers, so that the side that limits fills the room exactly.
void shrinkToFit(int& width, int& height, Wide across, Wide down) {
    if (width <= across && height <= down) return;
    if (Wide(width) * down <= across * Wide(height)) {
        width = static_cast<int>(std::max<Wide>(1, Wide(width) * down / height));
        height = static_cast<int>(down);
    } else {
        height = static_cast<int>(std::max<Wide>(1, Wide(height) * across / width));
        width = static_cast<int>(across);
    }
}

}  // namespace

bool sensibleWindowSize(int width, int height) {
    return width >= leastWindowWidth && height >= leastWindowHeight && width <= largestWindowSide &&
           height <= largestWindowSide;
}

std::optional<ScreenPoint> placeForFrame(ScreenPoint asked, ScreenPoint shown) {
    const Wide dx = Wide(shown.x) - asked.x, dy = Wide(shown.y) - asked.y;
    if (dx == 0 && dy == 0) return std::nullopt;
    // A frame's offsets: its left border and its title bar, within what the opening allowed for.
    if (dx < 0 || dx > 2 * frameSide || dy < 0 || dy > frameTop + frameSide) return std::nullopt;
    return ScreenPoint{static_cast<int>(asked.x - dx), static_cast<int>(asked.y - dy)};
}

WindowOpening chooseWindowPlace(std::span<const ScreenRect> usable, int wantedWidth, int wantedHeight,
                                const std::optional<ScreenRect>& saved) {
    WindowOpening open;
    open.width = std::max(1, wantedWidth);
    open.height = std::max(1, wantedHeight);
    if (usable.empty()) return open;

    if (saved && sensibleWindowSize(saved->width, saved->height)) {
        // The display showing most of it, if any shows enough.
        const ScreenRect* best = nullptr;
        Wide bestArea = 0;
        for (const ScreenRect& d : usable) {
            const Wide across = overlap(saved->x, saved->width, d.x, d.width);
            const Wide down = overlap(saved->y, saved->height, d.y, d.height);
            if (across < std::min<Wide>(saved->width, leastOverlapAcross) ||
                down < std::min<Wide>(saved->height, leastOverlapDown))
                continue;
            if (across * down > bestArea) {
                bestArea = across * down;
                best = &d;
            }
        }
        if (best && roomAcross(*best) >= leastWindowWidth && roomDown(*best) >= leastWindowHeight) {
            const ScreenRect& d = *best;
            open.width = saved->width;
            open.height = saved->height;
            shrinkToFit(open.width, open.height, roomAcross(d), roomDown(d));
            // Moved in as far as it takes for the whole window and its frame to show.
            open.x = static_cast<int>(std::clamp<Wide>(saved->x, Wide(d.x) + frameSide,
                                                       Wide(d.x) + d.width - frameSide - open.width));
            open.y = static_cast<int>(std::clamp<Wide>(saved->y, Wide(d.y) + frameTop,
                                                       Wide(d.y) + d.height - frameBottom - open.height));
            return open;
        }
    }

    const ScreenRect& first = usable.front();
    if (roomAcross(first) < 1 || roomDown(first) < 1) return open;
    shrinkToFit(open.width, open.height, roomAcross(first), roomDown(first));
    open.x = first.x + frameSide + static_cast<int>((roomAcross(first) - open.width) / 2);
    open.y = first.y + frameTop + static_cast<int>((roomDown(first) - open.height) / 2);
    return open;
}

}  // namespace platform
