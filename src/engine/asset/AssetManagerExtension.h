#pragma once

#include "engine/asset/ILoadSceneObjectHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/SharedObject.h"
#include "platform/engine/object/Transform.h"

#include <memory>
#include <string_view>

namespace EngineFramework {

class AssetManagerExtension {
public:
    // Loads the template asynchronously and copies it under `parent` with
    // zero local position, identity rotation and unit scale. The template's
    // handle is handed to the copy tracker, which releases it once the copy
    // is gone; a failed or cancelled request releases it at once.
    static std::shared_ptr<ILoadSceneObjectHandle> InstantiateAsync(Framework::Asset::IAssetManager* assetManager,
                                                                     std::string_view packageName,
                                                                     std::string_view assetName,
                                                                     Engine::Transform* parent,
                                                                     Framework::SharedObject userData);
};

}  // namespace EngineFramework
