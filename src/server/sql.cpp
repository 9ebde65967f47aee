/*
 * Reads integers out of text cells and lends out pooled connections. Opening fills the free list
 * without the mutex, so it must finish before other threads take leases; a lease then waits until
 * a connection is free and returns it when destroyed.
 */
#include "server/sql.hpp"

#include <charconv>

namespace hoofbeat::server {

std::int64_t SqlCell::integer() const {
    std::int64_t value = 0;
    if (null) return 0;
    // Text that doesn't start with a number leaves value at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool SqlPool::open(Opener opener, std::size_t size, std::string* error) {
    for (std::size_t i = 0; i < size; ++i) {
        auto c = opener(error);
        if (!c) return false;
        dialect_ = c->dialect();
        free_.push_back(std::move(c));
    }
    return true;
}

SqlPool::Lease::Lease(SqlPool& p) : pool(p) {
    std::unique_lock lock(pool.mutex_);
    pool.freed_.wait(lock, [&] { return !pool.free_.empty(); });
    connection = std::move(pool.free_.back());
    pool.free_.pop_back();
}

SqlPool::Lease::~Lease() {
    {
        std::lock_guard lock(pool.mutex_);
        pool.free_.push_back(std::move(connection));
    }
    pool.freed_.notify_one();
}

}  // namespace hoofbeat::server
