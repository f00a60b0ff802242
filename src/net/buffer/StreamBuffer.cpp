/*
 * Keeps bytes in one array split by two positions: those from mIndex up to mWritePos are unread,
 * and those past mWritePos are free. Writes make room through Prepare, which calls Grow when the
 * tail is too short, and then advance mWritePos; reads advance mIndex. Code that fills the array
 * directly calls Prepare, writes at WritePos and then calls Commit. The array is either owned
 * through mOwned or borrowed from the caller, and mData points at whichever is in use.
 */
#include "net/buffer/StreamBuffer.h"

#include "framework/base/Exceptions.h"

namespace Framework::Net {

namespace {

// With capacities held to 2^30, every position fits in an int32, and so does a position plus a
// small header.
constexpr std::int64_t kMaxCapacity = std::int64_t{1} << 30;

// A range [index, index + len) inside a span of `size` bytes.
bool InRange(std::size_t size, std::int32_t index, std::int32_t len) {
    // The sign tests come first, so the casts cannot turn a negative into a huge value, and two
    // int32 values cannot overflow a 64-bit sum.
    return index >= 0 && len >= 0 && static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(len) <= size;
}

}  // namespace

// The reserve is added before rounding: capacity 100 with a head of 4 asks for 104 and gets 128.
// Both positions start after the head, so the buffer is empty.
StreamBuffer::StreamBuffer(std::int32_t capacity, std::int32_t headReserved) {
    if (capacity < 0 || headReserved < 0) throw ArgumentOutOfRangeException("Buffer capacity and head reserve may not be negative.");
    mCapacity = NextPowOf2(std::int64_t{capacity} + headReserved);
    mHeadReserved = headReserved;
    mOwned = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(mCapacity));
    mData = mOwned.get();
    mDataLength = static_cast<std::size_t>(mCapacity);
    mIndex = mWritePos = headReserved;
}

// The capacity ends where the given bytes end, so the first non-empty write has to grow.
StreamBuffer::StreamBuffer(std::span<std::uint8_t> data, std::int32_t index, std::int32_t count)
    : StreamBuffer(data, index, count, index + count) {}

// The bytes before index become the head reserve, so WriteFront writes into the caller's array
// there. mOwned stays null until growth.
StreamBuffer::StreamBuffer(std::span<std::uint8_t> data, std::int32_t index, std::int32_t count, std::int32_t cap) {
    if (!InRange(data.size(), index, count) || cap < index + count || static_cast<std::size_t>(cap) > data.size())
        throw ArgumentOutOfRangeException("The buffer range lies outside the given bytes.");
    mCapacity = cap;
    mHeadReserved = index;
    mData = data.data();
    mDataLength = data.size();
    mIndex = index;
    mWritePos = index + count;
}

void StreamBuffer::Write(std::span<const std::uint8_t> value, std::int32_t index, std::int32_t len) {
    if (!InRange(value.size(), index, len)) Fail("Buffer.Write");
    Write(value.subspan(static_cast<std::size_t>(index), static_cast<std::size_t>(len)));
}

void StreamBuffer::Write(std::span<const std::uint8_t> buffer) {
    // Checked before the narrowing cast, which could otherwise lose the high bits of the size.
    if (buffer.size() > static_cast<std::size_t>(kMaxCapacity)) Fail("Buffer.Write");
    const auto len = static_cast<std::int32_t>(buffer.size());
    if (len == 0) return;
    // The source may be this buffer's own array, which growing replaces.
    const std::uint8_t* source = buffer.data();
    std::vector<std::uint8_t> copy;
    // The room test matches the one in Prepare, so the extra copy is made only when Grow will move
    // or replace the bytes.
    if (source >= mData && source < mData + mDataLength && mCapacity - mWritePos < len) {
        copy.assign(buffer.begin(), buffer.end());
        source = copy.data();
    }
    Prepare(len);
    // Source and target may still overlap when the source lies in this array, hence memmove.
    std::memmove(mData + mWritePos, source, static_cast<std::size_t>(len));
    mWritePos += len;
}

