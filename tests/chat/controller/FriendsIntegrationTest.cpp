/*
 * Plays one story of applying, approving, blocking, refusing and deleting between three chat cores
 * that share a server over real sockets, and checks the users concerned after each step. It all
 * runs on the test's own thread: PumpUntil runs a frame, updates the cores and reads the server's
 * events until a condition holds or fifteen seconds have passed. A user is started once the
 * previous one's lists are loaded, and later steps rely on relations that earlier ones left on the
 * server, so the order matters.
 */
#include "chat/controller/FriendsFixture.h"
#include "chat/net/ChatWebSocket.h"
#include "chat/net/TransportFixture.h"
#include "support/chat/ChatServer.h"
#include "support/chat/TestChatApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace Lumenbay::Chat::Controller {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ChatServer;
using Chat::Testing::TestFriends;
using Models::DealApply;

// Three users on real sockets against the Python chat peer, which keeps the
// relations and pushes them to the users' connections.
class FriendsIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    struct User {
        // Outlives the core, which holds it.
        TestFriends friends;
        std::unique_ptr<Chat::Testing::TestChatApi> api;
    };

    // Sets the settings and the friends controller before Init, and calls Connect last. It does
    // not wait for the connection, so callers follow it with PumpUntil on Loaded.
    void Start(User& user, std::int64_t id) {
        user.api = std::make_unique<Chat::Testing::TestChatApi>(
            [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
                return std::make_shared<Net::ChatWebSocket>(url, headers);
            });
        user.api->settings =
            Setting::SettingInfo(7, 3, server.Url(), std::nullopt, std::nullopt, false, "s3cr3t-value", "2.1.0");
        user.api->friendApi = &user.friends;
        user.api->Init();
        Protobuf::UserInfo info;
        info.set_userid(id);
        info.set_username("user" + std::to_string(id));
        user.api->Connect(info);
    }
    void PumpUntil(const std::function<bool()>& done, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!done()) {
            // The connection counts help to tell a lost or repeated connection from an answer that
            // is merely slow.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "timed out waiting for " << what << " (connections opened " << server.Of("open").size()
                << ", closed " << server.Of("closed").size() << ")";
            Engine::RunFrame();
            // A step by one user ends in pushes to another, so all cores are updated in each
            // round. Users not started yet have no core and are passed over.
            for (auto* user : {&a, &b, &c})
                if (user->api) user->api->Update();
            // Takes in the peer's new events, from which RefusalsFrom does its counting.
            server.ReadAvailable(2ms);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Refusals the peer received from user `id`, on any of its connections:
    // a user that reconnected sends on a new one.
    int RefusalsFrom(std::int64_t id) const {
        std::set<int> conns;
        for (const auto& open : server.Of("open"))
            if (open.value("role", "") == std::to_string(id)) conns.insert(open["conn"].get<int>());
        int count = 0;
        // A frame adds one if it came over a connection of this user and its status is -1. A frame
        // without a status reads as 0 and adds nothing.
        for (const auto& frame : server.Frames("DealFriApplyReq"))
            count += conns.count(frame["conn"].get<int>()) != 0 && frame["payload"].value("status", 0) == -1;
        return count;
    }
    // A list counts as loaded once its change hook has run, even if it turned out empty. The order
    // does not matter: "bfa" passes as well as "abf".
    static bool Loaded(const TestFriends& friends) {
        return friends.changes.find('a') != std::string::npos && friends.changes.find('b') != std::string::npos &&
               friends.changes.find('f') != std::string::npos;
    }

    ChatServer server;
    User a, b, c;
};

TEST_F(FriendsIntegrationThreads, ApplyApproveBlockAndDeleteReachBothSides) {
    Start(a, 1);
    PumpUntil([&] { return Loaded(a.friends); }, "A's lists");
    Start(b, 2);
    PumpUntil([&] { return Loaded(b.friends); }, "B's lists");
    Start(c, 3);
    PumpUntil([&] { return Loaded(c.friends); }, "C's lists");

    // A applies to B.
    bool applied = false;
    a.friends.AddFriend(2, [&](bool ok) { applied = ok; }, "from-a");
    // A's answer and B's push travel on different connections and may arrive in either order, so
    // both are waited for.
    PumpUntil([&] { return applied && b.friends.IsInApply(1); }, "B's application list");
    EXPECT_TRUE(a.friends.IsWaiting(2));
    ASSERT_EQ(b.friends.ApplyList.size(), 1u);
    ASSERT_TRUE(b.friends.ApplyList[0].User);
    EXPECT_EQ(b.friends.ApplyList[0].User->username(), "user1");
    EXPECT_EQ(b.friends.ApplyList[0].GameExtra, "from-a");

    // B approves; both sides hear of it.
    bool approved = false;
    b.friends.DealFriendApply(1, DealApply::Approve, [&](bool ok) { approved = ok; });
    PumpUntil([&] { return approved && a.friends.IsMyFriend(2) && b.friends.IsMyFriend(1); }, "the friendship");
    EXPECT_EQ(b.friends.GetCurrentFriendCount(), 1) << "the approval and the push list A once";
    EXPECT_FALSE(a.friends.IsWaiting(2));
    EXPECT_FALSE(b.friends.IsInApply(1));
    std::vector<std::int64_t> listed;
    // The list may come on a later frame, so `listed` starts empty and its filling is the sign
    // that the answer is there.
    a.friends.GetFriends([&](const std::vector<Models::CFriend>& list) {
        for (const auto& f : list) listed.push_back(f.ID());
    }, true);
    PumpUntil([&] { return !listed.empty(); }, "A's refreshed friends");
    EXPECT_EQ(listed, std::vector<std::int64_t>{2});

    // A blocks C; C's next application to A is refused without A's word.
    bool blocked = false;
    a.friends.AddToBlackList(3, [&](bool ok) { blocked = ok; });
    PumpUntil([&] { return blocked; }, "the block");
    EXPECT_TRUE(a.friends.IsInBlack(3));
    // No callback is given; the step is followed through the refusal that the peer receives from
    // A.
    c.friends.AddFriend(1, {});
    PumpUntil([&] { return RefusalsFrom(1) == 1; }, "A's automatic refusal");
    EXPECT_FALSE(a.friends.IsInApply(3));
    // An optional keeps "no answer yet" apart from an answer with no applications, which is the
    // result expected here. A plain count starting at zero could not tell them apart.
    std::optional<std::size_t> pending;
    c.friends.GetFriendApplyList([&](const std::vector<Models::CApply>& sent) { pending = sent.size(); }, true, {},
                                 true);
    PumpUntil([&] { return pending.has_value(); }, "C's sent applications");
    EXPECT_EQ(pending, 0u) << "the refusal settled it";

    // B deletes A; both lose the other.
    bool deleted = false;
    b.friends.DeleteFriend(1, [&](bool ok) { deleted = ok; });
    PumpUntil([&] { return deleted && !a.friends.IsMyFriend(2) && !b.friends.IsMyFriend(1); }, "the deletion");
    // B was the one friend A had made, so the count has to fall back to zero.
    EXPECT_EQ(a.friends.GetCurrentFriendCount(), 0);
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
