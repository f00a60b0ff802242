/*
 * Drives SDKAdapter's start, login, bind and logout from both ends: a test calls the adapter,
 * looks at the recorded Java calls, then plays Java's answer as a message to NativeCallBack and
 * runs a frame before it compares the callback's arguments with the adapter's state. That state is
 * static, so a loop over replies either resets it for each row or first brings it to a known
 * point. One fixture leaves the SDK unstarted so that a test can answer InitSdk itself; the other
 * starts it and installs a JSON helper. Take empties the list of recorded calls, so its place
 * decides what a later check sees.
 */
#include "sdk/adapter/SDKAdapter.h"

#include "sdk/adapter/SdkAdapterFixture.h"

#include "framework/base/Type.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "sdk/adapter/LoginRecords.h"
#include "support/TempFolder.h"
#include "support/TestJsonHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Framework::Extensions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SdkAdapterTesting::SDKAdapterTest;
using Json = nlohmann::ordered_json;

// A login record for a reply's "result", as JSON text.
std::string LoginRecord(std::int32_t code, const std::string& userId = "u-7") {
    // The code here is the record's own, separate from the reply's outer one:
    // Success(LoginRecord(7)) has 0 outside and 7 inside. The SECRET marker in token, authorCode
    // and userPwd is what the log test searches for, so a new sensitive field needs it too. The
    // JSON library turns a braced list into an object when each element is a pair that starts with
    // a string, which makes tcpsrv an object but userList an array.
    return Json{{"track", "t"},
                {"result",
                 {{"token", "tok-SECRET-1"},
                  {"code", code},
                  {"userId", userId},
                  {"purl", "http://127.0.0.1/p.png"},
                  {"authorCode", "auth-SECRET-2"},
                  {"userName", "Ann"},
                  {"userPwd", "pwd-SECRET-3"},
                  {"tcpsrv", {{"ip", "127.0.0.1"}, {"port", 7001}}},
                  {"userList", {"a", "b"}}}}}
        .dump();
}

// The result goes in as text, not as an object, so the reply is parsed first and the string inside
// it second. Success("not an object") is therefore a well-formed reply with code 0 whose inner
// text is what fails.
std::string Success(const std::string& result) { return Json{{"code", 0}, {"result", result}}.dump(); }

// One call of InitSdk's callback. The message is copied because the callback gets a string_view,
// and the checks run after it has returned.
struct InitReply {
    int32_t code;
    std::string message;
    int32_t index;
    bool operator==(const InitReply&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const InitReply& r) {
        return out << "(" << r.code << ", " << r.message << ", " << r.index << ")";
    }
};

// Leaves the SDK unstarted, so each test chooses when InitSdk is called and what answer it gets.
class SDKAdapterStartTest : public SDKAdapterTest {
protected:
    // What the crash reporter was told: a line written after the reply goes
    // out at once when ready, is dropped when not ready, is cached otherwise.
    std::string Readiness() {
        // Drops the calls recorded so far, so that the loop below sees just what the probe and the
        // Firebase report cause.
        Take();
        SDKAdapter::CrashlyticsLog("probe");
        // Comes after the probe so that a line held back until now is let out. A message equal to
        // "probe" then means it was sent as it stood, another text means it had been cached, and
        // no crash-log call means it was dropped.
        SDKAdapter::OnFirebaseInitialized(true);
        for (const auto& call : Take()) {
            if (call.method != "reportFirebaseCrashLog") continue;
            const std::string message = Json::parse(call.args[0].value_or("{}")).value("message", "");
            return message == "probe" ? "ready" : "undecided";
        }
        return "not ready";
    }
};

