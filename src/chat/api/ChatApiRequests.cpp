/*
 * Builds protobuf requests for groups, users and reports, sends them through SendRequest, and
 * hands the replies to the caller's success callback. Methods that send a request first pass the
 * IsReady check, and several group changes also need a local permission check, so a rejected call
 * never reaches the network. Some replies update shared state before the caller hears of them: new
 * groups go into mChannelData, fetched users into mMessageData, and the own profile into
 * mUserInfo. Single-user lookups are layered on the list request, with GetSenderInfo trying the
 * local store first. Translation goes through MessageTranslate instead of SendRequest.
 */
#include "chat/api/ChatApiImpl.h"

#include "chat/common/localize/MessageTranslate.h"
#include "chat/models/PbExtensions.h"
#include "chat/net/websocket/PBNames.h"

#include <utility>

namespace Lumenbay::Chat::Api {

using Models::CChatExtensions;
using Models::CError;
using Net::Websocket::PBNames;

namespace {

// Compared with the size of the id list as passed in: two ids are rejected, three are accepted.
// Duplicates count, and the caller's own id is not added.
constexpr std::size_t kLeastGroupMembers = 3;

}  // namespace

// --- groups -----------------------------------------------------------------

bool ChatApiImpl::HasGroupPermission(const Models::ChannelKey& channel, bool ownerOnly, const Api::Error& onError) {
    // Decided from local channel data without a request, so callers run IsReady first.
    const bool allowed = ownerOnly ? mChannelData->HasGroupOwnerPermission(channel.ChannelId(), Uid())
                                   : mChannelData->HasGroupOwnerOrAdminPermission(channel.ChannelId(), Uid());
    // A refusal is reported here, with a different error for the owner-only case. Callers
    // therefore just return on false and must not call onError again.
    if (!allowed && onError)
        onError(ownerOnly ? CError::NoneModifyGroupAdminPermission : CError::NoneModifyGroupPermission);
    return allowed;
}

// Succeeds with the key of the new group, or with nullopt when the reply carries no usable channel
// data.
void ChatApiImpl::ReqCreateGroup(const std::string& name, const std::string& pic,
                                 const std::vector<std::int64_t>& userIds,
                                 Success<std::optional<Models::ChannelKey>> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    if (userIds.size() < kLeastGroupMembers) {
        if (onError) onError(CError::AtLeastThree);
        return;
    }
    Protobuf::CreateGroupReq req;
    req.set_name(name);
    req.set_pic(pic);
    for (const auto id : userIds) req.add_members(id);
    SendRequest<Protobuf::CreateGroupRet>(
        PBNames::CreateGroupReq, req,
        [this, onSuccess](const Protobuf::CreateGroupRet& ret) {
            // Both the channel data and its base are needed to join and to build the key, so a
            // reply lacking either one skips the join.
            if (!ret.has_channeldata() || !ret.channeldata().has_channelbase()) {
                if (onSuccess) onSuccess(std::nullopt);
                return;
            }
            const auto& base = ret.channeldata().channelbase();
            // Joining comes before onSuccess, so the callback runs after mChannelData has been
            // given the group. The reply is only borrowed by this lambda, hence the separate
            // shared copy.
            mChannelData->JoinChannel(base.channeltype(), base.channelid(),
                                      std::make_shared<Protobuf::ChannelData>(ret.channeldata()));
            if (onSuccess) onSuccess(CChatExtensions::ToChannelKey(base));
        },
        std::move(onError));
}

void ChatApiImpl::ReqQueryGroupMember(const Models::ChannelKey& channel,
                                      Success<const std::vector<Protobuf::SenderInfo>&> onSuccess,
                                      Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::QueryGroupMemberReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    SendRequest<Protobuf::QueryGroupMemberRet>(
        PBNames::QueryGroupMemberReq, req,
        [onSuccess](const Protobuf::QueryGroupMemberRet& ret) {
            // The callback takes a vector, so the repeated field is copied into one. It is local
            // to this lambda, and a caller that wants to keep the members must copy them.
            const std::vector<Protobuf::SenderInfo> members(ret.members().begin(), ret.members().end());
            if (onSuccess) onSuccess(members);
        },
        std::move(onError));
}

void ChatApiImpl::ReqModifyGroupName(const Models::ChannelKey& channel, const std::string& groupName,
                                     Success<const Models::CommonResult&> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::ModifyChannelBaseInfoReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    // The request names the field to change as text, so this string selects what is modified and
    // groupName is only the new value.
    req.set_fieldname("name");
    req.set_fieldvalue(groupName);
    SendRequest<Protobuf::ModifyChannelBaseInfoRet>(
        PBNames::ModifyChannelBaseInfoReq, req,
        [onSuccess](const Protobuf::ModifyChannelBaseInfoRet& ret) {
            // The result is converted and passed on without being inspected here, so callers
            // should look at the CommonResult they receive.
            if (onSuccess) onSuccess(*Models::PbExtensions::To(ret.result()));
        },
        std::move(onError));
}

// Adds or removes members with one request type; the add flag picks the direction for the whole
// list, so a mixed change takes two calls.
void ChatApiImpl::ReqModifyGroupMember(const Models::ChannelKey& channel, bool add,
                                       const std::vector<std::int64_t>& uIds,
                                       Success<const Protobuf::ModifyGroupMemberRet&> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    // Checked before permission, so an empty list yields IllegalArgs even for a user who may not
    // edit the group.
    if (uIds.empty()) {
        if (onError) onError(CError::IllegalArgs);
        return;
    }
    // Passing false lets admins as well as the owner change members.
    if (!HasGroupPermission(channel, false, onError)) return;
    Protobuf::ModifyGroupMemberReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    req.set_add(add);
    for (const auto id : uIds) req.add_userids(id);
    SendRequest<Protobuf::ModifyGroupMemberRet>(PBNames::ModifyGroupMemberReq, req, std::move(onSuccess),
                                                std::move(onError));
}

void ChatApiImpl::ReqModifyGroupStatus(const Models::ChannelKey& channel, std::int32_t status,
                                       Success<const Protobuf::ModifyGroupStatusRet&> onSuccess, Api::Error onError) {
    // The short circuit matters: permission is looked up only once IsReady has passed. Passing
    // true restricts this to the owner.
    if (!IsReady(onError) || !HasGroupPermission(channel, true, onError)) return;
    Protobuf::ModifyGroupStatusReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    // The cast does no range check, so the caller must pass a value that GroupStatusType defines.
    req.set_status(static_cast<Protobuf::GroupStatusType>(status));
    SendRequest<Protobuf::ModifyGroupStatusRet>(PBNames::ModifyGroupStatusReq, req, std::move(onSuccess),
                                                std::move(onError));
}

void ChatApiImpl::ReqModifyGroupAdmins(const Models::ChannelKey& channel,
                                       const std::optional<std::vector<std::int64_t>>& admins,
                                       Success<const Protobuf::ModifyGroupAdminsRet&> onSuccess, Api::Error onError) {
    if (!IsReady(onError) || !HasGroupPermission(channel, true, onError)) return;
    Protobuf::ModifyGroupAdminsReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    // An absent list and an empty list build the same request, one with no admin ids.
    if (admins)
        for (const auto id : *admins) req.add_admins(id);
    SendRequest<Protobuf::ModifyGroupAdminsRet>(PBNames::ModifyGroupAdminsReq, req, std::move(onSuccess),
                                                std::move(onError));
}

// Owner only. Nothing local is changed here on success; the reply goes straight to onSuccess.
void ChatApiImpl::ReqModifyGroupOwner(const Models::ChannelKey& channel, std::int64_t uid,
                                      Success<const Protobuf::ModifyGroupOwnerRet&> onSuccess, Api::Error onError) {
    if (!IsReady(onError) || !HasGroupPermission(channel, true, onError)) return;
    Protobuf::ModifyGroupOwnerReq req;
    *req.mutable_channelbase() = CChatExtensions::ToCommonChannel(channel);
    req.set_owner(uid);
    SendRequest<Protobuf::ModifyGroupOwnerRet>(PBNames::ModifyGroupOwnerReq, req, std::move(onSuccess),
                                               std::move(onError));
}

// Gives false, rather than dereferencing null, while mChannelData is not set.
bool ChatApiImpl::IsInGroup() const { return mChannelData && !mChannelData->GetGroupChannelData().empty(); }

// --- users ------------------------------------------------------------------

void ChatApiImpl::ReqUserList(const std::vector<std::int64_t>& userIdList,
                              Success<const std::vector<Protobuf::UserInfo>&> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::UserInfoReq req;
    for (const auto id : userIdList) req.add_useridlist(id);
    SendRequest<Protobuf::UserInfoRet>(
        PBNames::UserInfoReq, req,
        [this, onSuccess](const Protobuf::UserInfoRet& ret) {
            std::vector<Protobuf::UserInfo> users;
            for (const auto& entry : ret.resultlist()) {
                // Entries that failed or carry no user are dropped silently. Asking for three ids
                // of which one fails yields two users, so callers must match by user id and not by
                // position.
                if (!entry.has_result() || !entry.result().success() || !entry.has_userinfo()) continue;
                users.push_back(entry.userinfo());
                // The store takes SenderInfo records, so the user is wrapped in one with the id
                // set alongside.
                auto sender = std::make_shared<Protobuf::SenderInfo>();
                sender->set_userid(entry.userinfo().userid());
                *sender->mutable_userinfo() = entry.userinfo();
                // Feeds the same UserData that TryGetSenderInfo reads. Without mMessageData the
                // user is still returned to the caller, just not recorded.
                if (mMessageData) mMessageData->UserData.RecordSenderInfo(std::move(sender));
            }
            if (onSuccess) onSuccess(users);
        },
        std::move(onError));
}

void ChatApiImpl::ReqUserInfo(std::int64_t id, Success<const std::optional<Protobuf::UserInfo>&> onSuccess,
                              Api::Error onError) {
    // Sends a one-element list, so the fetched user is also recorded in the local store.
    ReqUserList(
        {id},
        [onSuccess](const std::vector<Protobuf::UserInfo>& users) {
            if (!onSuccess) return;
            // An id the list request dropped arrives here as an empty vector, and is reported as
            // success with nullopt, not through onError.
            if (users.empty()) onSuccess(std::nullopt);
            else onSuccess(users.front());
        },
        std::move(onError));
}

void ChatApiImpl::ReqUpdateUserInfo(Protobuf::UserInfo userInfo, Success<const Protobuf::UserInfo&> onSuccess,
                                    Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::UpdateUserInfoReq req;
    *req.mutable_userinfo() = userInfo;
    SendRequest<Protobuf::UpdateUserInfoRet>(
        PBNames::UpdateUserInfoReq, req,
        [this, userInfo, onSuccess](const Protobuf::UpdateUserInfoRet&) {
            // The reply's content is ignored; the profile that was sent, captured by value,
            // becomes the local one. Both updates happen before onSuccess, so the callback sees
            // the new state.
            mUserInfo = std::make_shared<Protobuf::UserInfo>(userInfo);
            if (mMessageData) mMessageData->UserData.SetSelfUserInfo(mUserInfo);
            if (onSuccess) onSuccess(*mUserInfo);
        },
        std::move(onError));
}

// Purely local lookup that sends nothing; a missing id or absent mMessageData gives nullptr.
Storage::UserData::SenderPtr ChatApiImpl::TryGetSenderInfo(std::optional<std::int64_t> id) const {
    if (!id || !mMessageData) return nullptr;
    return mMessageData->UserData.GetUserInfo(id);
}

void ChatApiImpl::GetSenderInfo(std::int64_t id, Success<const std::optional<Protobuf::UserInfo>&> onSuccess) {
    // A stored record without user info does not count as a hit and falls through to the request.
    // On a hit the callback runs before this method returns, so callers must cope with both
    // immediate and later calls.
    if (const auto sender = TryGetSenderInfo(id); sender && sender->has_userinfo()) {
        if (onSuccess) onSuccess(sender->userinfo());
        return;
    }
    // Request errors are folded into nullopt, since this method has no error callback. onSuccess
    // is copied, not moved, because both the success and the error path need it.
    ReqUserInfo(id, onSuccess, [onSuccess](const CError&) {
        if (onSuccess) onSuccess(std::nullopt);
    });
}

// --- reports ----------------------------------------------------------------

void ChatApiImpl::ReqReportRemainTimes(std::int64_t uid, Success<std::int64_t> onSuccess, Api::Error onError) {
    if (!IsReady(onError)) return;
    Protobuf::ReportRemainReq req;
    req.set_userid(uid);
    SendRequest<Protobuf::ReportRemainRet>(
        PBNames::ReportRemainReq, req,
        [onSuccess](const Protobuf::ReportRemainRet& ret) {
            if (onSuccess) onSuccess(ret.remaintimes());
        },
        std::move(onError));
}

void ChatApiImpl::ReqReport(std::int64_t msgId, std::int64_t reportedUserId, const std::string& userName,
                            const std::string& headPic, std::int32_t source, const std::string& channelId,
                            const std::vector<std::int32_t>& reasons,
                            Success<const Protobuf::MessageReportRet&> onSuccess, Api::Error onError,
                            const std::string& language) {
    if (!IsReady(onError)) return;
    Protobuf::MessageReportReq req;
    req.set_msgid(msgId);
    req.set_reporteduserid(reportedUserId);
    req.set_source(source);
    req.set_channelid(channelId);
    req.set_username(userName);
    req.set_headpic(headPic);
    for (const auto reason : reasons) req.add_reasons(reason);
    // An empty language leaves the field unset in the request.
    if (!language.empty()) req.set_language(language);
    SendRequest<Protobuf::MessageReportRet>(PBNames::MessageReportReq, req, std::move(onSuccess), std::move(onError));
}

// --- translation ------------------------------------------------------------

void ChatApiImpl::Translate(const std::string& content, Success<const std::optional<std::string>&> onSuccess,
                            const std::string& targetLanguage, Api::Error onError) {
    if (!IsReady(onError)) return;
    // Without a remote config the endpoint is nullopt, and the call is still made with it.
    const std::optional<std::string> endpoint = mChatRemoteConfig ? mChatRemoteConfig->TranslateUrl() : std::nullopt;
    Common::Localize::MessageTranslate::Translate(endpoint, content, targetLanguage, AppId(), Uid())
        .OnCompleted([onSuccess, onError](const Framework::Completion<std::optional<std::string>>& done) {
            if (!done.HasError()) {
                if (onSuccess) onSuccess(done.Result());
                return;
            }
            std::string message;
            // The stored exception has to be rethrown to read its text. Anything not derived from
            // std::exception leaves the message empty.
            try {
                std::rethrow_exception(done.Error());
            } catch (const std::exception& e) {
                message = e.what();
            } catch (...) {
            }
            // Keeps the code of TranslateFailed but replaces its text with the exception's
            // message, so callers can test the code whatever the cause.
            if (onError) onError(CError(CError::TranslateFailed.Code(), message));
        });
}

}  // namespace Lumenbay::Chat::Api
