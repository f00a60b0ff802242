/*
 * Drives the friends client through its fixture: a test logs in, calls a method or delivers a
 * push, answers the requests this sends, and then checks the lists, the results and the errors.
 * Requests and answers are separate steps, so a test can look at the state in between and choose
 * the order in which answers come. The tests share the convention that user 42 is logged in and
 * that `changes` collects one letter per reported change: "a" for applications, "f" for friends,
 * "b" for the black list. Logging in sends list requests of its own, so counts of sent messages
 * are taken relative to a point after it.
 */
#include "chat/controller/FriendsFixture.h"
#include "chat/models/CError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Controller {
namespace {

using Chat::Testing::FriendsFixture;
using Models::CApply;
using Models::CError;
using Models::CFriend;
using Models::DealApply;

// Adds nothing to the fixture and gives the suite its name. GoogleTest builds a new fixture object
// for each TEST_F, so state carries over between the cases of a loop but not between tests.
class FriendSDKControllerTest : public FriendsFixture {};

TEST_F(FriendSDKControllerTest, TheLoginReloadAsksTheThreeListsAndReportsEachAsItsAnswerComes) {
    // Leftovers are planted before the login so that the checks below can tell a reload that
    // clears the state from one that merely adds to it.
    friends.ApplyList.push_back(CApply{});
    friends.FriendsWaiting.push_back(5);
    friends.LastSearchTime = 9;
    LoggedIn();
    EXPECT_TRUE(friends.ApplyList.empty());
    EXPECT_TRUE(friends.FriendsWaiting.empty());
    EXPECT_EQ(friends.LastSearchTime, 0);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"FriApplyListReq", "BlockListReq", "FriendListReq"}));
    // Clearing the old lists is not reported. The first letter has to wait for the first answer.
    EXPECT_EQ(friends.changes, "");

    // Answers in another order than asked: the changes follow the answers.
    AnswerFriends({7, 42, 8});
    EXPECT_EQ(friends.changes, "f");
    EXPECT_EQ(Ids(friends.FriendList), (std::vector<std::int64_t>{7, 8})) << "the own entry is dropped";
    // The first list holds applications to user 42 and the second those sent by 42. The sent ones
    // fill RequestList, and their receivers, 11 and 12, become the ids being waited for.
    AnswerApplies({Apply(9, 42, 9)}, {Apply(42, 11, 11), Apply(42, 12, 12)});
    EXPECT_EQ(friends.changes, "fa");
    ASSERT_EQ(friends.ApplyList.size(), 1u);
    EXPECT_EQ(friends.ApplyList[0].FromId, 9);
    EXPECT_EQ(friends.RequestList.size(), 2u);
    EXPECT_EQ(friends.FriendsWaiting, (std::vector<std::int64_t>{11, 12}));
    AnswerBlocks({13});
    EXPECT_EQ(friends.changes, "fab");
    ASSERT_EQ(friends.BlackList.size(), 1u);
    EXPECT_TRUE(friends.IsInBlack(13));
    // A missing id counts as not blocked, so callers may pass an empty optional.
    EXPECT_FALSE(friends.IsInBlack(std::nullopt));
}

