#pragma once

#include "framework/io/Stream.h"

#include <cstring>
#include <vector>

namespace Framework::IO {

// A stream over bytes in memory: either an owned, growable array whose
// capacity is kept when the stream is emptied, or a read-only view over
// bytes someone else keeps alive (no copy). The inline members are the
// path readers and writers take for every byte.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::size_t capacity);
    // A read-only view; the caller keeps `bytes` alive and unchanged while
    // the stream reads them.
    explicit MemoryStream(std::span<const std::uint8_t> bytes);

    bool CanRead() const override { return true; }
    bool CanWrite() const override { return mOwned; }
    bool CanSeek() const override { return true; }
    std::int64_t Length() const override { return static_cast<std::int64_t>(mLength); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(mPosition); }
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetLength(std::int64_t length) override;
    std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override {
        CheckRange(buffer.size(), offset, count);
        return static_cast<std::int32_t>(Read(buffer.subspan(static_cast<std::size_t>(offset),
                                                             static_cast<std::size_t>(count))));
    }
    void Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override {
        CheckRange(buffer.size(), offset, count);
        WriteBytes(buffer.data() + offset, static_cast<std::size_t>(count));
    }
    void Flush() override {}
    // The bytes stay readable: nothing is held that closing would free.
    void Close() override {}

    // Copies up to buffer.size() bytes from the position; returns how many,
    // 0 at the end.
    std::size_t Read(std::span<std::uint8_t> buffer);
    void Write(std::span<const std::uint8_t> buffer) { WriteBytes(buffer.data(), buffer.size()); }

    std::size_t Capacity() const noexcept { return mOwned ? mStorage.size() : mLength; }
    // Grows the owned array to at least `capacity` bytes.
    void Reserve(std::size_t capacity);
    // Length and position back to 0; the capacity stays.
    void Reset() noexcept {
        if (mOwned) mLength = 0;
        mPosition = 0;
    }

    // The bytes [0, Length).
    std::span<const std::uint8_t> Bytes() const noexcept { return {mData, mLength}; }
    // The same bytes for changing in place; a read-only view has none.
    std::span<std::uint8_t> GetBuffer() noexcept {
        if (!mOwned) return {};
        return {mStorage.data(), mLength};
    }
    // The bytes from the position to the end.
    std::span<const std::uint8_t> Remaining() const noexcept {
        return mPosition < mLength ? std::span<const std::uint8_t>(mData + mPosition, mLength - mPosition)
                                   : std::span<const std::uint8_t>();
    }

    // The next `count` bytes, consumed; none when fewer are left (the
    // position then stays).
    const std::uint8_t* TakeBytes(std::size_t count) noexcept {
        if (mLength < mPosition || mLength - mPosition < count) return nullptr;
        const std::uint8_t* bytes = mData + mPosition;
        mPosition += count;
        return bytes;
    }

    void WriteBytes(const std::uint8_t* bytes, std::size_t count) {
        std::uint8_t* target = MakeRoom(count);
        if (count != 0) std::memcpy(target, bytes, count);
    }

    // Room for `count` bytes at the position, which then moves past them;
    // the caller fills them.
    std::uint8_t* MakeRoom(std::size_t count) {
        const std::size_t end = mPosition + count;
        if (!mOwned || end > mStorage.size()) Grow(end);
        std::uint8_t* target = mStorage.data() + mPosition;
        if (mPosition > mLength) std::memset(mStorage.data() + mLength, 0, mPosition - mLength);
        mPosition = end;
        if (end > mLength) mLength = end;
        return target;
    }

private:
    void Grow(std::size_t needed);

    std::vector<std::uint8_t> mStorage;
    const std::uint8_t* mData = nullptr;
    std::size_t mLength = 0;
    std::size_t mPosition = 0;
    bool mOwned = true;
};

}  // namespace Framework::IO
