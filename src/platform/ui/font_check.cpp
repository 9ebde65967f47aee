#include "platform/ui/font_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace platform {

namespace {

// Bytes read big-endian with every access bounded: a read out of range gives 0 and marks the
// view bad, so a check reads on and asks once at the end.
class Bytes {
public:
    Bytes() = default;
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    bool has(std::size_t at, std::size_t n) const { return at <= size_ && n <= size_ - at; }
    std::uint32_t u8(std::size_t at) { return has(at, 1) ? data_[at] : fault(); }
    std::uint32_t u16(std::size_t at) {
        return has(at, 2) ? std::uint32_t(data_[at] << 8 | data_[at + 1]) : fault();
    }
    std::int32_t s16(std::size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) {
        return has(at, 4) ? (std::uint32_t(data_[at]) << 24 | std::uint32_t(data_[at + 1]) << 16 |
                             std::uint32_t(data_[at + 2]) << 8 | data_[at + 3])
                          : fault();
    }
    bool tagIs(std::size_t at, const char* tag) const {
        return has(at, 4) && std::memcmp(data_ + at, tag, 4) == 0;
    }
    Bytes sub(std::size_t at, std::size_t n) {
        if (!has(at, n)) {
            fault();
            return {};
        }
        return {data_ + at, n};
    }
    bool bad = false;

private:
    std::uint32_t fault() {
        bad = true;
        return 0;
    }
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

class Checker {
public:
    explicit Checker(const std::vector<std::uint8_t>& ttf) : file_(ttf.data(), ttf.size()) {}

    std::string run(const std::function<std::vector<std::uint32_t>()>& used) {
        const std::uint32_t version = file_.u32(0);
        // TrueType outlines only: collections and CFF outlines take paths of the reader this
        // check does not follow.
        if (version != 0x00010000 && !file_.tagIs(0, "true")) return "not a TrueType font";
        if (!file_.has(12, 16 * std::size_t(file_.u16(4)))) return "has a cut-off table directory";
        if (!table("head", head_, 54) || !table("maxp", maxp_, 6) || !table("hhea", hhea_, 36) ||
            !table("hmtx", hmtx_, 4) || !table("loca", loca_, 2) || !table("glyf", glyf_, 0) ||
            !table("cmap", cmap_, 4))
            return why_;
        if (std::string bad = tables(); !bad.empty()) return bad;
        if (std::string bad = charMap(); !bad.empty()) return bad;
        if (std::string bad = kerning(); !bad.empty()) return bad;
        heights_.assign(glyphs_, 0);
        reach_.assign(glyphs_, 0);
        extent_.assign(glyphs_, Extent{});
        const auto check = [this](std::uint32_t g) -> std::string {
            if (g >= glyphs_) return "has no glyph " + std::to_string(g);
            if (std::string bad = glyph(g); !bad.empty())
                return "has a glyph " + std::to_string(g) + " that " + bad;
            return {};
        };
        if (used) {
            // The glyph every missing character becomes, and those the reader will draw.
            if (std::string bad = check(0); !bad.empty()) return bad;
            for (std::uint32_t g : used())
                if (std::string bad = check(g); !bad.empty()) return bad;
            return {};
        }
        for (std::uint32_t g = 0; g < glyphs_; ++g)
            if (std::string bad = check(g); !bad.empty()) return bad;
        return {};
    }

private:
    // The table's bytes, which must lie inside the file and hold at least `least` bytes.
    bool table(const char* tag, Bytes& out, std::size_t least, bool* found = nullptr) {
        const std::uint32_t count = file_.u16(4);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * std::size_t(i);
            if (!file_.has(record, 16)) break;
            if (!file_.tagIs(record, tag)) continue;
            if (found) *found = true;
            const std::uint32_t at = file_.u32(record + 8), size = file_.u32(record + 12);
            if (!file_.has(at, size) || size < least) {
                why_ = std::string("table ") + tag + " lies outside the file or is too short";
                return false;
            }
            out = file_.sub(at, size);
            return true;
        }
        why_ = std::string("table ") + tag + " is missing";
        return false;
    }

