#pragma once

namespace Framework::Asset {

class IAssetSceneOpHandle {
public:
    virtual ~IAssetSceneOpHandle() = default;

    // Activates a scene that was loaded suspended.
    virtual void Activate() = 0;
};

}  // namespace Framework::Asset
