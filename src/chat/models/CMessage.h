#pragma once

#include "chat/models/ChatRecords.h"
#include "chat/schema/Protobuf.h"

#include <any>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Models {

// A chat message as the game sees it. The wire records are shared, not
// copied: the stores, the controller and a copy all see one
// MessageInfo, so a rewrite of its content shows everywhere.
class CMessage final {
public:
    CMessage(std::shared_ptr<Protobuf::MessageInfo> messageInfo, std::shared_ptr<Protobuf::SenderInfo> senderInfo);
    // Takes only the wire records of `other`, shared; the other fields start
    // empty.
    CMessage(const CMessage& other) : CMessage(other.mMessageInfo, other.mSenderInfo) {}
    CMessage(CMessage&&) noexcept = default;
    CMessage& operator=(const CMessage&) = delete;
    CMessage& operator=(CMessage&&) noexcept = default;

    const std::shared_ptr<Protobuf::MessageInfo>& MessageInfo() const noexcept { return mMessageInfo; }
    void SetMessageInfo(std::shared_ptr<Protobuf::MessageInfo> info) { mMessageInfo = std::move(info); }
    const std::shared_ptr<Protobuf::SenderInfo>& SenderInfo() const noexcept { return mSenderInfo; }
    void SetSenderInfo(std::shared_ptr<Protobuf::SenderInfo> info) { mSenderInfo = std::move(info); }

    const std::shared_ptr<Protobuf::MessageExtraInfo>& ExtraInfo() const noexcept { return mExtraInfo; }
    void SetExtraInfo(std::shared_ptr<Protobuf::MessageExtraInfo> extra) { mExtraInfo = std::move(extra); }
    // Whatever the game attaches; never read here.
    std::any& Extra() noexcept { return mExtra; }
    const std::any& Extra() const noexcept { return mExtra; }
    const std::optional<Models::RedPacketSysNotify>& RedPacketSysNotify() const noexcept { return mRedPacket; }
    void SetRedPacketSysNotify(std::optional<Models::RedPacketSysNotify> notify) { mRedPacket = notify; }

    std::int64_t MessageID() const;
    std::int64_t Uid() const;
    Protobuf::MessageType MessageType() const;
    const std::string& Content() const;
    std::int32_t GameType() const;
    std::int64_t SendTime() const;

    int CompareTo(const CMessage& other) const { return (MessageID() > other.MessageID()) - (MessageID() < other.MessageID()); }
    friend bool operator==(const CMessage& a, const CMessage& b) { return a.MessageID() == b.MessageID(); }
    std::size_t Hash() const { return std::hash<std::int64_t>{}(MessageID()); }

private:
    const Protobuf::MessageInfoCommonPart& Common() const;

    std::shared_ptr<Protobuf::MessageInfo> mMessageInfo;
    std::shared_ptr<Protobuf::SenderInfo> mSenderInfo;
    std::shared_ptr<Protobuf::MessageExtraInfo> mExtraInfo;
    std::any mExtra;
    std::optional<Models::RedPacketSysNotify> mRedPacket;
};

using CMessagePtr = std::shared_ptr<CMessage>;
using CMessageList = std::vector<CMessagePtr>;

}  // namespace Lumenbay::Chat::Models

template <>
struct std::hash<Lumenbay::Chat::Models::CMessage> {
    std::size_t operator()(const Lumenbay::Chat::Models::CMessage& message) const { return message.Hash(); }
};
