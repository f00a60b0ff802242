/*
 * Sends the friends requests through the chat core and passes its two friends pushes on to the
 * derived class. The core binds itself through Init, after which each request method fills in a
 * protobuf message and hands it to Send, which fails at once if no core is bound. Simple actions
 * reduce their answer to true, while list requests copy theirs into vectors. Fetching the friend
 * list takes two requests in a row, first the ids and then the profiles.
 */
#include "chat/api/FriendsApiImpl.h"

#include "chat/api/ChatApiImpl.h"
#include "chat/models/CError.h"
#include "chat/net/websocket/PBNames.h"

#include <utility>

namespace Lumenbay::Chat::Api {

using Models::CError;
using Net::Websocket::PBNames;

// Requests read the ids before Send tests for a core, so the null tests are needed here; 0 stands
// for not known.
std::int32_t FriendsApiImpl::AppId() const {
    return mChatApi && mChatApi->SettingInfo() ? mChatApi->SettingInfo()->AppId() : 0;
}

std::int64_t FriendsApiImpl::Uid() const {
    return mChatApi && mChatApi->UserInfo() ? mChatApi->UserInfo()->userid() : 0;
}

// --- the core's calls ---------------------------------------------------------

void FriendsApiImpl::Init(ChatApiImpl& api) {
    // The pointer is set before the hook runs, so an OnInit override can already use ChatApi and
    // send requests.
    mChatApi = &api;
    OnInit();
}

void FriendsApiImpl::Exit() { OnExit(); }

bool FriendsApiImpl::HandlePush(const google::protobuf::Message& push) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the types
    // can be tried in turn. The return value tells the core whether the push was taken.
    if (const auto* friendPush = dynamic_cast<const Protobuf::FriendPush*>(&push)) {
        HandleFriendPush(*friendPush);
        return true;
    }
    if (const auto* apply = dynamic_cast<const Protobuf::FriApply*>(&push)) {
        HandleFriendApply(*apply);
        return true;
    }
    return false;
}

// --- requests -------------------------------------------------------------------

template <class Ret>
void FriendsApiImpl::Send(std::string_view msgId, const google::protobuf::Message& req, Success<const Ret&> onSuccess,
                          Error onError) {
    // Without a core, onError runs synchronously, before the request method returns. Callers must
    // be ready for that.
    if (!mChatApi) {
        if (onError) onError(CError::SdkNotInit);
        return;
    }
    mChatApi->SendRequest<Ret>(msgId, req, std::move(onSuccess), std::move(onError));
}

namespace {

// A successful answer whose only news is that it succeeded.
template <class Ret>
Success<const Ret&> True(Success<bool> onSuccess) {
    // The content of the answer is not looked at: reaching this handler is what counts as success,
    // and false is never passed on.
    return [onSuccess = std::move(onSuccess)](const Ret&) {
        if (onSuccess) onSuccess(true);
    };
}

}  // namespace

void FriendsApiImpl::ReqDealFriendApply(std::int64_t fromId, Models::DealApply status, Success<bool> onSuccess,
                                        Error onError) {
    Protobuf::DealFriApplyReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    req.set_fromid(fromId);
    req.set_status(static_cast<std::int32_t>(status));
    Send<Protobuf::DealFriApplyRet>(PBNames::DealFriApplyReq, req, True<Protobuf::DealFriApplyRet>(std::move(onSuccess)),
                                    std::move(onError));
}

void FriendsApiImpl::ReqFriendApplyList(Success<const Protobuf::FriApplyListRet&> onSuccess, Error onError) {
    Protobuf::FriApplyListReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    Send<Protobuf::FriApplyListRet>(PBNames::FriApplyListReq, req, std::move(onSuccess), std::move(onError));
}

void FriendsApiImpl::ReqBlockList(Success<const std::vector<std::int64_t>&> onSuccess, Error onError) {
    Protobuf::BlockListReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    Send<Protobuf::BlockListRet>(
        PBNames::BlockListReq, req,
        [onSuccess = std::move(onSuccess)](const Protobuf::BlockListRet& ret) {
            // The vector is a temporary that lives only for the duration of the callback; a caller
            // that wants to keep the ids must copy them.
            if (onSuccess) onSuccess(std::vector<std::int64_t>(ret.blocks().begin(), ret.blocks().end()));
        },
        std::move(onError));
}

void FriendsApiImpl::ReqBlockAction(bool isAdd, std::int64_t blockId, Success<bool> onSuccess, Error onError) {
    Protobuf::BlockActionReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    // One request serves both directions, with isAdd choosing between blocking and unblocking. The
    // field is a list, but a single id is sent per call.
    req.set_isadd(isAdd);
    req.add_blocks(blockId);
    Send<Protobuf::BlockActionRet>(PBNames::BlockActionReq, req, True<Protobuf::BlockActionRet>(std::move(onSuccess)),
                                   std::move(onError));
}

