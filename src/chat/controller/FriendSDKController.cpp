/*
 * Keeps local copies of the player's friend, application, waiting and black lists in step with the
 * server. Reads answer from these copies; a refresh or an action sends a request, and its callback
 * updates the copy and raises the matching list-changed operation. Pushes enter through
 * HandleFriendApply and HandleFriendPush and use the same small data methods as the callbacks. The
 * lists affect one another: approving an application adds a friend, and blocking a user deletes
 * the friendship and refuses the application. Request callbacks capture this, so the controller
 * must still exist when an answer arrives.
 */
#include "chat/controller/FriendSDKController.h"

#include "chat/models/CError.h"
#include "chat/models/CFriendExtensions.h"
#include "framework/base/Utf.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Lumenbay::Chat::Controller {

using Models::CApply;
using Models::CError;
using Models::CFriend;
using Models::DealApply;

namespace {

// 660,000 ms. The comparison in isOnline is strict, so a user seen 659,999 ms ago is online and
// one seen 660,000 ms ago is not.
constexpr std::int64_t OnlineWindowMs = 11 * 60 * 1000;

// Stands in as a success callback where only the refresh of the local list matters. The element
// type is named at the call because it can't be deduced from the conversion to Success.
template <class T>
void Ignore(const T&) {}

// Removes every copy of the id, not just the first: AddFriend appends to FriendsWaiting without
// looking for an earlier entry.
void EraseAll(std::vector<std::int64_t>& ids, std::int64_t id) { std::erase(ids, id); }

}  // namespace

// --- queries ---------------------------------------------------------------------

bool FriendSDKController::IsInApply(std::int64_t id) const {
    // Matches the applicant, so this covers received applications only; sent ones are tracked by
    // IsWaiting.
    return std::any_of(ApplyList.begin(), ApplyList.end(), [id](const CApply& a) { return a.FromId == id; });
}

bool FriendSDKController::IsInBlack(std::optional<std::int64_t> id) {
    // An absent id yields false before it is dereferenced.
    return id && std::any_of(BlackList.begin(), BlackList.end(),
                             [id](const Protobuf::UserInfo& user) { return user.userid() == *id; });
}

bool FriendSDKController::IsMyFriend(std::optional<std::int64_t> id) {
    return id && std::any_of(FriendList.begin(), FriendList.end(), [id](const CFriend& f) { return f.ID() == *id; });
}

bool FriendSDKController::IsWaiting(std::optional<std::int64_t> id) const {
    return id && std::find(FriendsWaiting.begin(), FriendsWaiting.end(), *id) != FriendsWaiting.end();
}

bool FriendSDKController::IsSelf(std::optional<std::int64_t> id) const { return id && *id == Uid(); }

std::optional<CFriend> FriendSDKController::TryGetFriend(std::int64_t uid) const {
    // Returns a copy, so changing the result leaves FriendList as it was.
    const auto found = std::find_if(FriendList.begin(), FriendList.end(), [uid](const CFriend& f) { return f.ID() == uid; });
    if (found == FriendList.end()) return std::nullopt;
    return *found;
}

bool FriendSDKController::isOnline(std::int64_t time) {
    // Zero or negative times count as offline, as does a missing chat API. A time slightly ahead
    // of the current timestamp gives a negative difference and counts as online.
    return time > 0 && ChatApi() && ChatApi()->GetCurrentTimestamp() - time < OnlineWindowMs;
}

Api::ChatApiImpl::UserInfoPtr FriendSDKController::UserInfo() const {
    return ChatApi() ? ChatApi()->UserInfo() : nullptr;
}

// --- applications -------------------------------------------------------------------

