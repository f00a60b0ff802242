/*
 * Runs SDKAdapter against the SDK double in a JVM and checks what the double receives and what
 * comes back. The crash tests follow the adapter through its states: writes are cached until
 * Firebase readiness is reported after InitCrashlytics, then replayed, or discarded if it is not
 * ready. The other tests follow flow events, the start, login and payment replies, and an
 * exception from a worker thread. The adapter and the native interface are static, so the fixture
 * resets both around each test, and the received calls are read by draining the double's list.
 */
#include "sdk/adapter/SDKAdapter.h"

#include "framework/base/Exceptions.h"
#include "framework/flow/FlowBase.h"
#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/app/UnhandledExceptions.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/Metadata.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/operations/SlotRunner.h"
#include "support/RecordingLogHelper.h"
#include "sdk/operations/DoubleReplies.h"
#include "support/TestJsonHelper.h"
#include "support/WaitUntil.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Framework::Extensions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::SdkCall;
using Json = nlohmann::ordered_json;
namespace Sdk = EngineSdkConverter::SDK;

// One crash record as the double received it: its method and the record's
// telling member.
struct CrashRecord {
    std::string method;
    std::string text;
    bool operator==(const CrashRecord&) const = default;
    // Lets gtest print a record as method(text) when a comparison fails, instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const CrashRecord& r) {
        return out << r.method << "(" << r.text << ")";
    }
};

CrashRecord Line(const std::string& text) { return {"reportFirebaseCrashLog", text}; }
CrashRecord Key(const std::string& key, const std::string& value) {
    return {"setFirebaseCrashCustomKey", key + "=" + value};
}
CrashRecord User(const std::string& id) { return {"setFirebaseCrashUserIdentifier", id}; }
CrashRecord Error(const std::string& message) { return {"reportFirebaseCrashException", message}; }

const std::string kMetadataKey(SDKAdapter::MetadataBuilder::METADATA_KEY);

// The adapter over the JVM, with the SDK double as the SDK.
class SDKAdapterJvm : public TestSupport::JvmTest {
protected:
    // The order matters: the receiver is connected and the adapter's state cleared before Init, so
    // that nothing left from an earlier test takes part. The fake device is installed here because
    // the crash metadata is built from SystemInfo.
    void SetUp() override {
        JvmTest::SetUp();
        Sdk::RegisterSdkTypes();
        Engine::Console::SetEcho(false);
        Engine::Reset();
        Sdk::JavaMessageRoute::Connect(Bridge());
        Sdk::NativeInterface::Reset();
        SDKAdapter::ResetForTesting();
        Engine::Device::SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>());
        Sdk::NativeInterface::Init();
    }
    void TearDown() override {
        // Static state is cleared while the JVM is still up, and JvmTest::TearDown comes last.
        SDKAdapter::ResetForTesting();
        Sdk::Testing::ClearReceiver();
        Sdk::NativeInterface::Reset();
        Bridge().SetMessageReceiver(nullptr);
        Engine::Device::SystemInfo::SetProvider(nullptr);
        Engine::Reset();
        Engine::Console::SetEcho(true);
        JvmTest::TearDown();
    }

    // The crash records the double received; the metadata key shows as "=metadata".
    static std::vector<CrashRecord> CrashRecords() {
        std::vector<CrashRecord> records;
        // TakeSdkCalls hands over the calls and empties the list, so each CrashRecords() sees only
        // what came since the previous one. Some tests call it just to throw earlier records away.
        for (const SdkCall& call : TakeSdkCalls()) {
            const std::string& method = call[0].value();
            // Leaves out calls that are not about crashes, and those without a payload to parse.
            if (method.find("FirebaseCrash") == std::string::npos || call.size() < 2) continue;
            const Json record = Json::parse(call[1].value_or("null"));
            if (method == "setFirebaseCrashCustomKey") {
                const std::string key = record["key"];
                // The metadata is a long JSON text with its own tests, so a fixed word stands for
                // it and the expectations here stay short.
                records.push_back(Key(key, key == kMetadataKey ? "metadata" : record["value"].get<std::string>()));
            } else if (method == "setFirebaseCrashUserIdentifier") {
                records.push_back(User(record["identifier"]));
            } else if (method == "reportFirebaseCrashException") {
                // Name and message are joined with a colon, so Error("std::runtime_error:first")
                // checks both at once.
                records.push_back(Error(record["name"].get<std::string>() + ":" + record["message"].get<std::string>()));
            } else {
                records.push_back(Line(record["message"]));
            }
        }
        return records;
    }
};

