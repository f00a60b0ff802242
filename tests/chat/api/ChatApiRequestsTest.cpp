/*
 * Checks single client requests: which ones are refused locally, what they carry, and how the
 * answers change the data the client holds. Most tests run on the fake socket, with the test
 * answering under the request's name, and the checks follow directly because the answer is handled
 * within the call. The translation tests add a loopback HTTP peer whose result arrives on another
 * thread, so they wait in real time and guard their results with a mutex. Logging in is part of
 * the setup in both fixtures.
 */
#include "chat/api/ChatApiFixture.h"
#include "chat/models/CError.h"

#include "chat/common/localize/MessageTranslate.h"
#include "support/http/TranslationPeer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Lumenbay::Chat::Api {
namespace {

using Models::CError;

class ChatApiRequestsTest : public Chat::Testing::ChatApiFixture {
protected:
    void SetUp() override {
        ChatApiFixture::SetUp();
        LoggedIn();
    }
    // A group the client holds, 42 in the given role.
    Models::ChannelKey Group(const std::string& role) {
        // Places the group straight into the client's channel data, without a message from the
        // server. User 42 owns "G7_owner"; in the other groups the owner is 5, and 42 is listed as
        // an admin just for "admin". The role is part of the id, so the cases do not share a
        // group.
        auto data = std::make_shared<Protobuf::ChannelData>();
        data->mutable_channelbase()->set_channeltype(-2);
        data->mutable_channelbase()->set_channelid("G7_" + role);
        data->mutable_group()->set_owner(role == "owner" ? 42 : 5);
        if (role == "admin") data->mutable_group()->add_admins(42);
        client.ChannelData()->JoinChannel(-2, "G7_" + role, data);
        return {Models::ChannelType::GroupChat, "G7_" + role};
    }
};

TEST_F(ChatApiRequestsTest, GroupChangesFollowTheRoleOfTheUser) {
    struct Case {
        const char* role;
        bool members, status, admins, owner;
    };
    const Case cases[] = {
        {"owner", true, true, true, true},
        {"admin", true, false, false, false},
        {"neither", false, false, false, false},
        {"unknown", false, false, false, false},  // data not held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // This key is not put into the channel data, so the client has no role to look up and must
        // refuse.
        const auto key = std::string(c.role) == "unknown" ? Models::ChannelKey(Models::ChannelType::GroupChat, "G7_x")
                                                          : Group(c.role);
        std::vector<std::int32_t> codes;
        auto onError = [&](const CError& e) { codes.push_back(e.Code()); };
        // The difference to this count is what matters, as the socket still holds the requests of
        // earlier cases.
        const auto before = Socket().sent.size();
        client.ReqModifyGroupMember(key, true, {7}, [](const auto&) {}, onError);
        client.ReqModifyGroupStatus(key, 1, [](const auto&) {}, onError);
        client.ReqModifyGroupAdmins(key, std::nullopt, [](const auto&) {}, onError);
        client.ReqModifyGroupOwner(key, 7, [](const auto&) {}, onError);
        std::vector<std::int32_t> expected;
        // The codes are gathered in the order of the four calls. Member changes have a code of
        // their own, while status, admins and owner share another.
        if (!c.members) expected.push_back(CError::NoneModifyGroupPermission.Code());
        for (bool allowed : {c.status, c.admins, c.owner})
            if (!allowed) expected.push_back(CError::NoneModifyGroupAdminPermission.Code());
        EXPECT_EQ(codes, expected);
        // A call is either refused or sent. For "admin" three codes are expected, so 4 - 3 = 1
        // request must have gone out; for "owner" it is 4 - 0 = 4.
        EXPECT_EQ(Socket().sent.size() - before, 4 - expected.size());
    }
}

TEST_F(ChatApiRequestsTest, ArgumentsAreCheckedBeforeAnythingElse) {
    std::vector<std::int32_t> codes;
    auto onError = [&](const CError& e) { codes.push_back(e.Code()); };
    client.ReqCreateGroup("g", "", {1, 2}, [](auto) {}, onError);
    // The user has no rights in this group and the member list is empty, so two reasons to refuse
    // meet. IllegalArgs shows that the arguments are looked at before the role.
    client.ReqModifyGroupMember(Group("neither"), true, {}, [](const auto&) {}, onError);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{CError::AtLeastThree.Code(), CError::IllegalArgs.Code()}));
    EXPECT_TRUE(Socket().sent.empty());

    std::optional<Models::ChannelKey> created;
    // Three ids including the user's own pass the check, and the request carries 3 members: the
    // own id is neither dropped nor added again.
    client.ReqCreateGroup("g", "pic", {1, 2, 42}, [&](auto key) { created = key; }, onError);
    const auto req = PendingPayload<Protobuf::CreateGroupReq>("CreateGroupReq");
    EXPECT_EQ(req.members_size(), 3);
    Protobuf::CreateGroupRet ret;
    *ret.mutable_result() = Ok();
    ret.mutable_channeldata()->mutable_channelbase()->set_channeltype(-2);
    ret.mutable_channeldata()->mutable_channelbase()->set_channelid("G7_new");
    // No join answer follows. The channel data in this reply is enough for the client to count as
    // a member of the new group.
    Answer("CreateGroupReq", "CreateGroupRet", ret);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ChannelId(), "G7_new");
    EXPECT_TRUE(client.IsInChannel(-2, "G7_new"));
    EXPECT_TRUE(client.IsInGroup());
}

