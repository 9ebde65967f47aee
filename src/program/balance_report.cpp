/*
 * Turns the records of simulated runs into one HTML page with its charts drawn inline as SVG.
 * balanceReport gathers the shared figures once in a ReportInput, then joins the strings that the
 * part functions make from it, in the order of reportParts. The parts draw through Chart, mostly
 * by way of barChart and histogram; a chart needs its ranges set before its marks, because each
 * mark is written out at once in canvas units. Failed runs are counted but enter no figure.
 */
#include "program/balance_report.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

#include "track/track_kinds.hpp"

namespace hoofbeat {

namespace {

// --- text ------------------------------------------------------------------------------------

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // The cast keeps the bytes of UTF-8 characters such as the dash in the bin labels:
                // as a signed char they would be negative and be dropped. Control characters other
                // than a newline, tabs included, are left out.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\n') out += c;
        }
    }
    return out;
}

std::string fixed(double v, int decimals) {
    char buf[48];
    // A value that is not finite prints as 0, so that no "nan" or "inf" gets into the SVG
    // coordinates. Text longer than the buffer is cut short by snprintf.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(v) ? v : 0.0);
    return buf;
}

// Takes a share from 0 to 1 and rounds to whole percent: 0.256 gives "26 %".
std::string percent(double share) { return fixed(100.0 * share, 0) + " %"; }

// --- figures ---------------------------------------------------------------------------------

