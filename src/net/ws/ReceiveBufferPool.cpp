/*
 * Recycles byte arrays under one lock; Take and Return move mFreeBytes down and up in step with
 * what the queues hold.
 */
#include "net/ws/ReceiveBufferPool.h"

namespace Framework::Net {

std::vector<std::uint8_t> ReceiveBufferPool::Take(std::size_t length) {
    if (length == 0) return {};
    std::lock_guard lock(mLock);
    auto& free = mBuffers[length];
    if (!free.empty()) {
        // A reused array keeps its old contents, so the taker must overwrite all of it.
        auto buffer = std::move(free.front());
        free.pop_front();
        mFreeBytes -= length;
        return buffer;
    }
    ++mMade;
    return std::vector<std::uint8_t>(length);
}

void ReceiveBufferPool::Return(std::vector<std::uint8_t> buffer) {
    if (buffer.empty()) return;
    std::lock_guard lock(mLock);
    // A total of exactly kMaxFreeBytes is still kept; beyond it the array is freed on return.
    if (mFreeBytes + buffer.size() > kMaxFreeBytes) return;
    mFreeBytes += buffer.size();
    mBuffers[buffer.size()].push_back(std::move(buffer));
}

std::size_t ReceiveBufferPool::FreeBytes() const {
    std::lock_guard lock(mLock);
    return mFreeBytes;
}

std::size_t ReceiveBufferPool::Made() const {
    std::lock_guard lock(mLock);
    return mMade;
}

}  // namespace Framework::Net
