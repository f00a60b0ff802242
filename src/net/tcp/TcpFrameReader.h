#pragma once

#include "net/buffer/StreamBuffer.h"
#include "net/tcp/ReadMode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace Framework::Net {

// Reassembles messages from the TCP frame format: a 2-byte big-endian body
// length before every body, 0xFFFF marking a 65,535-byte chunk that goes on
// in the next frame. A pure step: the caller receives into ReceiveSpace(),
// declares the bytes with Commit, and gets every message that completes.
// Headers are received into a small cache in as large pieces as fit, so
// several small frames are parsed from one receive; a large body goes
// straight into the assembly buffer, which is reused for every message.
class TcpFrameReader {
public:
    static constexpr std::int32_t kChunkMark = 0xFFFF;
    static constexpr std::int32_t kDefaultMaxMessageSize = 16 * 1024 * 1024;

    enum class Status { Ok, MessageSize };

    explicit TcpFrameReader(std::int32_t maxMessageSize = kDefaultMaxMessageSize);

    // Where the next receive writes: all free room of the cache while a
    // header is wanted (AtLeast), exactly the rest of the body otherwise.
    std::span<std::uint8_t> ReceiveSpace();
    ReadMode Mode() const noexcept { return mInBody ? ReadMode::Exactly : ReadMode::AtLeast; }
    // Bytes still wanted before the next step.
    std::int32_t ModeCount() const noexcept;

    // `count` bytes were written at the start of ReceiveSpace(). Calls
    // `onMessage` with the assembly buffer holding each message that
    // completes (its unread bytes are the body; the buffer is emptied
    // afterwards). MessageSize once a message grows past the cap; the
    // reader is then spent.
    Status Commit(std::int32_t count, const std::function<void(StreamBuffer& body)>& onMessage);

    // Copies `bytes` through ReceiveSpace/Commit in as many steps as needed.
    Status Feed(std::span<const std::uint8_t> bytes, const std::function<void(StreamBuffer& body)>& onMessage);

    const StreamBuffer& Cache() const noexcept { return mReadCache; }
    const StreamBuffer* Assembly() const noexcept { return mReadData.get(); }

private:
    Status Parse(const std::function<void(StreamBuffer& body)>& onMessage);
    void HandleBody(const std::function<void(StreamBuffer& body)>& onMessage);

    std::int32_t mMaxMessageSize;
    StreamBuffer mReadCache{512, 8};
    std::unique_ptr<StreamBuffer> mReadData;
    bool mInBody = false;
    bool mFinal = false;
    bool mSpent = false;
    std::int32_t mBodyWanted = 0;
};

}  // namespace Framework::Net
