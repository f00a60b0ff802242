/*
 * Lets a test drive the friends controller while it stands in for the server: the Answer helpers
 * build a reply and pass it to the inherited Answer under the name of the request it settles.
 * LoggedInWith loads the applications, then the blocks, then the friends, and afterwards clears
 * the change records, so that a test sees only the changes it causes itself. The controller under
 * test reads its limits from public fields that a test may set at any time. Profiles are built
 * from the id alone, so id 5 is named user5.
 */
#pragma once

#include "chat/api/ChatApiFixture.h"
#include "chat/controller/FriendSDKController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Testing {

// A friends controller that counts the list changes and takes its limits
// and switch from the test.
class TestFriends final : public Controller::FriendSDKController {
public:
    int applyChanges = 0, friendChanges = 0, blackChanges = 0;
    // Which list changed, in order: 'a', 'f' or 'b'.
    std::string changes;
    Setting::FriendConfig config;
    Setting::FriendFeatureConfig features;

    using FriendSDKController::HandleFriendApply;
    using FriendSDKController::HandleFriendPush;

protected:
    // The counter tells how often a list changed, the letter tells when it did relative to the
    // other two lists. One application change followed by one friend change leaves "af".
    void OnApplyListChanged() override { ++applyChanges, changes += 'a'; }
    void OnFriendListChanged() override { ++friendChanges, changes += 'f'; }
    void OnBlackListChanged() override { ++blackChanges, changes += 'b'; }
    // Read anew on each call, so a limit that a test sets in the middle counts from the
    // controller's next read on.
    Setting::FriendConfig GetFriendConfig() override { return config; }
    Setting::FriendFeatureConfig GetFeatureConfig() override { return features; }
};

// The chat core on the fake socket with a friends controller; the test
// plays the server.
class FriendsFixture : public ChatApiFixture {
protected:
    FriendsFixture() { client.friendApi = &friends; }
    // The core holds a plain pointer to a member of this class, and members go before the base
    // class and its client do. Clearing the pointer here keeps the core from reaching a dead
    // controller while it is torn down.
    ~FriendsFixture() override { client.friendApi = nullptr; }

    static Protobuf::UserInfo Profile(std::int64_t id) {
        Protobuf::UserInfo user;
        user.set_userid(id);
        user.set_username("user" + std::to_string(id));
        return user;
    }
    // The record has room for one profile, and `other` says which side of the application it
    // describes. It is passed separately because neither `from` nor `to` fits both received and
    // sent applications.
    static Protobuf::FriApply Apply(std::int64_t from, std::int64_t to, std::int64_t other,
                                    const std::string& extra = "") {
        Protobuf::FriApply apply;
        apply.set_fromid(from);
        apply.set_toid(to);
        apply.set_sendtime(1'700'000'000'123);
        apply.set_reason("hi");
        apply.mutable_otherinfo()->set_userid(other);
        *apply.mutable_otherinfo()->mutable_userinfo() = Profile(other);
        // An empty extra leaves the field untouched instead of writing an empty string to it.
        if (!extra.empty()) apply.set_gameextra(extra);
        return apply;
    }
    static Protobuf::FriendPush FriendPush(std::int64_t id, bool isAdd, const std::string& extra = "") {
        Protobuf::FriendPush push;
        push.set_friendid(id);
        push.set_isadd(isAdd);
        push.mutable_friendinfo()->set_userid(id);
        *push.mutable_friendinfo()->mutable_userinfo() = Profile(id);
        if (!extra.empty()) push.set_gameextra(extra);
        return push;
    }