std::vector<CApply> FriendSDKController::ProcessApplies(
    const google::protobuf::RepeatedPtrField<Protobuf::FriApply>& data, bool isSend) {
    // The sent list is the full truth about pending requests, so the waiting ids are rebuilt from
    // it instead of being added to. Received applications must not touch them.
    if (isSend) FriendsWaiting.clear();
    std::vector<CApply> applies;
    for (const auto& apply : data) {
        // Entries without the other party are dropped, so the result can be shorter than the
        // input.
        if (!apply.has_otherinfo()) continue;
        if (isSend) FriendsWaiting.push_back(apply.otherinfo().userid());
        applies.push_back(Models::CFriendExtensions::To(apply));
    }
    return applies;
}

void FriendSDKController::GetFriendApplyList(Success<const std::vector<CApply>&> onSuccess, bool refresh, Error onError,
                                             bool isSend) {
    if (!refresh) {
        // Both operands are lists of the same type, so the callback receives a reference to the
        // member itself, not a snapshot. It must copy the list before doing anything that changes
        // it.
        if (onSuccess) onSuccess(isSend ? RequestList : ApplyList);
        return;
    }
    ReqFriendApplyList(
        [this, onSuccess = std::move(onSuccess), isSend](const Protobuf::FriApplyListRet& ret) {
            // One answer carries both directions, and both lists are replaced whatever isSend
            // says; isSend only picks which one the callback gets. Both are in place before anyone
            // is notified.
            ApplyList = ProcessApplies(ret.receiveapplies(), false);
            RequestList = ProcessApplies(ret.sendapplies(), true);
            OnApplyListChanged();
            if (onSuccess) onSuccess(isSend ? RequestList : ApplyList);
        },
        std::move(onError));
}

void FriendSDKController::AddFriendApplyData(CApply apply) {
    // A repeated application replaces the older one and moves to the end. The erase must come
    // first, because the move below may empty the fields it compares.
    std::erase_if(ApplyList, [&](const CApply& a) { return a.FromId == apply.FromId; });
    ApplyList.push_back(std::move(apply));
    OnApplyListChanged();
}

std::optional<CApply> FriendSDKController::RemoveFromApplies(std::int64_t userId) {
    std::optional<CApply> removed;
    // Walks backwards so that erasing shifts only entries already visited. The last match met is
    // the one nearest the front: with matches at 1 and 3, index 3 is removed first and index 1 is
    // returned. An empty list fails the test before the index is used.
    for (auto i = ApplyList.size(); i-- > 0;) {
        if (ApplyList[i].FromId != userId) continue;
        removed = std::move(ApplyList[i]);
        ApplyList.erase(ApplyList.begin() + static_cast<std::ptrdiff_t>(i));
        // Runs only when an application matched; a caller that must clear the waiting id in any
        // case does so itself, as HandleFriendPush does.
        EraseAll(FriendsWaiting, userId);
    }
    // One notification after the loop, however many entries went, and none if nothing matched.
    if (removed) OnApplyListChanged();
    return removed;
}

// Settles a received application on the server first and changes the local lists only in the
// answer. Approval moves the applicant from ApplyList to FriendList; refusal just drops the entry.
void FriendSDKController::DealFriendApply(std::int64_t id, DealApply status, Success<bool> onSuccess, Error onError) {
    ReqDealFriendApply(
        id, status,
        [this, id, status, onSuccess](bool) {
            // The removed entry is kept because it holds the profile and game text the new friend
            // is built from. If it is already gone, for example after a friend push, no friend is
            // added here.
            const auto removed = RemoveFromApplies(id);
            if (removed && status == DealApply::Approve) {
                // An application without a profile still names its applicant.
                Protobuf::UserInfo user;
                if (removed->User) user = *removed->User;
                else user.set_userid(id);
                CFriend entry(std::move(user));
                entry.SetGameExtra(removed->GameExtra);
                AddFriendData(std::move(entry));
            }
            if (onSuccess) onSuccess(true);
        },
        [this, id, status, onError](const CError& error) {
            // Points at one of the shared static errors, so nothing is copied. Codes not listed
            // below are reported as AddFriendFailed.
            const CError* mapped = &CError::AddFriendFailed;
            switch (error.Code()) {
                case Protobuf::OtherHasRejectedApply:
                    mapped = &CError::OtherHasRejectedApply;
                    // The other side has already ended this application, so the lists are fetched
                    // again to match the server.
                    GetFriendApplyList(Ignore<std::vector<CApply>>, true);
                    break;
                case Protobuf::SelfFriendsExceeded:
                    mapped = &CError::SelfFriendsExceeded;
                    break;
                case Protobuf::OtherFriendsExceeded:
                    mapped = &CError::OtherFriendsExceeded;
                    // Only an approval is turned into a refusal: a refusal
                    // answered the same way would loop.
                    if (status == DealApply::Approve) DealFriendApply(id, DealApply::Refuse);
                    // The follow-up refusal has no callbacks of its own; the caller still hears
                    // OtherFriendsExceeded for the approval it asked for.
                    break;
                default:
                    break;
            }
            if (onError) onError(*mapped);
        });
}