TEST_F(SDKAdapterJvm, ReadyReportReplaysTheCachesInOrderAndEmptiesThem) {
    SDKAdapter::SetCrashlyticsUserId("player-1");
    // Six more than the cache of 64 lines can hold, so the oldest ones have to go.
    for (int i = 0; i < 70; ++i) SDKAdapter::CrashlyticsLog("line " + std::to_string(i));
    SDKAdapter::SetCrashlyticsCustomKeyValue("scene", "boot");
    // The same key again: the later value replaces the cached one, and only "lobby" is replayed.
    SDKAdapter::SetCrashlyticsCustomKeyValue("scene", "lobby");
    SDKAdapter::CrashlyticsLogCustomException(std::runtime_error("first"));
    SDKAdapter::CrashlyticsLogCustomException(InvalidOperationException("second"));
    SDKAdapter::InitCrashlytics();
    // InitCrashlytics alone sends nothing; the caches wait for the readiness report.
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::OnFirebaseInitialized(true);
    // The replay goes by kind and not by time of call: user id, keys, exceptions, then log lines.
    // The lines were written before the keys, yet they come last.
    std::vector<CrashRecord> expected = {User("player-1"), Key("scene", "lobby"), Key(kMetadataKey, "metadata"),
                                         Error("std::runtime_error:first"),
                                         Error("System.InvalidOperationException:second")};
    for (int i = 6; i < 70; ++i) expected.push_back(Line("[Cached]line " + std::to_string(i)));
    EXPECT_EQ(CrashRecords(), expected);

    // The caches were emptied by the replay, so a repeated report has nothing to send.
    SDKAdapter::OnFirebaseInitialized(true);
    EXPECT_THAT(CrashRecords(), IsEmpty());
    // Once ready, writes go straight to the SDK, in call order and without the prefix.
    SDKAdapter::CrashlyticsLog("now");
    SDKAdapter::SetCrashlyticsUserId("player-2");
    EXPECT_THAT(CrashRecords(), ElementsAre(Line("now"), User("player-2")));
}

TEST_F(SDKAdapterJvm, NotReadyReportEmptiesTheCachesAndDropsLaterWrites) {
    SDKAdapter::InitCrashlytics();
    SDKAdapter::CrashlyticsLog("before");
    SDKAdapter::SetCrashlyticsUserId("player-1");
    SDKAdapter::OnFirebaseInitialized(false);
    // After a negative report writes are neither sent nor cached, which the later positive report
    // proves by sending nothing.
    SDKAdapter::CrashlyticsLog("dropped");
    SDKAdapter::CrashlyticsLogCustomException(std::runtime_error("dropped"));
    SDKAdapter::SetCrashlyticsCustomKeyValue("k", "dropped");
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::OnFirebaseInitialized(true);
    EXPECT_THAT(CrashRecords(), IsEmpty());
    // A later positive report still opens the direct path, so the negative one is not final.
    SDKAdapter::CrashlyticsLog("after");
    EXPECT_THAT(CrashRecords(), ElementsAre(Line("after")));
}

TEST_F(SDKAdapterJvm, ReadinessBeforeInitCrashlyticsChangesNothing) {
    SDKAdapter::OnFirebaseInitialized(true);
    for (int i = 0; i < 66; ++i) SDKAdapter::CrashlyticsLog("line " + std::to_string(i));
    // Before InitCrashlytics a negative report does not empty the cache either; the lines are
    // still there for the replay below.
    SDKAdapter::OnFirebaseInitialized(false);
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::InitCrashlytics();
    SDKAdapter::OnFirebaseInitialized(true);
    const auto records = CrashRecords();
    // One metadata record and 64 lines. The metadata key comes first, so the lines start at index
    // 1.
    ASSERT_EQ(records.size(), 1u + 64u);
    EXPECT_EQ(records[1], Line("[Cached]line 2"));
    EXPECT_EQ(records.back(), Line("[Cached]line 65"));
}

