// Debug, information, warning and error lines on stderr, with level and time; the last lines are kept
// so that tests and the headless report can read them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/named.hpp"

namespace platform {

// Debug lines (what a developer may want to trace) reach stderr only when asked for.
enum class LogLevel { Debug, Info, Warning, Error };
// As the log's lines spell them.
inline constexpr Named<LogLevel> logLevelNames[] = {{LogLevel::Debug, "debug"},
                                                    {LogLevel::Info, "info"},
                                                    {LogLevel::Warning, "warning"},
                                                    {LogLevel::Error, "error"}};
// As the command line takes them (--log-level), the least first.
inline constexpr Named<LogLevel> logLevelOptions[] = {{LogLevel::Error, "error"},
                                                      {LogLevel::Warning, "warn"},
                                                      {LogLevel::Info, "info"},
                                                      {LogLevel::Debug, "debug"}};

class Log {
public:
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Lines at or above this level reach stderr; all are kept.
    void setEchoLevel(LogLevel level) { echoLevel_ = level; }
    void setEcho(bool echo) { echo_ = echo; }

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::deque<Line>& lines() const { return lines_; }
    std::size_t count(LogLevel level) const;
    // Whether any kept line of this level contains the text.
    bool contains(LogLevel level, std::string_view text) const;

private:
    static constexpr std::size_t kept = 256;
    std::deque<Line> lines_;
    std::size_t counts_[4] = {};
    LogLevel echoLevel_ = LogLevel::Info;
    bool echo_ = true;
};

inline std::string_view toString(LogLevel level) { return textOf(logLevelNames, level); }
// The level a command line names: error, warn (or warning), info or debug.
inline std::optional<LogLevel> parseLogLevel(std::string_view name) {
    if (auto level = valueOf(logLevelOptions, name)) return level;
    return valueOf(logLevelNames, name);
}

}  // namespace platform