bool FriendSDKController::AutoRefuseApply(std::int64_t id, bool fromBlack) {
    if (!GetFeatureConfig().AutoBlockApplyInBlack) return false;
    // Each caller already knows one half of the condition, so only the other half is tested.
    // GetBlackList has a blocked user and asks whether they applied; HandleFriendApply has an
    // applicant and asks whether they are blocked.
    if (fromBlack ? !IsInApply(id) : !IsInBlack(id)) return false;
    DealFriendApply(id, DealApply::Refuse);
    return true;
}

void FriendSDKController::HandleFriendApply(const Protobuf::FriApply& push) {
    // The zero test also drops a push without a recipient while Uid() is itself 0, when the two
    // would otherwise compare equal.
    if (push.toid() == 0 || push.toid() != Uid()) return;
    if (!push.has_otherinfo() || !push.otherinfo().has_userinfo()) return;
    // Tested before the application is stored, so one that is refused automatically never appears
    // in ApplyList and raises no change.
    if (AutoRefuseApply(push.otherinfo().userinfo().userid(), false)) return;
    AddFriendApplyData(Models::CFriendExtensions::To(push));
}

void FriendSDKController::ClearApply() {
    ApplyList.clear();
    RequestList.clear();
}

// --- friends ---------------------------------------------------------------------

void FriendSDKController::GetFriends(Success<const std::vector<CFriend>&> onSuccess, bool refresh, Error onError) {
    if (!refresh) {
        // The callback gets a copy, so it may add or delete friends while it walks the result.
        if (onSuccess) onSuccess(std::vector<CFriend>(FriendList));
        return;
    }
    ReqFriendList(
        [this, onSuccess = std::move(onSuccess)](const std::vector<CFriend>& friends) {
            const auto self = Uid();
            FriendList.clear();
            // The player's own entry is left out, which also keeps it from using up a place in
            // GetLeftFriendCount.
            std::copy_if(friends.begin(), friends.end(), std::back_inserter(FriendList),
                         [self](const CFriend& f) { return f.ID() != self; });
            // FriendList is already replaced here, which AddBlackData relies on when its callback
            // asks IsMyFriend. The callback runs before the change notification, the reverse of
            // GetFriendApplyList.
            if (onSuccess) onSuccess(std::vector<CFriend>(FriendList));
            OnFriendListChanged();
        },
        std::move(onError));
}

void FriendSDKController::AddFriend(std::int64_t uid, Success<bool> onSuccess, std::optional<std::string> extra,
                                    Error onError) {
    // Judged from the local list: with a limit of 100 and 100 friends, 0 places are left and no
    // request is sent. Pending applications are not counted.
    if (GetLeftFriendCount() <= 0) {
        if (onError) onError(CError::ExceedFriendCount);
        return;
    }
    ReqFriendAdd(
        uid,
        [this, uid, onSuccess = std::move(onSuccess)](bool result) {
            FriendsWaiting.push_back(uid);
            if (onSuccess) onSuccess(result);
        },
        std::move(onError), {}, Uid(), extra.value_or(std::string()));
}

