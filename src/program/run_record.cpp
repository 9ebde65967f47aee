/*
 * Turns the figures of one bot-played run into a single line of JSON and reads such a line back.
 * Writing appends the run's own keys to a base JSON object handed in by the caller, using small
 * helpers that format numbers, strings and lists. Reading goes the other way: a recursive reader
 * builds a tree of values from the text, and the record is then filled from that tree by key. Both
 * directions spell the keys out separately, so a key renamed in one must be renamed in the other.
 * A missing key reads as a default, while malformed text refuses the whole line.
 */
#include "program/run_record.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace hoofbeat {

namespace {

// JSON has no spelling for infinity or NaN, so either is written as zero and the line stays
// parseable.
std::string number(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(v) ? v : 0.0);
    return buf;
}

// Quotes and backslashes get a backslash in front, so a"b becomes a\"b. Characters below 0x20 are
// dropped rather than escaped, which keeps a text with line breaks on the record's one line.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

std::string list(const std::vector<double>& values, int decimals) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + number(values[i], decimals);
    return out + "]";
}

// A JSON value, as far as these lines need one.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool flag = false;
    double num = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> fields;

    // Null when the key is absent, and also when this value is not an object, since fields is then
    // empty. The pointer is into this value's own map and lasts no longer than it.
    const Value* at(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    }
    // A value of the wrong kind counts as missing: "5" in quotes gives the fallback, not 5.
    double numberAt(const std::string& key, double otherwise = 0) const {
        const Value* v = at(key);
        return v && v->kind == Kind::Number ? v->num : otherwise;
    }
    std::string textAt(const std::string& key) const {
        const Value* v = at(key);
        return v && v->kind == Kind::String ? v->text : std::string();
    }
    bool flagAt(const std::string& key) const {
        const Value* v = at(key);
        return v && v->kind == Kind::Bool && v->flag;
    }
};

// A recursive-descent reader over one string. It keeps a reference, so the string must outlive it.
// Call value() once for the root, then atEnd() to make sure nothing follows it.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}
    // Reads one value at i_ and leaves i_ just past it; on false, out may be half filled. The root
    // has depth 0 and nothing deeper than 8 is read, which bounds the recursion. A field of a hit
    // sits at depth 3: root, array, hit, field.
    bool value(Value& out, int depth = 0) {
        if (depth > 8) return false;
        space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            out.kind = Value::Kind::Object;
            ++i_;
            space();
            if (peek('}')) return ++i_, true;
            while (true) {
                Value key;
                space();
                if (!peek('"') || !string(key.text)) return false;
                space();
                if (!peek(':')) return false;
                ++i_;
                Value v;
                if (!value(v, depth + 1)) return false;
                // A key given twice keeps its last value.
                out.fields[key.text] = std::move(v);
                space();
                if (peek(',')) {
                    ++i_;
                    continue;
                }
                if (peek('}')) return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            out.kind = Value::Kind::Array;
            ++i_;
            space();
            if (peek(']')) return ++i_, true;
            while (true) {
                Value v;
                // After a comma another value must follow, so [1,] fails here: the closing bracket
                // starts no value.
                if (!value(v, depth + 1)) return false;
                out.items.push_back(std::move(v));
                space();
                if (peek(',')) {
                    ++i_;
                    continue;
                }
                if (peek(']')) return ++i_, true;
                return false;
            }
        }
        if (c == '"') {
            out.kind = Value::Kind::String;
            return string(out.text);
        }
        // Only the prefix is matched. In truex the x is left over, and the caller refuses it
        // because it expects a comma, a closing bracket or the end.
        if (s_.compare(i_, 4, "true") == 0) {
            out.kind = Value::Kind::Bool;
            out.flag = true;
            i_ += 4;
            return true;
        }
        if (s_.compare(i_, 5, "false") == 0) {
            out.kind = Value::Kind::Bool;
            i_ += 5;
            return true;
        }
        if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
            return true;
        }
        const char* start = s_.c_str() + i_;
        char* end = nullptr;
        out.num = std::strtod(start, &end);
        // Nothing consumed means the character starts no value at all, such as a stray comma.
        if (end == start) return false;
        out.kind = Value::Kind::Number;
        i_ += static_cast<std::size_t>(end - start);
        return true;
    }
    bool atEnd() {
        space();
        return i_ == s_.size();
    }

private:
    bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    // Expects i_ on the opening quote, which callers have checked, and ends just past the closing
    // one. Text that runs out first is refused.
    bool string(std::string& out) {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                const char e = s_[i_++];
                // An escaped quote or backslash yields the character itself, undoing quoted().
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                continue;
            }
            out += c;
        }
        return false;
    }
    const std::string& s_;
    std::size_t i_ = 0;
};