    std::string tables() {
        locFormat_ = head_.u16(50);
        unitsPerEm_ = static_cast<std::int32_t>(head_.u16(18));
        glyphs_ = maxp_.u16(4);
        longMetrics_ = hhea_.u16(34);
        if (locFormat_ > 1) return "has an unknown index format";
        if (unitsPerEm_ < 16 || unitsPerEm_ > 16384)
            return "has " + std::to_string(unitsPerEm_) + " units per em";
        if (glyphs_ == 0) return "has no glyphs";
        if (longMetrics_ == 0 || longMetrics_ > glyphs_) return "has damaged horizontal metrics";
        // Pixel heights scale by the line's height: none, and every scale is infinite.
        const std::int32_t lineHeight = hhea_.s16(4) - hhea_.s16(6);
        if (lineHeight < unitsPerEm_ / 4 || lineHeight > 8 * unitsPerEm_) return "has a damaged line height";
        if (!hmtx_.has(0, 4 * std::size_t(longMetrics_) + 2 * std::size_t(glyphs_ - longMetrics_)))
            return "has a short metrics table";
        const std::size_t entry = locFormat_ == 0 ? 2 : 4;
        if (!loca_.has(0, entry * (std::size_t(glyphs_) + 1))) return "has a short glyph index";
        std::uint64_t previous = 0;
        for (std::uint32_t g = 0; g <= glyphs_; ++g) {
            const std::uint64_t at = locFormat_ == 0 ? std::uint64_t(loca_.u16(2 * g)) * 2 : loca_.u32(4 * g);
            if (at < previous || at > glyf_.size()) return "has a glyph index pointing outside the glyphs";
            previous = at;
        }
        return {};
    }

    std::size_t glyphAt(std::uint32_t g) {
        return locFormat_ == 0 ? std::size_t(loca_.u16(2 * g)) * 2 : loca_.u32(4 * g);
    }

    // The subtable the reader will choose, as it chooses: the last Windows Unicode or Unicode one.
    std::string charMap() {
        const std::uint32_t count = cmap_.u16(2);
        std::size_t chosen = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t record = 4 + 8 * std::size_t(i);
            if (!cmap_.has(record, 8)) return "has a cut-off character map";
            const std::uint32_t platform = cmap_.u16(record), encoding = cmap_.u16(record + 2);
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
                chosen = cmap_.u32(record + 4);
        }
        if (chosen == 0) return "has no Unicode character map";
        if (!cmap_.has(chosen, 4)) return "has a character map outside its table";
        Bytes map = cmap_.sub(chosen, cmap_.size() - chosen);
        const std::uint32_t format = map.u16(0);
        const char* cut = "has a cut-off character map";
        const char* beyond = "has a character map naming glyphs that do not exist";
        switch (format) {
            case 0: {
                const std::size_t size = map.u16(2);
                if (size < 6 || !map.has(0, size)) return cut;
                for (std::size_t i = 6; i < size; ++i)
                    if (map.u8(i) >= glyphs_) return beyond;
                return {};
            }
            case 6: {
                const std::size_t entries = map.u16(8);
                if (!map.has(10, 2 * entries)) return cut;
                for (std::size_t i = 0; i < entries; ++i)
                    if (map.u16(10 + 2 * i) >= glyphs_) return beyond;
                return {};
            }
            case 4:
                return format4(map);
            case 12:
            case 13: {
                const std::size_t groups = map.u32(12);
                if (!map.has(16, 12 * groups)) return cut;
                for (std::size_t i = 0; i < groups; ++i) {
                    const std::uint64_t first = map.u32(16 + 12 * i), last = map.u32(20 + 12 * i);
                    const std::uint64_t glyph = map.u32(24 + 12 * i);
                    if (first > last) continue;
                    if ((format == 12 ? glyph + (last - first) : glyph) >= glyphs_) return beyond;
                }
                return {};
            }
            default:
                return "has a character map of format " + std::to_string(format);
        }
    }

