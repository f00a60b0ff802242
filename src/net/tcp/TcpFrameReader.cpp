/*
 * Turns received bytes into whole messages by switching between two targets. While a header is
 * wanted, bytes go to the small cache and Parse takes frames from it; when a body is only partly
 * there, the rest is received into the assembly buffer while mBodyWanted counts down. HandleBody
 * leaves a marked chunk in that buffer for the next frame to extend and hands out the message
 * after the final one. Each round is ReceiveSpace, write, Commit.
 */
#include "net/tcp/TcpFrameReader.h"

#include <algorithm>

namespace Framework::Net {

TcpFrameReader::TcpFrameReader(std::int32_t maxMessageSize) : mMaxMessageSize(maxMessageSize) {}

std::int32_t TcpFrameReader::ModeCount() const noexcept {
    return mInBody ? mBodyWanted : std::max(0, 2 - mReadCache.Count());
}

std::span<std::uint8_t> TcpFrameReader::ReceiveSpace() {
    if (mInBody) {
        mReadData->Prepare(mBodyWanted);
        // Cut to the missing bytes, so nothing of the next frame can land in the assembly buffer.
        return mReadData->Data().subspan(static_cast<std::size_t>(mReadData->WritePos()),
                                         static_cast<std::size_t>(mBodyWanted));
    }
    const std::int32_t wanted = ModeCount();
    if (mReadCache.WriteAbleSize() < wanted) mReadCache.Prepare(std::max(128, wanted));
    return mReadCache.Data().subspan(static_cast<std::size_t>(mReadCache.WritePos()),
                                     static_cast<std::size_t>(mReadCache.WriteAbleSize()));
}

TcpFrameReader::Status TcpFrameReader::Commit(std::int32_t count,
                                              const std::function<void(StreamBuffer& body)>& onMessage) {
    if (mSpent) return Status::MessageSize;
    if (mInBody) {
        mReadData->Commit(count);
        mBodyWanted -= count;
        if (mBodyWanted > 0) return Status::Ok;
        mInBody = false;
        HandleBody(onMessage);
    } else {
        mReadCache.Commit(count);
    }
    return Parse(onMessage);
}

TcpFrameReader::Status TcpFrameReader::Parse(const std::function<void(StreamBuffer& body)>& onMessage) {
    while (mReadCache.Count() >= 2) {
        const std::uint16_t raw = mReadCache.ReadUInt16();
        // The swap turns bytes 0x01 0x2C, read as 0x2C01, into 0x012C = 300. The mark 0xFFFF is
        // the same either way, so the raw value can be compared with it.
        const std::int32_t count = static_cast<std::uint16_t>(raw >> 8 | raw << 8);
        mFinal = raw != kChunkMark;
        const std::int64_t assembled = mReadData ? mReadData->Count() : 0;
        // Tested before body bytes are stored, and in 64 bits so the sum cannot overflow. With a
        // cap of 16,777,216, 256 full chunks make 16,776,960 and a final frame may add 256 bytes
        // but not 257.
        if (assembled + count > mMaxMessageSize) {
            mSpent = true;
            return Status::MessageSize;
        }
        // A marked first frame asks for room for five chunks, 327,675 bytes, as more will follow.
        if (!mReadData) mReadData = std::make_unique<StreamBuffer>(mFinal ? count : 5 * count, 8);
        const std::int32_t copied = std::min(mReadCache.Count(), count);
        mReadData->Write(mReadCache.AsSpan().first(static_cast<std::size_t>(copied)));
        mReadCache.Consume(copied);
        if (copied < count) {
            // The cache is empty: the rest of the body goes straight into
            // the assembly buffer.
            mReadCache.Clear();
            mInBody = true;
            mBodyWanted = count - copied;
            return Status::Ok;
        }
        HandleBody(onMessage);
    }
    return Status::Ok;
}

void TcpFrameReader::HandleBody(const std::function<void(StreamBuffer& body)>& onMessage) {
    if (!mFinal) return;
    // Emptied even when decoding throws, so a caller that goes on reads the
    // next message cleanly.
    struct Reset {
        StreamBuffer& buffer;
        ~Reset() { buffer.Clear(); }
    } reset{*mReadData};
    onMessage(*mReadData);
}

TcpFrameReader::Status TcpFrameReader::Feed(std::span<const std::uint8_t> bytes,
                                            const std::function<void(StreamBuffer& body)>& onMessage) {
    while (!bytes.empty()) {
        const auto space = ReceiveSpace();
        const std::size_t n = std::min(space.size(), bytes.size());
        std::copy_n(bytes.begin(), n, space.begin());
        bytes = bytes.subspan(n);
        if (Commit(static_cast<std::int32_t>(n), onMessage) != Status::Ok) return Status::MessageSize;
    }
    return Status::Ok;
}

}  // namespace Framework::Net