double quantile(std::vector<double> v, double q) {
    // Takes its own copy of the values, because it sorts them; q must lie between 0 and 1. No
    // values give 0, so captions still print when no run counts.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The position may fall between two values, which are then blended: for 10, 20, 40 and q =
    // 0.25 it is 0.5, halfway from 10 to 20, so 15.
    const double at = q * double(v.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(std::floor(at));
    // At q = 1 the position is the last value itself; the limit keeps the upper neighbour inside
    // the vector.
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// A round step for about `count` ticks between 0 and `top`.
double tickStep(double top, int count) {
    if (top <= 0) return 1;
    // The raw step is rounded up to 1, 2, 2.5, 5 or 10 times a power of ten, so the ticks come out
    // no closer than asked. A top of 230 with 5 ticks gives 46, the power 10, and the step 50.
    const double raw = top / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    // Reached just when rounding in the logarithm puts the raw step a hair above ten times the
    // power.
    return 10 * power;
}

std::string tickText(double v) {
    // Ticks come from repeated addition, so a whole number may be off by a tiny error; the
    // tolerance still prints it without decimals. 2.5 prints as "2.5", 0.25 as "0.25".
    if (std::fabs(v - std::round(v)) < 1e-9) return fixed(v, 0);
    if (std::fabs(v * 10 - std::round(v * 10)) < 1e-9) return fixed(v, 1);
    return fixed(v, 2);
}

// Bar series take these by index, and barChart starts over at the first colour when they run out.
const char* const palette[] = {"#3b7dd8", "#e0823d", "#4aa564", "#c9483b", "#8a63c9",
                               "#b08a2e", "#2aa7b5", "#d264a5", "#7a7a7a"};

// One chart: a plot area with axes, in SVG, sized in a viewBox so the page can scale it.
class Chart {
public:
    static constexpr double width = 760, height = 320;
    // These margins leave a plot area 632 wide and 232 high. The side margins hold the tick texts
    // and turned labels of the two value axes, the bottom one the category texts and the axis
    // label.
    static constexpr double left = 64, right = 64, top = 24, bottom = 64;

    Chart(std::string figure, std::string label) : figure_(std::move(figure)), label_(std::move(label)) {}

    double plotWidth() const { return width - left - right; }
    double plotHeight() const { return height - top - bottom; }
    double x(double v) const { return left + (v - xMin_) / (xMax_ - xMin_) * plotWidth(); }
    // SVG counts y downwards, so the value is taken off the plot's bottom edge at 256. On an axis
    // from 0 to 100 the value 25 lies at 256 - 58 = 198.
    double y(double v) const { return top + plotHeight() - (v - yMin_) / (yMax_ - yMin_) * plotHeight(); }

    void xRange(double lo, double hi) {
        xMin_ = lo;
        // An empty range is widened to 1, since x() divides by its length.
        xMax_ = hi > lo ? hi : lo + 1;
    }
    // The value axis from 0 to a round number above `most`, with its grid and label.
    void yAxis(double most, const std::string& label, double least = 0) {
        // The floor of 1e-9 gives data that is all zero a tiny positive step, so the range y()
        // divides by is not zero. For values up to 230 the step is 50 and the axis ends at 250.
        const double step = tickStep(std::max(most - least, 1e-9), 5);
        yMin_ = least;
        yMax_ = least + step * std::ceil(std::max(most - least, step) / step);
        // The small allowance keeps the top tick, which the summed steps could overshoot by a
        // rounding error.
        for (double v = yMin_; v <= yMax_ + step * 1e-6; v += step) {
            line(left, y(v), left + plotWidth(), y(v), "#e4e4e4");
            text(left - 6, y(v) + 4, tickText(v), "end", 11);
        }
        // Turned about its own anchor point, so the position here and the centre in the transform
        // must stay the same.
        text(16, top + plotHeight() / 2, label, "middle", 12,
             "rotate(-90 16 " + fixed(top + plotHeight() / 2, 1) + ")");
        line(left, top, left, top + plotHeight(), "#888");
    }
    // A second value axis on the right, for a second series of another unit.
    void rightAxis(double most, const std::string& label, double& scaleTop) {
        // Leaves the range behind y() alone, which belongs to the left axis. The caller gets the
        // top of this scale in scaleTop and must place its points with it, as the loop below
        // places the ticks.
        const double step = tickStep(std::max(most, 1e-9), 5);
        scaleTop = step * std::ceil(std::max(most, step) / step);
        for (double v = 0; v <= scaleTop + step * 1e-6; v += step) {
            const double py = top + plotHeight() - v / scaleTop * plotHeight();
            text(left + plotWidth() + 6, py + 4, tickText(v), "start", 11);
        }
        const double cx = width - 12;
        text(cx, top + plotHeight() / 2, label, "middle", 12,
             "rotate(90 " + fixed(cx, 1) + " " + fixed(top + plotHeight() / 2, 1) + ")");
    }
    void xAxisLabel(const std::string& label) {
        // Draws the base line of the plot as well as the label. Later marks lie over earlier ones
        // in SVG, so calling this after the bars keeps the line visible.
        line(left, top + plotHeight(), left + plotWidth(), top + plotHeight(), "#888");
        text(left + plotWidth() / 2, height - 10, label, "middle", 12);
    }
    void xTicks(double step) {
        // Counts from the range's lower end, so xRange must come first.
        for (double v = xMin_; v <= xMax_ + step * 1e-6; v += step)
            text(x(v), top + plotHeight() + 16, tickText(v), "middle", 11);
    }

    void rect(double px, double py, double w, double h, const std::string& fill, const std::string& title) {
        // Takes canvas units, as the other drawing methods do, not data values. Negative sizes are
        // raised to 0, because SVG does not allow them.
        body_ += "<rect x=\"" + fixed(px, 1) + "\" y=\"" + fixed(py, 1) + "\" width=\"" +
                 fixed(std::max(w, 0.0), 1) + "\" height=\"" + fixed(std::max(h, 0.0), 1) + "\" fill=\"" +
                 fill + "\">";
        // Browsers show a title element as a tooltip over the bar, which is where the exact
        // figures can be read.
        if (!title.empty()) body_ += "<title>" + escape(title) + "</title>";
        body_ += "</rect>";
    }
    void line(double x1, double y1, double x2, double y2, const std::string& stroke, double w = 1) {
        body_ += "<line x1=\"" + fixed(x1, 1) + "\" y1=\"" + fixed(y1, 1) + "\" x2=\"" + fixed(x2, 1) +
                 "\" y2=\"" + fixed(y2, 1) + "\" stroke=\"" + stroke + "\" stroke-width=\"" + fixed(w, 1) +
                 "\"/>";
    }
    void polyline(const std::vector<std::pair<double, double>>& points, const std::string& stroke,
                  double w = 2) {
        std::string p;
        for (const auto& [px, py] : points) p += fixed(px, 1) + "," + fixed(py, 1) + " ";
        body_ += "<polyline fill=\"none\" stroke=\"" + stroke + "\" stroke-width=\"" + fixed(w, 1) +
                 "\" points=\"" + p + "\"/>";
    }
    void polygon(const std::vector<std::pair<double, double>>& points, const std::string& fill) {
        std::string p;
        for (const auto& [px, py] : points) p += fixed(px, 1) + "," + fixed(py, 1) + " ";
        // SVG closes a polygon by itself, from the last point back to the first. The weak fill
        // lets the grid show through.
        body_ +=
            "<polygon fill=\"" + fill + "\" fill-opacity=\"0.25\" stroke=\"none\" points=\"" + p + "\"/>";
    }
    void text(double px, double py, const std::string& words, const char* anchor, int size,
              const std::string& transform = {}) {
        // The words are escaped here, so callers pass plain text; anchor and transform go in as
        // they are and must be valid attribute text.
        body_ += "<text x=\"" + fixed(px, 1) + "\" y=\"" + fixed(py, 1) + "\" font-size=\"" +
                 std::to_string(size) + "\" text-anchor=\"" + anchor + "\"";
        if (!transform.empty()) body_ += " transform=\"" + transform + "\"";
        body_ += ">" + escape(words) + "</text>";
    }
    // A legend along the top right.
    void legend(const std::vector<std::pair<std::string, std::string>>& entries) {
        // Laid out from the right edge inwards, hence the walk from the last entry to the first,
        // which leaves them in the given order. Widths are estimated at 7 units a byte plus 18 for
        // the colour box: a name of 17 letters takes 137, so its box starts at 696 - 137 = 559.
        double px = left + plotWidth();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const double w = 18 + 7.0 * double(it->first.size());
            px -= w;
            rect(px, 8, 10, 10, it->second, "");
            text(px + 14, 17, it->first, "start", 11);
            px -= 10;
        }
    }

    std::string svg() const {
        // The white ground comes before the body so that it lies under every mark. The label is
        // escaped, but the figure name is not and must be a plain word.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" data-figure=\"" + figure_ +
               "\" role=\"img\" aria-label=\"" + escape(label_) + "\" viewBox=\"0 0 " + fixed(width, 0) +
               " " + fixed(height, 0) + "\" font-family=\"sans-serif\"><rect x=\"0\" y=\"0\" width=\"" +
               fixed(width, 0) + "\" height=\"" + fixed(height, 0) + "\" fill=\"#ffffff\"/>" + body_ +
               "</svg>";
    }

private:
    std::string figure_, label_;
    // The marks in drawing order, already in canvas units: changing a range later does not move
    // them.
    std::string body_;
    // Bar charts and the wave times place their marks by slot and leave the x range at its
    // default.
    double xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
};

// A name for the legend and the tooltips, with values matched to the categories by index. barChart
// reads a missing value as 0.
struct Series {
    std::string name;
    std::vector<double> values;  // one per category
};

// Bars over named categories; several series side by side, or stacked.
std::string barChart(const std::string& figure, const std::string& label,
                     const std::vector<std::string>& categories, const std::vector<Series>& series,
                     bool stacked, const std::string& xLabel, const std::string& yLabel,
                     const std::string& unit = {}) {
    Chart c(figure, label);
    // A first pass finds the tallest bar, or the tallest whole stack, because the axis must be
    // fixed before y() can place anything.
    double most = 0;
    for (std::size_t k = 0; k < categories.size(); ++k) {
        double sum = 0;
        for (const Series& s : series) {
            const double v = k < s.values.size() ? s.values[k] : 0;
            sum += v;
            most = std::max(most, v);
        }
        if (stacked) most = std::max(most, sum);
    }
    c.yAxis(most, yLabel);
    // At least 1, so that a chart without categories, such as the histogram of no runs, draws
    // empty axes and does not divide by zero.
    const std::size_t n = std::max<std::size_t>(categories.size(), 1);
    const double slot = c.plotWidth() / double(n);
    const double barsWidth = slot * 0.8;
    for (std::size_t k = 0; k < categories.size(); ++k) {
        // Bars fill the middle 80 percent of a slot, with a tenth free on either side. Four
        // categories have slots of 158, so the first bar starts at 64 + 15.8 = 79.8.
        const double x0 = Chart::left + slot * double(k) + slot * 0.1;
        double base = 0;
        for (std::size_t s = 0; s < series.size(); ++s) {
            const double v = k < series[s].values.size() ? series[s].values[k] : 0;
            // Rounded to two decimals first, so that tickText finds the shortest form. The series
            // name is added when there are several to tell apart.
            const std::string title = categories[k] + (series.size() > 1 ? ", " + series[s].name : "") +
                                      ": " + tickText(std::round(v * 100) / 100) + unit;
            const char* colour = palette[s % std::size(palette)];
            if (stacked) {
                // Each piece sits on the sum of those before it, so the first series is at the
                // bottom. The lower end has the larger y, which makes the difference the height.
                c.rect(x0, c.y(base + v), barsWidth, c.y(base) - c.y(base + v), colour, title);
                base += v;
            } else {
                // The series share the bar's width equally; drawing 92 percent of each share
                // leaves a thin gap between neighbours.
                const double w = barsWidth / double(series.size());
                c.rect(x0 + w * double(s), c.y(v), w * 0.92, c.y(0) - c.y(v), colour, title);
            }
        }
        // Label every category while they fit, else every few.
        const std::size_t every = std::max<std::size_t>(1, n / 16);
        // Up to 31 categories get a text each, as 31 / 16 is 1 in whole numbers; from 32 on it is
        // every second, from 48 every third.
        if (k % every == 0)
            c.text(x0 + barsWidth / 2, Chart::top + c.plotHeight() + 16, categories[k], "middle", 11);
    }
    c.xAxisLabel(xLabel);
    if (series.size() > 1) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t s = 0; s < series.size(); ++s)
            entries.emplace_back(series[s].name, palette[s % std::size(palette)]);
        c.legend(entries);
    }
    return c.svg();
}

