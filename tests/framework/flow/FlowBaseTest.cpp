/*
 * Checks how a flow's tracking calls become analytics events, which leave by one of two routes:
 * the default sink, which gets a name and a parameter view, or the track override, which gets a
 * name, two ids and JSON text. The fixture installs lambdas that copy what arrives into mSent or
 * mTracked, and the tests compare those lists. A manual clock makes durations and ids exact. The
 * callbacks and the JSON helper are static state shared by all flows, so each test sets them up
 * and clears them again.
 */
#include "framework/flow/FlowBase.h"

#include "framework/FrameworkTypes.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/utility/Json.h"
#include "support/TestJsonHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::Flow {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Map = FlowBase::Parameters;

class ReportingFlow : public FlowBase {
public:
    using FlowBase::TrackFlowEnd;
    using FlowBase::TrackFlowEvent;
    using FlowBase::TrackFlowStart;
};

struct SentEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
};

struct TrackedEvent {
    std::string name, uuid, localGuid, json;
};

class FlowBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        Utility::Json::SetJsonHelper(std::make_shared<Testing::TestJsonHelper>());
        // The sink is handed a view, so the pairs are copied into owned strings that can still be
        // read after the tracking call returns.
        FlowBase::SetDefaultGAEventSink([this](const std::string& name, FlowBase::ParametersView parameters) {
            SentEvent event{name, {}};
            for (const auto& [key, value] : parameters) event.parameters.emplace_back(key, value);
            mSent.push_back(std::move(event));
        });
    }
    // The installed lambdas capture this fixture. Left in place, they would write into a destroyed
    // object when a later test tracks an event.
    void TearDown() override {
        FlowBase::SetDefaultGAEventSink(nullptr);
        FlowBase::SetGATrackOverride(nullptr);
        FlowBase::SetDefaultGaParamsOverride(nullptr);
        Utility::Json::SetJsonHelper(nullptr);
    }

    void InstallBaseParameters() {
        // Returns a view of the member mBase, which outlives the tracking call; a local map here
        // would leave the view dangling.
        FlowBase::SetDefaultGaParamsOverride([this]() -> FlowBase::ParametersView {
            ++mProviderCalls;
            return mBase;
        });
    }
    void InstallTrackHook() {
        FlowBase::SetGATrackOverride([this](const std::string& name, const std::string& uuid,
                                             const std::string& localGuid, const std::string& json) {
            mTracked.push_back({name, uuid, localGuid, json});
        });
    }

    // Declared before mScopedClock, which takes it as argument: it is built first and destroyed
    // last.
    ManualClock mClock{1'700'000'000'000};
    ScopedClock mScopedClock{mClock};
    ReportingFlow mFlow;
    Map mBase{{"event_time", "1"}, {"flow_name", "base"}, {"project_id", "p"}};
    int mProviderCalls = 0;
    std::vector<SentEvent> mSent;
    std::vector<TrackedEvent> mTracked;
};

TEST_F(FlowBaseTest, EndCarriesTheDurationSinceStartOnce) {
    mFlow.TrackFlowStart("InitFlow");
    mClock.Advance(std::chrono::milliseconds(1500));
    mFlow.TrackFlowEnd("InitFlow");
    // The first end used up the recorded start, so this one still sends an event but has no
    // duration to report.
    mFlow.TrackFlowEnd("InitFlow");

    ASSERT_EQ(mSent.size(), 3u);
    EXPECT_EQ(mSent[0].name, "game_flow_start");
    EXPECT_THAT(mSent[0].parameters, ElementsAre(Pair("flow_name", "InitFlow")));
    EXPECT_EQ(mSent[1].name, "game_flow_end");
    EXPECT_THAT(mSent[1].parameters, ElementsAre(Pair("flow_name", "InitFlow"), Pair("flow_duration_ms", "1500")));
    EXPECT_EQ(mSent[2].name, "game_flow_end");
    EXPECT_THAT(mSent[2].parameters, ElementsAre(Pair("flow_name", "InitFlow")));
}