// The caller's code, the started flag and the crash reporter must agree for each reply. Blank text
// counts as a success, and a code may be a number or a number as text. A reply that is no object
// or has no code gives -1; a code that is not a plain whole number in range gives -2, as with
// "00", 1.5 and "2147483648", which is one above the int32 maximum.
TEST_F(SDKAdapterStartTest, InitRepliesAnswerTheCallerAndTellTheCrashReporter) {
    struct Case {
        const char* reply;
        int32_t code;
        bool echoed;  // the message is the reply text, else empty
        bool started;
    };
    const Case cases[] = {
        {"   ", 0, false, true},
        {"", 0, false, true},
        {R"({"code":0,"error":""})", 0, true, true},
        {R"({"code":"0"})", 0, true, true},
        {R"({"code":"5","error":"down"})", 5, true, false},
        {R"({"code":-7})", -7, true, false},
        {"not json", -1, true, false},
        {R"(["code",0])", -1, true, false},
        {R"({"error":"no code"})", -1, true, false},
        {R"({"code":"12x"})", -2, true, false},
        {R"({"code":"2147483648"})", -2, true, false},
        {R"({"code":"00"})", -2, true, false},
        {R"({"code":1.5})", -2, true, false},
    };
    for (const Case& c : cases) {
        // Without the reset, a row that follows a successful one would find the SDK started, and
        // InitSdk would answer at once without sending init.
        SDKAdapter::ResetForTesting();
        SDKAdapter::InitCrashlytics();
        std::vector<InitReply> replies;
        SDKAdapter::InitSdk(41, "http://127.0.0.1:9/sdk", [&](int32_t code, std::string_view message, int32_t index) {
            replies.push_back({code, std::string(message), index});
        });
        // A single call shows that InitCrashlytics has sent nothing yet. Taking it here also keeps
        // init out of the list compared after the reply.
        const auto sent = Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "init");
        EXPECT_EQ(Json::parse(sent[0].args[0].value_or("{}"))["serverURL"], "http://127.0.0.1:9/sdk");

        java.SendMessage("NativeCallBack", "InitResult", c.reply);
        // The reply is delivered while a frame runs, so the checks have to wait for this.
        Frames();
        EXPECT_THAT(replies, ElementsAre(InitReply{c.code, c.echoed ? c.reply : "", 41})) << c.reply;
        EXPECT_EQ(SDKAdapter::SDKInitialized(), c.started) << c.reply;
        // A ready reporter also gets the metadata key it cached since InitCrashlytics.
        const std::vector<std::string> sentAfter =
            c.started ? std::vector<std::string>{"getDeviceInfo", "setFirebaseCrashCustomKey"} : std::vector<std::string>{};
        EXPECT_EQ(Methods(), sentAfter) << c.reply;
        // Has to follow the Methods check, because Readiness empties the recorded calls and causes
        // new ones.
        EXPECT_EQ(Readiness(), c.started ? "ready" : "not ready") << c.reply;
    }
}

// No frame is run here, so the answer must come from inside the second InitSdk call itself: code
// 0, an empty message and the new index 8.
TEST_F(SDKAdapterStartTest, AfterSuccessInitAnswersAtOnceAndSendsNothing) {
    StartSdk();
    std::vector<InitReply> replies;
    SDKAdapter::InitSdk(8, "http://127.0.0.1:9/other", [&](int32_t code, std::string_view message, int32_t index) {
        replies.push_back({code, std::string(message), index});
    });
    EXPECT_THAT(replies, ElementsAre(InitReply{0, "", 8}));
    EXPECT_THAT(Take(), IsEmpty());
}

// A nonzero code must leave the adapter ready to send init again. Both attempts share one
// callback, so the exact list 3, 0 also shows that the second reply is not given to the first
// attempt a second time.
TEST_F(SDKAdapterStartTest, AFailedStartCanBeRetried) {
    std::vector<int32_t> codes;
    const auto record = [&](int32_t code, std::string_view, int32_t) { codes.push_back(code); };
    SDKAdapter::InitSdk(1, "http://127.0.0.1:9/sdk", record);
    java.SendMessage("NativeCallBack", "InitResult", R"({"code":3})");
    Frames();
    SDKAdapter::InitSdk(2, "http://127.0.0.1:9/sdk", record);
    java.SendMessage("NativeCallBack", "InitResult", R"({"code":0})");
    Frames();
    EXPECT_THAT(codes, ElementsAre(3, 0));
    EXPECT_TRUE(SDKAdapter::SDKInitialized());
}

