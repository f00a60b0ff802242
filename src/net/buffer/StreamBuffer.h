#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Net {

// The growable byte buffer of the network layer: one array with a read
// index and a write position, a reserved head where a small header can be
// prepended in place, power-of-two capacities and compaction before
// growth. Multi-byte integers are little-endian. Every failure raises
// IndexOutOfRangeException with a "Buffer.*" message and leaves the buffer
// as it was. Not thread-safe: one owner at a time.
class StreamBuffer {
public:
    StreamBuffer(std::int32_t capacity, std::int32_t headReserved);
    // Views over bytes the caller keeps alive: no copy until the first
    // growth, which moves the bytes into an array of the buffer's own.
    StreamBuffer(std::span<std::uint8_t> data, std::int32_t index, std::int32_t count);
    StreamBuffer(std::span<std::uint8_t> data, std::int32_t index, std::int32_t count, std::int32_t cap);

    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // The whole array; bytes may be written at WritePos() and then Commit-ed.
    std::span<std::uint8_t> Data() const noexcept { return {mData, mDataLength}; }
    std::int32_t Index() const noexcept { return mIndex; }
    std::int32_t WritePos() const noexcept { return mWritePos; }
    std::int32_t Count() const noexcept { return mWritePos - mIndex; }
    std::int32_t WriteAbleSize() const noexcept { return mCapacity - mWritePos; }

    void Write(std::int16_t value) { WriteLittle(static_cast<std::uint16_t>(value)); }
    void Write(std::uint16_t value) { WriteLittle(value); }
    void Write(std::int32_t value) { WriteLittle(static_cast<std::uint32_t>(value)); }
    void Write(std::uint32_t value) { WriteLittle(value); }
    void Write(std::int64_t value) { WriteLittle(static_cast<std::uint64_t>(value)); }
    void Write(std::uint64_t value) { WriteLittle(value); }
    // `len` bytes of `value` from `index`; a range outside `value` raises
    // "Buffer.Write".
    void Write(std::span<const std::uint8_t> value, std::int32_t index, std::int32_t len);
    void Write(std::span<const std::uint8_t> buffer);
    // UTF-8, no length prefix, no terminator.
    void Write(std::string_view value);

    void WriteFront(std::int16_t value) { WriteFront(static_cast<std::uint16_t>(value)); }
    void WriteFront(std::uint16_t value);

    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittle<std::uint16_t>("Buffer.ReadInt16")); }
    std::uint16_t ReadUInt16() { return ReadLittle<std::uint16_t>("Buffer.ReadInt16"); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittle<std::uint32_t>("Buffer.ReadInt32")); }
    std::uint32_t ReadUInt32() { return ReadLittle<std::uint32_t>("Buffer.ReadInt32"); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLittle<std::uint64_t>("Buffer.ReadInt64")); }
    std::uint64_t ReadUInt64() { return ReadLittle<std::uint64_t>("Buffer.ReadInt64"); }
    // `len` unread bytes into `buf` from `index`; fewer unread bytes, or a
    // range outside `buf`, raise "Buffer.Read".
    void Read(std::span<std::uint8_t> buf, std::int32_t index, std::int32_t len);

    void Prepare(std::int32_t need) {
        if (mCapacity - mWritePos < need) Grow(need);
    }
    void Commit(std::int32_t offset);
    void Consume(std::int32_t offset);
    void Clear() noexcept { mIndex = mWritePos = mHeadReserved; }

    std::string GetString() const;
    std::vector<std::uint8_t> GetBytes() const;
    // The unread bytes; valid until the buffer next grows.
    std::span<std::uint8_t> AsSpan() const noexcept {
        return {mData + mIndex, static_cast<std::size_t>(mWritePos - mIndex)};
    }

    // x itself when 0 or a power of two, else the next power of two; past
    // 2^30 (or below 0) raises "Buffer.NextPowOf2".
    static std::int32_t NextPowOf2(std::int64_t x);

private:
    template <class U>
    void WriteLittle(U value) {
        Prepare(static_cast<std::int32_t>(sizeof(U)));
        std::uint8_t* target = mData + mWritePos;
        for (std::size_t i = 0; i < sizeof(U); ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
        mWritePos += static_cast<std::int32_t>(sizeof(U));
    }
    template <class U>
    U ReadLittle(const char* failure) {
        if (Count() < static_cast<std::int32_t>(sizeof(U))) Fail(failure);
        const std::uint8_t* source = mData + mIndex;
        U value = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(source[i]) << (8 * i));
        mIndex += static_cast<std::int32_t>(sizeof(U));
        return value;
    }
    void Grow(std::int32_t need);
    [[noreturn]] static void Fail(const char* message);

    std::int32_t mCapacity = 0;
    std::int32_t mHeadReserved = 0;
    std::unique_ptr<std::uint8_t[]> mOwned;
    std::uint8_t* mData = nullptr;
    std::size_t mDataLength = 0;
    std::int32_t mIndex = 0;
    std::int32_t mWritePos = 0;
};

}  // namespace Framework::Net