TEST_F(FriendSDKControllerTest, ApplicationPushesAreListedOnceForThisUserAndRefusedFromBlockedUsers) {
    struct Case {
        const char* name;
        bool autoRefuse;
        std::vector<Protobuf::FriApply> pushes;
        std::vector<std::int64_t> listed;
        // Values of the deal requests sent: 0 approves and -1 refuses.
        std::vector<std::int32_t> deals;
    };
    const Case cases[] = {
        {"a blocked applicant is refused", true, {Apply(13, 42, 13)}, {}, {-1}},
        {"the switch off lists it", false, {Apply(13, 42, 13)}, {13}, {}},
        {"another user's application", true, {Apply(9, 43, 9)}, {}, {}},
        {"no receiver", true, {Apply(9, 0, 9)}, {}, {}},
        {"two from one user", true, {Apply(9, 42, 9, "first"), Apply(9, 42, 9, "second")}, {9}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        friends.features.AutoBlockApplyInBlack = c.autoRefuse;
        // User 13 is blocked in all the cases. The expected deals cover one case alone, so this
        // login must also start the lists and the recorded deals afresh.
        LoggedInWith({}, {13}, {});
        for (const auto& push : c.pushes) Deliver("FriApply", push);
        std::vector<std::int64_t> listed;
        for (const auto& apply : friends.ApplyList) listed.push_back(apply.FromId);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(Deals(), c.deals);
        if (!c.listed.empty()) {
            // With two pushes from user 9 the one remaining entry must carry "second": a repeated
            // application replaces the older one and is not dropped.
            EXPECT_EQ(friends.ApplyList.back().GameExtra, c.pushes.back().gameextra());
        }
    }
}

// A failed deal is translated from the server's code to the client's own, and some codes have a
// side effect. -803 asks for the application list again, and -802 on an approval sends a refusal
// after it. -802 on a refusal sends nothing further, so the follow-up can't repeat itself.
TEST_F(FriendSDKControllerTest, ApplicationAnswersMapToTheClientsErrors) {
    struct Case {
        std::int32_t code;
        DealApply status;
        std::int32_t reported;
        int applyRefreshes;
        std::vector<std::int32_t> deals;
    };
    const Case cases[] = {
        {-803, DealApply::Approve, 1016, 1, {0}},
        {-801, DealApply::Approve, 1015, 0, {0}},
        {-802, DealApply::Approve, 1014, 0, {0, -1}},
        {-802, DealApply::Refuse, 1014, 0, {-1}},
        {-5, DealApply::Approve, 1017, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        LoggedInWith({Apply(9, 42, 9)}, {}, {});
        // The login has already asked for the application list, so the refresh caused by the
        // failed deal is measured as a difference.
        const int refreshesBefore = CountSent("FriApplyListReq");
        std::optional<std::int32_t> reported;
        bool succeeded = false;
        friends.DealFriendApply(9, c.status, [&](bool) { succeeded = true; },
                                [&](const CError& e) { reported = e.Code(); });
        AnswerFailed<Protobuf::DealFriApplyRet>("DealFriApplyReq", c.code);
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(CountSent("FriApplyListReq") - refreshesBefore, c.applyRefreshes);
        // The refusal sent after -802 is answered the same way: nothing more.
        if (c.deals.size() == 2) AnswerFailed<Protobuf::DealFriApplyRet>("DealFriApplyReq", c.code);
        EXPECT_EQ(Deals(), c.deals);
        // A failure leaves the application listed. In the -803 case the refresh has been requested
        // but not answered, so the old entry is still there.
        EXPECT_EQ(friends.ApplyList.size(), 1u);
    }
}

TEST_F(FriendSDKControllerTest, ApprovingMakesAFriendOnlyOfAListedApplication) {
    LoggedInWith({Apply(9, 42, 9, "from-nine")}, {}, {});
    std::vector<bool> results;
    // Both approvals go out before either is answered, which sets up the case where the second
    // answer arrives after the first has already removed the application.
    friends.DealFriendApply(9, DealApply::Approve, [&](bool ok) { results.push_back(ok); });
    friends.DealFriendApply(9, DealApply::Approve, [&](bool ok) { results.push_back(ok); });
    AnswerOk<Protobuf::DealFriApplyRet>("DealFriApplyReq");
    EXPECT_TRUE(friends.ApplyList.empty());
    ASSERT_EQ(Ids(friends.FriendList), (std::vector<std::int64_t>{9}));
    // The new friend takes its extra from the application.
    EXPECT_EQ(friends.FriendList[0].GameExtra(), "from-nine");
    EXPECT_EQ(friends.changes, "af");
    // The second approval finds the application gone.
    AnswerOk<Protobuf::DealFriApplyRet>("DealFriApplyReq");
    EXPECT_EQ(friends.FriendList.size(), 1u);
    // The second caller still hears success although nothing was left to change, and `changes`
    // gains no letters from it.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(friends.changes, "af");
}

TEST_F(FriendSDKControllerTest, FullListsAreRefusedWithoutARequest) {
    // Ids 100 to 149 fill both the friend list and the black list to the limit of 50.
    std::vector<std::int64_t> fifty;
    for (std::int64_t id = 100; id < 150; ++id) fifty.push_back(id);
    LoggedInWith({}, fifty, fifty);
    const auto sentBefore = Socket().sent.size();

    std::optional<std::int32_t> error;
    friends.AddFriend(7, [](bool) { FAIL() << "no answer expected"; }, std::nullopt,
                      [&](const CError& e) { error = e.Code(); });
    // A full friend list is reported through the error callback, while a full black list, below,
    // answers false through the result callback.
    EXPECT_EQ(error, CError::ExceedFriendCount.Code());
    EXPECT_EQ(friends.GetLeftFriendCount(), 0);

    std::vector<bool> results;
    friends.AddToBlackList(7, [&](bool ok) { results.push_back(ok); });
    // User 120 is already blocked, so the answer is true even with the list full. That needs the
    // check for a listed user to come before the check of the limit.
    friends.AddToBlackList(120, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{false, true})) << "full, then already listed";
    EXPECT_EQ(Socket().sent.size(), sentBefore);

    // A larger limit from the game lets both go.
    friends.config.MaxFriendLimit = 51;
    // With 50 entries and a limit of 51 there is room for one more in each list, so the same two
    // calls now reach the socket.
    friends.config.MaxBlackLimit = 51;
    friends.AddFriend(7, {}, "extra");
    friends.AddToBlackList(7, {});
    EXPECT_EQ(PendingPayload<Protobuf::SendFriApplyReq>("SendFriApplyReq").gameextra(), "extra");
    EXPECT_TRUE(HasPending("BlockActionReq"));
}

TEST_F(FriendSDKControllerTest, SentApplicationsWaitUntilTheFriendPushComes) {
    LoggedInWith({}, {}, {});
    bool added = false;
    friends.AddFriend(7, [&](bool ok) { added = ok; });
    const auto req = PendingPayload<Protobuf::SendFriApplyReq>("SendFriApplyReq");
    EXPECT_EQ(req.userid(), 42);
    EXPECT_EQ(req.toid(), 7);
    EXPECT_FALSE(req.has_gameextra()) << "no extra, none sent";
    AnswerOk<Protobuf::SendFriApplyRet>("SendFriApplyReq");
    EXPECT_TRUE(added);
    // The server's answer puts the receiver among the waiting ids. It doesn't make a friend yet;
    // that takes the push below.
    EXPECT_TRUE(friends.IsWaiting(7));
    Deliver("FriendPush", FriendPush(7, true, "x"));
    EXPECT_FALSE(friends.IsWaiting(7));
    ASSERT_TRUE(friends.TryGetFriend(7));
    EXPECT_EQ(friends.TryGetFriend(7)->GameExtra(), "x");
}

TEST_F(FriendSDKControllerTest, FriendPushesKeepEachFriendOnce) {
    LoggedInWith({Apply(7, 42, 7)}, {}, {7, 8});
    // User 7 is a friend already, so the push must not add a second entry, but it still removes
    // the open application from 7.
    Deliver("FriendPush", FriendPush(7, true));
    EXPECT_EQ(Ids(friends.FriendList), (std::vector<std::int64_t>{7, 8}));
    EXPECT_TRUE(friends.ApplyList.empty()) << "the application is settled";
    Deliver("FriendPush", FriendPush(8, false));
    EXPECT_EQ(Ids(friends.FriendList), (std::vector<std::int64_t>{7}));
    Protobuf::FriendPush bare;
    bare.set_friendid(7);
    bare.set_isadd(false);
    Deliver("FriendPush", bare);
    EXPECT_EQ(Ids(friends.FriendList), (std::vector<std::int64_t>{7})) << "no profile, ignored";
    // The first push reports "a" and then "f", the removal of 8 reports the second "f", and the
    // push without a profile reports nothing.
    EXPECT_EQ(friends.changes, "aff");
}

// The profile at index i is compared with the friend entry at index i, and the entry is attached
// when the ids agree. A profile without its entry is still listed, but lacks the server's extra.
// Anyone changing this to a lookup by id would have to change the expectations here.
TEST_F(FriendSDKControllerTest, FriendEntriesAreMatchedToProfilesByPositionOnly) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> profiles;  // the answer's order
        std::vector<std::int64_t> failed;
        std::vector<std::int64_t> listed;
        // Whether each listed friend got its entry. For "reordered", 8 meets entry 7 and 7 meets
        // entry 8, so both go without, while 9 meets 9. For "shorter", 8 meets 7 and 9 meets 8, so
        // neither matches.
        std::vector<bool> withEntry;
    };
    const Case cases[] = {
        {"in order", {7, 8, 9}, {}, {7, 8, 9}, {true, true, true}},
        {"one unsuccessful", {7, 8, 9}, {8}, {7, 9}, {true, true}},
        {"reordered", {8, 7, 9}, {}, {8, 7, 9}, {false, false, true}},
        {"shorter", {8, 9}, {}, {8, 9}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedInWith({}, {}, {});
        std::vector<CFriend> got;
        friends.GetFriends([&](const std::vector<CFriend>& list) { got = list; }, true);
        Protobuf::FriendListRet ret;
        *ret.mutable_result() = Ok();
        for (const std::int64_t id : {7, 8, 9}) {
            auto* entry = ret.add_friends();
            entry->set_friendid(id);
            entry->set_gameextra("server-" + std::to_string(id));
        }
        Answer("FriendListReq", "FriendListRet", ret);
        Protobuf::UserInfoRet users;
        for (const auto id : c.profiles) {
            auto* entry = users.add_resultlist();
            // An unsuccessful result is left out of the list but keeps its position. With 8
            // failed, 9 is still compared at index 2 and finds its entry.
            entry->mutable_result()->set_success(std::find(c.failed.begin(), c.failed.end(), id) == c.failed.end());
            *entry->mutable_userinfo() = Profile(id);
        }
        Answer("UserInfoReq", "UserInfoRet", users);
        EXPECT_EQ(Ids(got), c.listed);
        std::vector<bool> withEntry;
        for (const auto& f : got) withEntry.push_back(f.Friend().has_value());
        EXPECT_EQ(withEntry, c.withEntry);
        // The extra is checked where the first friend has its entry, which in these cases is user
        // 7.
        if (!got.empty() && got[0].Friend()) {
            EXPECT_EQ(got[0].GameExtra(), "server-7");
        }
    }
}