TEST_F(ChatApiRequestsTest, UserListsKeepOnlySuccessfulEntries) {
    std::vector<Protobuf::UserInfo> users;
    client.ReqUserList({5, 6}, [&](const auto& list) { users = list; }, {});
    Protobuf::UserInfoRet ret;
    auto* good = ret.add_resultlist();
    *good->mutable_result() = Ok();
    good->mutable_userinfo()->set_userid(5);
    good->mutable_userinfo()->set_username("five");
    auto* bad = ret.add_resultlist();
    *bad->mutable_result() = Failed(Protobuf::CommonPermissionDenied, "no");
    bad->mutable_userinfo()->set_userid(6);
    Answer("UserInfoReq", "UserInfoRet", ret);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].username(), "five");
    EXPECT_EQ(client.TryGetSenderInfo(5)->userinfo().username(), "five");
    EXPECT_EQ(client.TryGetSenderInfo(6), nullptr);

    // Held: answered within the call. Unknown: asked, and none comes back.
    int calls = 0;
    std::optional<Protobuf::UserInfo> found;
    client.GetSenderInfo(5, [&](const auto& user) { ++calls, found = user; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(HasPending("UserInfoReq"));
    client.GetSenderInfo(8, [&](const auto& user) { ++calls, found = user; });
    EXPECT_EQ(calls, 1);
    // An empty answer still has to complete the lookup. `found` holds user 5 from the earlier
    // call, so the check that it is empty proves the callback overwrote it.
    Answer("UserInfoReq", "UserInfoRet", Protobuf::UserInfoRet());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(found);
}

TEST_F(ChatApiRequestsTest, TheOwnProfileChangesOnlyWithTheAnswer) {
    auto renamed = User(42);
    renamed.set_username("anna");
    client.ReqUpdateUserInfo(renamed, [](const auto&) {}, {});
    EXPECT_EQ(client.UserInfo()->username(), "ann");
    // The answer holds a result and no user data, so the new name can only come from the request
    // the client sent.
    Protobuf::UpdateUserInfoRet ret;
    *ret.mutable_result() = Ok();
    Answer("UpdateUserInfoReq", "UpdateUserInfoRet", ret);
    EXPECT_EQ(client.UserInfo()->username(), "anna");
    EXPECT_EQ(client.MessageData()->UserData.SelfUserInfo()->username(), "anna");
}

TEST_F(ChatApiRequestsTest, ReportsCarryTheLanguageOnlyWhenGiven) {
    for (const std::string language : {"", "de"}) {
        client.ReqReport(1, 5, "five", "pic", 1, "C7_w", {2, 3}, [](const auto&) {}, {}, language);
        const auto req = PendingPayload<Protobuf::MessageReportReq>("MessageReportReq");
        // An empty language must leave the field unset, which is different from sending an empty
        // string.
        EXPECT_EQ(req.has_language(), !language.empty());
        EXPECT_EQ(req.reasons_size(), 2);
        Protobuf::MessageReportRet ret;
        *ret.mutable_result() = Ok();
        Answer("MessageReportReq", "MessageReportRet", ret);
    }
    std::optional<std::int64_t> remain;
    client.ReqReportRemainTimes(42, [&](std::int64_t n) { remain = n; }, {});
    Protobuf::ReportRemainRet ret;
    *ret.mutable_result() = Ok();
    ret.set_remaintimes(4);
    Answer("ReportRemainReq", "ReportRemainRet", ret);
    EXPECT_EQ(remain, 4);
}

// Translation through the core against a loopback translation peer.
class ChatApiTranslateIntegrationThreads : public Chat::Testing::ChatApiFixture {
protected:
    using Localize = Common::Localize::MessageTranslate;

    void SetUp() override {
        ChatApiFixture::SetUp();
        // The settings are reached through static calls and shared beyond this fixture, so they
        // are saved here and put back in TearDown. They point at the peer before a translation is
        // started.
        mSaved = Localize::GetSettings();
        auto settings = mSaved;
        settings.baseUrl = peer.Url("/base");
        settings.timeout = std::chrono::seconds(10);
        Localize::SetSettings(settings);
        LoggedIn();
    }
    void TearDown() override {
        Localize::SetSettings(mSaved);
        ChatApiFixture::TearDown();
    }
    // The result the callback got (on the pool), or what came to onError.
    std::pair<std::optional<std::string>, std::optional<std::int32_t>> Run() {
        // These locals are written by callbacks on another thread and read here, so access goes
        // through the mutex.
        std::mutex mutex;
        bool done = false;
        std::optional<std::string> text;
        std::optional<std::int32_t> code;
        std::thread::id where;
        client.Translate(
            "你好",
            [&](const std::optional<std::string>& result) {
                std::lock_guard lock(mutex);
                // An empty result is a valid outcome, so `text` cannot tell whether the callback
                // has run; `done` does that. The thread id is noted for the check at the end.
                text = result, done = true, where = std::this_thread::get_id();
            },
            "en",
            [&](const CError& e) {
                std::lock_guard lock(mutex);
                code = e.Code(), done = true;
            });
        // Twice the 10 seconds set as the HTTP timeout, so a stalled request can end by its own
        // timeout before this wait gives up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                // The lock ends with the inner block. Holding it during the sleep would keep the
                // callback from storing its result.
                std::lock_guard lock(mutex);
                if (done) break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no translation";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::lock_guard lock(mutex);
        // Had the callback run on the test's own thread, the ids would match. If just onError ran,
        // `where` keeps its default value, which equals no running thread's id.
        EXPECT_NE(where, std::this_thread::get_id());
        return {text, code};
    }

    ::Testing::TranslationPeer peer;

private:
    Localize::Settings mSaved;
};

TEST_F(ChatApiTranslateIntegrationThreads, OutcomesReachTheSuccessCallback) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> expected;
    };
    // The three outcomes differ in the value alone: a translated text, an empty string when the
    // service answers with "fail", and no value when the HTTP request fails. The error callback
    // stays unused in each case.
    const Case cases[] = {
        {"text", 200, R"({"code":"suc","data":[{"text":"hello","success":true}]})", "hello"},
        {"refused", 200, R"({"code":"fail","data":[{"text":"x"}]})", ""},
        {"failed request", 500, "oops", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.Answer(c.status, c.body);
        const auto [text, code] = Run();
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(code);
    }
}

TEST_F(ChatApiTranslateIntegrationThreads, TheRemoteEndpointIsUsedWhenConfigured) {
    peer.Answer(200, R"({"code":"suc","data":[{"text":"hello","success":true}]})");
    const auto before = peer.Requests().size();
    // Runs before a configuration names an endpoint, so this request goes to the base address from
    // the settings.
    Run();
    client.ReqConfig([](bool) {});
    // The remote address points to the same peer under another path, so the recorded paths tell
    // which endpoint was chosen.
    AnswerConfig(nlohmann::json{{"globalConfig", {{"url", {{"translate", peer.Url("/remote")}}}}}}.dump());
    Run();
    const auto seen = peer.Requests();
    // The count is checked before the entries are read, as the two new requests are expected at
    // positions `before` and `before + 1`.
    ASSERT_EQ(seen.size(), before + 2);
    EXPECT_EQ(seen[before]["path"], "/base");
    EXPECT_EQ(seen[before + 1]["path"], "/remote");
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