    std::string format4(Bytes& map) {
        const std::size_t segments = map.u16(6) / 2;
        const char* cut = "has a cut-off character map";
        // Four arrays of segments and the pad between the first two.
        if (segments == 0 || !map.has(14, 8 * segments + 2)) return cut;
        // The reader's search steps by these three as given: each must be what the segment count
        // makes it, or the search leaves the table.
        std::size_t range = 2;
        int selector = 0;
        while (range * 2 <= 2 * segments) range *= 2, ++selector;
        if (map.u16(8) != range || map.u16(10) != std::uint32_t(selector) ||
            map.u16(12) != 2 * segments - range)
            return "has a damaged character map search";
        for (std::size_t s = 0; s < segments; ++s) {
            const std::uint32_t end = map.u16(14 + 2 * s);
            const std::uint32_t start = map.u16(16 + 2 * segments + 2 * s);
            const std::uint32_t delta = map.u16(16 + 4 * segments + 2 * s);
            const std::size_t rangeAt = 16 + 6 * segments + 2 * s;
            const std::uint32_t offset = map.u16(rangeAt);
            if (start > end) continue;
            for (std::uint32_t c = start; c <= end; ++c) {
                std::uint32_t glyph = (c + delta) & 0xffff;
                if (offset != 0) {
                    // Read through the range offset, as the reader does (without the delta).
                    const std::size_t at = rangeAt + offset + 2 * std::size_t(c - start);
                    if (!map.has(at, 2)) return "has a character map reading outside itself";
                    glyph = map.u16(at);
                }
                if (glyph >= glyphs_) return "has a character map naming glyphs that do not exist";
            }
        }
        return map.bad ? cut : "";
    }

    std::string kerning() {
        Bytes kern;
        bool found = false;
        if (!table("kern", kern, 18, &found)) return found ? why_ : "";  // no table, no kerning
        const std::size_t pairs = kern.u16(10);
        return kern.has(18, 6 * pairs) ? "" : "has a short kerning table";
    }

    // Checks glyph g once; its height (1 for an outline, one more than its tallest component
    // for a composite) is kept, 0 while not known and -1 while being checked (a loop).
    std::string glyph(std::uint32_t g) {
        if (heights_[g] > 0) return {};
        if (heights_[g] < 0) return "is made of itself";
        heights_[g] = -1;
        const std::size_t at = glyphAt(g), next = glyphAt(g + 1);
        std::string bad;
        int height = 1;
        double reach = 0;
        Extent extent;
        if (at != next) {
            Bytes data = glyf_.sub(at, next - at);
            bad = outline(data, height, reach, extent);
        }
        heights_[g] = bad.empty() ? height : -1;
        reach_[g] = reach;
        extent_[g] = extent;
        return bad;
    }

    // The smallest box holding everything a glyph draws; empty (low above high) for no outline.
    struct Extent {
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        bool empty() const { return lo[0] > hi[0]; }
        void grow(double x, double y) {
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
            lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        }
    };

    std::string outline(Bytes& data, int& height, double& reach, Extent& extent) {
        if (data.size() < 10) return "is cut off";
        const std::int32_t contours = data.s16(0);
        const std::int32_t xMin = data.s16(2), yMin = data.s16(4), xMax = data.s16(6), yMax = data.s16(8);
        // The reader sizes a glyph's bitmap by this box: a vast one would ask for a vast bitmap.
        if (xMin > xMax || yMin > yMax || xMax - xMin > 8 * unitsPerEm_ || yMax - yMin > 8 * unitsPerEm_)
            return "has a damaged box";
        box_ = {double(xMin), double(yMin), double(xMax), double(yMax)};
        if (contours >= 0) return simple(data, contours, reach, extent);
        return composite(data, height, reach, extent);
    }

    // The rasterizer's bitmap is the glyph's box: an outline that leaves it (beyond rounding) has
    // it meet edges above its first row, where it stops on an assertion.
    bool inBox(double x, double y) const {
        constexpr double slack = 2;
        return x >= box_[0] - slack && x <= box_[2] + slack && y >= box_[1] - slack && y <= box_[3] + slack;
    }
    // Where along one axis the quadratic from p0 through control c to p2 turns (p0 if it does not).
    static double extreme(double p0, double c, double p2) {
        const double d = p0 - 2 * c + p2;
        if (d == 0) return p0;
        const double t = (p0 - c) / d;
        if (t <= 0 || t >= 1) return p0;
        return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * c + t * t * p2;
    }
    // Whether the quadratic from a through control c to b stays in the box (its extremes).
    bool curveInBox(double ax, double ay, double cx, double cy, double bx, double by) const {
        if (!inBox(ax, ay) || !inBox(bx, by)) return false;
        return inBox(extreme(ax, cx, bx), ay) && inBox(ax, extreme(ay, cy, by));
    }

