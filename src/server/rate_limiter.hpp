// Token buckets by key (an address, a player): each key may spend `burst` requests at once and
// regains `perSecond` a second. The table of keys is bounded: when full, the buckets that have
// refilled (which say nothing a fresh bucket would not) are dropped first.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace hoofbeat::server {

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t keys = 100000)
        : perSecond_(perSecond), burst_(burst), keys_(keys) {}
    // 0 when the request may go ahead (and is counted); otherwise the seconds until it may.
    double take(const std::string& key, double cost = 1);
    bool unlimited() const { return perSecond_ <= 0; }

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double perSecond_, burst_;
    std::size_t keys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace hoofbeat::server
