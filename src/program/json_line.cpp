#include "program/json_line.hpp"

#include <cmath>
#include <cstdio>

namespace hoofbeat {

namespace {

// The library writes a real number in its shortest exact form (10.0, 0.1); the lines' figures
// carry a fixed count of decimals (10.000), which scripts reading the lines have always seen.
struct FixedDecimals {
    std::string_view key;
    int decimals;
};
constexpr FixedDecimals fixedDecimals[] = {
    // times in seconds, to the millisecond
    {"seconds", 3},
    {"wall_seconds", 3},
    {"play_seconds", 3},
    {"wave_seconds", 3},
    {"time", 3},
    // the track's pace: its speed factor and the seconds between spawns
    {"speed", 4},
    {"spawn_interval", 4},
};

// Deeper than any line the program writes; a deeper one is refused rather than walked.
constexpr int deepest = 16;

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void write(std::string& out, const Json& value, int decimals) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                out += dumped(Json(it.key()));
                out += ':';
                write(out, it.value(), decimalsOf(it.key()));
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ',';
                first = false;
                write(out, item, decimals);
            }
            out += ']';
            return;
        }
        case Json::value_t::number_float: {
            const double v = value.get<double>();
            if (decimals < 0 || !std::isfinite(v)) break;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
            out += buf;
            return;
        }
        default:
            break;
    }
    out += dumped(value);
}

}  // namespace

int decimalsOf(std::string_view key) {
    for (const FixedDecimals& f : fixedDecimals)
        if (f.key == key) return f.decimals;
    return -1;
}

std::string jsonLine(const Json& document) {
    std::string out;
    write(out, document, -1);
    return out;
}

std::optional<Json> parseJsonLine(std::string_view text) {
    int depth = 0;
    const Json::parser_callback_t measure = [&depth](int d, Json::parse_event_t, Json&) {
        if (d > depth) depth = d;
        return true;
    };
    Json document = Json::parse(text.begin(), text.end(), measure, false);
    if (document.is_discarded() || depth > deepest) return std::nullopt;
    return document;
}

double numberAt(const Json& object, const char* key, double otherwise) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : otherwise;
}

bool flagAt(const Json& object, const char* key, bool otherwise) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

std::string textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace hoofbeat
