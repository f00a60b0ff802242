#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Framework::Net {

// Free byte arrays by exact length, so steady traffic reuses its arrays.
// At most kMaxFreeBytes are kept free; what would pass it is let go.
class ReceiveBufferPool {
public:
    static constexpr std::size_t kMaxFreeBytes = 4 * 1024 * 1024;

    // An array of `length` bytes (none for 0): a free one when there is one.
    std::vector<std::uint8_t> Take(std::size_t length);
    void Return(std::vector<std::uint8_t> buffer);

    std::size_t FreeBytes() const;
    // Arrays made because none of the length was free.
    std::size_t Made() const;

private:
    mutable std::mutex mLock;
    std::unordered_map<std::size_t, std::deque<std::vector<std::uint8_t>>> mBuffers{20};
    std::size_t mFreeBytes = 0;
    std::size_t mMade = 0;
};

}  // namespace Framework::Net