// The flag is set between a failed start and its retry. If the second InitSdk read it again, the
// memo would turn true, so the memo must stay false while the flag itself is already true. Both
// starts pass a null callback, which the replies have to cope with.
TEST_F(SDKAdapterStartTest, ConsentMemoIsTakenAtTheFirstInitOnly) {
    const ::Testing::TempFolder folder;
    Engine::DevicePreferences::Open(folder / "prefs.json");
    SDKAdapter::InitSdk(1, "http://127.0.0.1:9/sdk", nullptr);
    java.SendMessage("NativeCallBack", "InitResult", R"({"code":9})");
    Frames();
    SDKAdapter::MarkLocalHasAcceptTermsFlag();
    SDKAdapter::InitSdk(2, "http://127.0.0.1:9/sdk", nullptr);
    EXPECT_FALSE(SDKAdapter::StartWithLocalHasAcceptTermsFlag());
    EXPECT_TRUE(SDKAdapter::LocalHasAcceptTermsFlag());
}

// A successful result replaces just the ids it names: {"oaid":"oa-2"} over ga-0, oa-0 and g-0
// gives ga-0, oa-2 and g-0. A nonzero code, a missing result or an unreadable one leaves the three
// ids alone and must log an error.
TEST_F(SDKAdapterStartTest, DeviceIdsTakeWhatTheResultHolds) {
    // The order is ga, oa, google, which differs from the order of the keys in the replies, so
    // take care when adding a row.
    struct Ids {
        std::optional<std::string> ga, oa, google;
        bool operator==(const Ids&) const = default;
    };
    struct Case {
        std::string reply;
        Ids ids;
        bool logsError;
    };
    const Ids before{"ga-0", "oa-0", "g-0"};
    const Case cases[] = {
        {Success(R"({"gaDeviceId":"ga-1","googleId":"g-1","oaid":"oa-1"})"), {"ga-1", "oa-1", "g-1"}, false},
        {Success(R"({"oaid":"oa-2"})"), {"ga-0", "oa-2", "g-0"}, false},
        {R"({"code":"4","result":"{\"oaid\":\"oa-3\"}"})", before, true},
        {"not json", before, true},
        {R"({"code":0})", before, true},
        {Success("not an object"), before, true},
    };
    for (const Case& c : cases) {
        SDKAdapter::ResetForTesting();
        StartSdk();
        // Known ids must be in place first; with empty ones, a failed reply that cleared them
        // would look the same as one that left them alone.
        java.SendMessage("NativeCallBack", "GetDeviceIdResult",
                         Success(R"({"gaDeviceId":"ga-0","googleId":"g-0","oaid":"oa-0"})"));
        Frames();
        ASSERT_EQ((Ids{SDKAdapter::SDKGADeviceId(), SDKAdapter::SDKOaId(), SDKAdapter::SDKGoogleId()}), before);
        // The sink still holds what earlier rows logged, so just the entries past these counts
        // belong to the reply under test.
        const std::size_t entriesBefore = recording.Sink().Entries().size();
        const std::size_t exceptionsBefore = recording.Sink().Exceptions().size();

        java.SendMessage("NativeCallBack", "GetDeviceIdResult", c.reply);
        Frames();
        EXPECT_EQ((Ids{SDKAdapter::SDKGADeviceId(), SDKAdapter::SDKOaId(), SDKAdapter::SDKGoogleId()}), c.ids)
            << c.reply;
        const auto entries = recording.Sink().Entries();
        // The error may arrive as an exception or as a line at Error level, and either one counts.
        bool error = recording.Sink().Exceptions().size() > exceptionsBefore;
        for (std::size_t i = entriesBefore; i < entries.size(); ++i) error |= entries[i].level == LogLevel::Error;
        EXPECT_EQ(error, c.logsError) << c.reply;
    }
}