void FriendSDKController::SetFriendExtra(std::int64_t uid, std::optional<std::string> extra, Success<bool> onSuccess,
                                         Error onError) {
    // Not being a friend, or having no text, is reported as a false success and not through
    // onError. An empty string is still text and is sent.
    if (!IsMyFriend(uid) || !extra) {
        if (onSuccess) onSuccess(false);
        return;
    }
    ReqSetFriendExtra(
        uid, *extra,
        [this, uid, extra = *extra, onSuccess = std::move(onSuccess)](bool result) {
            // The local entry changes only once the server agrees. The friend is looked up again
            // because the list may have been replaced while the request was under way.
            if (result) {
                for (auto& entry : FriendList)
                    if (entry.ID() == uid) {
                        entry.SetGameExtra(extra);
                        break;
                    }
                OnFriendListChanged();
            }
            if (onSuccess) onSuccess(result);
        },
        std::move(onError));
}

void FriendSDKController::RecallFriend(std::int64_t uid, std::optional<std::string> extra, Success<bool> onSuccess,
                                       bool global, Error onError) {
    // Three routes: an existing friend only has the game text updated, a global recall applies
    // directly, and otherwise the user must first be found on the player's own server.
    if (IsMyFriend(uid)) return SetFriendExtra(uid, std::move(extra), std::move(onSuccess), std::move(onError));
    if (global) return AddFriend(uid, std::move(onSuccess), std::move(extra), std::move(onError));
    const auto user = UserInfo();
    std::vector<std::int64_t> servers;
    if (user) servers.push_back(user->serverid());
    // The callbacks are copied, not moved, because onError serves both the failed search and the
    // application that follows it.
    SearchUser(
        std::to_string(uid),
        [this, uid, extra, onSuccess, onError](const std::vector<Protobuf::UserInfo>& users) {
            // The id travels as search text, so a result counts only if its user id is exactly the
            // one asked for.
            const bool found = std::any_of(users.begin(), users.end(),
                                           [uid](const Protobuf::UserInfo& u) { return u.userid() == uid; });
            if (found) AddFriend(uid, onSuccess, extra, onError);
            else if (onError) onError(CError::SearchUserNotExist);
        },
        std::move(servers), onError);
}

void FriendSDKController::DeleteFriend(std::int64_t uid, Success<bool> onSuccess, Error onError) {
    ReqFriendDelete(
        uid,
        [this, uid, onSuccess = std::move(onSuccess)](bool result) {
            if (result) RemoveFriendsData(uid);
            if (onSuccess) onSuccess(result);
        },
        std::move(onError));
}

void FriendSDKController::HandleFriendPush(const Protobuf::FriendPush& push) {
    if (!push.has_friendinfo() || !push.friendinfo().has_userinfo()) return;
    const auto& info = push.friendinfo().userinfo();
    const auto userId = info.userid();
    // Needed besides RemoveFromApplies, which clears the waiting id only when that user also had a
    // received application.
    EraseAll(FriendsWaiting, userId);
    // Done for additions and removals alike: either way the relation is settled and an open
    // application is out of date.
    RemoveFromApplies(userId);
    if (push.isadd()) AddFriendsData(info, push.gameextra());
    else RemoveFriendsData(userId);
}

void FriendSDKController::AddFriendsData(const Protobuf::UserInfo& info, const std::string& gameExtra) {
    CFriend entry(info);
    entry.SetGameExtra(gameExtra);
    AddFriendData(std::move(entry));
}

void FriendSDKController::AddFriendData(CFriend entry) {
    // A push for a friend the last refresh listed replaces that entry.
    const auto found = std::find_if(FriendList.begin(), FriendList.end(),
                                    [&](const CFriend& f) { return f.ID() == entry.ID(); });
    // Replacing in place keeps the friend's position and prevents a second entry. The whole entry
    // is swapped, including any server friend entry the old one held.
    if (found != FriendList.end()) *found = std::move(entry);
    else FriendList.push_back(std::move(entry));
    OnFriendListChanged();
}