// How many values fall in each of `bins` equal bins from 0 (or the least) to the largest.
std::string histogram(const std::string& figure, const std::string& label, const std::vector<double>& values,
                      const std::string& xLabel, int decimals) {
    std::vector<std::string> categories;
    Series counts{"runs", {}};
    // Without values the category list stays empty and the chart shows its axes alone.
    if (!values.empty()) {
        // The bins start at 0 unless a value is negative, so that charts of different reports
        // share their left end.
        const double lo = std::min(0.0, *std::min_element(values.begin(), values.end()));
        const double hi = *std::max_element(values.begin(), values.end());
        const double width = tickStep(std::max(hi - lo, 1e-9), 12);
        // Each bin holds its lower edge but not its upper, so one more is needed for the largest
        // value. With values from 0 to 100 the width is 10 and there are 11 bins; 100 falls in the
        // last, 100 to 110.
        const int bins = std::max(1, static_cast<int>(std::floor((hi - lo) / width)) + 1);
        counts.values.assign(static_cast<std::size_t>(bins), 0);
        for (double v : values) {
            // The limits keep the index inside the vector should the division round across an
            // edge.
            const int b = std::clamp(static_cast<int>(std::floor((v - lo) / width)), 0, bins - 1);
            counts.values[static_cast<std::size_t>(b)] += 1;
        }
        for (int b = 0; b < bins; ++b)
            categories.push_back(fixed(lo + width * b, decimals) + "–" +
                                 fixed(lo + width * (b + 1), decimals));
    }
    return barChart(figure, label, categories, {counts}, false, xLabel, "runs", " runs");
}

