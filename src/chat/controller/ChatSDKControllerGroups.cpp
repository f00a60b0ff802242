/*
 * Moves the user in and out of activity, alliance and single channels, and runs group operations
 * from creation to dismissal. An activity update asks to leave outdated channels and then to join
 * the current ones; activity and alliance joins both go through JoinAndLoad, which also requests
 * message history. Group operations wrap the channel id in a ChannelKey, check what local data can
 * decide, send the request and reduce the reply to what the caller's callback takes. In the group
 * part, Refuse handles local rejections and Logged handles failed requests, so both reach the log
 * before the caller's onError.
 */
#include "chat/controller/ChatSDKController.h"

#include "chat/common/event/EventManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Lumenbay::Chat::Controller {

using Common::Log::LogUtil;
using Models::CError;

namespace {

constexpr std::int32_t Type(Models::ChannelType type) { return static_cast<std::int32_t>(type); }

Models::ChannelKey Group(const std::string& channelId) { return {Models::ChannelType::GroupChat, channelId}; }

Protobuf::WantJoinChannel Want(std::int32_t type, const std::string& id) {
    Protobuf::WantJoinChannel want;
    want.set_channeltype(type);
    want.set_channelid(id);
    return want;
}

}  // namespace

// Ends an operation before any request is sent. It returns void, so callers can write return
// Refuse(...) as their early exit.
void ChatSDKController::Refuse(const CError& error, const Api::Error& onError) {
    LogUtil::Warning(error.ToString());
    if (onError) onError(error);
}

// --- activities -----------------------------------------------------------------

bool ChatSDKController::IsInActivityChannel(const std::string& activityName) {
    if (!IsReady()) return false;
    const auto id = GetChannelId(ChannelType::CustomDisposableChat, std::nullopt, activityName);
    // An empty id means the activity has no usable key at the moment, which counts as not being in
    // its channel.
    return !id.empty() && IsInChannel(Type(ChannelType::CustomDisposableChat), id);
}

void ChatSDKController::UpdateActivityChannel(const std::string& name, Api::Success<bool> onSuccess,
                                              Api::Error onError) {
    if (!IsReady(onError)) return;
    if (IsActivityAvailable(name)) {
        // The ids that are valid now are passed as excludes, so only older channels of this
        // activity are left. The callback does nothing because the join below reports the result;
        // passing onSuccess to both would call it twice.
        ExitExpiredActivityChannels(name, GetActivityChannelIds(name), [](bool) {});
        PerformJoinActivityChannel(name, std::move(onSuccess), std::move(onError));
        return;
    }
    // With no current key nothing is excluded, so every joined channel of this activity and its
    // attached ones is left, and the exit itself reports to the caller.
    ExitExpiredActivityChannels(name, {}, std::move(onSuccess), std::move(onError));
}

// Leaves the joined channels that belong to the named activity or its attached ones, except those
// in excludes. When nothing qualifies, onSuccess gets true at once and no request is sent.
void ChatSDKController::ExitExpiredActivityChannels(const std::string& name, const std::vector<std::string>& excludes,
                                                    Api::Success<bool> onSuccess, Api::Error onError) {
    const auto joined = GetChannelIds(Type(ChannelType::CustomDisposableChat));
    std::vector<Protobuf::CommonChannel> targets;
    // all_of is true for an empty range, so an empty name is treated like one made of spaces: no
    // targets are collected and the call ends in success.
    const bool blank = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); });
    if (!blank) {
        auto names = GetActivityAttachKey(name);
        names.push_back(name);
        const auto prefix = ActivityChannelIdPrefix();
        const auto all = GetAllActivityKeys();
        // The activity a joined id belongs to: the longest known name it
        // carries as "<prefix><name>_".
        const auto owner = [&](const std::string& id) {
            std::string best;
            for (const auto& candidate : all)
                if (candidate.size() > best.size() && id.starts_with(prefix + candidate + "_")) best = candidate;
            // The attached names and the name itself are tried as well, so a channel still finds
            // its owner when its activity is not listed in GetAllActivityKeys.
            for (const auto& candidate : names)
                if (candidate.size() > best.size() && id.starts_with(prefix + candidate + "_")) best = candidate;
            return best;
        };
        for (const auto& id : joined) {
            if (id.empty() || std::find(excludes.begin(), excludes.end(), id) != excludes.end()) continue;
            const auto belongsTo = owner(id);
            // Ids with no known owner, or owned by an activity outside this update, stay joined.
            if (belongsTo.empty() || std::find(names.begin(), names.end(), belongsTo) == names.end()) continue;
            Protobuf::CommonChannel channel;
            channel.set_channeltype(Type(ChannelType::CustomDisposableChat));
            channel.set_channelid(id);
            targets.push_back(std::move(channel));
        }
    }
    if (targets.empty()) {
        if (onSuccess) onSuccess(true);
        return;
    }
    ReqExitChannels(
        targets,
        [onSuccess](const Protobuf::ExitChannelRet&) {
            if (onSuccess) onSuccess(true);
        },
        std::move(onError));
}

