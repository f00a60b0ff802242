#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "net/engine/HttpHelperBase.h"
#include "platform/engine/object/EngineObject.h"

#include <string>

namespace EngineFramework {

// Creates the HTTP manager and installs its transport: the scene's
// transport component when one is set, else a new instance of the named
// type.
class HttpComponent final : public EngineFrameworkComponent {
public:
    // Raises ArgumentException for a name that names no creatable type, and
    // FrameworkException "Create HttpHelper failed." for a type that is no
    // transport (components included: they live only on scene objects).
    void OnInit() override;

    const std::string& HttpHelperTypeName() const noexcept { return mHttpHelperTypeName; }
    void SetHttpHelperTypeName(std::string typeName) { mHttpHelperTypeName = std::move(typeName); }
    HttpHelperBase* CustomHttpCustomHelper() const noexcept { return mCustomHttpCustomHelper.Get(); }
    void SetCustomHttpCustomHelper(HttpHelperBase* helper) { mCustomHttpCustomHelper = helper; }

    static void Register();

private:
    std::string mHttpHelperTypeName = "EngineFramework.HttpClientHelper";
    Engine::WeakRef<HttpHelperBase> mCustomHttpCustomHelper;
};

}  // namespace EngineFramework
