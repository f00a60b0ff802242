#pragma once

#include "chat/api/ChatApiFixture.h"
#include "chat/models/CConstants.h"
#include "support/chat/TestChatController.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Testing {

// How a test message differs from a plain text of user 77.
struct MessageOptions {
    std::int64_t sender = 77;
    Protobuf::MessageType type = Protobuf::Text;
    std::int32_t gameType = 0;
    std::string content;
    std::vector<std::int64_t> atUsers;
    std::int64_t serverTime = 0;

    MessageOptions& From(std::int64_t v) { return sender = v, *this; }
    MessageOptions& Type(Protobuf::MessageType v) { return type = v, *this; }
    MessageOptions& Game(std::int32_t v) { return gameType = v, *this; }
    MessageOptions& Content(std::string v) { return content = std::move(v), *this; }
    MessageOptions& At(std::int64_t v) { return atUsers.push_back(v), *this; }
    MessageOptions& ServerTime(std::int64_t v) { return serverTime = v, *this; }
};
inline MessageOptions With() { return {}; }

// A logged-in controller (user 42, alliance "88") on the fake socket, the
// chat events recorded. History of world channels is capped at 8.
class ControllerFixture : public BasicChatApiFixture<TestChatController> {
protected:
    using ChannelType = Models::ChannelType;
    static constexpr std::int64_t Self = 42;

    void SetUp() override {
        BasicChatApiFixture::SetUp();
        client.settings = Setting::SettingInfo(7, 3, "ws://127.0.0.1:1/chat", Setting::SettingInfo::CountMap{{1, 8}},
                                               std::nullopt, false, "s3cr3t-value", "2.1.0");
        client.friendApi = &friends;
        LoggedIn(User(Self, Alliance()));
        events = std::make_unique<ChatEventLog>();
    }
    void TearDown() override {
        events.reset();
        Common::Event::EventManager::Clear();
        BasicChatApiFixture::TearDown();
    }
    virtual std::string Alliance() const { return "88"; }

    static Models::CMessagePtr Msg(std::int64_t id, ChannelType type, const std::string& channel,
                                   const MessageOptions& o = {}) {
        auto info = std::make_shared<Protobuf::MessageInfo>();
        auto* common = info->mutable_commonpart();
        common->set_channeltype(static_cast<std::int32_t>(type));
        common->set_channelid(channel);
        common->set_senderuserid(o.sender);
        common->set_type(o.type);
        common->set_gametype(o.gameType);
        common->set_content(o.content.empty() ? "m" + std::to_string(id) : o.content);
        if (!o.atUsers.empty()) {
            Protobuf::MessageExtraInfo extra;
            for (auto user : o.atUsers) {
                auto* at = extra.add_atusers();
                at->set_userid(user);
                at->set_username("u" + std::to_string(user));
            }
            common->set_extra(extra.SerializeAsString());
        }
        info->mutable_serverpart()->set_messageid(id);
        info->mutable_serverpart()->set_servertime(o.serverTime ? o.serverTime : 1000 * id);
        return std::make_shared<Models::CMessage>(info, nullptr);
    }
    // Messages `from`..`to` of user 77.
    static Models::CMessageList Range(std::int64_t from, std::int64_t to, ChannelType type, const std::string& channel) {
        Models::CMessageList list;
        for (auto id = from; id <= to; ++id) list.push_back(Msg(id, type, channel));
        return list;
    }

    void History(ChannelType type, const std::string& channel, Models::CMessageList list) {
        client.OnChatMessageChange(static_cast<std::int32_t>(type), channel, Api::MessageChangeType::InitHistory,
                                   std::make_shared<Models::CMessageList>(std::move(list)), nullptr, nullptr, nullptr);
    }
    void Push(const Models::CMessagePtr& message) {
        const auto& common = message->MessageInfo()->commonpart();
        client.OnChatMessageChange(common.channeltype(), common.channelid(), Api::MessageChangeType::Push,
                                   std::make_shared<Models::CMessageList>(), message, nullptr, nullptr);
    }
    void Sent(const Models::CMessagePtr& message, Protobuf::CommonOpCode code = Protobuf::CommonSuccess) {
        const auto& common = message->MessageInfo()->commonpart();
        auto result = Ok();
        result.set_opcode(code);
        client.OnChatMessageChange(common.channeltype(), common.channelid(), Api::MessageChangeType::Send,
                                   std::make_shared<Models::CMessageList>(), message, nullptr, &result);
    }
    static std::vector<std::int64_t> IdsOf(const Models::CMessageList& list) {
        std::vector<std::int64_t> ids;
        for (const auto& m : list) ids.push_back(m ? m->MessageID() : -1);
        return ids;
    }
    std::string World() { return client.WorldChannelId(); }
    std::string PrivateWith(std::int64_t uid) { return client.ConvertUidToChannelId(uid); }

    FakeFriends friends;
    std::unique_ptr<ChatEventLog> events;
};

}  // namespace Lumenbay::Chat::Testing
