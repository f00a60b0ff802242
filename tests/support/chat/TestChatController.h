/*
 * Lets a test drive a chat controller and watch both what it passes to its own hooks and what it
 * announces on the event bus. The controller takes its settings and sockets from the shared hooks,
 * and a test can point its friendApi at the fake friends client to decide who is a friend or
 * blocked. The event log subscribes when it is built and unsubscribes when it dies, so create it
 * before the step whose events matter. The bus is reached through static calls, so the log is tied
 * to no particular controller and may also hear events raised by others.
 */
#pragma once

#include "chat/api/IFriendApi.h"
#include "chat/common/event/EventManager.h"
#include "chat/controller/ChatSDKController.h"
#include "chat/models/GroupSysTypeKeys.h"
#include "support/chat/TestChatApi.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Testing {

// A chat controller as a game would derive it: hooks set by the test, the
// message road reachable directly.
class TestChatController : public ChatTestHooks<Controller::ChatSDKController> {
public:
    using ChatTestHooks::ChatTestHooks;

    using ChatSDKController::AddLocalPrivateSession;
    using ChatSDKController::GetLatestMsgId;
    using ChatSDKController::HasCurrentPrivateSession;
    using ChatSDKController::HasServerPrivateSession;
    using ChatSDKController::OnChatMessageChange;
    using ChatSDKController::OnDeleteMessagePush;

    std::vector<Models::CMessagePtr> dealt;
    std::vector<std::string> activityKeys;
    // Maps an activity name to the attach keys reported for it.
    std::map<std::string, std::vector<std::string>> attached;
    // The one answer given to each question about refreshing unread counts, whatever the change or
    // the messages.
    bool refreshOnSend = false;
    // When true, group system messages become a plain text that shows the type and names; when
    // false, the controller's own wording is used.
    bool transformGroupMessages = true;
    // The channel and message id of each report, with 0 as the id when the report came without a
    // message.
    std::vector<std::pair<Models::ChannelKey, std::int64_t>> illegal, blocked;
    int loginHooks = 0;

protected:
    // Keeps the message without calling the base, so the list holds exactly what the controller
    // passed on, in order.
    void DealChatData(const Models::CMessagePtr& message) override { dealt.push_back(message); }
    bool NeedsRefreshUnread(Api::MessageChangeType, const Models::CMessageList&) override { return refreshOnSend; }
    void OnLogin(const std::shared_ptr<Models::CommonResult>&) override { ++loginHooks; }
    void OnMessageBlockByOthers(const Models::ChannelKey& key, const Models::CMessagePtr& m) override {
        blocked.emplace_back(key, m ? m->MessageID() : 0);
    }
    void OnMessageIllegalWords(const Models::ChannelKey& key, const Models::CMessagePtr& m) override {
        illegal.emplace_back(key, m ? m->MessageID() : 0);
    }
    std::vector<std::string> GetActivityAttachKey(const std::string& name) override {
        const auto found = attached.find(name);
        // An unknown name gives an empty list and adds no entry to the map.
        return found == attached.end() ? std::vector<std::string>{} : found->second;
    }
    std::vector<std::string> GetAllActivityKeys() override { return activityKeys; }
    std::string TransformGroupSysMessageContent(Models::GroupSysType type, const std::vector<std::string>& names) override {
        if (!transformGroupMessages) return ChatSDKController::TransformGroupSysMessageContent(type, names);
        // Built from the number and the names, so a test can check both without depending on real
        // wording: type 4 with names A and B gives "group 4: A B", and no names gives "group 4:".
        std::string text = "group " + std::to_string(static_cast<int>(type)) + ":";
        for (const auto& name : names) text += " " + name;
        return text;
    }
};

// A friends client that only answers who is a friend and who is blocked.
class FakeFriends : public Api::IFriendApi {
public:
    // The two sets are independent, so an id may be in both, in one or in neither.
    std::set<std::int64_t> friends, black;