// One call of a login callback, with the raw reply beside the parsed info. Both are copies,
// because the callback gets a reference and a view.
struct Login {
    int32_t code;
    SDKLoginInfo info;
    std::string reply;
};

// Gives each test a started SDK, a JSON helper and an application with a known version and
// identifier, which a successful login is expected to carry.
class SDKAdapterLoginTest : public SDKAdapterTest {
protected:
    // Undoes the steps of SetUp in reverse. The application info is static, so without the reset
    // the version set here would still be there for later tests in the process.
    void TearDown() override {
        Engine::Application::Reset();
        SDKAdapterTest::TearDown();
    }
    void SetUp() override {
        SDKAdapterTest::SetUp();
        Engine::ApplicationInfo info = Engine::Application::Info();
        info.identifier = "com.corvel.logintest";
        info.version = "3.4.5";
        Engine::Application::Configure(info);
        SDKAdapter::SetJsonHelper(json);
        StartSdk();
    }

    // Logs in as a guest and answers `reply`.
    std::vector<Login> LoginWith(const std::string& reply) {
        // The login is requested before the reply is sent, because the request brings the callback
        // that the reply is for. The list is captured by reference, so it holds only for replies
        // delivered before this returns. Giving back a list lets a test notice a callback that ran
        // twice or not at all.
        std::vector<Login> logins;
        SDKAdapter::SDKLoginGuest([&](int32_t code, const SDKLoginInfo& info, std::string_view text) {
            logins.push_back({code, info, std::string(text)});
        });
        Take();
        java.SendMessage("NativeCallBack", "LoginResult", reply);
        Frames();
        return logins;
    }

    ISDKJsonHelper& sdkJson() { return *json; }

    // Ownership is shared with the adapter, so a test can swap the helper for nullptr and later
    // hand the same one back.
    std::shared_ptr<Framework::Testing::TestJsonHelper> json = std::make_shared<Framework::Testing::TestJsonHelper>();
};

// Failures get a code by where reading stopped: -1 without a readable object with a code, -2 for a
// code that is no number, -3 for code 0 without a result, and -99 when the result cannot be turned
// into a record, also when no helper is set. Otherwise the server's nonzero code passes through,
// the outer 12 or the inner 7.
TEST_F(SDKAdapterLoginTest, LoginRepliesGiveTheirCodes) {
    struct Case {
        std::string reply;
        int32_t code;
        bool withHelper = true;
    };
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and pass for a success,
    // so that row needs the range to be respected.
    const Case cases[] = {
        {R"({"result":"x"})", -1},
        {"not json at all", -1},
        {R"({"code":"abc","result":"x"})", -2},
        {R"({"code":0})", -3},
        {R"({"code":"12","error":"banned"})", 12},
        {Success("{ unreadable"), -99},
        {Success(R"({"result":{"code":"seven"}})"), -99},
        {Success(R"({"result":{"code":4294967296}})"), -99},
        {Success(LoginRecord(0)), -99, false},
        {Success(LoginRecord(7)), 7},
    };
    for (const Case& c : cases) {
        SDKAdapter::SetJsonHelper(c.withHelper ? json : nullptr);
        // A good login fills the cache first, so the checks at the end show that the failed reply
        // cleared it. In the row without a helper this login fails as well, which is why Valid has
        // to equal withHelper.
        LoginWith(Success(LoginRecord(0)));
        ASSERT_EQ(SDKAdapter::CachedLoginInfo().Valid, c.withHelper);

        const auto logins = LoginWith(c.reply);
        ASSERT_EQ(logins.size(), 1u) << c.reply;
        EXPECT_EQ(logins[0].code, c.code) << c.reply;
        EXPECT_FALSE(logins[0].info.Valid) << c.reply;
        EXPECT_EQ(logins[0].reply, c.reply);
        EXPECT_FALSE(SDKAdapter::CachedLoginInfo().Valid) << c.reply;
        EXPECT_TRUE(SDKAdapter::CachedLoginInfo().UserId.empty()) << c.reply;
    }
}

