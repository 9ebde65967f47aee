// Timed routines by component and name. Every routine of the game waits once, works, and stops
// every routine of its name, so only the earliest pending start of a name can ever run: the
// scheduler keeps that one entry per component and name and drops the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Component;
class Log;

class RoutineScheduler {
public:
    void start(Component& owner, std::string_view name, double deadline, std::uint64_t frame,
               std::function<void()> body);
    void stop(const Component& owner, std::string_view name);
    bool has(const Component& owner, std::string_view name) const;
    void stopAll(const Component& owner);
    void clear() { entries_.clear(); }
    std::size_t pending() const { return entries_.size(); }

    // Runs the routines due at `now` that were started before `frame`, by deadline, then start order.
    void runDue(double now, std::uint64_t frame, Log& log);

private:
    struct Entry {
        Component* owner;
        std::string name;
        double deadline;
        std::uint64_t order;
        std::uint64_t startFrame;
        std::function<void()> body;
    };
    std::vector<Entry> entries_;
    std::vector<std::pair<double, std::uint64_t>> due_;  // reused between frames
    std::uint64_t nextOrder_ = 0;
};

}  // namespace platform
