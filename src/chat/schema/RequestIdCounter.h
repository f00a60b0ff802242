#pragma once

#include <atomic>
#include <cstdint>

namespace Lumenbay::Chat::Schema {

// Request ids of the envelope. Drawing returns the current value and then
// advances; after 2147483647 comes -2147483648.
class RequestIdCounter {
public:
    explicit constexpr RequestIdCounter(std::int32_t first = 0) noexcept
        : mNext(static_cast<std::uint32_t>(first)) {}

    RequestIdCounter(const RequestIdCounter&) = delete;
    RequestIdCounter& operator=(const RequestIdCounter&) = delete;

    std::int32_t Next() noexcept;

    // The one counter of the process: it numbers every request and every
    // connection's "requestId" header, starts at 0 and is never reset.
    static RequestIdCounter& Process() noexcept;

private:
    // Unsigned, so that passing the top wraps instead of overflowing.
    std::atomic<std::uint32_t> mNext;
};

}  // namespace Lumenbay::Chat::Schema
