/*
 * Runs chat controllers over real sockets against a live server and checks what each player ends
 * up with, including after a server restart. Two fixtures build the controllers, log them in as
 * different users and pump frames, controller updates and server output together until a condition
 * holds. Each test drives one controller through its public calls, then compares the other
 * controllers' state and the frames the server received. Controllers share one global event
 * manager, so one event log hears the refreshes of them all. The manual clock moves only by the
 * step a wait passes in, so waits that need a reconnect or a delayed update give a non-zero step.
 */
#include "chat/controller/FriendsFixture.h"
#include "chat/net/ChatWebSocket.h"
#include "chat/net/TransportFixture.h"
#include "support/chat/ChatServer.h"
#include "support/chat/TestChatController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Controller {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ChatServer;
using Chat::Testing::TestChatController;
using Models::ChannelType;

// A controller on a real socket to the peer, connecting as user `uid`.
std::unique_ptr<TestChatController> Connected(const ChatServer& server, std::int64_t uid,
                                              Api::IFriendApi* friends = nullptr) {
    // The controller makes its sockets through this function, so a reconnect can ask for a fresh
    // one with the current URL and headers.
    auto client = std::make_unique<TestChatController>(
        [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
            return std::make_shared<Net::ChatWebSocket>(url, headers);
        });
    client->settings =
        Setting::SettingInfo(7, 3, server.Url(), std::nullopt, std::nullopt, false, "s3cr3t-value", "2.1.0");
    // A bare pointer, set before Init and Connect. The caller owns the object and must keep it
    // alive as long as the controller; the default of null leaves the controller without a friends
    // client.
    client->friendApi = friends;
    client->Init();
    Protobuf::UserInfo user;
    user.set_userid(uid);
    user.set_username("user" + std::to_string(uid));
    client->Connect(user);
    return client;
}

// Records the profiles the controller accepted, while it lives.
struct AcceptedProfiles {
    // The delegate is bound to this object's address, so the destructor must unregister the same
    // pair; otherwise the event manager would call into a dead object.
    AcceptedProfiles() {
        Common::Event::EventManager::RegisterEvent<Common::Event::UpdateUserEvent>(
            Framework::MakeDelegate<&AcceptedProfiles::On>(this));
    }
    ~AcceptedProfiles() {
        Common::Event::EventManager::UnRegisterEvent<Common::Event::UpdateUserEvent>(
            Framework::MakeDelegate<&AcceptedProfiles::On>(this));
    }
    // A copy would have an address that was never registered, and its destructor would unregister
    // a delegate that is not there.
    AcceptedProfiles(const AcceptedProfiles&) = delete;
    AcceptedProfiles& operator=(const AcceptedProfiles&) = delete;
    // Stores a copy of the profile, so a test can look at it after the event itself is gone.
    void On(const Common::Event::UpdateUserEvent& e) { profiles.push_back(*e.UserInfo()); }

    std::vector<Protobuf::UserInfo> profiles;
};