void FriendSDKController::RemoveFriendsData(std::int64_t uid) {
    const auto found = std::find_if(FriendList.begin(), FriendList.end(), [uid](const CFriend& f) { return f.ID() == uid; });
    if (found != FriendList.end()) FriendList.erase(found);
    // Raised even when the user was not listed, unlike RemoveBlackData, which stays silent then.
    OnFriendListChanged();
}

void FriendSDKController::ClearRelation() {
    FriendList.clear();
    FriendsWaiting.clear();
}

// --- black list --------------------------------------------------------------------

void FriendSDKController::GetBlackList(Success<const std::vector<Protobuf::UserInfo>&> onSuccess, bool refresh,
                                       Error onError) {
    if (!refresh) {
        if (onSuccess) onSuccess(std::vector<Protobuf::UserInfo>(BlackList));
        return;
    }
    // Takes two requests: the first gives only ids, the second turns them into the profiles
    // BlackList stores. onError is copied because either can fail.
    ReqBlockList(
        [this, onSuccess, onError](const std::vector<std::int64_t>& ids) {
            if (!ChatApi()) return;
            ChatApi()->ReqUserList(
                ids,
                [this, onSuccess](const std::vector<Protobuf::UserInfo>& users) {
                    // Works before BlackList is replaced because passing true makes
                    // AutoRefuseApply look only at ApplyList.
                    for (const auto& user : users) AutoRefuseApply(user.userid(), true);
                    BlackList = users;
                    OnBlackListChanged();
                    if (onSuccess) onSuccess(std::vector<Protobuf::UserInfo>(BlackList));
                },
                onError);
        },
        onError);
}

void FriendSDKController::IsUserInBlockList(std::int64_t userId, bool refresh, Success<bool> onSuccess, Error onError) {
    if (!refresh) {
        if (onSuccess) onSuccess(IsInBlack(userId));
        return;
    }
    // Answers from the fresh ids alone and leaves BlackList unchanged.
    ReqBlockList(
        [userId, onSuccess = std::move(onSuccess)](const std::vector<std::int64_t>& ids) {
            if (onSuccess) onSuccess(std::find(ids.begin(), ids.end(), userId) != ids.end());
        },
        std::move(onError));
}

void FriendSDKController::AddToBlackList(std::int64_t uid, Success<bool> onSuccess, Error onError) {
    // Already blocked counts as success without a request.
    if (IsInBlack(uid)) {
        EraseAll(FriendsWaiting, uid);
        if (onSuccess) onSuccess(true);
        return;
    }
    // The size is made signed so that a negative limit compares as negative instead of turning
    // into a huge unsigned number. A full list is reported as a false success, not as an error.
    if (static_cast<std::int64_t>(BlackList.size()) >= MaxBlackLimit()) {
        if (onSuccess) onSuccess(false);
        return;
    }
    ReqBlockAction(
        true, uid,
        [this, uid, onSuccess](bool) {
            if (!ChatApi()) return;
            // BlackList stores profiles, so the id must be resolved before it can be added.
            // Without a profile nothing is stored locally and the callback gets false.
            ChatApi()->GetSenderInfo(uid, [this, onSuccess](const std::optional<Protobuf::UserInfo>& profile) {
                if (profile) AddBlackData(*profile);
                if (onSuccess) onSuccess(profile.has_value());
            });
        },
        std::move(onError));
}