TEST_F(FriendSDKControllerTest, AnEmptyFriendListAsksForNoProfiles) {
    LoggedInWith({}, {}, {});
    // The optional tells a callback that received an empty list from one that was never called.
    std::optional<std::size_t> size;
    friends.GetFriends([&](const std::vector<CFriend>& list) { size = list.size(); }, true);
    AnswerFriends({});
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(HasPending("UserInfoReq"));
}

// Blocking starts a chain in which each step waits for the answer before it: the block itself,
// then the friend list and the deletion, then the application list and the refusal. The answers
// below must be given in that order.
TEST_F(FriendSDKControllerTest, BlockingDropsTheFriendAndRefusesTheApplication) {
    LoggedInWith({Apply(7, 42, 7)}, {}, {7});
    bool blocked = false;
    friends.AddToBlackList(7, [&](bool ok) { blocked = ok; });
    const auto req = PendingPayload<Protobuf::BlockActionReq>("BlockActionReq");
    EXPECT_TRUE(req.isadd());
    EXPECT_EQ(std::vector<std::int64_t>(req.blocks().begin(), req.blocks().end()), std::vector<std::int64_t>{7});
    EXPECT_FALSE(req.has_duration());
    AnswerOk<Protobuf::BlockActionRet>("BlockActionReq");
    // The profile comes from the server unless the sender store has it.
    if (HasPending("UserInfoReq")) AnswerUsers();
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(friends.IsInBlack(7));
    // The fresh friend list still contains 7, which is what leads to the DeleteFriendReq answered
    // next.
    AnswerFriends({7});
    AnswerOk<Protobuf::DeleteFriendRet>("DeleteFriendReq");
    EXPECT_FALSE(friends.IsMyFriend(7));
    AnswerApplies({Apply(7, 42, 7)});
    EXPECT_EQ(Deals(), (std::vector<std::int32_t>{-1}));
    AnswerOk<Protobuf::DealFriApplyRet>("DealFriApplyReq");
    // The application goes once the refusal has been answered, not when it is sent.
    EXPECT_FALSE(friends.IsInApply(7));

    friends.RemoveFromBlackList(7, {});
    // Unblocking uses the same request as blocking, with isadd false.
    EXPECT_FALSE(PendingPayload<Protobuf::BlockActionReq>("BlockActionReq").isadd());
    AnswerOk<Protobuf::BlockActionRet>("BlockActionReq");
    EXPECT_FALSE(friends.IsInBlack(7));
}