// Two controllers over real sockets against the Python chat peer: A (42)
// writes, B (43) reads. Frames on the manual clock, I/O in real time.
class ControllerIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    // The base fixture goes first. The event log is made last, so it records from the moment both
    // controllers exist.
    void SetUp() override {
        ChatFrameFixture::SetUp();
        a = Make(42);
        b = Make(43);
        events = std::make_unique<Chat::Testing::ChatEventLog>();
    }
    // Undoes SetUp in reverse spirit: the log and both controllers go while the event manager
    // still holds its registrations, then the manager is cleared, and the base fixture is taken
    // down last.
    void TearDown() override {
        events.reset();
        a.reset();
        b.reset();
        Common::Event::EventManager::Clear();
        ChatFrameFixture::TearDown();
    }
    std::unique_ptr<TestChatController> Make(std::int64_t uid) { return Connected(server, uid); }
    // The pump drives A itself; B is updated and the server's output read inside the condition, so
    // both advance before each check. With the default step of 0 ms the manual clock stands still,
    // which keeps delayed work from coming due during ordinary waits.
    void PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds step = 0ms) {
        ASSERT_TRUE(Chat::Testing::PumpChatUntil(
            *a,
            [&] {
                b->Update();
                server.ReadAvailable(2ms);
                return done();
            },
            15s, [&] { clock.Advance(step); }))
            << "timed out";
    }
    // One pass of frames and updates without a condition, handed to the server's restart command
    // so the two controllers can go on running beside it.
    std::function<void()> Pumper() {
        return [this] {
            Engine::RunFrame();
            a->Update();
            b->Update();
        };
    }
    // Login alone is not enough: sending to the world needs the channel joined too. Channel type 1
    // goes with the world id here, as type 2 does with the alliance id.
    bool InWorld(TestChatController& c) { return c.IsLogin() && c.IsInChannel(1, c.WorldChannelId()); }
    // Counts entries for A's world channel from either controller, since both report into the same
    // log. One message shown on both sides therefore adds 2.
    std::size_t WorldRefreshes() {
        return std::count_if(events->refreshes.begin(), events->refreshes.end(),
                             [&](const auto& r) { return r.key.ChannelId() == a->WorldChannelId(); });
    }
    // Returns once the server has answered. The optional tells "no answer yet" from "answered
    // false", so a refused send ends the wait and then fails the check.
    void SendWorld(const std::string& text) {
        std::optional<bool> sent;
        a->ReqSendChatMsgToWorld(text, 1, [&](bool ok) { sent = ok; }, {});
        PumpUntil([&] { return sent.has_value(); });
        EXPECT_TRUE(*sent) << text;
    }
    // Keeps the order of the list, so comparing two results checks the order of the messages as
    // well as their number.
    static std::vector<std::int64_t> Ids(const Models::CMessageList& list) {
        std::vector<std::int64_t> ids;
        for (const auto& m : list) ids.push_back(m->MessageID());
        return ids;
    }

    ChatServer server;
    std::unique_ptr<TestChatController> a, b;
    std::unique_ptr<Chat::Testing::ChatEventLog> events;
};