// Escapes its words, so a caption can hold plain text but no markup of its own.
std::string caption(const std::string& words) { return "<p class=\"note\">" + escape(words) + "</p>"; }

std::string section(const std::string& title, const std::string& svg, const std::string& notes) {
    // The title is escaped here; the chart and the notes are finished markup, and escaping them
    // again would show their tags as text.
    return "<section><h2>" + escape(title) + "</h2><figure>" + svg + "</figure>" + notes + "</section>\n";
}

// The obstacles in the order the charts list them.
constexpr PoolKind obstacleOrder[] = {PoolKind::Barrel, PoolKind::Trunk, PoolKind::Cactus, PoolKind::Shurikan,
                                      PoolKind::Ghost};
// An obstacle left out of the list would get no bars in the charts of endings and unavoidable
// hits, so the build checks it against the track kinds.
static_assert(namesEachOnce(obstacleOrder, KindRole::Obstacle), "every obstacle of the track kinds, once");
// The same kinds as text, for comparing with the kind texts in the run records. Their order sets
// the order of the series and so their colours.
const std::vector<std::string> obstacleKinds = [] {
    std::vector<std::string> texts;
    for (PoolKind k : obstacleOrder) texts.emplace_back(text(k));
    return texts;
}();
// Compared with the kind text of each recorded power: a power not named here is missing from the
// powers figure, with no error.
const std::vector<std::string> powerKinds = {"dark", "ghost", "crown", "fire"};

std::string powerLabel(const std::string& kind) {
    if (kind == "dark") return "dark (x2 coins)";
    if (kind == "ghost") return "ghost (pass through)";
    if (kind == "crown") return "crown (gold rush)";
    if (kind == "fire") return "fire (smash)";
    // A kind without a label here still gets a readable category, its own text.
    return kind;
}

std::string obstacleLabel(const std::string& kind) {
    // The shown name comes from the track's own table; a text not found there is shown unchanged.
    const TrackKind* row = trackKindByText(kind);
    return std::string(row ? row->shown : kind);
}

// What the sections are drawn from: the runs that did not fail, and the figures several
// sections share.
struct ReportInput {
    // Refers to the caller's settings, and runs points into the caller's vector, so both must
    // outlive this object and the vector must not change meanwhile.
    const ReportSettings& settings;
    std::vector<const RunRecord*> runs;
    int failed = 0;
    double n = 1;  // the runs' count as a divisor, at least 1
    // One entry for each run in runs, in the same order.
    std::vector<double> scores, coinsPerMinute, jumpsPerMinute;
    // At least 1, so the figures by wave have a category even when no run counts.
    int maxWave = 1;
    std::map<int, int> reachedAtLeast;  // by wave: the runs that reached it
    // Totals over the counted runs; unavoidable is the part of hits so marked.
    int hits = 0, unavoidable = 0, endedRuns = 0;

    ReportInput(const std::vector<RunRecord>& all, const ReportSettings& s) : settings(s) {
        for (const RunRecord& r : all) {
            if (r.failed)
                ++failed;
            else
                runs.push_back(&r);
        }
        n = std::max<double>(1, double(runs.size()));
        for (const RunRecord* r : runs) {
            scores.push_back(r->score);
            // A run shorter than a second counts as one second, which avoids dividing by zero and
            // wild rates. 45 points in 90 s are 1.5 minutes and so 30 a minute.
            const double minutes = std::max(r->playSeconds, 1.0) / 60.0;
            coinsPerMinute.push_back(r->score / minutes);
            jumpsPerMinute.push_back(r->jumps / minutes);
            maxWave = std::max(maxWave, r->wave);
        }
        // A run that got to wave 3 adds one to waves 1, 2 and 3, so the counts can only stay level
        // or fall from wave to wave.
        for (const RunRecord* r : runs)
            for (int w = 1; w <= r->wave; ++w) ++reachedAtLeast[w];
        for (const RunRecord* r : runs) {
            hits += static_cast<int>(r->hits.size());
            // Adds the flag as 0 or 1.
            for (const auto& h : r->hits) unavoidable += h.unavoidable;
            endedRuns += r->ended;
        }
    }

