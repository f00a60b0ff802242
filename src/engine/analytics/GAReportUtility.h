#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"

#include <string>

namespace Framework::Engine {

// The base parameters of every launch-flow analytics event. Main thread only.
class GAReportUtility {
public:
    using ParametersView = Extensions::Collections::StackOnlyReadOnlyDictionary<std::string, std::string>;

    GAReportUtility() = delete;

    // Refills the one dictionary behind every view, in this order:
    // "event_time" (Unix milliseconds of the process clock), "project_id",
    // "client_id", "proj_c_startup_session_guid", "proj_c_fresh_startup",
    // "proj_c_startup_with_local_accept_terms_flag" ("0" or "1"),
    // "proj_c_app_version". A view taken earlier shows the new values.
    static ParametersView BaseGAParams();

    // The product's analytics identity, which the host installs at start;
    // both empty until then.
    static void Configure(std::string projectId, std::string clientId);

    // Whether consent had been given when the SDK first started in this
    // process.
    static bool StartWithLocalHasAcceptTermsFlag();
};

}  // namespace Framework::Engine
