/*
 * Splits a byte stream into length-prefixed bodies using one stream that alternates between
 * holding a 2-byte prefix and holding a body. Prepare sets the stream's length to what is wanted
 * next, Room exposes the unfilled part, and Commit advances the position until that part is full,
 * then either decodes the prefix or hands the body over.
 */
#include "net/tcp/TcpChannelReceiveStep.h"

#include <algorithm>
#include <cstring>

namespace Framework::Net {

TcpChannelReceiveStep::TcpChannelReceiveStep() { Prepare(true, 2); }

void TcpChannelReceiveStep::Prepare(bool isLength, std::size_t length) {
    mIsReceivePackageLength = isLength;
    mReceiveStream.SetPosition(0);
    mReceiveStream.SetLength(static_cast<std::int64_t>(length));
}

std::span<std::uint8_t> TcpChannelReceiveStep::Room() noexcept {
    return mReceiveStream.GetBuffer().subspan(static_cast<std::size_t>(mReceiveStream.Position()));
}

void TcpChannelReceiveStep::Commit(std::size_t count, const std::function<void(IO::BinaryReader& reader)>& onBody) {
    // Clamped, so a count beyond the room cannot push the position past the end.
    mReceiveStream.SetPosition(mReceiveStream.Position() + static_cast<std::int64_t>(std::min(count, Room().size())));
    if (!Room().empty()) return;
    mReceiveStream.SetPosition(0);
    if (!mIsReceivePackageLength) {
        DeliverBody(onBody);
        return;
    }
    const auto prefix = mReceiveStream.Bytes();
    // Bytes 0x01 0x2C give 1 << 8 | 44 = 300. The value is taken before Prepare resizes the stream
    // that `prefix` views.
    const std::size_t length = static_cast<std::size_t>(prefix[0]) << 8 | prefix[1];
    Prepare(false, length);
    if (length == 0) DeliverBody(onBody);
}

void TcpChannelReceiveStep::DeliverBody(const std::function<void(IO::BinaryReader& reader)>& onBody) {
    // A destructor does this so that the step also returns to the prefix when `onBody` throws.
    struct NextPrefix {
        TcpChannelReceiveStep& step;
        ~NextPrefix() { step.Prepare(true, 2); }
    } next{*this};
    onBody(mReceiveStreamReader);
}

void TcpChannelReceiveStep::Feed(std::span<const std::uint8_t> bytes,
                                 const std::function<void(IO::BinaryReader& reader)>& onBody) {
    while (!bytes.empty()) {
        const auto room = Room();
        const std::size_t count = std::min(room.size(), bytes.size());
        std::memcpy(room.data(), bytes.data(), count);
        bytes = bytes.subspan(count);
        Commit(count, onBody);
    }
}

}  // namespace Framework::Net
