/*
 * Feeds one received message, built from the fuzz input, through the chat controller's change and
 * delete handlers, then reads the channel's data and red count. A control byte sets the switches
 * before the client is initialised and connected, and selects the kind of change. The only
 * exception accepted is the not-implemented error, and only when the group hook was not supplied;
 * any other leaves the function and ends the run.
 */
#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "framework/base/Exceptions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "support/chat/FakeWebSocket.h"
#include "support/chat/TestChatController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

namespace Chat = Lumenbay::Chat;
using Chat::Api::MessageChangeType;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Chat::Schema::Initialize();
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// The first byte picks the change, the switches and whether the game
// supplies the group hook; the rest is a received message (its wire form,
// or else a text whose content and extra are those bytes). Nothing may
// throw out of the message road but the missing group hook's error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Bits 0 to 2 are the change, 0x08 the at switch, 0x10 the group hook, 0x20 the alliance id;
    // 0x40 and 0x80 matter only for the fallback text. So 0x3A gives change 2 with the switch, the
    // hook and the alliance on.
    const std::uint8_t control = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    Chat::Testing::FakeSockets sockets;
    Chat::Testing::TestChatController client(sockets.Creator());
    Chat::Testing::FakeFriends friends;
    // User 66 is blacklisted, so an input can reach that case by naming 66 as the sender.
    friends.black.insert(66);
    client.friendApi = &friends;
    client.features.SetEnableAt(control & 0x08);
    client.transformGroupMessages = control & 0x10;
    client.Init();
    Chat::Protobuf::UserInfo self;
    self.set_userid(42);
    self.set_allianceid(control & 0x20 ? "88" : "");
    client.Connect(self);

    auto info = std::make_shared<Chat::Protobuf::MessageInfo>();
    if (!info->ParseFromString(bytes)) {
        // A failed parse can leave some fields filled in, so they are cleared before the fallback
        // message is built.
        info->Clear();
        auto* common = info->mutable_commonpart();
        common->set_type(control & 0x40 ? Chat::Protobuf::System : Chat::Protobuf::Text);
        common->set_gametype(control & 0x80 ? 1001 : 0);
        common->set_content(bytes);
        common->set_extra(bytes);
        common->set_channeltype(1);
        common->set_channelid("w");
    }
    const auto& common = info->commonpart();
    auto message = std::make_shared<Chat::Models::CMessage>(info, nullptr);
    // The same message stands in the list twice, which puts a duplicate through the handler on
    // every input.
    const auto list = std::make_shared<Chat::Models::CMessageList>(Chat::Models::CMessageList{message, message});
    // The three bits give 0 to 7, cast without checking that an enumerator has that value.
    const auto change = static_cast<MessageChangeType>(control & 0x07);
    Chat::Protobuf::CommonResult result;
    // The result code reuses the message's game type, so the input controls it too; in the
    // fallback it is 1001 or 0.
    result.set_opcode(static_cast<Chat::Protobuf::CommonOpCode>(common.gametype()));
    try {
        client.OnChatMessageChange(common.channeltype(), common.channelid(), change, list, message, nullptr, &result);
        // Skipped when the change handler throws, as both calls share the try block.
        client.OnDeleteMessagePush(common.channeltype(), common.channelid(), {message});
    } catch (const Framework::NotImplementedException&) {
        if (client.transformGroupMessages) std::abort();
    }
    // These reads run after a caught exception as well, so they also see the state an interrupted
    // change leaves behind.
    client.GetChatData(static_cast<Chat::Models::ChannelType>(common.channeltype()), common.channelid());
    client.GetChannelRedCount(static_cast<Chat::Models::ChannelType>(common.channeltype()), common.channelid());
    client.Exit();
    return 0;
}
