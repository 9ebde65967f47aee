/*
 * Holds delayed callbacks until their deadline and runs each once, with at most one pending per
 * owner and name. runDue first notes which entries are due, then looks each one up again before
 * running it, because a body may start or stop routines and so change entries_. The order number
 * is unique to each start and serves as the entry's identity in that lookup.
 */
#include "platform/core/routines.hpp"

#include <algorithm>
#include <exception>

#include "platform/app/log.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace platform {

void RoutineScheduler::start(Component& owner, std::string_view name, double deadline, std::uint64_t frame,
                             std::function<void()> body) {
    for (Entry& e : entries_) {
        if (e.owner == &owner && e.name == name) {
            // The earlier deadline wins and a tie keeps the pending entry: with 5.0 waiting, a
            // start at 3.0 replaces it and one at 7.0 is dropped. The new order number also keeps
            // a runDue already under way from running the replacement in the same pass.
            if (deadline < e.deadline) {
                e.deadline = deadline;
                e.order = nextOrder_++;
                e.startFrame = frame;
                e.body = std::move(body);
            }
            return;
        }
    }
    entries_.push_back({&owner, std::string(name), deadline, nextOrder_++, frame, std::move(body)});
}

void RoutineScheduler::stop(const Component& owner, std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == &owner && e.name == name; });
}

bool RoutineScheduler::has(const Component& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.owner == &owner && e.name == name; });
}

void RoutineScheduler::stopAll(const Component& owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == &owner; });
}

void RoutineScheduler::runDue(double now, std::uint64_t frame, Log& log) {
    // A small tolerance so that waits summed from float frame lengths end when they should.
    constexpr double epsilon = 1e-6;
    due_.clear();
    for (const Entry& e : entries_)
        if (e.startFrame < frame && e.deadline <= now + epsilon) due_.emplace_back(e.deadline, e.order);
    if (due_.empty()) return;
    // Pairs compare by deadline first, then by order, so equal deadlines run in start order.
    std::sort(due_.begin(), due_.end());
    for (const auto& [deadline, order] : due_) {
        // An earlier routine of this frame may have stopped this one.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [order = order](const Entry& e) { return e.order == order; });
        if (it == entries_.end()) continue;
        std::function<void()> body = std::move(it->body);
        const std::string name = std::move(it->name);
        Component* owner = it->owner;
        // Erased before the call, so that a body starting its own name again adds a new entry
        // instead of being measured against the old one.
        entries_.erase(it);
        if (!body) continue;
        try {
            body();
        } catch (const std::exception& e) {
            log.error("routine " + name + " of " + owner->object().name() + " failed: " + e.what());
        }
    }
}

}  // namespace platform
