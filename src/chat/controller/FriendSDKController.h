#pragma once

#include "chat/api/ChatApiImpl.h"
#include "chat/api/FriendsApiImpl.h"
#include "chat/models/CApply.h"
#include "chat/models/CFriend.h"
#include "chat/schema/Protobuf.h"
#include "chat/setting/FeatureConfigs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Controller {

// The friends client as the game subclasses it: the local friend,
// application, waiting and black lists, the limits, and the automatic
// refusal of applications from blocked users. The game supplies the three
// list-changed operations. Main thread only; virtual members in slot order.
class FriendSDKController : public Api::FriendsApiImpl {
public:
    template <class T>
    using Success = Api::Success<T>;
    using Error = Api::Error;

    // Applications received (others asking this user).
    std::vector<Models::CApply> ApplyList;
    // Applications this user sent that are still pending.
    std::vector<Models::CApply> RequestList;
    std::vector<Protobuf::UserInfo> BlackList;
    // Users to whom this user's application is pending.
    std::vector<std::int64_t> FriendsWaiting;
    std::vector<Models::CFriend> FriendList;
    // When the last user search was answered; 0 after Clear.
    std::int64_t LastSearchTime = 0;

    // --- queries on the local lists -----------------------------------------
    bool IsInApply(std::int64_t id) const;
    bool IsInBlack(std::optional<std::int64_t> id) override;
    bool IsMyFriend(std::optional<std::int64_t> id) override;
    bool IsWaiting(std::optional<std::int64_t> id) const;
    bool IsSelf(std::optional<std::int64_t> id) const;
    int GetCurrentFriendCount() const { return static_cast<int>(FriendList.size()); }
    int GetLeftFriendCount() { return GetFriendConfig().MaxFriendLimit - GetCurrentFriendCount(); }
    std::optional<Models::CFriend> TryGetFriend(std::int64_t uid) const;
    // Seen within the last 11 minutes.
    bool isOnline(std::int64_t time);

    // --- limits ----------------------------------------------------------------
    int MaxFriendCount() { return GetFriendConfig().MaxFriendLimit; }
    int MaxBlackLimit() { return GetFriendConfig().MaxBlackLimit; }
    int SearchLimit() { return GetFriendConfig().MaxSearchLimit; }
    // The core's signed-in user; null before a connection.
    Api::ChatApiImpl::UserInfoPtr UserInfo() const;

    // --- lists -------------------------------------------------------------------
    void GetFriendApplyList(Success<const std::vector<Models::CApply>&> onSuccess, bool refresh = false,
                            Error onError = {}, bool isSend = false);
    void GetFriends(Success<const std::vector<Models::CFriend>&> onSuccess, bool refresh = false,
                    Error onError = {}) override;
    void GetBlackList(Success<const std::vector<Protobuf::UserInfo>&> onSuccess, bool refresh = false,
                      Error onError = {});
    void IsUserInBlockList(std::int64_t userId, bool refresh, Success<bool> onSuccess, Error onError = {});

    // --- actions -----------------------------------------------------------------
    void DealFriendApply(std::int64_t id, Models::DealApply status, Success<bool> onSuccess = {}, Error onError = {});
    void AddFriend(std::int64_t uid, Success<bool> onSuccess, std::optional<std::string> extra = std::nullopt,
                   Error onError = {});
    void SetFriendExtra(std::int64_t uid, std::optional<std::string> extra, Success<bool> onSuccess,
                        Error onError = {});
    void RecallFriend(std::int64_t uid, std::optional<std::string> extra, Success<bool> onSuccess, bool global = false,
                      Error onError = {});
    void DeleteFriend(std::int64_t uid, Success<bool> onSuccess = {}, Error onError = {});
    void AddToBlackList(std::int64_t uid, Success<bool> onSuccess, Error onError = {});
    void RemoveFromBlackList(std::int64_t uid, Success<bool> onSuccess, Error onError = {});
    void SearchUser(const std::optional<std::string>& key, Success<const std::vector<Protobuf::UserInfo>&> onSuccess,
                    std::optional<std::vector<std::int64_t>> serverIds = std::nullopt, Error onError = {});

    // --- game users -----------------------------------------------------------
    template <class T>
    std::optional<T> TryGetGameUser(std::int64_t id) {
        return ChatApi() ? ChatApi()->TryGetGameUser<T>(id) : std::nullopt;
    }
    template <class T>
    void GetGameUser(std::int64_t id, Success<std::optional<T>> onSuccess) {
        if (ChatApi()) ChatApi()->GetGameUser<T>(id, std::move(onSuccess));
    }

protected:
    void HandleFriendPush(const Protobuf::FriendPush& push) override;
    void HandleFriendApply(const Protobuf::FriApply& push) override;
    // Clears every list and reloads the three from the server.
    void OnLogin() override;

    virtual void OnApplyListChanged() = 0;
    virtual void OnFriendListChanged() = 0;
    virtual void OnBlackListChanged() = 0;
    // Asked anew each time a limit or the switch is needed.
    virtual Setting::FriendConfig GetFriendConfig() { return {}; }
    virtual Setting::FriendFeatureConfig GetFeatureConfig() { return {}; }

    // Refuses a pending application of a blocked user; true when it did.
    bool AutoRefuseApply(std::int64_t id, bool fromBlack = false);
    void AddFriendApplyData(Models::CApply apply);
    // The removed entry that stood first, if any.
    std::optional<Models::CApply> RemoveFromApplies(std::int64_t userId);
    std::vector<Models::CApply> ProcessApplies(const google::protobuf::RepeatedPtrField<Protobuf::FriApply>& data,
                                               bool isSend);
    void ClearApply();
    void AddBlackData(const Protobuf::UserInfo& user);
    void RemoveBlackData(std::int64_t uid);
    void ClearBlack();
    void AddFriendsData(const Protobuf::UserInfo& info, const std::string& gameExtra = {});
    void AddFriendData(Models::CFriend entry);
    void RemoveFriendsData(std::int64_t uid);
    void ClearRelation();
    void PerformSearchUser(const std::string& key, const std::vector<std::int64_t>& serverIds,
                           Success<const std::vector<Protobuf::UserInfo>&> onSuccess, Error onError);
    void ClearSearch();
    void Clear();
};

}  // namespace Lumenbay::Chat::Controller
