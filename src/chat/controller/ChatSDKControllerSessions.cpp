#include "chat/controller/ChatSDKController.h"

#include "chat/common/event/EventManager.h"

#include <algorithm>
#include <utility>

namespace Lumenbay::Chat::Controller {

using Common::Event::EventManager;
using Common::Log::LogUtil;
using Models::CPrivateSession;

namespace {

constexpr std::int32_t Type(Models::ChannelType type) { return static_cast<std::int32_t>(type); }

std::optional<std::int64_t> UserOf(const CPrivateSession& session) {
    if (!session.UserInfo) return std::nullopt;
    return session.UserInfo->userid();
}

// Local sessions are kept apart from what the game holds: a copy shares no
// record with the original.
CPrivateSession Copy(const CPrivateSession& session) {
    return {session.Message ? std::make_shared<Models::CMessage>(*session.Message) : nullptr,
            session.UserInfo ? std::make_shared<Protobuf::UserInfo>(*session.UserInfo) : nullptr};
}

// Removes the entry of `userId` nearest the end; true when there was one.
bool RemoveLast(std::vector<CPrivateSession>& sessions, std::int64_t userId) {
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        if (UserOf(*it) == userId) {
            sessions.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

}  // namespace

std::int32_t ChatSDKController::GetPrivateSessionLimit() {
    return GetChatFeatureConfig().PrivateSessionLimit().value_or(DefaultPrivateSessionLimit);
}

std::vector<std::int64_t> ChatSDKController::GetServerPrivateSessionIds() const {
    std::vector<std::int64_t> ids;
    if (!ChannelData()) return ids;
    for (const auto& key : ChannelData()->ChannelIds()) {
        if (key.Type() != ChannelType::PrivateChat) continue;
        if (const auto uid = ConvertChannelIdToUid(key.ChannelId())) ids.push_back(*uid);
    }
    return ids;
}

bool ChatSDKController::HasServerPrivateSession(std::optional<std::int64_t> userId) const {
    if (!userId) return false;
    const auto ids = GetServerPrivateSessionIds();
    return std::find(ids.begin(), ids.end(), *userId) != ids.end();
}

bool ChatSDKController::HasCurrentPrivateSession(const std::string& channelId) const {
    const auto other = ConvertChannelIdToUid(channelId);
    if (!other) return false;
    return std::any_of(mCurrentPrivateSessions.begin(), mCurrentPrivateSessions.end(),
                       [&](const CPrivateSession& s) { return UserOf(s) == other; });
}

CPrivateSession ChatSDKController::ConvertUserToSession(std::shared_ptr<Protobuf::UserInfo> user) {
    CPrivateSession session{nullptr, std::move(user)};
    if (session.UserInfo)
        session.Message = GetLatestMessage(
            Models::ChannelKey(ChannelType::PrivateChat, ConvertUidToChannelId(session.UserInfo->userid())));
    return session;
}

void ChatSDKController::GetServerPrivateSessions(Api::Success<Sessions> onSuccess, std::function<void()> onError,
                                                 bool forceRefresh) {
    auto ids = GetServerPrivateSessionIds();
    Sessions sessions;
    if (ids.empty()) return onSuccess(std::move(sessions));
    if (const auto system = std::find(ids.begin(), ids.end(), SystemUid); system != ids.end()) {
        ids.erase(system);
        auto user = std::make_shared<Protobuf::UserInfo>();
        user->set_userid(SystemUid);
        sessions.push_back(ConvertUserToSession(std::move(user)));
        if (ids.empty()) return onSuccess(std::move(sessions));
    }
    if (!forceRefresh) {
        for (auto i = ids.size(); i-- > 0;) {
            const auto sender = TryGetSenderInfo(ids[i]);
            if (!sender || !sender->has_userinfo()) continue;
            sessions.push_back(ConvertUserToSession(std::make_shared<Protobuf::UserInfo>(sender->userinfo())));
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (ids.empty()) return onSuccess(std::move(sessions));
    }
    ReqUserList(
        ids,
        [this, sessions, onSuccess](const std::vector<Protobuf::UserInfo>& users) mutable {
            for (const auto& user : users) sessions.push_back(ConvertUserToSession(std::make_shared<Protobuf::UserInfo>(user)));
            onSuccess(std::move(sessions));
        },
        [onError](const Models::CError&) { onError(); });
}

void ChatSDKController::GetPrivateSessions(Api::Success<const Sessions&> onSuccess, bool forceRefresh) {
    GetServerPrivateSessions(
        [this, onSuccess](Sessions server) {
            const auto local = GetPrivateLocalSessions();
            std::optional<CPrivateSession> system;
            if (const auto it = std::find_if(server.begin(), server.end(),
                                             [](const CPrivateSession& s) { return UserOf(s) == SystemUid; });
                it != server.end()) {
                system = *it;
                server.erase(it);
            }
            std::stable_sort(server.begin(), server.end(), [this](const CPrivateSession& a, const CPrivateSession& b) {
                const auto time = [this](const CPrivateSession& s) {
                    return s.UserInfo ? GetChatLastMsgServerTime(ChannelType::PrivateChat, s.UserInfo->userid()) : 0;
                };
                return time(a) > time(b);
            });
            Sessions candidates;
            if (system) candidates.push_back(std::move(*system));
            candidates.insert(candidates.end(), local.begin(), local.end());
            candidates.insert(candidates.end(), server.begin(), server.end());
            EvictPrivateSession(candidates);
            mCurrentPrivateSessions = candidates;
            if (onSuccess) onSuccess(candidates);
        },
        [this, onSuccess] {
            mCurrentPrivateSessions.clear();
            if (onSuccess) onSuccess({});
        },
        forceRefresh);
}

ChatSDKController::Sessions ChatSDKController::GetPrivateLocalSessions() {
    Sessions sessions;
    for (const auto& stored : mLocalSessionData) {
        const auto user = UserOf(stored);
        if (HasServerPrivateSession(user)) continue;
        const auto sender = user ? TryGetSenderInfo(*user) : nullptr;
        if (sender && sender->has_userinfo())
            sessions.push_back(ConvertUserToSession(std::make_shared<Protobuf::UserInfo>(sender->userinfo())));
        else
            sessions.push_back(Copy(stored));
    }
    return sessions;
}

void ChatSDKController::EvictPrivateSession(Sessions& sessions, bool needsDeleteFriendSession) {
    const auto limit = static_cast<std::size_t>(std::max(GetPrivateSessionLimit(), 0));
    if (sessions.size() <= limit) return;
    auto excess = sessions.size() - limit;
    auto* friends = GetFriendApi();
    for (auto i = sessions.size(); i-- > 0 && excess > 0;) {
        if (!sessions[i].UserInfo && !sessions[i].Message) continue;
        if (needsDeleteFriendSession || !friends || !friends->IsMyFriend(UserOf(sessions[i]))) {
            sessions.erase(sessions.begin() + static_cast<std::ptrdiff_t>(i));
            --excess;
        }
    }
    if (excess > 0) EvictPrivateSession(sessions, true);
}

void ChatSDKController::AddLocalPrivateSession(const std::optional<CPrivateSession>& session) {
    if (!session || HasServerPrivateSession(UserOf(*session))) return;
    const auto user = UserOf(*session);
    if (user) {
        const auto channelId = ConvertUidToChannelId(*user);
        if (!IsChannelInHistory(channelId)) {
            ReqHistoryMsgByChannelId(
                Type(ChannelType::PrivateChat), channelId,
                [this, channelId](bool) {
                    if (!GetChatData(ChannelType::PrivateChat, channelId).empty())
                        EventManager::SendEvent(Common::Event::RefreshPrivateSessionEvent{});
                },
                {});
        }
        RemoveLast(mLocalSessionData, *user);
    }
    mLocalSessionData.insert(mLocalSessionData.begin(), Copy(*session));
}

void ChatSDKController::DeletePrivateLocalSession(std::int64_t userId) {
    if (!RemoveLast(mLocalSessionData, userId)) return;
    EventManager::SendEvent(Common::Event::DeletePrivateSessionEvent(ConvertUidToChannelId(userId), userId));
}

void ChatSDKController::DeletePrivateSession(const std::string& channelId, Api::Success<bool> onSuccess) {
    if (const auto other = ConvertChannelIdToUid(channelId)) DeletePrivateSession(*other, std::move(onSuccess));
}

void ChatSDKController::DeletePrivateSession(std::int64_t userId, Api::Success<bool> onSuccess) {
    DeletePrivateLocalSession(userId);
    const auto channelId = ConvertUidToChannelId(userId);
    ReqExitChannel(
        Type(ChannelType::PrivateChat), channelId,
        [this, channelId, userId, onSuccess](const Protobuf::ExitChannelRet& ret) {
            if (!ExitSucceeded(ret)) return;
            DeleteChatData(channelId);
            EventManager::SendEvent(Common::Event::DeletePrivateSessionEvent(channelId, userId));
            if (onSuccess) onSuccess(true);
        },
        {});
}

}  // namespace Lumenbay::Chat::Controller