TEST_F(SDKAdapterJvm, EmptyKeyIsIgnoredInEveryState) {
    enum class State { Undecided, Ready, NotReady };
    for (const State state : {State::Undecided, State::Ready, State::NotReady}) {
        // Each state starts from a fresh adapter, because a decision made in one round would carry
        // over to the next.
        SDKAdapter::ResetForTesting();
        SDKAdapter::InitCrashlytics();
        if (state == State::Ready) SDKAdapter::OnFirebaseInitialized(true);
        if (state == State::NotReady) SDKAdapter::OnFirebaseInitialized(false);
        // Drops the replay caused by reaching the state, leaving only what the empty key might
        // add.
        CrashRecords();
        SDKAdapter::SetCrashlyticsCustomKeyValue("", "value");
        // Would flush the empty key if it had been cached. Only in the undecided state is this the
        // first decision, so only there does the metadata record come out.
        SDKAdapter::OnFirebaseInitialized(true);
        const std::vector<CrashRecord> expected =
            state == State::Undecided ? std::vector{Key(kMetadataKey, "metadata")} : std::vector<CrashRecord>{};
        EXPECT_EQ(CrashRecords(), expected) << static_cast<int>(state);
    }
}

TEST_F(SDKAdapterJvm, FlowEventsReachTheSdkWithTheBaseParametersFirst) {
    class ReportingFlow : public Flow::FlowBase {
    public:
        using FlowBase::TrackFlowEnd;
    };
    // The override below returns a view of this container, so it has to live until the override is
    // removed.
    const Flow::FlowBase::Parameters base{{"app_version", "1.2.3"}, {"channel", "test"}};
    // With no tracking override set, the event takes its normal way to the SDK.
    Flow::FlowBase::SetGATrackOverride(nullptr);
    Flow::FlowBase::SetDefaultGaParamsOverride([&] { return Flow::FlowBase::ParametersView(base); });

    ReportingFlow().TrackFlowEnd("LaunchFlow");
    // The override refers to a local variable and is stored statically, so it must be gone before
    // the test returns.
    Flow::FlowBase::SetDefaultGaParamsOverride(nullptr);

    const auto calls = TakeSdkCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The order is part of the check, since the JSON is compared as text: base parameters first,
    // then flow_name.
    EXPECT_THAT(calls[0], ElementsAre("gaEventTrack", "track", "game_flow_end",
                                      R"({"app_version":"1.2.3","channel":"test","flow_name":"LaunchFlow"})"));
}

