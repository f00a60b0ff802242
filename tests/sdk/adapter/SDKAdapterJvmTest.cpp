#include "sdk/adapter/SDKAdapter.h"

#include "framework/base/Exceptions.h"
#include "framework/flow/FlowBase.h"
#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/UnhandledExceptions.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/Metadata.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/operations/SlotRunner.h"
#include "support/RecordingLogHelper.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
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
        for (const SdkCall& call : TakeSdkCalls()) {
            const std::string& method = call[0].value();
            if (method.find("FirebaseCrash") == std::string::npos || call.size() < 2) continue;
            const Json record = Json::parse(call[1].value_or("null"));
            if (method == "setFirebaseCrashCustomKey") {
                const std::string key = record["key"];
                records.push_back(Key(key, key == kMetadataKey ? "metadata" : record["value"].get<std::string>()));
            } else if (method == "setFirebaseCrashUserIdentifier") {
                records.push_back(User(record["identifier"]));
            } else if (method == "reportFirebaseCrashException") {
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
    for (int i = 0; i < 70; ++i) SDKAdapter::CrashlyticsLog("line " + std::to_string(i));
    SDKAdapter::SetCrashlyticsCustomKeyValue("scene", "boot");
    SDKAdapter::SetCrashlyticsCustomKeyValue("scene", "lobby");
    SDKAdapter::CrashlyticsLogCustomException(std::runtime_error("first"));
    SDKAdapter::CrashlyticsLogCustomException(InvalidOperationException("second"));
    SDKAdapter::InitCrashlytics();
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::OnFirebaseInitialized(true);
    std::vector<CrashRecord> expected = {User("player-1"), Key("scene", "lobby"), Key(kMetadataKey, "metadata"),
                                         Error("std::runtime_error:first"),
                                         Error("System.InvalidOperationException:second")};
    for (int i = 6; i < 70; ++i) expected.push_back(Line("[Cached]line " + std::to_string(i)));
    EXPECT_EQ(CrashRecords(), expected);

    SDKAdapter::OnFirebaseInitialized(true);
    EXPECT_THAT(CrashRecords(), IsEmpty());
    SDKAdapter::CrashlyticsLog("now");
    SDKAdapter::SetCrashlyticsUserId("player-2");
    EXPECT_THAT(CrashRecords(), ElementsAre(Line("now"), User("player-2")));
}

TEST_F(SDKAdapterJvm, NotReadyReportEmptiesTheCachesAndDropsLaterWrites) {
    SDKAdapter::InitCrashlytics();
    SDKAdapter::CrashlyticsLog("before");
    SDKAdapter::SetCrashlyticsUserId("player-1");
    SDKAdapter::OnFirebaseInitialized(false);
    SDKAdapter::CrashlyticsLog("dropped");
    SDKAdapter::CrashlyticsLogCustomException(std::runtime_error("dropped"));
    SDKAdapter::SetCrashlyticsCustomKeyValue("k", "dropped");
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::OnFirebaseInitialized(true);
    EXPECT_THAT(CrashRecords(), IsEmpty());
    SDKAdapter::CrashlyticsLog("after");
    EXPECT_THAT(CrashRecords(), ElementsAre(Line("after")));
}

TEST_F(SDKAdapterJvm, ReadinessBeforeInitCrashlyticsChangesNothing) {
    SDKAdapter::OnFirebaseInitialized(true);
    for (int i = 0; i < 66; ++i) SDKAdapter::CrashlyticsLog("line " + std::to_string(i));
    SDKAdapter::OnFirebaseInitialized(false);
    EXPECT_THAT(CrashRecords(), IsEmpty());

    SDKAdapter::InitCrashlytics();
    SDKAdapter::OnFirebaseInitialized(true);
    const auto records = CrashRecords();
    ASSERT_EQ(records.size(), 1u + 64u);
    EXPECT_EQ(records[1], Line("[Cached]line 2"));
    EXPECT_EQ(records.back(), Line("[Cached]line 65"));
}

TEST_F(SDKAdapterJvm, EmptyKeyIsIgnoredInEveryState) {
    enum class State { Undecided, Ready, NotReady };
    for (const State state : {State::Undecided, State::Ready, State::NotReady}) {
        SDKAdapter::ResetForTesting();
        SDKAdapter::InitCrashlytics();
        if (state == State::Ready) SDKAdapter::OnFirebaseInitialized(true);
        if (state == State::NotReady) SDKAdapter::OnFirebaseInitialized(false);
        CrashRecords();
        SDKAdapter::SetCrashlyticsCustomKeyValue("", "value");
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
    const Flow::FlowBase::Parameters base{{"app_version", "1.2.3"}, {"channel", "test"}};
    Flow::FlowBase::SetGATrackOverride(nullptr);
    Flow::FlowBase::SetDefaultGaParamsOverride([&] { return Flow::FlowBase::ParametersView(base); });

    ReportingFlow().TrackFlowEnd("LaunchFlow");
    Flow::FlowBase::SetDefaultGaParamsOverride(nullptr);

    const auto calls = TakeSdkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0], ElementsAre("gaEventTrack", "track", "game_flow_end",
                                      R"({"app_version":"1.2.3","channel":"test","flow_name":"LaunchFlow"})"));
}

class SDKAdapterThreadsJvm : public SDKAdapterJvm {};

TEST_F(SDKAdapterThreadsJvm, ExceptionFromAWorkerThreadReachesTheJavaHandler) {
    SDKAdapter::InitCrashlytics();
    TakeSdkCalls();
    std::thread([] {
        try {
            throw InvalidOperationException(R"({"step":"lost","password":"hunter2"})");
        } catch (...) {
            Engine::UnhandledExceptions::Report(std::current_exception());
        }
    }).join();

    const auto calls = TakeSdkCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][0], "FirebaseExceptionHandler.handleException");
    EXPECT_EQ(calls[0][1], "System.InvalidOperationException");
    EXPECT_NE(calls[0][2].value_or("").find("lost"), std::string::npos);
    EXPECT_EQ(calls[0][2].value_or("").find("hunter2"), std::string::npos);
    EXPECT_NE(calls[0][3].value_or("").find("SDKAdapterThreadsJvm"), std::string::npos);
}

}  // namespace
}  // namespace Framework::Extensions