// Joins the activity's own channel and those of its attached activities, asking only for the ones
// not yet joined. If all are joined already, onSuccess gets true without a request; if there are
// no ids, the caller gets ActivityChannelNotFound.
void ChatSDKController::PerformJoinActivityChannel(const std::string& name, Api::Success<bool> onSuccess,
                                                   Api::Error onError) {
    const auto ids = GetActivityChannelIds(name);
    if (ids.empty()) {
        if (onError) onError(CError::ActivityChannelNotFound);
        return;
    }
    std::vector<Protobuf::WantJoinChannel> wanted;
    for (const auto& id : ids)
        if (!IsInChannel(Type(ChannelType::CustomDisposableChat), id))
            wanted.push_back(Want(Type(ChannelType::CustomDisposableChat), id));
    if (wanted.empty()) {
        if (onSuccess) onSuccess(true);
        return;
    }
    JoinAndLoad(std::move(wanted), std::move(onSuccess), std::move(onError));
}

void ChatSDKController::JoinAndLoad(std::vector<Protobuf::WantJoinChannel> channels, Api::Success<bool> onSuccess,
                                    Api::Error onError) {
    // The lambda keeps its own copy of the channel list, since the parameter is gone by the time a
    // later reply arrives. It also captures this, so the controller has to outlive the request.
    ReqJoinChannel(
        channels,
        [this, channels, onSuccess](bool joined) {
            // History is requested with a callback that does nothing, so onSuccess does not wait
            // for messages to arrive; it reports just the join.
            for (const auto& channel : channels)
                ReqHistoryMsgByChannelId(channel.channeltype(), channel.channelid(), [](bool) {}, {});
            if (onSuccess) onSuccess(joined);
        },
        std::move(onError));
}

// --- alliance and single channels -------------------------------------------------

std::vector<Protobuf::CommonChannel> ChatSDKController::PackAllianceChannel() {
    // The alliance chat is always element 0 and the announce channel, if enabled, follows it.
    // JoinAlliance relies on this order and on the list never being empty.
    std::vector<Protobuf::CommonChannel> channels(1);
    channels[0].set_channeltype(Type(ChannelType::AllianceChat));
    channels[0].set_channelid(AllianceChannelId());
    if (GetChatFeatureConfig().EnableAllianceAnnounce()) {
        auto& announce = channels.emplace_back();
        announce.set_channeltype(Type(ChannelType::AllianceAnnounce));
        announce.set_channelid(AllianceAnnounceChannelId());
    }
    return channels;
}

void ChatSDKController::JoinAlliance(const Protobuf::UserInfo& userInfo, Api::Success<bool> onSuccess) {
    // The join runs inside the success callback of the user update, so the channel ids are built
    // only after the update has answered.
    UpdateUserInfo(userInfo, true, [this, onSuccess](const Protobuf::UserInfo&) {
        std::vector<Protobuf::WantJoinChannel> wanted;
        for (const auto& channel : PackAllianceChannel()) wanted.push_back(Want(channel.channeltype(), channel.channelid()));
        // Membership of the alliance chat, element 0, stands for the whole set: when it is joined
        // already, the announce channel is not requested separately.
        if (IsInChannel(wanted[0].channeltype(), wanted[0].channelid())) {
            if (onSuccess) onSuccess(true);
            return;
        }
        JoinAndLoad(std::move(wanted), onSuccess, {});
    });
}

void ChatSDKController::LeaveAlliance(const Protobuf::UserInfo& userInfo, Api::Success<bool> onSuccess,
                                      Api::Error onError) {
    if (!IsInAlliance()) return;
    // The channels are packed before UpdateUserInfo is called below and copied into the callback.
    // The exit and the clearing of chat data therefore use the same ids, whatever the update
    // changes meanwhile.
    const auto channels = PackAllianceChannel();
    ReqExitChannels(
        channels,
        [this, channels, onSuccess](const Protobuf::ExitChannelRet&) {
            for (const auto& channel : channels) EmptyChatData(channel.channelid());
            if (onSuccess) onSuccess(true);
        },
        std::move(onError));
    UpdateUserInfo(userInfo, true);
}

