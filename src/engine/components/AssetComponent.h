#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "framework/asset/PlayMode.h"

#include <string>

namespace EngineFramework {

// Creates and configures the asset manager from its authored settings, and
// pumps the tracker of instantiated copies once per frame.
class AssetComponent final : public EngineFrameworkComponent {
public:
    // Raises FrameworkException "Create AssetHelper failed." when the asset
    // helper type makes no IAssetHelper, and ArgumentException for a helper
    // type name that names no type; the start-up stops there.
    void OnInit() override;
    void Update() override;
    void OnDestroy() override;

    Framework::Asset::PlayMode PlayMode() const noexcept { return mPlayMode; }
    void SetPlayMode(Framework::Asset::PlayMode playMode) noexcept { mPlayMode = playMode; }
    const std::string& Revision() const noexcept { return mRevision; }

    static void Register();

private:
    Framework::Asset::PlayMode mPlayMode = Framework::Asset::PlayMode::EditorSimulateMode;
    std::string mHostServerUrl;
    std::string mAssetHelperTypeName = "EngineFramework.BundleAssetHelper";
    std::string mPackageHelperTypeName = "EngineFramework.BundlePackageHelper";
    std::string mDecryptionHelperTypeName;
    std::string mRevision;
};

}  // namespace EngineFramework
