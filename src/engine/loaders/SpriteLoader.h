#pragma once

#include "engine/loaders/SpriteLoaderImpl.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SpriteRenderer.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// Loads sprites of the default package into the sprite renderer of its object.
class SpriteLoader : public Engine::Behaviour {
public:
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }

    // Before creation only stores the name.
    void Load(std::string_view spriteName);

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::WeakRef<Engine::SpriteRenderer> mSpriteRenderer;
    bool mAsynLoad = false;
    bool mAutoLoad = false;
    std::string mSpriteName;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    bool mInited = false;
    SpriteRenderLoaderImpl _spriteRenderLoaderImpl;
};

}  // namespace EngineFramework