    int reached(int w) const {
        // Looks up without adding an entry, as the map's index operator would; a wave no run
        // reached gives 0.
        const auto it = reachedAtLeast.find(w);
        return it == reachedAtLeast.end() ? 0 : it->second;
    }
    // The share of the runs that reach wave w.
    double share(int w) const { return reachedAtLeast.count(w) ? reached(w) / n : 0.0; }
};

// The page's head and the table of how the report was made.
std::string heading(const ReportInput& in) {
    // Opens the html and body elements that footing closes, so this part must come first.
    const ReportSettings& settings = in.settings;
    std::string html;
    html +=
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n";
    html +=
        "<title>Hoofbeat balancing report</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em auto;max-width:60em;color:#222;line-height:1.4}"
        "h1{margin-bottom:0.2em}h2{margin-top:1.6em;font-size:1.2em}"
        "figure{margin:0.5em 0}svg{width:100%;height:auto;border:1px solid #ddd}"
        "table{border-collapse:collapse}td,th{padding:0.2em 0.8em;border-bottom:1px solid "
        "#ddd;text-align:left}"
        ".note{color:#444;font-size:0.95em}\n</style>\n</head>\n<body>\n";
    html += "<h1>Hoofbeat balancing report</h1>\n";
    html += "<table>";
    // Escapes both cells, so the rows below pass plain text.
    const auto row = [&](const std::string& k, const std::string& v) {
        html += "<tr><th>" + escape(k) + "</th><td>" + escape(v) + "</td></tr>";
    };
    row("Date", settings.date);
    row("Version", "hoofbeat " + settings.version);
    // The last seed is included: 200 runs from seed 1 read "1 to 200".
    row("Seeds",
        std::to_string(settings.firstSeed) + " to " + std::to_string(settings.firstSeed + settings.runs - 1));
    // Just the numbers of runs, seconds and processes come from the settings. The rest, such as 60
    // frames a second and the fresh installation, is fixed wording that must be changed by hand
    // along with the simulation.
    row("Settings", std::to_string(settings.runs) +
                        " runs of the bot, each from a fresh installation (no boosts, "
                        "signed out), headless at 60 frames a second, cut off after " +
                        fixed(settings.seconds, 0) + " s of play; " + std::to_string(settings.jobs) +
                        " worker processes, " + fixed(settings.wallSeconds, 1) + " s in all");
    if (in.failed) row("Failed runs", std::to_string(in.failed) + " (left out of every figure)");
    html += "</table>\n";
    return html;
}

// The summary, before the figures.
std::string inShort(const ReportInput& in) {
    std::string html = "<h2>In short</h2><ul>";
    // Shares are of the runs that did not fail; a wave beyond the furthest one reached gives 0 %.
    html += "<li>" +
            escape(percent(in.share(2)) + " of runs reach wave 2, " + percent(in.share(3)) + " wave 3, " +
                   percent(in.share(4)) + " wave 4; the median score is " +
                   fixed(quantile(in.scores, 0.5), 0) + ".") +
            "</li>";
    // The share of unavoidable hits is 0 when there were no hits, in place of a division by zero.
    html += "<li>" +
            escape(std::to_string(in.endedRuns) + " of " + std::to_string(in.runs.size()) +
                   " runs end before the " + fixed(in.settings.seconds, 0) + " s cut-off; of " +
                   std::to_string(in.hits) + " hits taken, " + std::to_string(in.unavoidable) + " (" +
                   percent(in.hits ? double(in.unavoidable) / in.hits : 0) +
                   ") came from obstacles no tap within the bot's reach avoided.") +
            "</li></ul>\n";
    return html;
}

std::string scoresFigure(const ReportInput& in) {
    const std::vector<double>& scores = in.scores;
    // The middle half lies between the quantiles 0.25 and 0.75, and the quantile 1 is the best
    // score.
    return section(
        "Distribution of scores",
        histogram("scores", "Runs by final score", scores, "score at the end of the run", 0),
        caption("Median " + fixed(quantile(scores, 0.5), 0) + "; the middle half of the runs score " +
                fixed(quantile(scores, 0.25), 0) + " to " + fixed(quantile(scores, 0.75), 0) + "; best " +
                fixed(quantile(scores, 1.0), 0) + ". Every point is also a coin."));
}

std::string wavesFigure(const ReportInput& in) {
    std::vector<std::string> categories;
    // With three runs whose last waves are 1, 2 and 2, the runs reaching waves 1 and 2 are 3 and
    // 2, the runs ending in them 1 and 2. A run that was cut off also counts as ending in its last
    // wave.
    Series last{"runs ending in it", {}}, atLeast{"runs reaching it", {}};
    for (int w = 1; w <= in.maxWave; ++w) {
        categories.push_back("wave " + std::to_string(w));
        int endIn = 0;
        for (const RunRecord* r : in.runs) endIn += r->wave == w;
        last.values.push_back(endIn);
        atLeast.values.push_back(in.reached(w));
    }
    return section("Waves reached",
                   barChart("waves", "Runs by the last wave reached", categories, {atLeast, last}, false,
                            "wave", "runs", " runs"),
                   caption("Reaching wave 2: " + percent(in.share(2)) + ", wave 3: " + percent(in.share(3)) +
                           ", wave 4: " + percent(in.share(4)) + ", wave 5: " + percent(in.share(5)) + "."));
}

