/*
 * Lets a test stand in for the game around a chat client. A mixin answers the client's questions
 * from public fields and hands out sockets from a factory, and a concrete client built on it
 * appends what it is told to public lists and counters. The fields are read when a hook is called,
 * so a change made between two steps shows at the next call. A test usually sets the fields,
 * connects, pumps frames until a condition holds and then reads the records. The recording has no
 * locks, so read it on the thread that runs the client.
 */
#pragma once

#include "chat/api/ChatApiImpl.h"
#include "chat/utils/CUtil.h"
#include "platform/engine/Engine.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Testing {

// The hooks every chat client under test needs, set by the test: the
// settings, the world key, the features, the friends client, the socket.
template <class Base>
class ChatTestHooks : public Base {
public:
    using SocketFactory = std::function<std::shared_ptr<Net::IWebSocket>(const std::string&, const Net::Websocket::Headers&)>;

    // Takes nothing but the factory, so Base must be default-constructible; the other hooks start
    // from the field defaults below.
    explicit ChatTestHooks(SocketFactory factory) : mFactory(std::move(factory)) {}

    using Base::Connect;

    // What the game hands over.
    Setting::SettingInfo settings{7, 3, "ws://127.0.0.1:1/chat", std::nullopt, std::nullopt, false, "s3cr3t-value",
                                  "2.1.0"};
    std::string worldKey = "w1";
    Setting::ChatFeatureConfig features;
    // Not owned. It stays null until the test sets it, and the object must outlive the client's
    // use of it.
    Api::IFriendApi* friendApi = nullptr;
    std::vector<std::pair<std::int32_t, std::string>> errors;

    Api::IFriendApi* GetFriendApi() override { return friendApi; }
    std::int64_t GetCurrentTimestamp() override { return Utils::CUtil::GetCurrentTimeStampMs(); }

protected:
    std::string GetWorldChannelKey() override { return worldKey; }
    Setting::SettingInfo GetSettingInfo() override { return settings; }
    Protobuf::AppInfo GetAppInfo() override {
        Protobuf::AppInfo info;
        info.set_appname("corvel");
        return info;
    }
    std::shared_ptr<Net::IWebSocket> CreateWebSocket(const std::string& url,
                                                     const Net::Websocket::Headers& headers) override {
        // An empty factory throws std::bad_function_call here, at the first connection, and not in
        // the constructor.
        return mFactory(url, headers);
    }
    void OnError(std::int32_t code, const std::string& msg) override {
        // Recorded before the base handles it, so the entry exists even if the base throws, and an
        // error raised from inside the base call lands after this one.
        errors.emplace_back(code, msg);
        Base::OnError(code, msg);
    }
    Setting::ChatFeatureConfig GetChatFeatureConfig() override { return features; }

private:
    SocketFactory mFactory;
};

// A chat core whose hooks the test sets and whose notifications it keeps.
class TestChatApi : public ChatTestHooks<Api::ChatApiImpl> {
public:
    // A snapshot of one message change. It keeps the list's size instead of the list, so messages
    // added later don't alter what was recorded.
    struct Change {
        std::int32_t channelType;
        std::string channelId;
        Api::MessageChangeType changeType;
        std::size_t listSize;
        Models::CMessagePtr newMessage;
        bool hasResult;
    };

    using ChatTestHooks::ChatTestHooks;

    // What it heard.
    std::vector<Models::LoginData> logins;
    std::vector<Change> changes;
    std::vector<Models::ChannelKey> joinedGroups, exitedGroups;
    std::vector<std::string> updatedGroups;
    std::vector<std::pair<std::string, std::size_t>> deletePushes;
    int initialized = 0;
    int anotherLogins = 0;
    int channelUpdatePushes = 0;
    int emojiPushes = 0;
    // Receives the channel by reference, so what it writes reaches the caller.
    std::function<void(Protobuf::WantJoinChannel&)> allianceHook;

    std::optional<std::string> TryGetGameUserExtra(std::int64_t) override { return std::nullopt; }
    // Answers before it returns, so a caller sees its callback run inside this call and never on a
    // later frame.
    void GetGameUserExtra(std::int64_t, Api::Success<const std::optional<std::string>&> onSuccess) override {
        onSuccess(std::nullopt);
    }
    void OnChatMessageChange(std::int32_t channelType, const std::string& channelId, Api::MessageChangeType changeType,
                             const Storage::MessageData::CMessageListPtr& messageList,
                             const Models::CMessagePtr& newMessage, const std::shared_ptr<Protobuf::SenderInfo>&,
                             const Protobuf::CommonResult* responseResult) override {
        // A missing list counts as 0, so listSize alone doesn't tell null from empty. Of the
        // result only its presence is kept, and the sender is dropped.
        changes.push_back({channelType, channelId, changeType, messageList ? messageList->size() : 0, newMessage,
                           responseResult != nullptr});
    }

protected:
    void OnLogin(const Models::LoginData& loginData) override { logins.push_back(loginData); }
    void OnReqJoinAllianceChannel(Protobuf::WantJoinChannel& channel) override {
        // With no hook set the channel goes back untouched.
        if (allianceHook) allianceHook(channel);
    }
    void OnEmojiReplyPush(const Protobuf::EmojiReplyPush&) override { ++emojiPushes; }
    void OnDeleteMessagePush(std::int32_t, const std::string& channelId, const Models::CMessageList& messages) override {
        // The channel type is dropped and the messages are only counted: deleting three from "g1"
        // adds {"g1", 3}.
        deletePushes.emplace_back(channelId, messages.size());
    }
    void ChannelUpdatePush(const Protobuf::ChannelUpdatePush&) override { ++channelUpdatePushes; }
    void OnInitialized() override { ++initialized; }
    void OnAnotherLogin() override { ++anotherLogins; }
    void OnJoinGroupChannel(const Models::ChannelKey& key) override { joinedGroups.push_back(key); }
    void OnGroupChannelDataUpdate(const Protobuf::ChannelData& data) override {
        updatedGroups.push_back(data.channelbase().channelid());
    }
    void OnExitGroupChannel(const Models::ChannelKey& key) override { exitedGroups.push_back(key); }
};

// Runs engine frames and the client's Update until `done` holds; false
// when `timeout` of real time passed first. `beforeFrame` may move a
// manual clock.
inline bool PumpChatUntil(Api::ChatApiImpl& client, const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10),
                          const std::function<void()>& beforeFrame = {}) {
    // Measured on the steady clock, so neither a manual game clock nor a change of the system time
    // moves the limit.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline. If it already holds, no frame runs; if the last
    // frame made it true, the result is true even when time has run out. A zero timeout gives one
    // test and no frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Runs first so that the frame and Update of this round both see the moved clock. Moving
        // it 100 ms a round covers 5 s of game time in 50 rounds, which is 50 ms of sleep.
        if (beforeFrame) beforeFrame();
        Engine::RunFrame();
        client.Update();
        // Leaves the processor to other threads, such as one doing network work, between rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Lumenbay::Chat::Testing