TEST_F(ControllerIntegrationThreads, MessagesOfOneRaiseTheOthersCountersAndSurviveARestart) {
    // Both must be in the channel before A writes, or B could miss the live message and its
    // counters.
    PumpUntil([&] { return InWorld(*a) && InWorld(*b); });
    const std::string world = a->WorldChannelId();

    // World: B counts A's message as unread; both sides refresh.
    const auto before = WorldRefreshes();
    SendWorld("hello world");
    PumpUntil([&] { return b->IsChannelRed(ChannelType::WorldChat); });
    // Exactly two: one refresh for the writer and one for the reader. A third would mean that one
    // side handled the message twice.
    EXPECT_EQ(WorldRefreshes(), before + 2);
    ASSERT_EQ(b->GetChatData(ChannelType::WorldChat).size(), 1u);
    EXPECT_EQ(b->GetChatData(ChannelType::WorldChat)[0]->Content(), "hello world");
    // The writer's own message must not count as unread for the writer.
    EXPECT_FALSE(a->IsChannelRed(ChannelType::WorldChat));

    // Private: B joins the conversation it did not know, and its session.
    std::optional<bool> sent;
    a->ReqSendChatMsgToPrivate(43, "psst", 1, [&](bool ok) { sent = ok; }, {});
    // The count is asked for by A's user id, not by a channel id; the controller finds the private
    // channel from it. The next wait checks the flag for private chat as a whole.
    PumpUntil([&] { return sent && b->GetChannelRedCount(ChannelType::PrivateChat, std::int64_t{42}) == 1; });
    PumpUntil([&] { return b->IsChannelRed(ChannelType::PrivateChat); });
    EXPECT_EQ(b->GetChatData(ChannelType::PrivateChat, std::int64_t{42}).back()->Content(), "psst");
    EXPECT_TRUE(b->HasCurrentPrivateSession(b->ConvertUidToChannelId(42)));

    // Clearing sends one read mark; once it is stored, clearing sends none.
    b->ClearChannelUnread(ChannelType::WorldChat, world);
    // Checked without pumping in between: the counter drops locally at once and does not wait for
    // the server.
    EXPECT_FALSE(b->IsChannelRed(ChannelType::WorldChat));
    // The stored mark is what keeps the second clear quiet, so the test has to see it arrive
    // before clearing again.
    PumpUntil([&] { return b->GetChannelReadMark(world).has_value(); });
    b->ClearChannelUnread(ChannelType::WorldChat, world);
    const auto marks = server.Frames("SetChannelReadMarkReq");
    ASSERT_EQ(marks.size(), 1u);
    // The mark is the id of the newest message B holds, written as a decimal string under the
    // channel's id.
    EXPECT_EQ(marks[0]["payload"]["channelReadMarkMap"][world],
              std::to_string(b->GetChatData(ChannelType::WorldChat).back()->MessageID()));

    // A restart in the middle of A's traffic.
    SendWorld("before the restart");
    // Taken before the restart, so that only history requests made afterwards count towards the
    // wait below.
    const auto pages = server.Frames("HistoryMsgReq").size();
    server.Command({{"cmd", "restart"}}, Pumper());
    // Sent while the server has just gone through its restart, with the outcome ignored. The later
    // checks leave no room for this text: three messages are expected, "hello world", "before the
    // restart" and "after the restart".
    a->ReqSendChatMsgToWorld("lost while away", 1, [](bool) {}, {});
    // Both come back after the reconnect delay, and load the history again.
    PumpUntil([&] { return server.Of("open").size() >= 4; }, 20ms);
    // At least one new history request for each of the two controllers. Being back in the world
    // channel is checked as well, because an open socket does not yet mean a finished login.
    PumpUntil([&] { return server.Frames("HistoryMsgReq").size() >= pages + 2 && InWorld(*a) && InWorld(*b); }, 20ms);
    SendWorld("after the restart");
    PumpUntil([&] { return b->GetChatData(ChannelType::WorldChat).size() >= 3; });

    const auto ids = Ids(b->GetChatData(ChannelType::WorldChat));
    EXPECT_EQ(ids.size(), 3u);
    // is_sorted accepts equal neighbours, so adjacent_find rules out duplicates: 5, 5, 6 passes
    // the first check and fails the second. Together they demand strictly rising ids, which a
    // history page merged twice would break.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_EQ(ids, Ids(a->GetChatData(ChannelType::WorldChat)));
    // The message store is compared with the list the controller shows, so a duplicate hidden by
    // only one of them is still found.
    const auto stored = b->MessageData()->GetHistoryChatMessageList(world);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Ids(*stored), ids);
    EXPECT_EQ(b->GetChatData(ChannelType::WorldChat).back()->Content(), "after the restart");
    // B has reported nothing, so its full allowance of 3 stands after the reconnect.
    EXPECT_EQ(b->ReportRemainingTimes(), 3);
}

