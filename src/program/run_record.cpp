/*
 * Turns a simulated run into one JSON line and back again. runRecordLine lays the simulation's
 * keys over the headless document it is given, while score, wave, ended, jumps and seed are not
 * written here and have to be in that document already. parseRunRecordLine reads both sets, and a
 * key that is absent leaves a default instead of failing the whole line. The two functions share
 * nothing but the key names, so a key renamed in one must be renamed in the other.
 */
#include "program/run_record.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace hoofbeat {

namespace {

// A whole number of the line, held to int's range (a damaged line cannot overflow a count).
int whole(const Json& object, const char* key, int otherwise = 0) {
    const double v = numberAt(object, key, otherwise);
    // Casting a double outside int's range is undefined, so the clamp comes first: 1e12 gives
    // INT_MAX, and 3.7 is cut to 3. NaN and infinities give `otherwise`.
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX))) : otherwise;
}

std::vector<double> numbers(const Json& object, const char* key) {
    std::vector<double> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const Json& item : *it)
        if (item.is_number()) out.push_back(item.get<double>());
    // Items that are not numbers are dropped and later ones move up: [12.5, "x", 30] gives {12.5,
    // 30}.
    return out;
}

const Json* listAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    // The pointer leads into `object` itself, so it holds only as long as that document does.
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string runRecordLine(const RunRecord& r, const Json& base) {
    // Works on a copy, so the caller's document stays as it was; a key it already has under one of
    // the names below is overwritten.
    Json line = base.is_object() ? base : Json::object();
    line["bot_taps"] = r.taps;
    line["play_seconds"] = r.playSeconds;
    line["wave_seconds"] = r.waveSeconds;
    line["end_by"] = r.endBy;
    Json hits = Json::array();
    for (const RunRecord::Hit& h : r.hits)
        hits.push_back({{"kind", h.kind},
                        {"wave", h.wave},
                        {"time", h.time},
                        {"ended", h.ended},
                        {"unavoidable", h.unavoidable}});
    line["hits"] = std::move(hits);
    Json powers = Json::array();
    for (const RunRecord::Power& p : r.powers)
        powers.push_back(
            {{"kind", p.kind}, {"time", p.time}, {"seconds", p.seconds}, {"gain", p.gain}, {"met", p.met}});
    line["powers"] = std::move(powers);
    line["speed"] = r.speed;
    line["spawn_interval"] = r.spawnInterval;
    if (r.failed) line["failure"] = r.failure;
    return jsonLine(line);
}

std::optional<RunRecord> parseRunRecordLine(const std::string& text) {
    const std::optional<Json> parsed = parseJsonLine(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& root = *parsed;
    RunRecord r;
    r.line = text;
    // Read as a 64-bit integer and not through numberAt, because a double is exact only up to
    // 2^53. A negative or fractional seed leaves 0.
    if (const auto seed = root.find("seed"); seed != root.end() && seed->is_number_unsigned())
        r.seed = seed->get<std::uint64_t>();
    r.score = whole(root, "score");
    r.wave = whole(root, "wave", 1);
    r.ended = flagAt(root, "ended");
    r.jumps = whole(root, "jumps");
    r.taps = whole(root, "bot_taps");
    r.playSeconds = numberAt(root, "play_seconds");
    r.waveSeconds = numbers(root, "wave_seconds");
    r.endBy = textAt(root, "end_by");
    r.failure = textAt(root, "failure");
    // The line has no key for `failed`: it follows from the failure text, so a failed run needs a
    // non-empty reason to read back as failed.
    r.failed = !r.failure.empty();
    if (const Json* hits = listAt(root, "hits"))
        for (const Json& h : *hits) {
            RunRecord::Hit hit;
            hit.kind = textAt(h, "kind");
            hit.wave = whole(h, "wave", 1);
            hit.time = numberAt(h, "time");
            hit.ended = flagAt(h, "ended");
            hit.unavoidable = flagAt(h, "unavoidable");
            r.hits.push_back(hit);
        }
    if (const Json* powers = listAt(root, "powers"))
        for (const Json& p : *powers) {
            RunRecord::Power power;
            power.kind = textAt(p, "kind");
            power.time = numberAt(p, "time");
            power.seconds = numberAt(p, "seconds");
            power.gain = whole(p, "gain");
            power.met = whole(p, "met");
            r.powers.push_back(power);
        }
    r.speed = numbers(root, "speed");
    r.spawnInterval = numbers(root, "spawn_interval");
    return r;
}

}  // namespace hoofbeat