// When each wave is reached: the spread over the runs that reach it.
std::string waveTimesFigure(const ReportInput& in) {
    Chart c("wave-times", "Play time at which each wave is reached");
    std::map<int, std::vector<double>> times;
    double latest = 1;
    for (const RunRecord* r : in.runs)
        for (std::size_t i = 0; i < r->waveSeconds.size(); ++i) {
            // Runs begin in wave 1, so the first recorded time belongs to wave 2: index i is the
            // time of wave i + 2.
            times[int(i) + 2].push_back(r->waveSeconds[i]);
            latest = std::max(latest, r->waveSeconds[i]);
        }
    c.yAxis(latest, "seconds of play");
    // Wave 1 has no time and gets no slot. The floor of 1 keeps the slot width finite when no run
    // got further.
    const int waves = std::max(1, in.maxWave - 1);
    const double slot = c.plotWidth() / waves;
    std::string notes;
    for (int w = 2; w <= in.maxWave; ++w) {
        const auto& t = times[w];
        if (t.empty()) continue;
        // The middle of the wave's slot. With waves up to 5 there are four slots of 158, so wave 3
        // is centred on 64 + 158 + 79 = 301.
        const double cx = Chart::left + slot * (w - 2) + slot / 2;
        const double q0 = quantile(t, 0), q1 = quantile(t, 0.25), q2 = quantile(t, 0.5),
                     q3 = quantile(t, 0.75), q4 = quantile(t, 1);
        const std::string title = "wave " + std::to_string(w) + ": " + std::to_string(t.size()) +
                                  " runs, median " + fixed(q2, 0) + " s, middle half " + fixed(q1, 0) + "–" +
                                  fixed(q3, 0) + " s";
        // The order matters: the box covers the middle of the whisker line, and the white median
        // is drawn on top of the box.
        c.line(cx, c.y(q0), cx, c.y(q4), "#555");
        // The box hangs from the upper quartile, since the higher value has the smaller y.
        c.rect(cx - slot * 0.25, c.y(q3), slot * 0.5, c.y(q1) - c.y(q3), palette[0], title);
        c.line(cx - slot * 0.25, c.y(q2), cx + slot * 0.25, c.y(q2), "#ffffff", 2);
        c.text(cx, Chart::top + c.plotHeight() + 16, "wave " + std::to_string(w), "middle", 11);
        c.text(cx, Chart::top + c.plotHeight() + 30, std::to_string(t.size()) + " runs", "middle", 10);
        notes += "wave " + std::to_string(w) + " at " + fixed(q2, 0) + " s; ";
    }
    c.xAxisLabel("wave (box: the middle half of the runs that reach it, line: the median, whiskers: all)");
    // Each note ends in "; ", and the last two characters are cut off before the full stop.
    return section("Time each wave is reached", c.svg(),
                   caption(notes.empty() ? "No run reached wave 2."
                                         : "Medians: " + notes.substr(0, notes.size() - 2) + "."));
}

// How runs end: the obstacle, by wave.
std::string endingsFigure(const ReportInput& in) {
    std::vector<std::string> categories;
    std::vector<Series> series;
    for (const std::string& k : obstacleKinds) series.push_back({obstacleLabel(k), {}});
    // Must stay the last series: it has no obstacle of its own and is filled through back() below.
    series.push_back({"not ended (cut off)", {}});
    // Totals over all waves for the caption. The map sorts by kind text, so the caption's order
    // can differ from the legend's.
    std::map<std::string, int> byKind;
    for (int w = 1; w <= in.maxWave; ++w) {
        categories.push_back("wave " + std::to_string(w));
        for (std::size_t k = 0; k < obstacleKinds.size(); ++k) {
            int count = 0;
            // A run counts when it has ended, in this wave and by this obstacle; together with the
            // cut-off runs each stack shows the runs whose last wave it is.
            for (const RunRecord* r : in.runs)
                count += r->ended && r->wave == w && r->endBy == obstacleKinds[k];
            series[k].values.push_back(count);
            byKind[obstacleKinds[k]] += count;
        }
        int open = 0;
        for (const RunRecord* r : in.runs) open += !r->ended && r->wave == w;
        series.back().values.push_back(open);
    }
    std::string notes;
    for (const auto& [k, count] : byKind)
        if (count) notes += obstacleLabel(k) + " " + std::to_string(count) + ", ";
    // Kinds that ended no run are left out of the caption, and its last ", " is cut off.
    return section("How runs end",
                   barChart("endings", "Runs by the obstacle that ended them and the wave they ended in",
                            categories, series, true, "wave the run ended in", "runs", " runs"),
                   caption(notes.empty() ? "No run ended."
                                         : "Runs ended by: " + notes.substr(0, notes.size() - 2) + "."));
}