TEST_F(FriendSDKControllerTest, ARefreshedBlackListRefusesPendingApplications) {
    LoggedInWith({Apply(7, 42, 7), Apply(8, 42, 8)}, {}, {});
    std::optional<bool> listed;
    friends.IsUserInBlockList(7, true, [&](bool in) { listed = in; });
    AnswerBlocks({7}, false);
    EXPECT_EQ(listed, true);
    // The answer names 7 as blocked while 7 has an open application, yet a plain question about
    // one user must not cause a refusal.
    EXPECT_TRUE(Deals().empty()) << "asking only reads";
    friends.GetBlackList({}, true);
    AnswerBlocks({7});
    // Refreshing the list does refuse, and for 7 alone: user 8 is not blocked, so that application
    // is left as it is.
    EXPECT_EQ(Deals(), (std::vector<std::int32_t>{-1}));
    // The earlier question reported no change. There is no "a" either, since the refusal has not
    // been answered yet.
    EXPECT_EQ(friends.changes, "b");
}

TEST_F(FriendSDKControllerTest, SearchesCheckTheKeyAndKeepTheFirstResults) {
    struct Case {
        const char* name;
        std::optional<std::string> key;
        bool sent;
    };
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty", "", false},
        {"blanks", " \t ", false},
        {"blanks around a number", "  1234 ", true},
    };
    LoggedInWith({}, {}, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::int32_t> error;
        friends.SearchUser(c.key, {}, std::nullopt, [&](const CError& e) { error = e.Code(); });
        EXPECT_EQ(HasPending("UserSearchReq"), c.sent);
        if (!c.sent) {
            EXPECT_EQ(error, CError::SearchKeyInvalid.Code());
            continue;
        }
        const auto req = PendingPayload<Protobuf::UserSearchReq>("UserSearchReq");
        // Blanks matter for the check but are not cut off: the key goes out as "  1234 ", just as
        // it was given.
        EXPECT_EQ(req.key(), *c.key);
        EXPECT_EQ(req.serverids_size(), 0);
        Protobuf::UserSearchRet ret;
        *ret.mutable_result() = Ok();
        Answer("UserSearchReq", "UserSearchRet", ret);
    }

    std::vector<std::int64_t> found;
    friends.SearchUser("user", [&](const std::vector<Protobuf::UserInfo>& users) {
        for (const auto& u : users) found.push_back(u.userid());
    }, std::vector<std::int64_t>{3, 4});
    const auto req = PendingPayload<Protobuf::UserSearchReq>("UserSearchReq");
    EXPECT_EQ(std::vector<std::int64_t>(req.serverids().begin(), req.serverids().end()), (std::vector<std::int64_t>{3, 4}));
    Protobuf::UserSearchRet ret;
    *ret.mutable_result() = Ok();
    // The server returns 15 users and the caller gets the first ten, in the server's order.
    for (std::int64_t id = 1; id <= 15; ++id) {
        auto* user = ret.add_users();
        user->set_userid(id);
        *user->mutable_userinfo() = Profile(id);
    }
    Answer("UserSearchReq", "UserSearchRet", ret);
    EXPECT_EQ(found, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(friends.LastSearchTime, clock.UnixMilliseconds());
}

