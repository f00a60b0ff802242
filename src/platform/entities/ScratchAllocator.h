#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Engine::Entities {

// Bump memory for one frame's temporary data. Blocks are kept across
// frames, so after the first frames nothing is taken from the heap. Only
// trivially destructible values live here; nothing is destroyed.
class ScratchAllocator {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    ScratchAllocator() = default;
    ScratchAllocator(const ScratchAllocator&) = delete;
    ScratchAllocator& operator=(const ScratchAllocator&) = delete;

    // `count` zero-filled values of T.
    template <typename T>
    T* Allocate(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
        if (count > (static_cast<std::size_t>(-1) - alignof(T)) / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateBytes(std::max<std::size_t>(count * sizeof(T), 1), alignof(T));
        std::memset(p, 0, count * sizeof(T));
        return static_cast<T*>(p);
    }

    // Everything allocated since the scope began is given back when it ends,
    // however it ends.
    class Scope {
    public:
        explicit Scope(ScratchAllocator& allocator)
            : mAllocator(allocator), mBlock(allocator.mBlock), mOffset(allocator.mOffset), mUsed(allocator.mUsed) {}
        ~Scope() {
            mAllocator.mBlock = mBlock;
            mAllocator.mOffset = mOffset;
            mAllocator.mUsed = mUsed;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        template <typename T>
        T* Allocate(std::size_t count) {
            return mAllocator.Allocate<T>(count);
        }

    private:
        ScratchAllocator& mAllocator;
        std::size_t mBlock;
        std::size_t mOffset;
        std::size_t mUsed;
    };

    void Reset() noexcept {
        mBlock = 0;
        mOffset = 0;
        mUsed = 0;
    }
    // Bytes handed out since the last reset, padding included.
    std::size_t Used() const noexcept { return mUsed; }

private:
    struct Block {
        std::unique_ptr<std::byte[]> memory;
        std::size_t size;
    };

    void* AllocateBytes(std::size_t size, std::size_t align) {
        while (true) {
            if (mBlock < mBlocks.size()) {
                Block& block = mBlocks[mBlock];
                // The address is aligned, not the offset: a block itself is
                // only as aligned as operator new[] makes it.
                const auto base = reinterpret_cast<std::uintptr_t>(block.memory.get());
                const std::size_t start = ((base + mOffset + align - 1) & ~(std::uintptr_t{align} - 1)) - base;
                if (start <= block.size && size <= block.size - start) {
                    mUsed += start - mOffset + size;
                    mOffset = start + size;
                    return block.memory.get() + start;
                }
                if (mBlock + 1 < mBlocks.size() || mOffset == 0) {
                    // The next kept block, or a bigger one in place of an unused one.
                    if (mOffset == 0 && block.size < size + align) {
                        block = {std::make_unique<std::byte[]>(size + align), size + align};
                        continue;
                    }
                    ++mBlock;
                    mOffset = 0;
                    continue;
                }
            }
            const std::size_t blockSize = std::max(kBlockSize, size + align);
            mBlocks.push_back({std::make_unique<std::byte[]>(blockSize), blockSize});
            mBlock = mBlocks.size() - 1;
            mOffset = 0;
        }
    }

    std::vector<Block> mBlocks;
    std::size_t mBlock = 0;
    std::size_t mOffset = 0;
    std::size_t mUsed = 0;
};

}  // namespace Engine::Entities