std::string coinsFigure(const ReportInput& in) {
    // Score over play time, as every point is a coin. The prices of the boosts in the caption are
    // fixed words, to be kept in step with the store by hand.
    const std::vector<double>& coinsPerMinute = in.coinsPerMinute;
    return section(
        "Coins per minute",
        histogram("coins-per-minute", "Runs by coins (points) won per minute of play", coinsPerMinute,
                  "coins per minute of play", 0),
        caption("Median " + fixed(quantile(coinsPerMinute, 0.5), 1) + " coins a minute (middle half " +
                fixed(quantile(coinsPerMinute, 0.25), 1) + " to " + fixed(quantile(coinsPerMinute, 0.75), 1) +
                "); the store's boosts cost 300, 600 and 900."));
}

// Powers: how often each is fired and what it brings.
std::string powersFigure(const ReportInput& in) {
    std::vector<std::string> categories;
    Series uses{"fired per 10 runs", {}}, rate{"points a second while on", {}},
        met{"obstacles met per use", {}};
    double allRate = 0;
    {
        // All points over all seconds, so a long run weighs more than a short one: 100 points in
        // 50 s and 20 in 40 s give 120 / 90, or 1.33. It is the yardstick for the rates of the
        // powers.
        double points = 0, seconds = 0;
        for (const RunRecord* r : in.runs) {
            points += r->score;
            seconds += r->playSeconds;
        }
        allRate = seconds > 0 ? points / seconds : 0;
    }
    std::string notes;
    for (const std::string& k : powerKinds) {
        categories.push_back(powerLabel(k));
        int count = 0, gained = 0, obstacles = 0;
        double on = 0;
        for (const RunRecord* r : in.runs)
            for (const auto& p : r->powers)
                if (p.kind == k) {
                    // Uses, points, seconds and obstacles are summed over all runs before
                    // dividing, as for the overall rate, so that the two can be compared.
                    ++count;
                    gained += p.gain;
                    on += p.seconds;
                    obstacles += p.met;
                }
        // Scaled to ten runs so that the bars suit the axis they share with the other two series:
        // 30 uses in 20 runs show as 15.
        uses.values.push_back(10.0 * count / in.n);
        rate.values.push_back(on > 0 ? gained / on : 0);
        met.values.push_back(count ? double(obstacles) / count : 0);
        // The closing "; " is kept here, because the caption goes on with "against".
        notes += powerLabel(k) + ": " + std::to_string(count) + " fired, " +
                 fixed(on > 0 ? gained / on : 0, 2) + " points a second, " +
                 fixed(count ? double(obstacles) / count : 0, 1) + " obstacles met a use; ";
    }
    return section(
        "Use and value of each power",
        barChart("powers", "Each power: how often it is fired and what it brings", categories,
                 {uses, rate, met}, false, "power", "count, points a second"),
        caption(notes + "against " + fixed(allRate, 2) +
                " points a second over all play. The bot fires the dark and crown powers at once and "
                "keeps ghost and fire for a hit it cannot jump."));
}

std::string jumpsFigure(const ReportInput& in) {
    return section("Jumps per minute",
                   histogram("jumps-per-minute", "Runs by jumps (first, second and third) per minute of play",
                             in.jumpsPerMinute, "jumps per minute of play", 0),
                   caption("Median " + fixed(quantile(in.jumpsPerMinute, 0.5), 1) + " jumps a minute."));
}

