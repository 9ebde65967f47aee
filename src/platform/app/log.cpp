/*
 * Counts and keeps each line written, then echoes it to stderr if the settings let it. count()
 * covers all lines since the log was made, while contains() searches only those still kept.
 */
#include "platform/app/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

void Log::write(LogLevel level, std::string_view text) {
    ++counts_[static_cast<int>(level)];
    lines_.push_back({level, std::string(text)});
    // The 257th line pushes out the first, but counts_ still includes it.
    if (lines_.size() > kept) lines_.pop_front();
    if (!echo_ || level < echoLevel_) return;

    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // The remainder is the part within the second: 12345 ms gives 345.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    const std::string_view name = toString(level);
    // A string_view need not end in a zero byte, so %.*s takes the length.
    std::fprintf(stderr, "%s.%03d hoofbeat %.*s: %.*s\n", stamp, ms, static_cast<int>(name.size()),
                 name.data(), static_cast<int>(text.size()), text.data());
}

std::size_t Log::count(LogLevel level) const { return counts_[static_cast<int>(level)]; }

bool Log::contains(LogLevel level, std::string_view text) const {
    for (const Line& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace platform
