// The shared, seedable random source of the game's draws.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    // As setSeed, keeping the draws a test has scripted (a scene load seeds its run this way).
    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // A whole number from a to b - 1, each equally likely; a when a >= b.
    int range(int a, int b);
    // A real number from a to b, both ends included.
    float range(float a, float b);
    // A real number from 0 to 1, both ends included.
    float value() { return range(0.0f, 1.0f); }

    // Tests can script the next draws: each draw takes the front value instead of a random one
    // (whole draws round it down), kept within the draw's bounds.
    void script(std::initializer_list<double> values) { scripted_.insert(scripted_.end(), values); }
    std::size_t scriptedLeft() const { return scripted_.size(); }
    std::uint64_t draws() const { return draws_; }

    std::uint64_t nextBits();

private:
    std::uint64_t seed_ = 1;
    std::uint64_t state_[4] = {};
    std::deque<double> scripted_;
    std::uint64_t draws_ = 0;
};

}  // namespace platform