void FriendSDKController::AddBlackData(const Protobuf::UserInfo& user) {
    // Copied out because the callbacks below run later, when the referenced profile may no longer
    // exist.
    const auto uid = user.userid();
    BlackList.push_back(user);
    OnBlackListChanged();
    EraseAll(FriendsWaiting, uid);
    // Refreshes first so the decision rests on the server's current friends, then deletes only if
    // the user is really among them.
    GetFriends([this, uid](const std::vector<CFriend>&) {
        if (IsMyFriend(uid)) DeleteFriend(uid);
    }, true);
    // Same pattern for a received application: ApplyList is replaced before this callback runs, so
    // IsInApply sees the new state.
    GetFriendApplyList([this, uid](const std::vector<CApply>&) {
        if (IsInApply(uid)) DealFriendApply(uid, DealApply::Refuse);
    }, true);
}

void FriendSDKController::RemoveFromBlackList(std::int64_t uid, Success<bool> onSuccess, Error onError) {
    ReqBlockAction(
        false, uid,
        [this, uid, onSuccess = std::move(onSuccess)](bool result) {
            RemoveBlackData(uid);
            if (onSuccess) onSuccess(result);
        },
        std::move(onError));
}

void FriendSDKController::RemoveBlackData(std::int64_t uid) {
    const auto found = std::find_if(BlackList.begin(), BlackList.end(),
                                    [uid](const Protobuf::UserInfo& user) { return user.userid() == uid; });
    // Nothing to remove means no notification.
    if (found == BlackList.end()) return;
    BlackList.erase(found);
    OnBlackListChanged();
}

void FriendSDKController::ClearBlack() { BlackList.clear(); }

// --- search --------------------------------------------------------------------------

void FriendSDKController::SearchUser(const std::optional<std::string>& key,
                                     Success<const std::vector<Protobuf::UserInfo>&> onSuccess,
                                     std::optional<std::vector<std::int64_t>> serverIds, Error onError) {
    // A missing or blank key is rejected here, so no request goes out for it.
    if (!key || Framework::IsEmptyOrWhiteSpace(*key)) {
        if (onError) onError(CError::SearchKeyInvalid);
        return;
    }
    // Sent as typed: the blanks are the user's.
    PerformSearchUser(*key, serverIds.value_or(std::vector<std::int64_t>{}), std::move(onSuccess), std::move(onError));
}

void FriendSDKController::PerformSearchUser(const std::string& key, const std::vector<std::int64_t>& serverIds,
                                            Success<const std::vector<Protobuf::UserInfo>&> onSuccess, Error onError) {
    SearchUsers(
        key, serverIds,
        [this, onSuccess = std::move(onSuccess)](const std::vector<Protobuf::SenderInfo>& users) {
            LastSearchTime = ChatApi() ? ChatApi()->GetCurrentTimestamp() : 0;
            // A negative limit becomes 0 before the cast; -1 cast directly would be a huge number
            // and let everything through. With a limit of 20 and 35 results, the first 20 are
            // passed on.
            const auto limit = static_cast<std::size_t>(std::max(0, SearchLimit()));
            std::vector<Protobuf::UserInfo> profiles;
            for (std::size_t i = 0; i < users.size() && i < limit; ++i) profiles.push_back(users[i].userinfo());
            if (onSuccess) onSuccess(profiles);
        },
        std::move(onError));
}

void FriendSDKController::ClearSearch() { LastSearchTime = 0; }

// --- login and clearing -------------------------------------------------------------

void FriendSDKController::OnLogin() {
    // Clearing comes first so that entries of an earlier session are not shown while the three
    // requests are under way. Each answer then fills its own part and notifies.
    Clear();
    GetFriendApplyList(Ignore<std::vector<CApply>>, true);
    GetBlackList(Ignore<std::vector<Protobuf::UserInfo>>, true);
    GetFriends(Ignore<std::vector<CFriend>>, true);
}

// Raises no list-changed operation, so a display keeps its old content until something else
// notifies it.
void FriendSDKController::Clear() {
    ClearApply();
    ClearBlack();
    ClearRelation();
    LastSearchTime = 0;
}

}  // namespace Lumenbay::Chat::Controller
