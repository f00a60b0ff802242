#include "engine/json/JsonHelpers.h"
#include "framework/utility/Json.h"
#include "launch/LaunchTypes.h"
#include "launch/flow/RequestManifestFlow.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

// Arbitrary bytes as a manifest answer, new form then old: a record or an
// error, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Corvel::RegisterLaunchTypes();
        Framework::Utility::Json::SetJsonHelper(std::make_shared<EngineFramework::DefaultJsonHelper>());
        return true;
    }();
    (void)ready;
    try {
        const auto info = Corvel::RequestManifestFlow::ParseAnswer(
            std::string_view(reinterpret_cast<const char*>(data), size));
        if (info.data && info.data->featureToggles) {
            for (const auto& entry : *info.data->featureToggles) (void)entry.first.size();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