void ChatSDKController::ExitChannel(const Models::ChannelKey& key, Api::Success<bool> onSuccess, Api::Error onError) {
    ReqExitChannel(
        Type(key.Type()), key.ChannelId(),
        [this, key, onSuccess](const Protobuf::ExitChannelRet& ret) {
            const bool success = ExitSucceeded(ret);
            if (success) {
                // Chat data is emptied before the event goes out, so a listener that looks the
                // channel up finds it already cleared. On failure neither step happens and
                // onSuccess receives false.
                EmptyChatData(key.ChannelId());
                Common::Event::ExitChannelEvent event;
                event.ChannelId = key.ChannelId();
                event.ChannelType = key.Type();
                Common::Event::EventManager::SendEvent(event);
            }
            if (onSuccess) onSuccess(success);
        },
        std::move(onError));
}

// --- groups -------------------------------------------------------------------------

std::vector<Models::ChannelKey> ChatSDKController::GroupChannels() const {
    // Without channel data the result is an empty list, so callers can loop over it without a null
    // check.
    return ChannelData() ? ChannelData()->GroupChannels() : std::vector<Models::ChannelKey>{};
}

std::vector<Storage::ChannelData::ChannelDataPtr> ChatSDKController::GroupChannelDataList() const {
    return ChannelData() ? ChannelData()->GetGroupChannelData() : std::vector<Storage::ChannelData::ChannelDataPtr>{};
}

// Searches the group list from the start and returns the first match. The result is null for an
// empty id, for an unknown group and when there is no channel data, so callers have to test it.
Storage::ChannelData::ChannelDataPtr ChatSDKController::GetGroupChannelData(const std::string& channelId) const {
    if (channelId.empty()) return nullptr;
    for (const auto& data : GroupChannelDataList())
        if (data && data->channelbase().channelid() == channelId) return data;
    return nullptr;
}

// Answers from local channel data. An empty id, a uid of 0 or absent channel data gives false, so
// a user whose Uid() is 0 never counts as owner.
bool ChatSDKController::IsGroupOwner(const std::string& channelId, std::int64_t uid) const {
    return !channelId.empty() && uid != 0 && ChannelData() && ChannelData()->HasGroupOwnerPermission(channelId, uid);
}
bool ChatSDKController::IsSelfGroupOwner(const std::string& channelId) const { return IsGroupOwner(channelId, Uid()); }
// True for the owner as well as for admins; use IsGroupOwner where the two must be told apart.
bool ChatSDKController::IsGroupAdmin(const std::string& channelId, std::int64_t uid) const {
    return !channelId.empty() && uid != 0 && ChannelData() &&
           ChannelData()->HasGroupOwnerOrAdminPermission(channelId, uid);
}
bool ChatSDKController::IsGroupAdmin(const std::string& channelId) const { return IsGroupAdmin(channelId, Uid()); }

namespace {

// The failure of a group request: logged and handed on.
Api::Error Logged(Api::Error onError) {
    return [onError = std::move(onError)](const CError& error) {
        LogUtil::Warning(error.ToString());
        if (onError) onError(error);
    };
}

}  // namespace

void ChatSDKController::CreateGroup(const std::string& name, std::vector<std::int64_t> userIds,
                                    Api::Success<bool> onSuccess, const std::string& pic, Api::Error onError) {
    // The creator has to be among the members, and is added only when absent: for user 5, the list
    // 8, 9 becomes 8, 9, 5, while 5, 8 stays as it is.
    if (std::find(userIds.begin(), userIds.end(), Uid()) == userIds.end()) userIds.push_back(Uid());
    ReqCreateGroup(
        name, pic, userIds,
        [onSuccess](std::optional<Models::ChannelKey> key) {
            // Success means that the reply carried a channel key; the key itself is not handed to
            // the caller.
            if (onSuccess) onSuccess(key.has_value());
        },
        Logged(std::move(onError)));
}

void ChatSDKController::GetGroupMembers(const std::string& channelId,
                                        Api::Success<const std::vector<Protobuf::UserInfo>&> onSuccess,
                                        Api::Error onError) {
    ReqQueryGroupMember(
        Group(channelId),
        [onSuccess](const std::vector<Protobuf::SenderInfo>& senders) {
            std::vector<Protobuf::UserInfo> users;
            // Only the user part of each sender record is passed on, in the order of the reply.
            // The vector lives inside this callback, so a caller that needs it later must copy it.
            for (const auto& sender : senders) users.push_back(sender.userinfo());
            if (onSuccess) onSuccess(users);
        },
        Logged(std::move(onError)));
}