    void Init(Api::ChatApiImpl&) override {}
    void Exit() override {}
    void OnLogin() override {}
    bool HandlePush(const google::protobuf::Message&) override { return false; }
    // A missing id is in neither set; testing it first also keeps the dereference from touching an
    // empty optional.
    bool IsInBlack(std::optional<std::int64_t> id) override { return id && black.contains(*id); }
    bool IsMyFriend(std::optional<std::int64_t> id) override { return id && friends.contains(*id); }
    void GetFriends(Api::Success<const std::vector<Models::CFriend>&> onSuccess, bool, Api::Error) override {
        // Hands over an empty list whatever the friends set holds, and does so before returning.
        // The list is a temporary, so a callback that wants to keep it must copy it.
        if (onSuccess) onSuccess({});
    }
};

// Keeps what the controller said on the chat event bus while it lives.
class ChatEventLog {
public:
    struct Refresh {
        Models::ChannelKey key;
        std::size_t size;
        bool isHistory;
    };

    ChatEventLog() {
        using Common::Event::EventManager;
        // The delegate holds a plain pointer to this log, so the log must stay at one address
        // until the destructor has run.
        EventManager::RegisterEvent<Common::Event::ChatRefreshEvent>(Framework::MakeDelegate<&ChatEventLog::OnRefresh>(this));
        EventManager::RegisterEvent<Common::Event::ChatReadMarkUpdateEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnReadMark>(this));
        EventManager::RegisterEvent<Common::Event::MessageDeleteEvent>(Framework::MakeDelegate<&ChatEventLog::OnDelete>(this));
        EventManager::RegisterEvent<Common::Event::DeletePrivateSessionEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnDeleteSession>(this));
        EventManager::RegisterEvent<Common::Event::RefreshPrivateSessionEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnRefreshSessions>(this));
    }
    ~ChatEventLog() {
        using Common::Event::EventManager;
        // Mirrors the constructor with delegates built from the same methods and object. An event
        // added there needs its partner here, or the bus would keep calling a destroyed log.
        EventManager::UnRegisterEvent<Common::Event::ChatRefreshEvent>(Framework::MakeDelegate<&ChatEventLog::OnRefresh>(this));
        EventManager::UnRegisterEvent<Common::Event::ChatReadMarkUpdateEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnReadMark>(this));
        EventManager::UnRegisterEvent<Common::Event::MessageDeleteEvent>(Framework::MakeDelegate<&ChatEventLog::OnDelete>(this));
        EventManager::UnRegisterEvent<Common::Event::DeletePrivateSessionEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnDeleteSession>(this));
        EventManager::UnRegisterEvent<Common::Event::RefreshPrivateSessionEvent>(
            Framework::MakeDelegate<&ChatEventLog::OnRefreshSessions>(this));
    }
    // A copy would not be subscribed to anything, since only the constructor above registers.
    // Deleting the copy also leaves the class without a move.
    ChatEventLog(const ChatEventLog&) = delete;
    ChatEventLog& operator=(const ChatEventLog&) = delete;

    std::vector<Refresh> refreshes;
    std::vector<std::string> readMarkSyncs;
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> deletes;
    std::vector<std::pair<std::string, std::int64_t>> deletedSessions;
    int sessionRefreshes = 0;

private:
    void OnRefresh(const Common::Event::ChatRefreshEvent& e) {
        // Absent data is recorded as size 0, so the refresh itself still counts.
        refreshes.push_back({e.ChannelKey, e.Data ? e.Data->size() : 0, e.IsHistory});
    }
    void OnReadMark(const Common::Event::ChatReadMarkUpdateEvent& e) { readMarkSyncs.push_back(e.ChannelId); }
    void OnDelete(const Common::Event::MessageDeleteEvent& e) {
        // Ids are copied out, so the entry doesn't depend on the messages living on. An event
        // without data still adds an entry, with an empty id list.
        std::vector<std::int64_t> ids;
        if (e.Data)
            for (const auto& m : *e.Data) ids.push_back(m->MessageID());
        deletes.emplace_back(e.ChannelKey.ChannelId(), std::move(ids));
    }
    void OnDeleteSession(const Common::Event::DeletePrivateSessionEvent& e) {
        deletedSessions.emplace_back(e.ChannelId(), e.Uid());
    }
    void OnRefreshSessions(const Common::Event::RefreshPrivateSessionEvent&) { ++sessionRefreshes; }
};

}  // namespace Lumenbay::Chat::Testing
