/*
 * Plain records that carry chat data between the wire layer and the game. Wire objects and results
 * are held by shared_ptr, so copying a record shares them, while numbers and strings are copied.
 */
#pragma once

#include "chat/common/codec/JsonHelper.h"
#include "chat/models/CommonResult.h"
#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace Lumenbay::Chat::Models {

class CMessage;

// A red-packet notice; its JSON form is the content of the notice message.
struct RedPacketSysNotify {
    std::int32_t PacketId = 0;
    std::int64_t FromId = 0;
    std::int64_t ToId = 0;

    // The quoted names are the JSON keys, so changing one changes the message format even if the
    // field keeps its name.
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("PacketId", &RedPacketSysNotify::PacketId), Member("FromId", &RedPacketSysNotify::FromId),
                          Member("ToId", &RedPacketSysNotify::ToId)};
    }
};

// Content and extras after mentions and replies were packed.
struct MessageExtraWrapper {
    std::string Content;
    std::shared_ptr<Protobuf::MessageExtraInfo> Extra;
};

struct CPrivateSession {
    std::shared_ptr<CMessage> Message;
    std::shared_ptr<Protobuf::UserInfo> UserInfo;
};

// An aggregate without constructors; From fills it by position, so the order of these fields
// matters.
struct LoginData {
    std::shared_ptr<CommonResult> Result;
    std::int32_t AppId = 0;
    std::int64_t Uid = 0;
    std::string ClientId;

    static LoginData From(const Protobuf::LoginResultPush& push);
};

// The constructor leaves no default state: all three values must be given.
struct MutedData {
    MutedData(std::int64_t uid, std::int32_t scope, std::int64_t deadline) : Uid(uid), Scope(scope), Deadline(deadline) {}

    std::int64_t Uid;
    std::int32_t Scope;
    std::int64_t Deadline;
};

struct ChatActivityKey {
    std::string Name;
    std::string ID;
};

}  // namespace Lumenbay::Chat::Models