TEST_F(FlowBaseTest, WithoutHookBaseParametersComeFirstAndNamesReplace) {
    InstallBaseParameters();
    mFlow.TrackFlowStart("SDKFlow");
    // A name already in the base set takes the new value at its old position, and a new name goes
    // to the end: step is listed first here but arrives last.
    const Map own{{"step", "init"}, {"flow_name", "custom"}, {"project_id", "q"}};
    mFlow.TrackFlowEvent("sdk_init", "SDKFlow", &own);

    // One provider call for the start event and one for sdk_init: the base set is fetched again
    // per event, not cached.
    EXPECT_EQ(mProviderCalls, 2);
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_THAT(mSent[0].parameters,
                ElementsAre(Pair("event_time", "1"), Pair("flow_name", "SDKFlow"), Pair("project_id", "p")));
    EXPECT_EQ(mSent[1].name, "sdk_init");
    EXPECT_THAT(mSent[1].parameters, ElementsAre(Pair("event_time", "1"), Pair("flow_name", "custom"),
                                                 Pair("project_id", "q"), Pair("step", "init")));
    EXPECT_EQ(mBase.At("flow_name"), "base") << "the provider's dictionary is only read";
}

TEST_F(FlowBaseTest, TrackHookReplacesTheDeliveryAndTheBaseParameters) {
    InstallBaseParameters();
    InstallTrackHook();
    mFlow.TrackFlowStart("UpdateFlow");
    mClock.Advance(std::chrono::milliseconds(250));
    mFlow.TrackFlowEnd("UpdateFlow");
    const Map own{{"flow_name", "renamed"}, {"retries", "2"}};
    mFlow.TrackFlowEvent("update_retry", "UpdateFlow", &own);

    // Sink and provider are both installed, yet neither is touched while the hook is set.
    EXPECT_TRUE(mSent.empty());
    EXPECT_EQ(mProviderCalls, 0);
    ASSERT_EQ(mTracked.size(), 3u);
    EXPECT_EQ(mTracked[0].name, "game_flow_start");
    // The uuid is the clock's reading in milliseconds, so advancing by 250 turns 1700000000000
    // into 1700000000250.
    EXPECT_EQ(mTracked[0].uuid, "1700000000000");
    EXPECT_EQ(mTracked[0].json, R"([{"Key":"flow_name","Value":"UpdateFlow"}])");
    EXPECT_EQ(mTracked[1].uuid, "1700000000250");
    EXPECT_EQ(mTracked[1].json,
              R"([{"Key":"flow_name","Value":"UpdateFlow"},{"Key":"flow_duration_ms","Value":"250"}])");
    // The caller's flow_name overrides the flow's own "UpdateFlow" without adding a second entry.
    EXPECT_EQ(mTracked[2].json, R"([{"Key":"flow_name","Value":"renamed"},{"Key":"retries","Value":"2"}])");

    // The shape of a random (version 4) GUID in lowercase: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const auto& event : mTracked) EXPECT_TRUE(std::regex_match(event.localGuid, guid)) << event.localGuid;
    EXPECT_NE(mTracked[0].localGuid, mTracked[1].localGuid);
}

TEST_F(FlowBaseTest, FailuresReachTheCallingFlow) {
    FlowBase::SetDefaultGAEventSink([](const std::string&, FlowBase::ParametersView) {
        throw FrameworkException("sink failed");
    });
    EXPECT_THROW(mFlow.TrackFlowStart("InitFlow"), FrameworkException);

    // The JSON text is built before the hook is called, so a missing helper raises first and
    // mTracked stays empty.
    InstallTrackHook();
    Utility::Json::SetJsonHelper(nullptr);
    EXPECT_EQ(MessageOf([&] { mFlow.TrackFlowEnd("InitFlow"); }), "JSON helper is invalid.");
    EXPECT_TRUE(mTracked.empty());
}

TEST_F(FlowBaseTest, WithNoSinkInstalledEventsAreDropped) {
    // SetUp installed a recording sink, so it has to be taken out to reach the case without one.
    FlowBase::SetDefaultGAEventSink(nullptr);
    EXPECT_NO_THROW(mFlow.TrackFlowStart("InitFlow"));
    EXPECT_NO_THROW(mFlow.TrackFlowEnd("InitFlow"));
}

}  // namespace
}  // namespace Framework::Flow
