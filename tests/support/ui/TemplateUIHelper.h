#pragma once

#include "support/ui/FakeUIHelper.h"

#include <string>

namespace EngineFramework {
class UIWindow;
}

namespace Framework::Testing {

// The fake UI helper over window templates: the asset is a scene-object
// template whose copy carries the window component; the copy is
// initialised inactive, given the configured sounds and common clip names,
// and opened by the data step at once.
class TemplateUIHelper : public FakeUIHelper {
public:
    using FakeUIHelper::FakeUIHelper;

    std::string openSound;
    std::string closeSound;
    std::string soundGroup;
    std::string commonOpenClip;
    std::string commonCloseClip;
    int created = 0;

    Asset::AssetHandle* LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                    SharedObject userData) override;
    UI::IUIWindow* CreateUIWindow(const Type* type, Asset::AssetHandle* handle) override;

private:
    Asset::IAssetManager* Assets() const;
};

}  // namespace Framework::Testing