// The pace of the speed-up: the track's speed factor and the spawn interval over play time.
std::string speedUpFigure(const ReportInput& in) {
    Chart c("speed-up", "Track speed factor and spawn interval over play time");
    std::size_t samples = 0;
    // The longest record sets how many sample times are looked at; shorter runs drop out on the
    // way.
    for (const RunRecord* r : in.runs) samples = std::max(samples, r->speed.size());
    std::vector<std::pair<double, double>> median, band, interval;
    double fastest = 0, longest = 0;
    std::vector<std::array<double, 4>> rows;  // time, p10, p50, p90 of speed; interval median
    std::vector<double> intervals;
    for (std::size_t i = 0; i < samples; ++i) {
        std::vector<double> s, iv;
        for (const RunRecord* r : in.runs) {
            if (i < r->speed.size()) s.push_back(r->speed[i]);
            if (i < r->spawnInterval.size()) iv.push_back(r->spawnInterval[i]);
        }
        // Quantiles of one or two runs say little, so the curves stop here. Later samples cannot
        // have more runs than this one, which is why the loop ends and does not skip.
        if (s.size() < 3) break;
        // Samples stand for every 10 s of play, so index 6 is 60 s.
        rows.push_back({10.0 * double(i), quantile(s, 0.1), quantile(s, 0.5), quantile(s, 0.9)});
        // Grows in step with rows: the code below uses one index for both.
        intervals.push_back(quantile(iv, 0.5));
        // Taken from the band's upper edge, not the median, so that the whole band fits under the
        // top of the axis.
        fastest = std::max(fastest, quantile(s, 0.9));
        longest = std::max(longest, quantile(iv, 0.5));
    }
    const double lastTime = rows.empty() ? 10 : std::max(10.0, rows.back()[0]);
    // Both ranges and the right scale must be set before the points below are worked out.
    c.xRange(0, lastTime);
    c.yAxis(fastest, "track speed factor");
    double intervalTop = 1;
    c.rightAxis(longest, "spawn interval (s)", intervalTop);
    for (const auto& r : rows) {
        median.emplace_back(c.x(r[0]), c.y(r[2]));
        band.emplace_back(c.x(r[0]), c.y(r[3]));
    }
    // The band is one closed outline: its upper edge from left to right above, then its lower edge
    // back from right to left. Adding the lower edge forwards would make the outline cross itself.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) band.emplace_back(c.x((*it)[0]), c.y((*it)[1]));
    // Placed on the right axis's scale, not by y(), which belongs to the speed factor. An interval
    // of 1.2 on a scale to 2 lies at 256 - 0.6 * 232 = 116.8.
    for (std::size_t i = 0; i < rows.size(); ++i)
        interval.emplace_back(c.x(rows[i][0]),
                              Chart::top + c.plotHeight() - intervals[i] / intervalTop * c.plotHeight());
    // The band goes first so that both lines lie over it.
    if (!band.empty()) c.polygon(band, palette[0]);
    if (!median.empty()) c.polyline(median, palette[0]);
    if (!interval.empty()) c.polyline(interval, palette[1]);
    // For 120 s the raw step is 15, which is rounded up to 20.
    c.xTicks(tickStep(lastTime, 8));
    c.xAxisLabel("seconds of play");
    c.legend({{"speed factor (median, band 10–90 %)", palette[0]}, {"spawn interval (median)", palette[1]}});
    std::string notes =
        rows.empty() ? "Too few runs to show." : "The speed factor starts at " + fixed(rows.front()[2], 2);
    if (rows.size() > 1) {
        // Row 6 is the sample at 60 s; a shorter record takes its last row, and the text prints
        // that row's own time.
        std::size_t at60 = std::min<std::size_t>(6, rows.size() - 1);
        notes += ", is " + fixed(rows[at60][2], 2) + " after " + fixed(rows[at60][0], 0) + " s and " +
                 fixed(rows.back()[2], 2) + " after " + fixed(rows.back()[0], 0) +
                 " s (each new wave sets it back); "
                 "the spawn interval goes from " +
                 fixed(intervals.front(), 2) + " s to " + fixed(intervals.back(), 2) + " s";
    }
    return section("Pace of the speed-up", c.svg(), caption(notes + "."));
}

// Hits no reaction could avoid, by obstacle.
std::string unavoidableFigure(const ReportInput& in) {
    std::vector<std::string> categories;
    // Stacked, so a bar's height is all the hits by that obstacle and its two parts show the
    // split.
    Series avoidable{"the bot could have avoided", {}}, none{"no tap within reach avoided", {}};
    for (const std::string& k : obstacleKinds) {
        categories.push_back(obstacleLabel(k));
        int a = 0, u = 0;
        // The choice between u and a yields the counter itself, so each hit of this kind raises
        // exactly one of them.
        for (const RunRecord* r : in.runs)
            for (const auto& h : r->hits)
                if (h.kind == k) (h.unavoidable ? u : a) += 1;
        avoidable.values.push_back(a);
        none.values.push_back(u);
    }
    return section(
        "Share of hits no reaction could avoid",
        barChart("unavoidable-hits", "Hits by obstacle: avoidable, and none of the bot's taps avoided",
                 categories, {avoidable, none}, true, "obstacle", "hits", " hits"),
        caption(percent(in.hits ? double(in.unavoidable) / in.hits : 0) + " of " + std::to_string(in.hits) +
                " hits were unavoidable: from the moment the obstacle came within the bot's 1.5 s "
                "of look-ahead, none of the taps it could make (every 0.06 s, up to two) kept the "
                "runner clear. The rest are the bot's own faults, or a player's to avoid."));
}

std::string footing(const ReportInput& in) {
    // Closes the body and html elements opened by heading, so nothing may follow it.
    return "<p class=\"note\">Drawn by hoofbeat " + escape(in.settings.version) +
           " --simulate; the JSON line of every run went to its standard output.</p>\n</body>\n</html>\n";
}

// The page, top to bottom: one function a part, the figures in the order of reportFigures.
using Part = std::string (*)(const ReportInput&);
// heading has to stay first and footing last, as they open and close the page. A new figure takes
// effect once its function is listed here.
constexpr Part reportParts[] = {heading,         inShort,       scoresFigure,      wavesFigure,
                                waveTimesFigure, endingsFigure, coinsFigure,       powersFigure,
                                jumpsFigure,     speedUpFigure, unavoidableFigure, footing};

}  // namespace

// Needs no runs to succeed: with an empty vector the shares and medians are 0 and the charts are
// empty, but the page is complete.
std::string balanceReport(const std::vector<RunRecord>& all, const ReportSettings& settings) {
    // Holds references into both arguments, which live until the call returns; the parts only read
    // it.
    const ReportInput in(all, settings);
    std::string html;
    for (const Part part : reportParts) html += part(in);
    return html;
}

}  // namespace hoofbeat