TEST_F(SDKAdapterJvm, StartLoginAndPaymentTravelFromTheSdkThreadToTheMainThread) {
    namespace Double = Sdk::Testing::DoubleReplies;
    Framework::Testing::ScopedRecordingLog recording;
    SDKAdapter::SetJsonHelper(std::make_shared<Framework::Testing::TestJsonHelper>());
    const auto mainThread = std::this_thread::get_id();
    // Passed to WaitUntil so that frames run during the wait. Without them the replies would stay
    // in the main-thread queue and the wait would not succeed.
    const auto frame = [] { Engine::RunFrame(); };
    // Collected with &= over all three callbacks, so a single one on another thread leaves it
    // false for good.
    bool onMain = true;

    std::optional<int> initCode;
    SDKAdapter::InitSdk(5, "http://127.0.0.1:9/sdk", [&](int32_t code, std::string_view, int32_t index) {
        onMain &= std::this_thread::get_id() == mainThread;
        // A reply with another index than the 5 passed in stores -12345, which then fails the
        // check for code 0.
        initCode = index == 5 ? code : -12345;
    });
    // Waits for the Google id as well as the init reply, so the id checks below do not depend on
    // the frame in which it arrives.
    ASSERT_TRUE(::Testing::WaitUntil([&] { return initCode && SDKAdapter::SDKGoogleId(); }, frame));
    EXPECT_EQ(initCode, 0);
    EXPECT_TRUE(SDKAdapter::SDKInitialized());
    EXPECT_EQ(SDKAdapter::SDKGADeviceId(), Double::kGaDeviceId);
    EXPECT_EQ(SDKAdapter::SDKOaId(), Double::kOaid);
    EXPECT_EQ(SDKAdapter::SDKGoogleId(), Double::kGoogleId);

    std::optional<int> loginCode;
    SDKAdapter::SDKLoginByType("HWFACEBOOK", [&](int32_t code, const SDKLoginInfo&, std::string_view reply) {
        onMain &= std::this_thread::get_id() == mainThread;
        // The caller gets the reply with its token intact; the log check at the end looks for that
        // same token.
        EXPECT_NE(reply.find(Double::kToken), std::string_view::npos);
        loginCode = code;
    });
    ASSERT_TRUE(::Testing::WaitUntil([&] { return loginCode.has_value(); }, frame));
    EXPECT_EQ(loginCode, 0);
    EXPECT_TRUE(SDKAdapter::CachedLoginInfo().Valid);
    EXPECT_EQ(SDKAdapter::CachedLoginInfo().UserId, Double::kUserId);
    EXPECT_EQ(SDKAdapter::CachedLoginInfo().UserName, Double::kUserName);
    EXPECT_EQ(SDKAdapter::CachedLoginInfo().PicUrl, Double::kAvatarUrl);
    EXPECT_EQ(SDKAdapter::CachedLoginInfo().AuthorCode, Double::kAuthorCode);

    const auto handle = SDKAdapter::Pay("gems_small", "Gems", 1, "order-1", "auto",
                                        [&](int32_t, const std::optional<std::string>&) {
                                            onMain &= std::this_thread::get_id() == mainThread;
                                        });
    // Completion is read from the handle, which must carry the code and message on its own, as the
    // callback only checks its thread.
    ASSERT_TRUE(::Testing::WaitUntil([&] { return handle->IsComplete(); }, frame));
    EXPECT_EQ(handle->Code(), 0);
    EXPECT_NE(handle->Message().value_or("").find("double-order-1"), std::string::npos);
    EXPECT_TRUE(onMain);

    const auto calls = TakeSdkCalls();
    std::vector<std::string> methods;
    for (const SdkCall& call : calls) methods.push_back(call[0].value_or(""));
    // The test itself never asks for getDeviceInfo. The adapter sends it after init, and it must
    // come exactly once and before the login.
    EXPECT_THAT(methods, ElementsAre("init", "getDeviceInfo", "loginByType", "pay"));
    // The login type given as "HWFACEBOOK" reaches the SDK in its own spelling, "hwFacebook".
    EXPECT_EQ(calls[2][1], "hwFacebook");

    // Covers every entry logged since the start of the test, as the recording began before
    // InitSdk.
    for (const auto& entry : recording.Sink().Entries()) {
        EXPECT_EQ(entry.message.find(Double::kToken), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(Double::kPassword), std::string::npos) << entry.message;
    }
}

// Adds nothing to its base, but gtest builds the test's class name from it, and the test looks for
// that name in the reported stack text.
class SDKAdapterThreadsJvm : public SDKAdapterJvm {};

TEST_F(SDKAdapterThreadsJvm, ExceptionFromAWorkerThreadReachesTheJavaHandler) {
    SDKAdapter::InitCrashlytics();
    // Discards whatever setup and InitCrashlytics sent, so the single call expected below can only
    // be the exception.
    TakeSdkCalls();
    std::thread([] {
        try {
            throw InvalidOperationException(R"({"step":"lost","password":"hunter2"})");
        } catch (...) {
            // The report is made inside the catch block, where current_exception still holds the
            // thrown object. The join below makes sure it has finished before the calls are read.
            Engine::UnhandledExceptions::Report(std::current_exception());
        }
    }).join();

    const auto calls = TakeSdkCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][0], "FirebaseExceptionHandler.handleException");
    EXPECT_EQ(calls[0][1], "System.InvalidOperationException");
    EXPECT_NE(calls[0][2].value_or("").find("lost"), std::string::npos);
    // The message is masked on the way out: the harmless "step" value stays readable while the
    // password value is gone.
    EXPECT_EQ(calls[0][2].value_or("").find("hunter2"), std::string::npos);
    EXPECT_NE(calls[0][3].value_or("").find("SDKAdapterThreadsJvm"), std::string::npos);
}

}  // namespace
}  // namespace Framework::Extensions