// Null or a non-array gives an empty list, and items that are not numbers are skipped.
std::vector<double> numbers(const Value* v) {
    std::vector<double> out;
    if (!v || v->kind != Value::Kind::Array) return out;
    for (const Value& item : v->items)
        if (item.kind == Value::Kind::Number) out.push_back(item.num);
    return out;
}

}  // namespace

// Seed, score, wave, ended and jumps are not written from r; the parser looks for them among the
// keys of base.
std::string runRecordLine(const RunRecord& r, const std::string& base) {
    std::string extra;
    auto add = [&](const char* key, const std::string& value) {
        // Each entry brings its own leading comma, so extra can be joined straight onto the fields
        // of base.
        extra += ',';
        extra += '"';
        extra += key;
        extra += "\":";
        extra += value;
    };
    add("bot_taps", std::to_string(r.taps));
    add("play_seconds", number(r.playSeconds, 3));
    add("wave_seconds", list(r.waveSeconds, 3));
    add("end_by", quoted(r.endBy));
    std::string hits = "[";
    for (std::size_t i = 0; i < r.hits.size(); ++i) {
        const RunRecord::Hit& h = r.hits[i];
        hits += std::string(i ? "," : "") + "{\"kind\":" + quoted(h.kind) +
                ",\"wave\":" + std::to_string(h.wave) + ",\"time\":" + number(h.time, 3) +
                ",\"ended\":" + (h.ended ? "true" : "false") +
                ",\"unavoidable\":" + (h.unavoidable ? "true" : "false") + "}";
    }
    add("hits", hits + "]");
    std::string powers = "[";
    for (std::size_t i = 0; i < r.powers.size(); ++i) {
        const RunRecord::Power& p = r.powers[i];
        powers += std::string(i ? "," : "") + "{\"kind\":" + quoted(p.kind) +
                  ",\"time\":" + number(p.time, 3) + ",\"seconds\":" + number(p.seconds, 3) +
                  ",\"gain\":" + std::to_string(p.gain) + ",\"met\":" + std::to_string(p.met) + "}";
    }
    add("powers", powers + "]");
    add("speed", list(r.speed, 4));
    add("spawn_interval", list(r.spawnInterval, 4));
    if (r.failed) add("failure", quoted(r.failure));
    // Without a base object the new keys stand alone, and substr(1) drops the comma that has
    // nothing before it.
    if (base.size() < 2 || base.front() != '{' || base.back() != '}') return "{" + extra.substr(1) + "}";
    // The closing brace of base is cut off and put back after the new keys: {"seed":7} with 3 taps
    // starts {"seed":7,"bot_taps":3.
    return base.substr(0, base.size() - 1) + extra + "}";
}

std::optional<RunRecord> parseRunRecordLine(const std::string& line) {
    Value root;
    Reader reader(line);
    if (!reader.value(root) || !reader.atEnd() || root.kind != Value::Kind::Object) return std::nullopt;
    RunRecord r;
    r.line = line;
    r.seed = static_cast<std::uint64_t>(root.numberAt("seed"));
    r.score = static_cast<int>(root.numberAt("score"));
    // An absent wave reads as 1, as it does for a hit below, while the other numbers fall back to
    // 0.
    r.wave = static_cast<int>(root.numberAt("wave", 1));
    r.ended = root.flagAt("ended");
    r.jumps = static_cast<int>(root.numberAt("jumps"));
    r.taps = static_cast<int>(root.numberAt("bot_taps"));
    r.playSeconds = root.numberAt("play_seconds");
    r.waveSeconds = numbers(root.at("wave_seconds"));
    r.endBy = root.textAt("end_by");
    r.failure = root.textAt("failure");
    // The line has no flag of its own for failure; a non-empty text is what marks it.
    r.failed = !r.failure.empty();
    if (const Value* hits = root.at("hits"); hits && hits->kind == Value::Kind::Array)
        for (const Value& h : hits->items) {
            RunRecord::Hit hit;
            hit.kind = h.textAt("kind");
            hit.wave = static_cast<int>(h.numberAt("wave", 1));
            hit.time = h.numberAt("time");
            hit.ended = h.flagAt("ended");
            hit.unavoidable = h.flagAt("unavoidable");
            r.hits.push_back(hit);
        }
    if (const Value* powers = root.at("powers"); powers && powers->kind == Value::Kind::Array)
        for (const Value& p : powers->items) {
            RunRecord::Power power;
            power.kind = p.textAt("kind");
            power.time = p.numberAt("time");
            power.seconds = p.numberAt("seconds");
            power.gain = static_cast<int>(p.numberAt("gain"));
            power.met = static_cast<int>(p.numberAt("met"));
            r.powers.push_back(power);
        }
    r.speed = numbers(root.at("speed"));
    r.spawnInterval = numbers(root.at("spawn_interval"));
    return r;
}

}  // namespace hoofbeat