    // `reach` is set to the largest distance from the origin along x or y of any of its points,
    // `extent` to the box of its outline.
    std::string simple(Bytes& data, std::int32_t contours, double& reach, Extent& extent) {
        std::size_t at = 10;
        std::uint32_t points = 0;
        std::uint32_t lastStart = 0;  // the first point of the last contour
        ends_.clear();
        for (std::int32_t c = 0; c < contours; ++c, at += 2) {
            const std::uint32_t end = data.u16(at) + 1;
            // Contour ends must rise: the reader closes a contour at each and sized for so many.
            if (end <= points) return "has contours out of order";
            lastStart = points;
            points = end;
            ends_.push_back(end);
        }
        if (contours == 0) return {};
        const std::size_t instructions = data.u16(at);
        at += 2 + instructions;
        // Flags with repeats, then the x and y coordinates whose sizes the flags give.
        std::size_t coordinates = 0;
        flags_.clear();
        for (std::uint32_t p = 0; p < points;) {
            const std::uint32_t flag = data.u8(at++);
            std::uint32_t repeat = 1;
            if (flag & 8) repeat += data.u8(at++);
            if (data.bad) return "is cut off";
            repeat = std::min(repeat, points - p);
            // A contour that starts off the curve is closed through its next point: for a last
            // contour of that one point, the reader looks past the end of the glyph's points.
            if (lastStart == points - 1 && p + repeat == points && !(flag & 1))
                return "ends with a contour of one point off its outline";
            coordinates += repeat * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
            coordinates += repeat * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
            flags_.insert(flags_.end(), repeat, static_cast<std::uint8_t>(flag));
            p += repeat;
        }
        if (!data.has(at, coordinates) || data.bad) return "is cut off";
        // The points, as the reader keeps them: sums of the steps, in 16 bits.
        xs_.assign(points, 0);
        ys_.assign(points, 0);
        for (int axis = 0; axis < 2; ++axis) {
            const std::uint8_t shortStep = axis == 0 ? 2 : 4, same = axis == 0 ? 16 : 32;
            std::int32_t v = 0;
            std::size_t p = 0;
            for (std::uint8_t flag : flags_) {
                if (flag & shortStep) {
                    const std::int32_t step = static_cast<std::int32_t>(data.u8(at++));
                    v += (flag & same) ? step : -step;
                } else if (!(flag & same)) {
                    v += data.s16(at);
                    at += 2;
                }
                reach = std::max(reach, double(std::abs(std::int32_t(static_cast<std::int16_t>(v)))));
                (axis == 0 ? xs_ : ys_)[p++] = static_cast<std::int16_t>(v);
            }
        }
        // Each contour's pieces: straight between points on the curve, quadratic through one off
        // it (two off in a row imply the point on the curve midway).
        for (std::size_t c = 0, first = 0; c < ends_.size(); first = ends_[c++]) {
            const std::size_t n = ends_[c] - first;
            const auto on = [&](std::size_t k) { return (flags_[first + k % n] & 1) != 0; };
            const auto x = [&](std::size_t k) { return double(xs_[first + k % n]); };
            const auto y = [&](std::size_t k) { return double(ys_[first + k % n]); };
            for (std::size_t k = 0; k < n; ++k) {
                if (on(k)) {
                    if (!inBox(x(k), y(k))) return "has an outline outside its box";
                    extent.grow(x(k), y(k));
                    continue;
                }
                const double ax = on(k + n - 1) ? x(k + n - 1) : (x(k + n - 1) + x(k)) / 2;
                const double ay = on(k + n - 1) ? y(k + n - 1) : (y(k + n - 1) + y(k)) / 2;
                const double bx = on(k + 1) ? x(k + 1) : (x(k + 1) + x(k)) / 2;
                const double by = on(k + 1) ? y(k + 1) : (y(k + 1) + y(k)) / 2;
                if (!curveInBox(ax, ay, x(k), y(k), bx, by)) return "has an outline outside its box";
                extent.grow(ax, ay);
                extent.grow(bx, by);
                extent.grow(extreme(ax, x(k), bx), extreme(ay, y(k), by));
            }
        }
        return {};
    }