// The user's data come from the record, while AppVersion and BundleId come from the application
// that SetUp configured. The callback and the cache must carry the same user.
TEST_F(SDKAdapterLoginTest, SuccessfulLoginCarriesTheRecordAndTheApplication) {
    const std::string reply = Success(LoginRecord(0, "u-42"));
    const auto logins = LoginWith(reply);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].code, 0);
    EXPECT_EQ(logins[0].reply, reply);
    const SDKLoginInfo& info = SDKAdapter::CachedLoginInfo();
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.UserId, "u-42");
    EXPECT_EQ(info.PicUrl, "http://127.0.0.1/p.png");
    EXPECT_EQ(info.AuthorCode, "auth-SECRET-2");
    EXPECT_EQ(info.UserName, "Ann");
    EXPECT_EQ(info.AppVersion, "3.4.5");
    EXPECT_EQ(info.BundleId, "com.corvel.logintest");
    EXPECT_EQ(logins[0].info.UserId, "u-42");
}

// The replies are a good login, a record cut off in the middle and JSON quoted inside an error
// text. The second cannot be parsed, so masking that relied on a successful parse would let
// tok-SECRET-4 through.
TEST_F(SDKAdapterLoginTest, NoSecretOfALoginReachesTheLog) {
    LoginWith(Success(LoginRecord(0)));
    LoginWith(Success(R"({"result":{"token":"tok-SECRET-4",)"));
    LoginWith(R"({"code":5,"error":"{\"password\":\"pwd-SECRET-5\"}"})");
    for (const auto& entry : recording.Sink().Entries()) {
        EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
    }
    // Exceptions are kept apart from ordinary entries, so this list has to be searched as well.
    for (const auto& text : recording.Sink().Exceptions()) {
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    }
}

// Calls the helper directly, without the adapter or an outer reply. Members that the text lacks,
// such as wsport and channel_userName, must come out as 0 and empty.
TEST_F(SDKAdapterLoginTest, LoginRecordsReadEveryMemberByName) {
    const auto ret = sdkJson().ToObject<LoginRet>(LoginRecord(3));
    EXPECT_EQ(ret.track, "t");
    EXPECT_EQ(ret.result.code, 3);
    EXPECT_EQ(ret.result.token, "tok-SECRET-1");
    EXPECT_EQ(ret.result.userPwd, "pwd-SECRET-3");
    EXPECT_EQ(ret.result.tcpsrv.ip, "127.0.0.1");
    EXPECT_EQ(ret.result.tcpsrv.port, 7001);
    EXPECT_EQ(ret.result.tcpsrv.wsport, 0);
    EXPECT_EQ(ret.result.channel_userInfo.channel_userName, "");
    EXPECT_THAT(ret.result.userList, ElementsAre("a", "b"));

    const Json written = Json::parse(json->ToJson(ret.result));
    std::vector<std::string> names;
    for (const auto& [name, value] : written.items()) names.push_back(name);
    // Counts the keys written for a LoginResult, so a member added to or taken from its JSON form
    // means changing this number.
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(sdkJson().ToObject<LoginResult>(written.dump()).jwttoken, ret.result.jwttoken);
}

// Case is ignored but the whole text must match: an extra letter, a mere beginning, a leading
// blank and an empty text fall back to hwGuest. What goes out is the adapter's own spelling, so
// HWFACEBOOK is sent as hwFacebook.
TEST_F(SDKAdapterLoginTest, LoginTypesMatchWholeTextsIgnoringCase) {
    struct Case {
        const char* type;
        const char* sent;
    };
    const Case cases[] = {
        {"hwFacebook", "hwFacebook"}, {"HWFACEBOOK", "hwFacebook"}, {"HwGoOgLe", "hwGoogle"},
        {"hwGuest", "hwGuest"},       {"hwFacebookX", "hwGuest"},   {"hwFace", "hwGuest"},
        {" hwGoogle", "hwGuest"},     {"", "hwGuest"},
    };
    for (const Case& c : cases) {
        SDKAdapter::SDKLoginByType(c.type, nullptr);
        const auto calls = Take();
        ASSERT_EQ(calls.size(), 1u) << c.type;
        EXPECT_EQ(calls[0].method, "loginByType");
        EXPECT_EQ(calls[0].args[0], c.sent) << c.type;
    }
}

