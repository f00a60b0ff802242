#pragma once

#include "chat/api/Callbacks.h"
#include "chat/api/IFriendApi.h"
#include "chat/models/CApply.h"
#include "chat/models/CFriend.h"
#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Api {

class ChatApiImpl;

// The friends requests over the chat connection of the core, and the routing
// of the two friends pushes. Abstract: the friends controller keeps the
// lists. Main thread only. Virtual members are declared in their slot order.
class FriendsApiImpl : public IFriendApi {
public:
    FriendsApiImpl() = default;
    FriendsApiImpl(const FriendsApiImpl&) = delete;
    FriendsApiImpl& operator=(const FriendsApiImpl&) = delete;

    // The core this client is bound to; null before Init.
    ChatApiImpl* ChatApi() const noexcept { return mChatApi; }
    std::int32_t AppId() const;
    // The signed-in user's id.
    std::int64_t Uid() const;

    // --- requests ----------------------------------------------------------
    // A failed answer reaches onError with the server's code and message.
    void ReqDealFriendApply(std::int64_t fromId, Models::DealApply status, Success<bool> onSuccess, Error onError);
    void ReqFriendApplyList(Success<const Protobuf::FriApplyListRet&> onSuccess, Error onError);
    void ReqBlockList(Success<const std::vector<std::int64_t>&> onSuccess, Error onError);
    void ReqBlockAction(bool isAdd, std::int64_t blockId, Success<bool> onSuccess, Error onError);
    void ReqFriendDelete(std::int64_t toUid, Success<bool> onSuccess, Error onError = {});
    // The raw answer, one entry per id in the order asked.
    void ReqUserList(const std::vector<std::int64_t>& ids, Success<const Protobuf::UserInfoRet&> onSuccess,
                     Error onError);
    // The friends with their profiles; no ids, no profile request.
    void ReqFriendList(Success<const std::vector<Models::CFriend>&> onSuccess, Error onError);
    void ReqFriendAdd(std::int64_t toUserId, Success<bool> onSuccess, Error onError, const std::string& reason = {},
                      std::optional<std::int64_t> fromUserId = std::nullopt, const std::string& gameExtra = {});
    void ReqSetFriendExtra(std::int64_t uid, const std::string& gameExtra, Success<bool> onSuccess, Error onError);
    void SearchUsers(const std::string& key, const std::vector<std::int64_t>& serverIds,
                     Success<const std::vector<Protobuf::SenderInfo>&> onSuccess, Error onError = {});

protected:
    virtual void HandleFriendPush(const Protobuf::FriendPush& push) = 0;
    virtual void HandleFriendApply(const Protobuf::FriApply& push) = 0;
    // OnLogin, IsInBlack, IsMyFriend and GetFriends stay abstract here.
    void OnLogin() override = 0;
    virtual void OnInit() {}
    virtual void OnExit() {}

private:
    void Init(ChatApiImpl& api) final;
    void Exit() final;
    bool HandlePush(const google::protobuf::Message& push) final;

    // Sends through the core; without one the request fails as not set up.
    template <class Ret>
    void Send(std::string_view msgId, const google::protobuf::Message& req, Success<const Ret&> onSuccess,
              Error onError);

    ChatApiImpl* mChatApi = nullptr;
};

}  // namespace Lumenbay::Chat::Api