TEST_F(ControllerIntegrationThreads, JoiningAnAllianceSendsTheProfileFirst) {
    PumpUntil([&] { return InWorld(*a); });
    // Registered after A is in the world channel, so the profile accepted by the join is the
    // single entry expected below.
    AcceptedProfiles accepted;
    // Works on a copy: the alliance id must reach the controller through JoinAlliance and not by a
    // change to its own user.
    auto user = *a->UserInfo();
    user.set_allianceid("88");
    std::optional<bool> joined;
    a->JoinAlliance(user, [&](bool ok) { joined = ok; });
    PumpUntil([&] { return joined.has_value(); });
    EXPECT_TRUE(*joined);
    ASSERT_EQ(accepted.profiles.size(), 1u);
    EXPECT_EQ(accepted.profiles[0].allianceid(), "88");
    EXPECT_TRUE(a->IsInChannel(2, a->AllianceChannelId()));

    std::vector<std::string> order;
    // Keeps only the two kinds of request whose order matters and drops everything else, such as
    // history loads, so that the last two entries show the join's sequence.
    for (const auto& frame : server.Frames()) {
        const std::string name = frame.value("msgId", "");
        if (name == "UpdateUserInfoReq" || name == "JoinChannelReq") order.push_back(name);
    }
    ASSERT_GE(order.size(), 3u);  // the login's join comes first
    // Read from the end because the login has put its own join in front: the profile must be the
    // last but one request and the channel join the last.
    EXPECT_EQ(order[order.size() - 2], "UpdateUserInfoReq");
    EXPECT_EQ(order.back(), "JoinChannelReq");
}

// The timer thread, not the test, fires the delayed update; the send then
// comes through the main-thread dispatcher on a frame.
TEST_F(ControllerIntegrationThreads, ADelayedProfileUpdateGoesOutFromTheTimerThread) {
    PumpUntil([&] { return InWorld(*a); });
    AcceptedProfiles accepted;
    auto user = *a->UserInfo();
    std::optional<std::string> answered;
    // The flag false asks for a delayed update. The second call takes the place of the first, so
    // one request goes out and the shared callback is expected to report "second".
    for (const auto& name : {"first", "second"}) {
        user.set_username(name);
        a->UpdateUserInfo(user, false, [&](const Protobuf::UserInfo& u) { answered = u.username(); });
    }
    const auto start = clock.MonotonicNanoseconds();
    // Stops at the first check at or past 1.9 s, just short of the two-second delay, to show that
    // nothing has been sent or answered by then.
    PumpUntil([&] { return clock.MonotonicNanoseconds() - start >= 1'900'000'000; }, 100ms);
    EXPECT_TRUE(server.Frames("UpdateUserInfoReq").empty());
    EXPECT_FALSE(answered);
    // Goes on in finer steps across the two-second mark. The timer thread and the server answer in
    // real time, so the clock may run some steps further; that is why the next check is a lower
    // bound.
    PumpUntil([&] { return answered.has_value(); }, 20ms);
    EXPECT_GE(clock.MonotonicNanoseconds() - start, 2'000'000'000);
    EXPECT_EQ(*answered, "second");
    ASSERT_EQ(accepted.profiles.size(), 1u);
    EXPECT_EQ(accepted.profiles[0].username(), "second");
    EXPECT_EQ(a->UserInfo()->username(), "second");
    const auto sent = server.Frames("UpdateUserInfoReq");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["payload"]["userInfo"]["userName"], "second");
}

// A record to share in a message. JsonMembers binds each field to its JSON key, and the same list
// serves to write the record and to read it back.
struct Castle {
    std::int32_t level = 0;
    std::string name;
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("level", &Castle::level), Member("name", &Castle::name)};
    }
};

