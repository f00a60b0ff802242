// First: the adapter names the engine stand-in as Engine::, which inside
// namespace Framework would find Framework::Engine once that is declared.
#include "sdk/adapter/SDKAdapter.h"

#include "engine/analytics/GAReportUtility.h"

#include "engine/context/AppContextUtility.h"
#include "framework/base/Clock.h"

#include <utility>

namespace Framework::Engine {

namespace {

// Held as one struct so that Configure replaces both ids in a single assignment.
struct Identity {
    std::string projectId;
    std::string clientId;
};

// A function-local static is built on first use, so a caller running during static initialisation
// still finds it constructed.
Identity& TheIdentity() {
    static Identity identity;
    return identity;
}

// Lives for the rest of the process once built, which is what lets the returned views refer to it
// instead of holding a copy.
Dictionary<std::string, std::string>& BaseParams() {
    static Dictionary<std::string, std::string> params;
    return params;
}

}  // namespace

GAReportUtility::ParametersView GAReportUtility::BaseGAParams() {
    using EngineFramework::AppContextUtility;
    auto& params = BaseParams();
    // Emptied first, so the seven Add calls below meet no key left over from the previous call.
    params.Clear();
    params.Add("event_time", std::to_string(Clock::Current().UnixMilliseconds()));
    params.Add("project_id", TheIdentity().projectId);
    params.Add("client_id", TheIdentity().clientId);
    params.Add("proj_c_startup_session_guid", AppContextUtility::StartupGuid());
    params.Add("proj_c_fresh_startup", std::to_string(AppContextUtility::FreshStartUp()));
    params.Add("proj_c_startup_with_local_accept_terms_flag", StartWithLocalHasAcceptTermsFlag() ? "1" : "0");
    params.Add("proj_c_app_version", AppContextUtility::AppVersion());
    return ParametersView(params);
}

void GAReportUtility::Configure(std::string projectId, std::string clientId) {
    // The new ids reach the dictionary at the next BaseGAParams call; until then, existing views
    // show the old ones.
    TheIdentity() = Identity{std::move(projectId), std::move(clientId)};
}

bool GAReportUtility::StartWithLocalHasAcceptTermsFlag() {
    return Extensions::SDKAdapter::StartWithLocalHasAcceptTermsFlag();
}

}  // namespace Framework::Engine