// The first Logout after a login sends both calls and clears the cached login, so the second finds
// no valid login and sends nothing.
TEST_F(SDKAdapterLoginTest, LogoutNeedsAValidLoginAndSendsOnce) {
    SDKAdapter::Logout();
    EXPECT_THAT(Methods(), IsEmpty());

    LoginWith(Success(LoginRecord(0)));
    SDKAdapter::Logout();
    SDKAdapter::Logout();
    EXPECT_THAT(Methods(), ElementsAre("logoutAIHelp", "logout"));
    EXPECT_FALSE(SDKAdapter::CachedLoginInfo().Valid);
    // The answer is not JSON and has nothing to report to; it just has to pass through without an
    // exception.
    java.SendMessage("NativeCallBack", "LogoutResult", "anything");
    Frames();
}

// The text given to BindAccount comes back beside the code, so a caller can tell its requests
// apart. An empty result with code 0 is still a success, while a missing one gives -3.
TEST_F(SDKAdapterLoginTest, BindRepliesReachTheCheckWithTheirCodes) {
    struct Case {
        const char* reply;
        int32_t code;
    };
    const Case cases[] = {
        {R"({"code":0,"result":""})", 0}, {R"({"code":"31","error":"taken"})", 31}, {R"({"code":0})", -3},
        {R"({"code":"x"})", -2},          {"[]", -1},                                 {"not json", -1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int32_t>> checks;
        SDKAdapter::BindAccount("u-1", "hwGoogle", [&](const std::string& data, int32_t code) {
            checks.emplace_back(data, code);
        }, "slot-3");
        const auto calls = Take();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "bind");
        // Bind replies arrive through a shared method, with the name and a semicolon in front of
        // the JSON, whereas login replies have a method of their own.
        java.SendMessage("NativeCallBack", "onNativeCallback", std::string("Bind;") + c.reply);
        Frames();
        EXPECT_THAT(checks, ElementsAre(std::pair<std::string, int32_t>{"slot-3", c.code})) << c.reply;
    }
}

// Nothing is parsed on this path, so text that is not JSON must reach the check unchanged.
TEST_F(SDKAdapterLoginTest, LogoutChannelPassesTheRawReply) {
    std::vector<std::pair<std::string, std::string>> checks;
    SDKAdapter::LogoutChannel("hwFacebook", [&](const std::string& data, std::string_view reply) {
        checks.emplace_back(data, std::string(reply));
    }, "d");
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "clearChannelLoginState");
    EXPECT_EQ(calls[0].args[0], "hwFacebook");
    java.SendMessage("NativeCallBack", "LogoutChannelResult", "not { json");
    Frames();
    EXPECT_THAT(checks, ElementsAre(std::pair<std::string, std::string>{"d", "not { json"}));
}

// SetUp has already started the SDK, so the reset is needed to get back to the unstarted state in
// which both calls send nothing.
TEST_F(SDKAdapterLoginTest, ProfileAndAttributionWaitForTheStart) {
    SDKAdapter::ResetForTesting();
    SDKAdapter::GAProfileTrack(GAProfileReportType::PROFILE_SET);
    SDKAdapter::AfTrack("af_login");
    EXPECT_THAT(Methods(), IsEmpty());
    StartSdk();
    SDKAdapter::GAProfileTrack(GAProfileReportType::PROFILE_SET);
    SDKAdapter::AfTrack("af_login");
    EXPECT_THAT(Methods(), ElementsAre("gaProfileTrack", "appsFlyerEventReport"));
}

}  // namespace
}  // namespace Framework::Extensions
