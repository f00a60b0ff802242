// The adapter first: it names the engine stand-in as Engine:: inside
// namespace Framework.
#include "sdk/adapter/SDKAdapter.h"

#include "engine/analytics/GAReportUtility.h"

#include "engine/EngineHostFixture.h"
#include "engine/context/AppContextUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace EngineHostTest {
namespace {

using EngineFramework::AppContextUtility;
using Framework::Engine::GAReportUtility;
using Framework::Extensions::SDKAdapter;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies keys and values into strings of their own, in the view's order, so the result stays put
// when the view's values change later.
Pairs Entries(const GAReportUtility::ParametersView& view) {
    Pairs pairs;
    for (const auto& [key, value] : view) pairs.emplace_back(key, value);
    return pairs;
}

class GAReportUtilityTest : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        // The parameters come from static state, so each source is given a known value here. The
        // clock belongs to the base fixture, whose SetUp has to run first.
        AppContextUtility::SetStartupGuid("0f8fad5b-d9cb-469f-a165-70867728950e");
        AppContextUtility::SetAppVersion("3.2.1");
        AppContextUtility::SetFreshStartUp(0);
        clock.SetUnixMilliseconds(1'700'000'000'123);
    }
    void TearDown() override {
        // Project id, client id and the terms flag are static and would leak into the next test,
        // whose first check expects them unset.
        GAReportUtility::Configure({}, {});
        SDKAdapter::ResetForTesting();
        EngineHostFixture::TearDown();
    }
};

TEST_F(GAReportUtilityTest, TheBaseParametersComeInOrderFromTheirSources) {
    // The whole list is compared, so order counts as well as content. Unconfigured ids appear as
    // empty strings instead of being left out, and flags are written as "0" or "1".
    EXPECT_EQ(Entries(GAReportUtility::BaseGAParams()),
              (Pairs{{"event_time", "1700000000123"},
                     {"project_id", ""},
                     {"client_id", ""},
                     {"proj_c_startup_session_guid", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                     {"proj_c_fresh_startup", "0"},
                     {"proj_c_startup_with_local_accept_terms_flag", "0"},
                     {"proj_c_app_version", "3.2.1"}}));

    GAReportUtility::Configure("30017", "client-7");
    AppContextUtility::SetFreshStartUp(1);
    SDKAdapter::SetStartWithLocalHasAcceptTermsFlagForTesting(true);
    const auto view = GAReportUtility::BaseGAParams();
    EXPECT_EQ(view["project_id"], "30017");
    EXPECT_EQ(view["client_id"], "client-7");
    EXPECT_EQ(view["proj_c_fresh_startup"], "1");
    EXPECT_EQ(view["proj_c_startup_with_local_accept_terms_flag"], "1");
    EXPECT_TRUE(GAReportUtility::StartWithLocalHasAcceptTermsFlag());
}

TEST_F(GAReportUtilityTest, AnEarlierViewShowsTheValuesOfTheLatestRead) {
    const auto first = GAReportUtility::BaseGAParams();
    // This must be a copy: the view shows shared values, and the next read overwrites them.
    const std::string before = first["event_time"];
    clock.Advance(std::chrono::seconds(1));
    AppContextUtility::SetAppVersion("3.2.2");
    const auto second = GAReportUtility::BaseGAParams();
    EXPECT_EQ(std::stoll(second["event_time"]) - std::stoll(before), 1000);
    // The older view now shows the newer time and version. A caller that needs the values of one
    // moment has to copy them before the next read.
    EXPECT_EQ(first["event_time"], second["event_time"]);
    EXPECT_EQ(first["proj_c_app_version"], "3.2.2");
    // The second read replaces the seven values in place and adds no entries.
    EXPECT_EQ(first.Count(), 7);
}

}  // namespace
}  // namespace EngineHostTest
