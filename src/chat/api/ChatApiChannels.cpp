/*
 * Joins and leaves chat channels, loads their history, and applies pushed messages, deletions and
 * read marks. Requests go out through SendRequest and change the local stores in their success
 * callbacks, while pushes can change them directly: mChannelData holds the joined channels,
 * mMessageData the messages, id lists and read marks. History takes two steps, because a message
 * request is built from message ids: the id lists are fetched and stored first, then the messages
 * are asked for by id. The subclass hooks, such as OnChatMessageChange, are told after the stores
 * have been updated.
 */
#include "chat/api/ChatApiImpl.h"

#include "chat/net/websocket/PBNames.h"
#include "chat/schema/MessageText.h"

#include <algorithm>
#include <utility>

namespace Lumenbay::Chat::Api {

using Common::Log::LogUtil;
using Models::ChannelType;
using Models::CError;
using Net::Websocket::PBNames;

namespace {

// A channel whose first id answer brought no list is asked once more.
constexpr int kIdRequestRounds = 2;

Protobuf::WantJoinChannel Want(ChannelType type, const std::string& channelId) {
    Protobuf::WantJoinChannel want;
    want.set_channeltype(static_cast<std::int32_t>(type));
    want.set_channelid(channelId);
    return want;
}

bool Succeeded(const Protobuf::CommonResult& result) { return result.success(); }

}  // namespace

// --- queries ------------------------------------------------------------

bool ChatApiImpl::IsInChannel(std::int32_t type, const std::string& channelId) const {
    // The stores can be absent, so the queries in this group fall back to a neutral answer: not
    // joined, no ids, the default count, not in history, no read mark.
    return mChannelData && mChannelData->IsInChannel(type, channelId);
}

std::vector<std::string> ChatApiImpl::GetChannelIds(std::int32_t type) const {
    return mChannelData ? mChannelData->GetChannelIds(type) : std::vector<std::string>{};
}

std::optional<std::int32_t> ChatApiImpl::GetChannelHistoryCount(std::int32_t type) const {
    return mSettingInfo ? mSettingInfo->GetChannelHistoryCount(type) : Setting::SettingInfo::DefaultHistoryCount;
}

bool ChatApiImpl::IsChannelInHistory(const std::string& channelId) const {
    return !channelId.empty() && mMessageData && mMessageData->IsInHistory(channelId);
}

std::optional<std::int64_t> ChatApiImpl::GetChannelReadMark(const std::string& channelId) const {
    return mMessageData ? mMessageData->GetReadMark(channelId) : std::nullopt;
}

// --- configuration and membership ---------------------------------------

void ChatApiImpl::ReqConfig(Success<bool> onSuccess) {
    Protobuf::ConfigReq req;
    if (mUserInfo) *req.mutable_userinfo() = *mUserInfo;
    if (mAppInfo) *req.mutable_appinfo() = *mAppInfo;
    *req.mutable_deviceinfo() = GetDeviceInfo();
    SendRequest<Protobuf::ConfigRet>(
        PBNames::ConfigReq, req,
        [this, onSuccess](const Protobuf::ConfigRet& ret) {
            // Parsing may throw on a bad config text. The assignment comes after the parse, so a
            // failure leaves the former config in place. onSuccess still gets true: it says that
            // an answer came, not that the config was usable. When the request itself fails,
            // onSuccess is not called.
            try {
                mChatRemoteConfig = std::make_shared<const Setting::ChatRemoteConfig>(
                    Common::Codec::JsonHelper::FromJson<Setting::ChatRemoteConfig>(ret.config()));
            } catch (const std::exception& e) {
                LogUtil::Error(CError::ParseChatRemoteConfigFailed.ToString() + " " + e.what());
            }
            if (onSuccess) onSuccess(true);
        },
        [](const CError&) {});
}

// Builds one join request for the world, alliance, group and long-term activity channels that
// apply now. On the way it leaves joined channels that no longer belong, for example those of a
// former alliance. The exits are requested before the join is sent.
void ChatApiImpl::JoinChannelAfterLogin(Success<bool> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::JoinChannelReq req;
    *req.add_joinreqlist() = Want(ChannelType::WorldChat, WorldChannelId());
    const std::vector<ChannelType> allianceTypes{ChannelType::AllianceChat, ChannelType::AllianceAnnounce};
    if (IsInAlliance()) {
        try {
            // Remembers where the alliance entry sits, which is 1 because the world entry is at 0,
            // so it can be found again after the announce entry has been appended.
            const int allianceAt = req.joinreqlist_size();
            *req.add_joinreqlist() = Want(ChannelType::AllianceChat, AllianceChannelId());
            if (GetChatFeatureConfig().EnableAllianceAnnounce())
                *req.add_joinreqlist() = Want(ChannelType::AllianceAnnounce, AllianceAnnounceChannelId());
            auto& alliance = *req.mutable_joinreqlist(allianceAt);
            // The hook receives the entry itself and may change it. The exclusion list is built
            // afterwards from alliance.channelid(), so the channel really asked for is the one
            // kept.
            OnReqJoinAllianceChannel(alliance);
            ExitAndCleanChannelData(allianceTypes,
                                    std::vector<std::string>{alliance.channelid(), AllianceAnnounceChannelId()});
        } catch (const std::exception& e) {
            // A failure in the alliance part is logged and does not hold back the other channels;
            // entries added before it stay in the request.
            LogUtil::Error(e.what());
        }
    } else {
        // No exclusions: outside an alliance, every joined channel of these two types is left.
        ExitAndCleanChannelData(allianceTypes, std::nullopt);
    }
    for (const auto& group : mChannelData->GroupChannels())
        *req.add_joinreqlist() = Want(group.Type(), group.ChannelId());
    // Exclusions are compared by id alone, so one list serves both the world and the custom type.
    // When the long-term activity is off, its id is not added and a channel still joined from
    // before is left.
    std::vector<std::string> customKept{WorldChannelId()};
    if (GetChatFeatureConfig().EnableLongTermActivity()) {
        *req.add_joinreqlist() = Want(ChannelType::CustomChat, LongTermActivityChannelId());
        customKept.push_back(LongTermActivityChannelId());
    }
    ExitAndCleanChannelData({ChannelType::WorldChat, ChannelType::CustomChat}, customKept);
    ReqJoinChannel(req, std::move(onSuccess), std::move(onError));
}

void ChatApiImpl::ExitAndCleanChannelData(const std::vector<ChannelType>& concernedTypes,
                                          const std::optional<std::vector<std::string>>& excludes) {
    // Picks the joined channels whose type is listed and whose id is not excluded. With the types
    // world and custom and "w1" excluded, joined channels world "w1", custom "c3" and group "g2"
    // give just "c3". Their local data is not removed here but when ReqExitChannels gets a
    // confirmed answer, so a failed exit leaves them in place.
    if (!IsReady() || !mChannelData) return;
    std::vector<Protobuf::CommonChannel> channels;
    for (const auto& key : mChannelData->ChannelIds()) {
        if (std::find(concernedTypes.begin(), concernedTypes.end(), key.Type()) == concernedTypes.end()) continue;
        if (excludes && std::find(excludes->begin(), excludes->end(), key.ChannelId()) != excludes->end()) continue;
        Protobuf::CommonChannel channel;
        channel.set_channeltype(static_cast<std::int32_t>(key.Type()));
        channel.set_channelid(key.ChannelId());
        channels.push_back(std::move(channel));
    }
    // Nothing to leave, so no empty request is sent.
    if (channels.empty()) return;
    ReqExitChannels(channels, [](const Protobuf::ExitChannelRet&) {}, {});
}

void ChatApiImpl::ReqJoinChannel(const std::vector<Protobuf::WantJoinChannel>& channels, Success<bool> onSuccess,
                                 Api::Error onError) {
    Protobuf::JoinChannelReq req;
    for (const auto& channel : channels) *req.add_joinreqlist() = channel;
    ReqJoinChannel(req, std::move(onSuccess), std::move(onError));
}

// Reports at two levels: onError when the request as a whole fails, and onSuccess with false when
// an answer came but some channel was refused. The channels that were accepted are stored in both
// onSuccess cases, so false does not mean that nothing was joined.
void ChatApiImpl::ReqJoinChannel(const Protobuf::JoinChannelReq& req, Success<bool> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    SendRequest<Protobuf::JoinChannelRet>(
        PBNames::JoinChannelReq, req,
        [this, onSuccess](const Protobuf::JoinChannelRet& ret) {
            bool complete = true;
            for (const auto& entry : ret.joinresultlist()) {
                // An entry without a result is passed over: it is not stored as joined and does
                // not make the answer incomplete.
                if (!entry.has_result()) continue;
                if (Succeeded(entry.result())) {
                    if (!entry.channelid().empty() && mChannelData)
                        mChannelData->JoinChannel(entry.channeltype(), entry.channelid());
                } else {
                    LogUtil::Error("加入频道失败：Code:" + std::to_string(entry.result().opcode()));
                    complete = false;
                }
            }
            if (complete) LogUtil::Debug("加入频道成功!");
            else LogUtil::Error("加入频道不完全成功");
            if (onSuccess) onSuccess(complete);
        },
        [text = Schema::ToText(req), onError](const CError& error) {
            // The request text is made when the request is sent, because req is a reference that
            // need not live until the answer.
            LogUtil::Error("Join channel Failed: " + text + "  e:" + error.ToString());
            if (onError) onError(error);
        });
}

void ChatApiImpl::ReqExitChannels(const std::vector<Protobuf::CommonChannel>& channels,
                                  Success<const Protobuf::ExitChannelRet&> onSuccess, Api::Error onError) {
    // Local data is dropped channel by channel, for confirmed exits alone. An entry without a
    // result counts as a failure here, unlike in the join answer. onSuccess gets the whole answer
    // even if some exits failed, so callers must look at the entries themselves.
    if (!IsReady(onError)) return;
    Protobuf::ExitChannelReq req;
    for (const auto& channel : channels) *req.add_channellist() = channel;
    SendRequest<Protobuf::ExitChannelRet>(
        PBNames::ExitChannelReq, req,
        [this, onSuccess](const Protobuf::ExitChannelRet& ret) {
            for (const auto& entry : ret.channellist()) {
                if (entry.has_result() && Succeeded(entry.result()) && !entry.channelid().empty()) {
                    if (mMessageData) mMessageData->LeaveChannel(entry.channelid());
                    if (mChannelData) mChannelData->ExitChannel(entry.channeltype(), entry.channelid());
                } else {
                    LogUtil::Error("频道退出失败 Type:" + std::to_string(entry.channeltype()) + " Id:" + entry.channelid());
                }
            }
            if (onSuccess) onSuccess(ret);
        },
        std::move(onError));
}

void ChatApiImpl::ReqExitChannel(std::int32_t type, const std::string& channelId,
                                 Success<const Protobuf::ExitChannelRet&> onSuccess, Api::Error onError) {
    Protobuf::CommonChannel channel;
    channel.set_channeltype(type);
    channel.set_channelid(channelId);
    ReqExitChannels({channel}, std::move(onSuccess), std::move(onError));
}

void ChatApiImpl::OnChannelUpdate(const Protobuf::ChannelUpdatePush& data) {
    // Handles group channels and ignores other updates. A group in normal status is joined if new
    // and then refreshed locally; a group in another status is left.
    if (!data.has_channeldata() || !data.channeldata().has_group()) return;
    const auto& channel = data.channeldata();
    const bool hasBase = channel.has_channelbase();
    // Reading an absent channelbase gives protobuf's defaults, type 0 and an empty id, so building
    // the key early does no harm. The join and exit paths test hasBase before they use it.
    const Models::ChannelKey key(static_cast<ChannelType>(channel.channelbase().channeltype()),
                                 channel.channelbase().channelid());
    // The answers below may arrive when this object is gone. A failed lock tells the callback to
    // leave `this` alone.
    const auto alive = Alive();
    if (channel.group().status() == Protobuf::GroupStatusTypeNomal) {
        if (data.joinnew() && hasBase) {
            ReqJoinChannel(
                {Want(key.Type(), key.ChannelId())},
                [this, alive, key](bool complete) {
                    if (alive.lock() && complete) OnJoinGroupChannel(key);
                },
                {});
        }
        // The data update and its hook do not wait for the join answer; OnJoinGroupChannel follows
        // once the join is complete.
        if (mChannelData) mChannelData->UpdateChannel(std::make_shared<Protobuf::ChannelData>(channel));
        OnGroupChannelDataUpdate(channel);
        return;
    }
    if (!hasBase || key.ChannelId().empty()) return;
    ReqExitChannel(
        channel.channelbase().channeltype(), key.ChannelId(),
        [this, alive, key](const Protobuf::ExitChannelRet& ret) {
            // One channel was asked for, so the first entry is its answer. By this point
            // ReqExitChannels has already removed the local data, and the hook must rely on the
            // key it is given.
            if (!alive.lock() || ret.channellist_size() == 0) return;
            const auto& first = ret.channellist(0);
            if (first.has_result() && Succeeded(first.result())) OnExitGroupChannel(key);
        },
        {});
}

// --- history ------------------------------------------------------------

void ChatApiImpl::ReqHistoryMsgAfterJoin(Success<bool> onSuccess) {
    // Asks for the id lists of all joined channels in one request and then for the messages.
    // onSuccess can run several times: a dynamic type with three channels makes one batch request,
    // while another type with three channels makes three requests with an answer each.
    if (!IsReady()) return;
    std::map<std::string, std::int64_t> ids;
    for (const auto& key : mChannelData->ChannelIds()) ids[key.ChannelId()] = 0;
    const auto alive = Alive();
    ReqHistoryMsgIds(
        ids,
        [this, alive, onSuccess](bool) {
            // The bool is ignored on purpose of the flow: a channel still without an id list is
            // asked about again by ReqHistoryMsgByChannelId.
            if (!alive.lock() || !mChannelData) return;
            // Types in first-seen order, ids in join order.
            std::vector<std::pair<ChannelType, std::vector<std::string>>> byType;
            // Reads the joined channels afresh, since they may have changed while the ids were on
            // their way. Group "g1", world "w1", group "g2" become group with "g1" and "g2", then
            // world with "w1".
            for (const auto& key : mChannelData->ChannelIds()) {
                auto at = std::find_if(byType.begin(), byType.end(), [&](const auto& e) { return e.first == key.Type(); });
                if (at == byType.end()) at = byType.insert(byType.end(), {key.Type(), {}});
                at->second.push_back(key.ChannelId());
            }
            // A channel with nothing to load still answers: with every joined
            // channel empty the caller would otherwise wait for ever.
            if (byType.empty()) {
                if (onSuccess) onSuccess(false);
                return;
            }
            // Turns "no history" into onSuccess(false), so an empty channel counts as answered.
            // Other errors are dropped here without a call.
            const Api::Error empty = [onSuccess](const CError& error) {
                if (error.Code() == CError::NoHistoryMessage.Code() && onSuccess) onSuccess(false);
            };
            for (const auto& [type, channelIds] : byType) {
                const auto wire = static_cast<std::int32_t>(type);
                if (IsDynamicChannel(type)) {
                    ReqHistoryMsgByChannelIds(wire, channelIds, onSuccess, empty);
                } else {
                    for (const auto& id : channelIds) ReqHistoryMsgByChannelId(wire, id, onSuccess, empty);
                }
            }
        },
        {});
}

void ChatApiImpl::ReqHistoryMsgIds(const std::map<std::string, std::int64_t>& map, Success<bool> onSuccess,
                                   Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::HistoryMsgIdReq req;
    for (const auto& [channel, id] : map) (*req.mutable_channelmsgidmap())[channel] = id;
    req.set_needreadmark(false);
    SendRequest<Protobuf::HistoryMsgIdRet>(
        PBNames::HistoryMsgIdReq, req,
        [this, onSuccess](const Protobuf::HistoryMsgIdRet& ret) {
            // An answer without lists leaves the stored ids as they are and reports false, which
            // callers can tell apart from a failed request.
            const bool any = ret.channelmsglist_size() > 0;
            if (any && mMessageData) mMessageData->SetHistoryChannelMsgIdList(ret.channelmsglist());
            if (onSuccess) onSuccess(any);
        },
        std::move(onError));
}

void ChatApiImpl::ReqHistoryMsgIdsByChannel(const std::vector<std::string>& channels, Success<bool> onSuccess,
                                            Api::Error onError) {
    std::map<std::string, std::int64_t> map;
    for (const auto& channel : channels) map[channel] = 0;
    ReqHistoryMsgIds(map, std::move(onSuccess), std::move(onError));
}

void ChatApiImpl::ReqHistoryMsgByChannelId(std::int32_t channelType, const std::string& channelId,
                                           Success<bool> onSuccess, Api::Error onError) {
    ReqHistoryMsgByChannelId(channelType, channelId, std::move(onSuccess), std::move(onError), kIdRequestRounds);
}

void ChatApiImpl::ReqHistoryMsgByChannelId(std::int32_t channelType, const std::string& channelId,
                                           Success<bool> onSuccess, Api::Error onError, int idRequestsLeft) {
    // Loads one channel's latest history. A count of 0 ends with NoHistoryMessage. An unknown id
    // list is fetched first, after which the method calls itself with one round fewer: 2 asks, 1
    // asks again, 0 gives up with NoHistoryMessage. Without that countdown a channel that never
    // gets a list would be asked about for ever.
    if (!IsReady(onError)) return;
    const std::int32_t count =
        mMessageData->GetReqHistoryCount(channelType, channelId, mSettingInfo->GetChannelRefreshCount(channelType));
    // Refers to onError by reference, which works because it is called before onError is moved
    // into ReqHistoryMsg and is not kept by a callback.
    auto noHistory = [&onError] {
        if (onError) onError(CError::NoHistoryMessage);
    };
    if (count == 0) return noHistory();
    const auto ids = mMessageData->GetHistoryChannelMsgIdsByIndex(channelId, count, -1);
    // No list and an empty list differ: the first means the ids are not known yet and are worth
    // asking for, the second that there is nothing to load.
    if (!ids) {
        if (idRequestsLeft <= 0) return noHistory();
        const auto alive = Alive();
        ReqHistoryMsgIdsByChannel(
            {channelId},
            [this, alive, channelType, channelId, onSuccess, onError, idRequestsLeft](bool) {
                if (alive.lock()) ReqHistoryMsgByChannelId(channelType, channelId, onSuccess, onError, idRequestsLeft - 1);
            },
            onError);
        return;
    }
    if (ids->empty()) return noHistory();
    ReqHistoryMsg(channelType, *ids, std::move(onSuccess), std::move(onError), false);
}

void ChatApiImpl::ReqHistoryMsgByChannelIds(std::int32_t channelType, const std::vector<std::string>& channelIds,
                                            Success<bool> onSuccess, Api::Error onError) {
    // Collects the ids of several channels into one request, walking the channels from last to
    // first. Unlike the single-channel method, it skips a channel whose id list is unknown instead
    // of fetching the list, so the lists should be loaded beforehand. The request is sent even if
    // no ids were collected.
    if (!IsReady(onError)) return;
    std::vector<std::int64_t> all;
    for (auto it = channelIds.rbegin(); it != channelIds.rend(); ++it) {
        if (it->empty()) continue;
        const std::int32_t count =
            mMessageData->GetReqHistoryCount(channelType, *it, mSettingInfo->GetChannelRefreshCount(channelType));
        if (count == 0) continue;
        if (const auto ids = mMessageData->GetHistoryChannelMsgIdsByIndex(*it, count, -1))
            all.insert(all.end(), ids->begin(), ids->end());
    }
    ReqHistoryMsg(channelType, all, std::move(onSuccess), std::move(onError), true);
}

void ChatApiImpl::ReqHistoryMsg(std::int32_t channelType, const std::vector<std::int64_t>& ids,
                                Success<bool> onSuccess, Api::Error onError, bool isBatch) {
    if (!IsReady(onError)) return;
    Protobuf::HistoryMsgReq req;
    for (const auto id : ids) req.add_msgidlist(id);
    SendRequest<Protobuf::HistoryMsgRet>(
        PBNames::HistoryMsgReq, req,
        [this, channelType, isBatch, onSuccess](const Protobuf::HistoryMsgRet& ret) {
            if (!mMessageData) return;
            // Copied so that one result can be passed by pointer to each notice below. The pointer
            // is good for the duration of the call, so a hook that needs the result later must
            // copy it.
            const Protobuf::CommonResult result = ret.result();
            auto channels = mMessageData->SetHistoryChannelMsgList(Protobuf::HistoryMsgRet(ret), isBatch);
            // One notice for each channel the store returned, all under the channel type of the
            // request; callers therefore must not mix types in one id list. onSuccess runs after
            // the notices.
            for (const auto& [channelId, list] : channels)
                OnChatMessageChange(channelType, channelId, MessageChangeType::InitHistory, list, nullptr, nullptr,
                                    &result);
            if (onSuccess) onSuccess(true);
        },
        std::move(onError));
}

// --- pushes and read marks ------------------------------------------------

void ChatApiImpl::HandleNewMessagePush(const Protobuf::NewMessagePush& push) {
    if (!mMessageData) return;
    std::shared_ptr<Protobuf::SenderInfo> sender;
    if (push.has_senderinfo()) sender = std::make_shared<Protobuf::SenderInfo>(push.senderinfo());
    // A message the store already holds (a push after a history page that
    // had it) is shown and counted once.
    const bool held = push.messageinfo().has_serverpart() &&
                      mMessageData->HasMessage(push.messageinfo().commonpart().channelid(),
                                               push.messageinfo().serverpart().messageid());
    // `held` is worked out before this call, because afterwards the store would also find the
    // message that was just pushed.
    auto message = mMessageData->OnPushNewMessage(Protobuf::NewMessagePush(push));
    const auto& common = message->commonpart();
    const std::string channelId = common.channelid();
    const std::int32_t channelType = common.channeltype();
    auto list = mMessageData->GetHistoryChatMessageList(channelId);
    // Gives the hook an empty list rather than null when the channel has no messages stored.
    if (!list) list = std::make_shared<Models::CMessageList>();
    auto newMessage = std::make_shared<Models::CMessage>(message, sender);
    if (sender) mMessageData->UserData.RecordSenderInfo(sender);
    // Without a channel id or type the message cannot be matched to a channel, so it is neither
    // joined nor announced; its sender has been recorded by then.
    if (channelId.empty() || channelType == 0) return;
    // A push from a channel not yet known locally marks it as joined, without a join request, and
    // loads its earlier messages.
    if (mChannelData && !mChannelData->IsInChannel(channelType, channelId)) {
        mChannelData->JoinChannel(channelType, channelId);
        ReqHistoryMsgByChannelId(channelType, channelId, [](bool) {}, {});
    }
    // Stops the notice alone; the sender record and the local join above also apply to a message
    // already held.
    if (held) return;
    OnChatMessageChange(channelType, channelId, MessageChangeType::Push, list, newMessage, sender, nullptr);
}

void ChatApiImpl::HandleEmojiReplyPush(const Protobuf::EmojiReplyPush& push) {
    // The deltas are stored before the hook runs, so it can read the new state. The hook is called
    // even when there is no message store.
    if (mMessageData) {
        Storage::EmojiData::DeltaList deltas;
        for (const auto& delta : push.deltas()) deltas.push_back(std::make_shared<Protobuf::EmojiDelta>(delta));
        mMessageData->EmojiData.SetEmojiDeltaList(push.channelid(), deltas);
    }
    OnEmojiReplyPush(push);
}

void ChatApiImpl::HandleDeleteMsgPush(const Protobuf::DeleteMsgPush& push) {
    Models::CMessageList affected;
    if (mMessageData) affected = mMessageData->OnDeleteMessage(&push);
    // The hook runs in either case; without a message store the list of affected messages is
    // empty.
    OnDeleteMessagePush(push.channeltype(), push.channelid(), affected);
}

void ChatApiImpl::ReqSetChannelReadMark(const std::string& channelId, std::int64_t messageId, Success<bool> onSuccess,
                                        Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::SetChannelReadMarkReq req;
    (*req.mutable_channelreadmarkmap())[channelId] = messageId;
    SendRequest<Protobuf::SetChannelReadMarkRet>(
        PBNames::SetChannelReadMarkReq, req,
        [this, channelId, messageId, onSuccess](const Protobuf::SetChannelReadMarkRet&) {
            // The local mark moves after the server has answered, so a failed request leaves the
            // old mark standing.
            if (mMessageData) mMessageData->SetReadMark(channelId, messageId);
            if (onSuccess) onSuccess(true);
        },
        std::move(onError));
}

}  // namespace Lumenbay::Chat::Api