    // Answers the oldest pending `request` with its answer type and
    // nothing but a good head.
    template <class Ret>
    void AnswerOk(const std::string& request) {
        Ret ret;
        *ret.mutable_result() = Ok();
        // Cuts the last three characters and adds Ret, so DealFriApplyReq is answered by
        // DealFriApplyRet. The request name has to end in Req, since the ending itself is not
        // checked.
        Answer(request, request.substr(0, request.size() - 3) + "Ret", ret);
    }
    template <class Ret>
    void AnswerFailed(const std::string& request, std::int32_t code) {
        Ret ret;
        *ret.mutable_result() = Failed(static_cast<Protobuf::CommonOpCode>(code), "refused");
        Answer(request, request.substr(0, request.size() - 3) + "Ret", ret);
    }
    // Profiles for every id asked; `missing` ones answered as failures.
    void AnswerUsers(const std::vector<std::int64_t>& missing = {}) {
        // The ids come from the pending request, so the answer covers just what was asked, in the
        // same order. A UserInfoReq has to be outstanding when this is called.
        const auto req = PendingPayload<Protobuf::UserInfoReq>("UserInfoReq");
        Protobuf::UserInfoRet ret;
        for (const auto id : req.useridlist()) {
            auto* entry = ret.add_resultlist();
            entry->set_userid(id);
            // A missing user still gets an entry with its id, but with a false success flag and no
            // profile. Asked for 5 and 6 with `missing` {6}, the answer holds user5 and a failure
            // for 6.
            const bool failed = std::find(missing.begin(), missing.end(), id) != missing.end();
            entry->mutable_result()->set_success(!failed);
            if (!failed) *entry->mutable_userinfo() = Profile(id);
        }
        Answer("UserInfoReq", "UserInfoRet", ret);
    }
    void AnswerApplies(const std::vector<Protobuf::FriApply>& received, const std::vector<Protobuf::FriApply>& sent = {}) {
        Protobuf::FriApplyListRet ret;
        *ret.mutable_result() = Ok();
        for (const auto& a : received) *ret.add_receiveapplies() = a;
        for (const auto& a : sent) *ret.add_sendapplies() = a;
        Answer("FriApplyListReq", "FriApplyListRet", ret);
    }
    // The black list refresh asks for profiles even of no ids.
    void AnswerBlocks(const std::vector<std::int64_t>& ids, bool withProfiles = true) {
        Protobuf::BlockListRet ret;
        *ret.mutable_result() = Ok();
        for (const auto id : ids) ret.add_blocks(id);
        Answer("BlockListReq", "BlockListRet", ret);
        // The profile request follows from the answer just given, so it can't be settled earlier.
        // Passing false leaves it pending for a test that wants to act in between or answer it
        // with missing users.
        if (withProfiles) AnswerUsers();
    }
    void AnswerFriends(const std::vector<std::int64_t>& ids) {
        Protobuf::FriendListRet ret;
        *ret.mutable_result() = Ok();
        // The entries carry ids only; the names arrive with the profile answer below.
        for (const auto id : ids) ret.add_friends()->set_friendid(id);
        Answer("FriendListReq", "FriendListRet", ret);
        if (!ids.empty()) AnswerUsers();
    }
    // Logged in as 42 with the three lists loaded as given.
    void LoggedInWith(const std::vector<Protobuf::FriApply>& received, const std::vector<std::int64_t>& blocks,
                      const std::vector<std::int64_t>& friendIds) {
        LoggedIn();
        AnswerApplies(received);
        AnswerBlocks(blocks);
        AnswerFriends(friendIds);
        friends.applyChanges = friends.friendChanges = friends.blackChanges = 0;
        friends.changes.clear();
    }
    // The status of every DealFriApplyReq sent, in order.
    std::vector<std::int32_t> Deals() {
        // Goes through the whole send history, answered requests included, so the result grows
        // during a test and is never reset. Payloads are parsed only after the name matches,
        // because other messages have other types.
        std::vector<std::int32_t> statuses;
        for (std::size_t i = 0; i < Socket().sent.size(); ++i) {
            const auto envelope = Socket().Sent(i);
            if (envelope.msgid() != "DealFriApplyReq") continue;
            Protobuf::DealFriApplyReq req;
            req.ParseFromString(envelope.msgdata());
            statuses.push_back(req.status());
        }
        return statuses;
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the members.
    static std::vector<std::int64_t> Ids(const std::vector<Models::CFriend>& list) {
        std::vector<std::int64_t> ids;
        for (const auto& f : list) ids.push_back(f.ID());
        return ids;
    }

    TestFriends friends;
};

}  // namespace Lumenbay::Chat::Testing