// Three players against the Python chat peer, A (42) friends with B (43)
// and C (44), all in alliance "88". Frames on the manual clock, I/O in real
// time, every wait bounded.
class ChatPlayersIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    static constexpr std::int64_t A = 42, B = 43, C = 44;

    struct Player {
        // Outlives the controller, which holds it.
        Chat::Testing::TestFriends friends;
        // Declared after friends on purpose: members are destroyed in reverse order, so the
        // controller goes before the friends client it points to.
        std::unique_ptr<TestChatController> chat;
    };

    void SetUp() override {
        ChatFrameFixture::SetUp();
        // The friendships are in place before any controller connects, so a friends list loaded at
        // any later point already has them.
        server.Command({{"cmd", "befriend"}, {"pairs", {{A, B}, {A, C}}}});
        // Indexing creates the player. The address of its friends member stays valid while more
        // players are added, because a std::map does not move its elements; a vector could.
        for (const auto uid : {A, B, C}) players[uid].chat = Connected(server, uid, &players[uid].friends);
        events = std::make_unique<Chat::Testing::ChatEventLog>();
    }
    void TearDown() override {
        events.reset();
        players.clear();
        Common::Event::EventManager::Clear();
        ChatFrameFixture::TearDown();
    }

    // at() throws for an unknown id, where operator[] of the map would add a player with a null
    // controller.
    TestChatController& operator[](std::int64_t uid) { return *players.at(uid).chat; }

    // Two clocks are at work: the 20 s limit is real time, while step moves the manual clock on
    // each pass. The condition is checked first, so one that already holds runs no frame at all.
    void PumpUntil(const std::function<bool()>& done, const char* what, std::chrono::milliseconds step = 0ms) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out waiting for " << what;
            clock.Advance(step);
            Engine::RunFrame();
            for (auto& [uid, player] : players) player.chat->Update();
            server.ReadAvailable(2ms);
        }
    }
    bool Ready(TestChatController& c) {
        return c.IsLogin() && c.IsInChannel(1, c.WorldChannelId()) && c.IsInChannel(2, c.AllianceChannelId());
    }
    // Waits for the send's answer; the send must succeed.
    void Sent(const std::function<void(Api::Success<bool>, Api::Error)>& send, const char* what) {
        // Success and error arrive through separate callbacks, and either one ends the wait. A
        // refused send thus fails at once with its code instead of running into the time limit.
        std::optional<bool> sent;
        std::optional<std::int32_t> failed;
        send([&](bool ok) { sent = ok; }, [&](const Models::CError& e) { failed = e.Code(); });
        PumpUntil([&] { return sent || failed; }, what);
        // Comparing the optional with true fails both for a false answer and for no answer.
        EXPECT_EQ(sent, true) << what;
        EXPECT_FALSE(failed) << what << ": " << failed.value_or(0);
    }
    static std::vector<std::int64_t> Ids(const Models::CMessageList& list) {
        std::vector<std::int64_t> ids;
        for (const auto& m : list) ids.push_back(m->MessageID());
        return ids;
    }
    Models::CMessageList Private(std::int64_t who, std::int64_t with) {
        return (*this)[who].GetChatData(ChannelType::PrivateChat, with);
    }

    // What a player sees: the messages of each channel and its counters.
    std::map<std::string, std::vector<std::int64_t>> View(std::int64_t uid) {
        // Every value, counters and flags included, becomes a list of numbers. One map type then
        // holds all a player sees, and a single comparison before and after the restart covers it.
        auto& c = (*this)[uid];
        std::map<std::string, std::vector<std::int64_t>> view;
        view["world"] = Ids(c.GetChatData(ChannelType::WorldChat));
        view["alliance"] = Ids(c.GetChatData(ChannelType::AllianceChat));
        // Flags become 0 or 1, in the order world, alliance, private.
        view["red"] = {c.IsChannelRed(ChannelType::WorldChat), c.IsChannelRed(ChannelType::AllianceChat),
                       c.IsChannelRed(ChannelType::PrivateChat)};
        view["at me"] = {c.GetChannelAtMeCnt(c.WorldChannelId())};
        view["red packets"] = {c.HasUnreadRedPacket({c.AllianceChannelId()})};
        for (const auto other : {A, B, C}) {
            // There is no private conversation of a player with itself. For the others an entry is
            // made even when the list is empty, so unexpected messages show up as a difference.
            if (other == uid) continue;
            const auto name = "private " + std::to_string(other);
            view[name] = Ids(Private(uid, other));
            view[name + " unread"] = {c.GetChannelRedCount(ChannelType::PrivateChat, other)};
        }
        return view;
    }
    std::size_t HistoryRefreshes() const {
        return std::count_if(events->refreshes.begin(), events->refreshes.end(),
                             [](const auto& r) { return r.isHistory; });
    }

    ChatServer server;
    std::map<std::int64_t, Player> players;
    std::unique_ptr<Chat::Testing::ChatEventLog> events;
};

