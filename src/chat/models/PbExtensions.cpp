/*
 * Converts channel keys, results and the login push between wire and client forms. Type and id
 * survive a round trip through the two channel conversions, and the login conversion builds its
 * result head with PbExtensions::To.
 */
#include "chat/models/PbExtensions.h"

namespace Lumenbay::Chat::Models {

Protobuf::CommonChannel CChatExtensions::ToCommonChannel(const ChannelKey& key) {
    Protobuf::CommonChannel channel;
    channel.set_channelid(key.ChannelId());
    channel.set_channeltype(static_cast<std::int32_t>(key.Type()));
    return channel;
}

ChannelKey CChatExtensions::ToChannelKey(const Protobuf::CommonChannel& channel) {
    // A number without an enumerator is kept: 9 becomes ChannelType 9 and goes out again as 9.
    return ChannelKey(static_cast<ChannelType>(channel.channeltype()), channel.channelid());
}

std::shared_ptr<CommonResult> PbExtensions::To(const Protobuf::CommonResult& result) {
    return std::make_shared<CommonResult>(result.success(), result.opcode(), result.extramsg());
}

LoginData LoginData::From(const Protobuf::LoginResultPush& push) {
    return LoginData{PbExtensions::To(push.result()), push.appid(), push.uid(), push.clientid()};
}

}  // namespace Lumenbay::Chat::Models