    std::string composite(Bytes& data, int& height, double& reach, Extent& extent) {
        // Checking a component sets the box to the component's own; this glyph's is kept here.
        const std::array<double, 4> box = box_;
        std::size_t at = 10;
        for (bool more = true; more;) {
            const std::uint32_t flags = data.u16(at), component = data.u16(at + 2);
            // The component's offset, then the scale or matrix that may follow it.
            const double dx = (flags & 1) ? data.s16(at + 4) : static_cast<std::int8_t>(data.u8(at + 4));
            const double dy = (flags & 1) ? data.s16(at + 6) : static_cast<std::int8_t>(data.u8(at + 5));
            const std::size_t scaleAt = at + 4 + ((flags & 1) ? 4 : 2);
            double m[4] = {1, 0, 0, 1};
            const auto f2dot14 = [&](std::size_t i) { return data.s16(scaleAt + 2 * i) / 16384.0; };
            if (flags & 8) {
                m[0] = m[3] = f2dot14(0);
            } else if (flags & 64) {
                m[0] = f2dot14(0);
                m[3] = f2dot14(1);
            } else if (flags & 128) {
                for (std::size_t i = 0; i < 4; ++i) m[i] = f2dot14(i);
            }
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                at += 2;
            else if (flags & 64)
                at += 4;
            else if (flags & 128)
                at += 8;
            if (data.bad || !data.has(0, at)) return "is cut off";
            // The reader places components by offsets only, and reads their index as signed.
            if (!(flags & 2)) return "places a component by its points";
            if (component >= glyphs_ || component >= 0x8000) return "uses a glyph that does not exist";
            if (std::string bad = glyph(component); !bad.empty()) return "uses a glyph that " + bad;
            height = std::max(height, heights_[component] + 1);
            // The reader moves the component's points by the matrix and the offset, scaled once
            // more by the matrix's column lengths, into 16 bits: beyond them is no number at all.
            const double r = reach_[component];
            const double x =
                std::hypot(m[0], m[1]) * ((std::fabs(m[0]) + std::fabs(m[2])) * r + std::fabs(dx));
            const double y =
                std::hypot(m[2], m[3]) * ((std::fabs(m[1]) + std::fabs(m[3])) * r + std::fabs(dy));
            if (x > 32767 || y > 32767) return "places a component beyond the coordinates a glyph can hold";
            reach = std::max({reach, x, y});
            // The rasterizer's bitmap is the composite's own box, as for an outline: the moved
            // component must stay in it.
            box_ = box;
            if (const Extent& c = extent_[component]; !c.empty()) {
                // The extra scale moves a scaled component's points beyond where its designer put
                // them, and fonts' boxes hold the designer's placement: near a scale of 1 that
                // placement is what must fit; a larger extra scale must fit as the reader draws it.
                const double sx = std::hypot(m[0], m[1]), sy = std::hypot(m[2], m[3]);
                const double kx = std::fabs(sx - 1) <= 0.25 ? 1 : sx, ky = std::fabs(sy - 1) <= 0.25 ? 1 : sy;
                for (const double cx : {c.lo[0], c.hi[0]})
                    for (const double cy : {c.lo[1], c.hi[1]}) {
                        const double px = m[0] * cx + m[2] * cy + dx, py = m[1] * cx + m[3] * cy + dy;
                        if (!inBox(kx * px, ky * py)) return "places a component outside its box";
                        extent.grow(sx * px, sy * py);
                    }
            }
            // The reader follows components by recursion.
            if (height > 8) return "nests components too deep";
            more = (flags & 32) != 0;
        }
        return {};
    }

    Bytes file_;
    Bytes head_, maxp_, hhea_, hmtx_, loca_, glyf_, cmap_;
    std::uint32_t glyphs_ = 0, longMetrics_ = 0, locFormat_ = 0;
    std::int32_t unitsPerEm_ = 0;
    std::vector<int> heights_;
    std::vector<double> reach_;        // each glyph's, once checked
    std::vector<Extent> extent_;       // each glyph's, once checked
    std::vector<std::uint8_t> flags_;  // the points' flags of the outline being checked
    std::vector<std::int32_t> xs_, ys_;
    std::vector<std::uint32_t> ends_;
    std::array<double, 4> box_{};
    std::string why_;
};

}  // namespace

std::string checkTrueType(const std::vector<std::uint8_t>& ttf) {
    Checker checker(ttf);
    return checker.run(nullptr);
}

std::string checkTrueType(const std::vector<std::uint8_t>& ttf,
                          const std::function<std::vector<std::uint32_t>()>& usedGlyphs) {
    Checker checker(ttf);
    return checker.run(usedGlyphs);
}

}  // namespace platform
