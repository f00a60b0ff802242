/*
 * Registers the atlas image under its name with Image as its base, and lists the five authored
 * fields it inherits from its template base.
 */
#include "engine/ui/CvImageSpriteAtlas.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void CvImageSpriteAtlas::Register() {
    // The inherited fields are protected, so their addresses can be taken here only through
    // CvImageSpriteAtlas.
    Framework::RegisterType<CvImageSpriteAtlas, Engine::UI::Image>("EngineFramework.CvImageSpriteAtlas")
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAsyncLoad>("mAsyncLoad"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mSpriteName>("mSpriteName"));
}

}  // namespace EngineFramework