TEST_F(FriendSDKControllerTest, RecallingAStrangerSearchesTheOwnServerFirst) {
    // The own server is needed for the search below, so the login uses a user with server id 3 and
    // the three login lists are answered by hand.
    auto user = User();
    user.set_serverid(3);
    LoggedIn(user);
    AnswerApplies({});
    AnswerBlocks({});
    AnswerFriends({});
    struct Case {
        const char* name;
        std::vector<std::int64_t> found;
        bool applies;
    };
    const Case cases[] = {{"found", {55}, true}, {"not found", {56}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::int32_t> error;
        friends.RecallFriend(55, "back", {}, false, [&](const CError& e) { error = e.Code(); });
        const auto req = PendingPayload<Protobuf::UserSearchReq>("UserSearchReq");
        // The user id is searched as text, limited to the caller's own server.
        EXPECT_EQ(req.key(), "55");
        EXPECT_EQ(std::vector<std::int64_t>(req.serverids().begin(), req.serverids().end()), std::vector<std::int64_t>{3});
        Protobuf::UserSearchRet ret;
        *ret.mutable_result() = Ok();
        // A result counts when its profile is the user asked for. Finding 56 in a search for 55
        // sends no application and ends in SearchUserNotExist.
        for (const auto id : c.found) *ret.add_users()->mutable_userinfo() = Profile(id);
        Answer("UserSearchReq", "UserSearchRet", ret);
        EXPECT_EQ(HasPending("SendFriApplyReq"), c.applies);
        if (c.applies) AnswerOk<Protobuf::SendFriApplyRet>("SendFriApplyReq");
        else EXPECT_EQ(error, CError::SearchUserNotExist.Code());
    }
    // Global recall applies at once.
    friends.RecallFriend(57, std::nullopt, {}, true);
    // With the global flag set, the application goes out without a search before it.
    EXPECT_EQ(PendingPayload<Protobuf::SendFriApplyReq>("SendFriApplyReq").toid(), 57);
}

TEST_F(FriendSDKControllerTest, FriendExtrasChangeOnlyForFriendsAndOnlyWithTheAnswer) {
    LoggedInWith({}, {}, {7});
    std::vector<bool> results;
    // User 8 is not a friend, and the next call has no extra to set. Both answer false at once
    // without a request.
    friends.SetFriendExtra(8, "x", [&](bool ok) { results.push_back(ok); });
    friends.SetFriendExtra(7, std::nullopt, [&](bool ok) { results.push_back(ok); });
    EXPECT_FALSE(HasPending("SetFriendExtraReq"));
    friends.SetFriendExtra(7, "x", [&](bool ok) { results.push_back(ok); });
    // The old value stays visible while the request is open, so a failed request would have
    // nothing to undo.
    EXPECT_EQ(friends.TryGetFriend(7)->GameExtra(), "");
    AnswerOk<Protobuf::SetFriendExtraRet>("SetFriendExtraReq");
    EXPECT_EQ(friends.TryGetFriend(7)->GameExtra(), "x");
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    // Recalling a friend sets the extra.
    friends.RecallFriend(7, "y", {});
    EXPECT_EQ(PendingPayload<Protobuf::SetFriendExtraReq>("SetFriendExtraReq").gameextra(), "y");
}

TEST_F(FriendSDKControllerTest, OnlineMeansSeenWithinElevenMinutes) {
    LoggedInWith({}, {}, {});
    // Read once and used for all the cases. The checks around the limit differ by one millisecond,
    // so the clock must stand still during the loop.
    const auto now = clock.UnixMilliseconds();
    struct Case {
        std::int64_t time;
        bool online;
    };
    // The limit itself is excluded: an age of 659,999 ms is online and 660,000 ms is not. Zero and
    // negative times count as never seen.
    const Case cases[] = {{0, false}, {-5, false}, {now, true}, {now - 10 * 60'000, true},
                          {now - 11 * 60'000 + 1, true}, {now - 11 * 60'000, false}};
    for (const auto& c : cases) EXPECT_EQ(friends.isOnline(c.time), c.online) << c.time;
}

TEST_F(FriendSDKControllerTest, OnlyTheTwoFriendsPushesAreTheFriendsClients) {
    LoggedInWith({}, {}, {});
    Api::IFriendApi& api = friends;
    // The return value says whether the friends client claims the message type, not whether the
    // message had an effect. An answer type such as FriendListRet is no push and is turned down.
    EXPECT_FALSE(api.HandlePush(Protobuf::NewMessagePush()));
    EXPECT_FALSE(api.HandlePush(Protobuf::FriendListRet()));
    EXPECT_TRUE(api.HandlePush(Protobuf::FriendPush()));
    EXPECT_TRUE(api.HandlePush(Protobuf::FriApply()));
    // The two claimed pushes were empty, without a profile or a receiver, so they are taken and
    // then ignored.
    EXPECT_EQ(friends.changes, "");
}

TEST_F(FriendSDKControllerTest, DeletingRemovesTheFriendWithTheAnswer) {
    LoggedInWith({}, {}, {7, 8});
    bool deleted = false;
    friends.DeleteFriend(7, [&](bool ok) { deleted = ok; });
    EXPECT_EQ(PendingPayload<Protobuf::DeleteFriendReq>("DeleteFriendReq").friendid(), 7);
    // The friend stays listed until the server confirms the deletion.
    EXPECT_TRUE(friends.IsMyFriend(7));
    AnswerOk<Protobuf::DeleteFriendRet>("DeleteFriendReq");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Ids(friends.FriendList), std::vector<std::int64_t>{8});
    EXPECT_EQ(friends.GetCurrentFriendCount(), 1);
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