TEST_F(ChatPlayersIntegrationThreads, WorldPrivateSharesAndRedPacketsReachTheRightPlayersAndSurviveARestart) {
    auto& a = (*this)[A];
    auto& b = (*this)[B];
    auto& c = (*this)[C];
    // Only the logins can be awaited here; the alliance channel is joined in the next step, so
    // Ready would not come true yet.
    PumpUntil([&] { return a.IsLogin() && b.IsLogin() && c.IsLogin(); }, "the logins");
    for (const auto uid : {A, B, C}) {
        auto user = *(*this)[uid].UserInfo();
        user.set_allianceid("88");
        Sent([&](auto ok, auto) { (*this)[uid].JoinAlliance(user, ok); }, "joining the alliance");
    }
    PumpUntil([&] { return Ready(a) && Ready(b) && Ready(c); }, "world and alliance channels");
    const std::string alliance = a.AllianceChannelId();
    EXPECT_EQ(b.AllianceChannelId(), alliance);

    // World: everybody but the writer counts it; C is mentioned.
    Protobuf::UserInfo userC;
    userC.set_userid(C);
    userC.set_username("user44");
    // Only C is in the mention list, so C alone should get an "at me" count although B receives
    // the same text.
    Sent([&](auto ok, auto err) { a.SendAtMsg(ChannelType::WorldChat, "hello @user44", {userC}, ok, err); }, "world");
    PumpUntil(
        [&] {
            return b.GetChatData(ChannelType::WorldChat).size() == 1 &&
                   c.GetChatData(ChannelType::WorldChat).size() == 1;
        },
        "the world message");

    // Private: only B.
    Sent([&](auto ok, auto err) { a.SendChatMsg(ChannelType::PrivateChat, "psst", 0, ok, err, B); }, "private");
    PumpUntil([&] { return Private(B, A).size() == 1; }, "the private message");

    // A record shared with every friend: one batch request, one session per friend.
    using Share = ChatShareInfo<Castle>;
    Sent(
        [&](auto ok, auto err) {
            // For a private share the text "friends" does not choose the receivers: they come from
            // A's friends list. It only has to be non-empty.
            a.SendShareMsg(
                std::optional<Share>(std::in_place, 7, ChannelType::PrivateChat, "friends", Castle{3, "keep"}), ok,
                err);
        },
        "the share");
    // B already has "psst", so the share is its second private message and C's first.
    PumpUntil([&] { return Private(B, A).size() == 2 && Private(C, A).size() == 1; }, "the shared record");
    const auto batches = server.Frames("BatchSendMessageReq");
    ASSERT_EQ(batches.size(), 1u);
    std::set<std::string> receivers;
    // The ids travel as JSON strings, hence the set of strings; it also makes the check
    // independent of the order of the receivers.
    for (const auto& r : batches[0]["payload"]["receiveList"]) receivers.insert(r["receiverId"].get<std::string>());
    EXPECT_EQ(receivers, (std::set<std::string>{"43", "44"}));
    EXPECT_EQ(server.Frames("SendMessageReq").size(), 2u);  // the world and the private message
    for (const auto& received : {Private(B, A).back(), Private(C, A).back()}) {
        const auto record = ChatSDKController::ConvertShareInfoFromMessage<Castle>(*received);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->level, 3);
        EXPECT_EQ(record->name, "keep");
        EXPECT_EQ(received->GameType(), 7);
    }
    std::optional<std::vector<std::int64_t>> sessions;
    a.GetPrivateSessions([&](const std::vector<Models::CPrivateSession>& list) {
        // The list is created before it is filled, so an empty answer still ends the wait and then
        // fails on its contents. A session without a user becomes 0, which matches nobody.
        sessions.emplace();
        for (const auto& s : list) sessions->push_back(s.UserInfo ? s.UserInfo->userid() : 0);
    });
    PumpUntil([&] { return sessions.has_value(); }, "A's sessions");
    std::sort(sessions->begin(), sessions->end());
    EXPECT_EQ(*sessions, (std::vector<std::int64_t>{B, C}));

    // A red packet in the alliance, then A's notice that B took one: C never sees the notice.
    const Models::ChannelKey allianceKey(ChannelType::AllianceChat, alliance);
    Sent(
        [&](auto ok, auto err) {
            a.SendRedPacketMessage(allianceKey, RedPacketData{5, A, 2, "luck", "gold", "coin"}, ok, err);
        },
        "the red packet");
    // The notice carries packet id 5, the same as the packet above, which ties the two together.
    Sent([&](auto ok, auto err) { a.SendRedPacketNotify(5, B, allianceKey, ok, err); }, "the notice");
    PumpUntil(
        [&] {
            // C's store is awaited, not its visible list. The notice does arrive at C and is
            // stored there, so only then does a visible list of one message prove that it is held
            // back from display.
            const auto stored = c.MessageData()->GetHistoryChatMessageList(alliance);
            return b.GetChatData(ChannelType::AllianceChat).size() == 2 && stored && stored->size() == 2;
        },
        "the notice");
    ASSERT_EQ(c.GetChatData(ChannelType::AllianceChat).size(), 1u);
    EXPECT_TRUE(ChatSDKController::IsRedPacketMessage(c.GetChatData(ChannelType::AllianceChat)[0]));
    const auto notice = b.GetChatData(ChannelType::AllianceChat).back();
    ASSERT_TRUE(notice->RedPacketSysNotify());
    EXPECT_EQ(notice->RedPacketSysNotify()->ToId, B);
    // A sees both its packet and the notice, so the notice is shown to the two users it names and
    // hidden from the third.
    EXPECT_EQ(a.GetChatData(ChannelType::AllianceChat).size(), 2u);

    // C reports A's world message; the peer counts down from 3.
    std::optional<Protobuf::UserInfo> known;
    // A missing profile is turned into an empty one, so that the wait ends on any answer. The
    // profile is loaded first because the report below must carry A's user name.
    c.GetSenderInfo(A, [&](const std::optional<Protobuf::UserInfo>& u) { known = u.value_or(Protobuf::UserInfo()); });
    PumpUntil([&] { return known.has_value(); }, "A's profile");
    EXPECT_EQ(c.ReportRemainingTimes(), 3);
    Sent([&](auto ok, auto err) { c.Report(*c.GetChatData(ChannelType::WorldChat)[0], {1}, "en", ok, err); },
         "the report");
    EXPECT_EQ(c.ReportRemainingTimes(), 2);
    const auto report = server.Frames("MessageReportReq").at(0)["payload"];
    EXPECT_EQ(report["userName"], "user42");
    EXPECT_EQ(report["channelId"], a.WorldChannelId());
    // Makes the server refuse the next report. The refusal must reach the error callback with its
    // code and set the remaining count to 0, not merely lower it from 2 to 1.
    server.Command({{"cmd", "refuse"}, {"msgId", "MessageReportReq"}, {"code", -901}});
    std::optional<std::int32_t> refused;
    c.Report(*c.GetChatData(ChannelType::WorldChat)[0], {2}, "", {},
             [&](const Models::CError& e) { refused = e.Code(); });
    PumpUntil([&] { return refused.has_value(); }, "the refused report");
    EXPECT_EQ(*refused, -901);
    EXPECT_EQ(c.ReportRemainingTimes(), 0);

    // B reads the world; the peer keeps the mark.
    b.ClearChannelUnread(ChannelType::WorldChat, b.WorldChannelId());
    // The server must hold the mark before the restart, because B's world counter is expected to
    // stay at 0 after the history is loaded again.
    PumpUntil([&] { return server.Frames("SetChannelReadMarkReq").size() == 1; }, "B's read mark");

    // The server gives out the message ids, so the expected state is built from ids seen here
    // rather than from constants.
    const auto world = Ids(a.GetChatData(ChannelType::WorldChat));
    const auto packet = a.GetChatData(ChannelType::AllianceChat)[0]->MessageID();
    const auto noticeId = notice->MessageID();
    const auto shareB = Private(B, A).back()->MessageID(), shareC = Private(C, A).back()->MessageID();
    const auto psst = Private(B, A)[0]->MessageID();
    using V = std::vector<std::int64_t>;
    // The writer A has nothing unread. B has read the world but not the rest: flags 0, 1, 1, with
    // 2 private messages from "psst" and the share. C has read nothing, was mentioned once and
    // lacks the notice, so its alliance list holds the packet alone.
    const std::map<std::int64_t, std::map<std::string, V>> expected = {
        {A,
         {{"world", world},
          {"alliance", {packet, noticeId}},
          {"red", {0, 0, 0}},
          {"at me", {0}},
          {"red packets", {0}},
          {"private 43", {psst, shareB}},
          {"private 43 unread", {0}},
          {"private 44", {shareC}},
          {"private 44 unread", {0}}}},
        {B,
         {{"world", world},
          {"alliance", {packet, noticeId}},
          {"red", {0, 1, 1}},
          {"at me", {0}},
          {"red packets", {1}},
          {"private 42", {psst, shareB}},
          {"private 42 unread", {2}},
          {"private 44", {}},
          {"private 44 unread", {0}}}},
        {C,
         {{"world", world},
          {"alliance", {packet}},
          {"red", {1, 1, 1}},
          {"at me", {1}},
          {"red packets", {1}},
          {"private 42", {shareC}},
          {"private 42 unread", {1}},
          {"private 43", {}},
          {"private 43 unread", {0}}}},
    };
    // Checked before the restart too, so that a difference found afterwards can only come from the
    // restart.
    for (const auto uid : {A, B, C})
        EXPECT_EQ(View(uid), expected.at(uid)) << "player " << uid << " before the restart";

    // The restart: all three come back after the reconnect delay and load
    // the history of every channel again.
    const auto opened = server.Of("open").size();
    // Both counts are taken before the command, because reconnects and refreshes may already start
    // while it runs.
    const auto refreshes = HistoryRefreshes();
    server.Command({{"cmd", "restart"}}, [&] {
        Engine::RunFrame();
        for (auto& [uid, player] : players) player.chat->Update();
    });
    PumpUntil([&] { return server.Of("open").size() >= opened + 3; }, "the reconnects", 20ms);
    // Six stands for at least two history refreshes for each of the three players. Ready alone
    // could come true before the histories are in, and the views would then be compared too early.
    PumpUntil([&] { return HistoryRefreshes() >= refreshes + 6 && Ready(a) && Ready(b) && Ready(c); },
              "the history loads", 20ms);
    for (const auto uid : {A, B, C}) EXPECT_EQ(View(uid), expected.at(uid)) << "player " << uid << " after the restart";
    // C stood at 0 after the refusal; the login after the restart brings the count back to 3.
    EXPECT_EQ(c.ReportRemainingTimes(), 3);

    // And the channels still carry traffic.
    Sent([&](auto ok, auto err) { b.SendChatMsg(ChannelType::AllianceChat, "back", 0, ok, err); }, "after the restart");
    PumpUntil(
        [&] {
            // A goes from 2 alliance messages to 3. C goes from 1 to 2, because the notice stays
            // hidden from it.
            return a.GetChatData(ChannelType::AllianceChat).size() == 3 &&
                   c.GetChatData(ChannelType::AllianceChat).size() == 2;
        },
        "the message after the restart");
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