void StreamBuffer::Write(std::string_view value) {
    Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

void StreamBuffer::WriteFront(std::uint16_t value) {
    // Bytes already consumed count as front room too, since only mIndex is tested. The low byte
    // goes first: 0x1234 is stored as 34 12.
    if (mIndex < 2) Fail("Buffer.CheckFrontSize");
    mIndex -= 2;
    mData[mIndex] = static_cast<std::uint8_t>(value);
    mData[mIndex + 1] = static_cast<std::uint8_t>(value >> 8);
}

void StreamBuffer::Read(std::span<std::uint8_t> buf, std::int32_t index, std::int32_t len) {
    if (len < 0 || Count() < len || !InRange(buf.size(), index, len)) Fail("Buffer.Read");
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (len != 0) std::memcpy(buf.data() + index, mData + mIndex, static_cast<std::size_t>(len));
    mIndex += len;
}

void StreamBuffer::Commit(std::int32_t offset) {
    // Summed in 64 bits so that a large offset fails the test instead of overflowing.
    if (offset < 0 || std::int64_t{mWritePos} + offset > mCapacity) Fail("Buffer.Commit");
    mWritePos += offset;
}

void StreamBuffer::Consume(std::int32_t offset) {
    if (offset < 0 || std::int64_t{mIndex} + offset > mWritePos) Fail("Buffer.Consume");
    mIndex += offset;
}

std::string StreamBuffer::GetString() const {
    return std::string(reinterpret_cast<const char*>(mData + mIndex), static_cast<std::size_t>(Count()));
}

std::vector<std::uint8_t> StreamBuffer::GetBytes() const {
    return std::vector<std::uint8_t>(mData + mIndex, mData + mWritePos);
}

std::int32_t StreamBuffer::NextPowOf2(std::int64_t x) {
    if (x < 0 || x > kMaxCapacity) Fail("Buffer.NextPowOf2");
    auto v = static_cast<std::uint32_t>(x);
    // Zero passes as well: v - 1 wraps to all ones, and the AND with 0 is 0.
    if ((v & (v - 1)) == 0) return static_cast<std::int32_t>(v);
    // Copies the highest set bit into every lower one, so adding 1 gives the next power: 104
    // becomes 127, then 128.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<std::int32_t>(v + 1);
}

void StreamBuffer::Grow(std::int32_t need) {
    if (need < 0) return;
    // The left side is the capacity less the unread bytes, the room compaction could gather. With
    // capacity 16, head 4, index 10 and write position 14 it is 12: a need of 6 (plus 4) compacts,
    // a need of 9 (plus 4) reallocates to NextPowOf2(23) = 32.
    if (std::int64_t{mCapacity} + mIndex - mWritePos < std::int64_t{need} + mHeadReserved) {
        const std::int32_t capacity = NextPowOf2(std::int64_t{need} + mWritePos);
        // Not zeroed: only what is written is read, and untouched pages of a
        // large array then cost nothing.
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
        // Head and consumed bytes are copied too, so both positions stay valid unchanged. This
        // must precede the move into mOwned, which frees the old array if it was owned.
        std::memcpy(grown.get(), mData, static_cast<std::size_t>(mWritePos));
        mOwned = std::move(grown);
        mData = mOwned.get();
        mDataLength = static_cast<std::size_t>(capacity);
        mCapacity = capacity;
        return;
    }
    const std::int32_t count = Count();
    // The old and new places of the unread bytes can overlap.
    if (count > 0) std::memmove(mData + mHeadReserved, mData + mIndex, static_cast<std::size_t>(count));
    mIndex = mHeadReserved;
    mWritePos = mHeadReserved + count;
}

void StreamBuffer::Fail(const char* message) { throw IndexOutOfRangeException(message); }

}  // namespace Framework::Net
