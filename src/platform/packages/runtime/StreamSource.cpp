/*
 * Serves random-access reads from a stream that has just one position. The length is taken once at
 * construction and bounds later reads; each read then holds the lock across its seek and its whole
 * read loop.
 */
#include "platform/packages/runtime/StreamSource.h"

#include "framework/base/Exceptions.h"

#include <limits>

namespace Packages {

StreamSource::StreamSource(std::shared_ptr<Framework::IO::Stream> stream, std::string name)
    : mStream(std::move(stream)), mName(std::move(name)) {
    if (!mStream || !mStream->CanRead() || !mStream->CanSeek()) {
        throw Framework::FormatException(mName + ": the stream cannot be read and sought");
    }
    // A negative length counts as 0, so any non-empty read then fails the range check.
    const auto length = mStream->Length();
    mSize = length < 0 ? 0 : static_cast<std::uint64_t>(length);
}

StreamSource::~StreamSource() {
    try {
        mStream->Close();
    } catch (const std::exception&) {
        // Closing is best effort; the bytes were read.
    }
}

void StreamSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // Subtracting avoids the wrap that offset + size could have: with size 100, offset 90 and 20
    // bytes, 20 > 10 throws.
    if (offset > mSize || out.size() > mSize - offset) {
        throw Framework::FormatException(mName + ": " + std::to_string(out.size()) + " bytes at offset " +
                                         std::to_string(offset) + " lie past the end");
    }
    std::lock_guard lock(mMutex);
    mStream->Seek(static_cast<std::int64_t>(offset), Framework::IO::SeekOrigin::Begin);
    std::size_t done = 0;
    // A stream may return fewer bytes than asked, so reading goes on until the span is full.
    while (done < out.size()) {
        const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(out.size() - done, std::numeric_limits<std::int32_t>::max()));
        const auto n = mStream->Read(out.subspan(done), 0, chunk);
        if (n <= 0) throw Framework::FormatException(mName + ": the stream ended early");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace Packages
