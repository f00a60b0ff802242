/*
 * Moves the position, changes the length and grows the array of a stream held in memory. Reads go
 * through mData, which points at the owned array or at the caller's bytes, while growth happens in
 * mStorage alone, so Grow must bring the two back together. Operations that change the length or
 * capacity of a read-only view raise NotSupportedException.
 */
#include "framework/io/MemoryStream.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <limits>

namespace Framework::IO {

MemoryStream::MemoryStream(std::size_t capacity) : mStorage(capacity) { mData = mStorage.data(); }

MemoryStream::MemoryStream(std::span<const std::uint8_t> bytes)
    : mData(bytes.data()), mLength(bytes.size()), mOwned(false) {}

// A position past the end is accepted: Read then returns 0, and a later write zero-fills the gap.
void MemoryStream::SetPosition(std::int64_t position) {
    if (position < 0) throw ArgumentOutOfRangeException("Non-negative number required.");
    mPosition = static_cast<std::size_t>(position);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) base = Position();
    if (origin == SeekOrigin::End) base = Length();
    // The base is never negative, so negating it cannot overflow. From base 10, offset -10 lands
    // on 0 and -11 raises.
    if (offset < -base) throw ArgumentException("An attempt was made to move the position before the beginning of the stream.");
    SetPosition(base + offset);
    return Position();
}

void MemoryStream::SetLength(std::int64_t length) {
    if (!mOwned) throw NotSupportedException("Stream does not support writing.");
    if (length < 0) throw ArgumentOutOfRangeException("Non-negative number required.");
    const auto newLength = static_cast<std::size_t>(length);
    if (newLength > mStorage.size()) Grow(newLength);
    // The array may still hold old bytes beyond the length after a Reset or a shortening, so the
    // newly exposed range is cleared.
    if (newLength > mLength) std::fill(mStorage.begin() + static_cast<std::ptrdiff_t>(mLength),
                                       mStorage.begin() + static_cast<std::ptrdiff_t>(newLength), 0);
    mLength = newLength;
    mPosition = std::min(mPosition, mLength);
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer) {
    if (mPosition >= mLength) return 0;
    const std::size_t count = std::min(buffer.size(), mLength - mPosition);
    if (count != 0) std::memcpy(buffer.data(), mData + mPosition, count);
    mPosition += count;
    return count;
}

void MemoryStream::Reserve(std::size_t capacity) {
    // A view goes to Grow whatever the capacity asked for, so that it raises there.
    if (!mOwned || capacity > mStorage.size()) Grow(capacity);
}

void MemoryStream::Grow(std::size_t needed) {
    if (!mOwned) throw NotSupportedException("Stream does not support writing.");
    if (needed > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw IndexOutOfRangeException("Stream was too long.");
    // Doubling keeps appends amortised; the array is reused after Reset.
    std::size_t capacity = std::max<std::size_t>(mStorage.size() * 2, 256);
    // From 256 bytes, needing 300 gives 512, while needing 600 gives 600.
    capacity = std::max(capacity, needed);
    mStorage.resize(capacity);
    // Resizing may move the array, which also invalidates pointers and spans handed out earlier.
    mData = mStorage.data();
}

}  // namespace Framework::IO