void ChatSDKController::ModifyGroupName(const std::string& channelId, const std::string& name,
                                        Api::Success<bool> onSuccess, Api::Error onError) {
    if (channelId.empty() || name.empty()) return Refuse(CError::IllegalArgs, onError);
    // The comparison works only for a group found in local data; for an unknown one it is skipped.
    // It comes before the owner check, so a non-owner who enters the present name gets
    // SameGroupName, not NoneModifyGroupPermission.
    if (const auto data = GetGroupChannelData(channelId); data && data->name() == name)
        return Refuse(CError::SameGroupName, onError);
    if (!IsSelfGroupOwner(channelId)) return Refuse(CError::NoneModifyGroupPermission, onError);
    ReqModifyGroupName(
        Group(channelId), name,
        [onSuccess](const Models::CommonResult& result) {
            if (onSuccess) onSuccess(result.Success);
        },
        Logged(std::move(onError)));
}

void ChatSDKController::ModifyGroupMember(const std::string& channelId, const std::vector<std::int64_t>& uids,
                                          bool add, Api::Success<bool> onSuccess, Api::Error onError) {
    if (channelId.empty()) return Refuse(CError::ChannelIdInvalid, onError);
    // An owner may not remove themselves, even as one uid among several: the whole request is
    // refused and nobody in the list is removed. Adding members skips this check.
    if (!add && std::find(uids.begin(), uids.end(), Uid()) != uids.end() && IsSelfGroupOwner(channelId))
        return Refuse(CError::OwnerNotAllowedLeaveGroup, onError);
    ReqModifyGroupMember(
        Group(channelId), add, uids,
        [onSuccess](const Protobuf::ModifyGroupMemberRet& ret) {
            if (onSuccess) onSuccess(ret.result().success());
        },
        Logged(std::move(onError)));
}

void ChatSDKController::LeaveGroup(const std::string& channelId, Api::Success<bool> onSuccess, Api::Error onError) {
    if (channelId.empty()) return Refuse(CError::ChannelIdInvalid, onError);
    if (IsSelfGroupOwner(channelId)) return Refuse(CError::OwnerNotAllowedLeaveGroup, onError);
    // Leaving is sent as a removal of one member, the user's own uid. The owner has been turned
    // away above, which matches the rule in ModifyGroupMember.
    ReqModifyGroupMember(
        Group(channelId), false, {Uid()},
        [onSuccess](const Protobuf::ModifyGroupMemberRet& ret) {
            if (onSuccess) onSuccess(ret.result().success());
        },
        Logged(std::move(onError)));
}

void ChatSDKController::DismissGroup(const std::string& channelId, Api::Success<bool> onSuccess, Api::Error onError) {
    if (channelId.empty()) return Refuse(CError::ChannelIdInvalid, onError);
    // Dismissal is a change of group status, unlike LeaveGroup, which edits the member list.
    ReqModifyGroupStatus(
        Group(channelId), Protobuf::GroupStatusTypeDissolve,
        [onSuccess](const Protobuf::ModifyGroupStatusRet& ret) {
            if (onSuccess) onSuccess(ret.result().success());
        },
        Logged(std::move(onError)));
}

void ChatSDKController::ModifyGroupAdmin(const std::string& channelId, const std::vector<std::int64_t>& admins,
                                         Api::Success<bool> onSuccess, Api::Error onError) {
    if (channelId.empty()) return Refuse(CError::ChannelIdInvalid, onError);
    ReqModifyGroupAdmins(
        Group(channelId), admins,
        [onSuccess](const Protobuf::ModifyGroupAdminsRet& ret) {
            if (onSuccess) onSuccess(ret.result().success());
        },
        Logged(std::move(onError)));
}

void ChatSDKController::ModifyGroupOwner(const std::string& channelId, std::int64_t uid, Api::Success<bool> onSuccess,
                                         Api::Error onError) {
    if (channelId.empty()) return Refuse(CError::ChannelIdInvalid, onError);
    ReqModifyGroupOwner(
        Group(channelId), uid,
        [onSuccess](const Protobuf::ModifyGroupOwnerRet& ret) {
            if (onSuccess) onSuccess(ret.result().success());
        },
        Logged(std::move(onError)));
}

}  // namespace Lumenbay::Chat::Controller
