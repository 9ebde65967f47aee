/*
 * Refills buckets without a timer: each call credits a known key with the time since its last
 * call, capped at the burst, and then charges the cost or answers with a wait. One mutex guards
 * the table.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>

namespace hoofbeat::server {

double RateLimiter::take(const std::string& key, double cost) {
    if (perSecond_ <= 0) return 0;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= keys_) {
            for (auto i = buckets_.begin(); i != buckets_.end();) {
                const double refilled =
                    i->second.tokens + std::chrono::duration<double>(now - i->second.at).count() * perSecond_;
                i = refilled >= burst_ ? buckets_.erase(i) : std::next(i);
            }
            // Every bucket busy: a new key shares the strictest answer, no room is made for it.
            if (buckets_.size() >= keys_) return 1.0;
        }
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
    b.at = now;
    if (b.tokens >= cost) {
        b.tokens -= cost;
        return 0;
    }
    // A refusal charges nothing: with 0.5 tokens left, a cost of 1 and 2 a second, the wait is
    // 0.25 seconds.
    return (cost - b.tokens) / perSecond_;
}

}  // namespace hoofbeat::server