void FriendsApiImpl::ReqFriendDelete(std::int64_t toUid, Success<bool> onSuccess, Error onError) {
    Protobuf::DeleteFriendReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    req.set_friendid(toUid);
    Send<Protobuf::DeleteFriendRet>(PBNames::DeleteFriendReq, req, True<Protobuf::DeleteFriendRet>(std::move(onSuccess)),
                                    std::move(onError));
}

void FriendsApiImpl::ReqUserList(const std::vector<std::int64_t>& ids, Success<const Protobuf::UserInfoRet&> onSuccess,
                                 Error onError) {
    Protobuf::UserInfoReq req;
    for (const auto id : ids) req.add_useridlist(id);
    Send<Protobuf::UserInfoRet>(PBNames::UserInfoReq, req, std::move(onSuccess), std::move(onError));
}

// The ids come from the first answer and the profiles from a second request. Both stages report to
// the same onError, so the callbacks are copied instead of moved. The handler calls back into this
// object, which must still exist when the first answer arrives.
void FriendsApiImpl::ReqFriendList(Success<const std::vector<Models::CFriend>&> onSuccess, Error onError) {
    Protobuf::FriendListReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    Send<Protobuf::FriendListRet>(
        PBNames::FriendListReq, req,
        [this, onSuccess, onError](const Protobuf::FriendListRet& ret) {
            std::vector<std::int64_t> ids;
            for (const auto& entry : ret.friends()) ids.push_back(entry.friendid());
            // A user without friends is a success with an empty list, and the second request is
            // saved.
            if (ids.empty()) {
                if (onSuccess) onSuccess({});
                return;
            }
            // Copied out because ret is only a reference passed to this handler, while the entries
            // are needed when the second answer arrives.
            std::vector<Protobuf::Friend> entries(ret.friends().begin(), ret.friends().end());
            ReqUserList(
                ids,
                [onSuccess, entries = std::move(entries)](const Protobuf::UserInfoRet& users) {
                    std::vector<Models::CFriend> friends;
                    for (int i = 0; i < users.resultlist_size(); ++i) {
                        const auto& entry = users.resultlist(i);
                        // Failed profiles are dropped, so the result can be shorter than the
                        // friend list. The index still counts them, which keeps later positions in
                        // step: if friends 5, 6, 7 come back and 6 failed, 7 is still compared
                        // with entry 2.
                        if (!entry.result().success()) continue;
                        Models::CFriend item(entry.userinfo());
                        // Matched by position only: a shorter or reordered
                        // answer leaves the others without their entry.
                        if (static_cast<std::size_t>(i) < entries.size() &&
                            entries[static_cast<std::size_t>(i)].friendid() == entry.userinfo().userid())
                            item.SetFriend(entries[static_cast<std::size_t>(i)]);
                        friends.push_back(std::move(item));
                    }
                    if (onSuccess) onSuccess(friends);
                },
                onError);
        },
        onError);
}

void FriendsApiImpl::ReqFriendAdd(std::int64_t toUserId, Success<bool> onSuccess, Error onError,
                                  const std::string& reason, std::optional<std::int64_t> fromUserId,
                                  const std::string& gameExtra) {
    Protobuf::SendFriApplyReq req;
    req.set_appid(AppId());
    // fromUserId takes the place of the signed-in user as the applicant when it is given.
    req.set_userid(fromUserId ? *fromUserId : Uid());
    req.set_toid(toUserId);
    // Empty texts are left unset here, whereas ReqSetFriendExtra below sets its gameExtra even
    // when it is empty.
    if (!reason.empty()) req.set_reason(reason);
    if (!gameExtra.empty()) req.set_gameextra(gameExtra);
    Send<Protobuf::SendFriApplyRet>(PBNames::SendFriApplyReq, req, True<Protobuf::SendFriApplyRet>(std::move(onSuccess)),
                                    std::move(onError));
}

void FriendsApiImpl::ReqSetFriendExtra(std::int64_t uid, const std::string& gameExtra, Success<bool> onSuccess,
                                       Error onError) {
    Protobuf::SetFriendExtraReq req;
    req.set_appid(AppId());
    req.set_userid(Uid());
    req.set_friendid(uid);
    req.set_gameextra(gameExtra);
    Send<Protobuf::SetFriendExtraRet>(PBNames::SetFriendExtraReq, req,
                                      True<Protobuf::SetFriendExtraRet>(std::move(onSuccess)), std::move(onError));
}

void FriendsApiImpl::SearchUsers(const std::string& key, const std::vector<std::int64_t>& serverIds,
                                 Success<const std::vector<Protobuf::SenderInfo>&> onSuccess, Error onError) {
    Protobuf::UserSearchReq req;
    req.set_appid(AppId());
    req.set_key(key);
    // With no server ids the field stays empty; the search is sent all the same.
    for (const auto id : serverIds) req.add_serverids(id);
    Send<Protobuf::UserSearchRet>(
        PBNames::UserSearchReq, req,
        [onSuccess = std::move(onSuccess)](const Protobuf::UserSearchRet& ret) {
            if (onSuccess) onSuccess(std::vector<Protobuf::SenderInfo>(ret.users().begin(), ret.users().end()));
        },
        std::move(onError));
}

}  // namespace Lumenbay::Chat::Api
