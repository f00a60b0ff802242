/*
 * Registers CvImage as a kind of UI image and exposes its load switches and asset names as fields.
 */
#include "engine/ui/CvImage.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void CvImage::Register() {
    // The text mAsynLoad is separate from the member mAsyncLoad, so renaming the member leaves the
    // registered name unchanged.
    Framework::RegisterType<CvImage, Engine::UI::Image>("EngineFramework.CvImage")
        .AddField(Engine::Field<&CvImage::mAsyncLoad>("mAsynLoad"))
        .AddField(Engine::Field<&CvImage::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&CvImage::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&CvImage::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&CvImage::mSpriteName>("mSpriteName"));
}

}  // namespace EngineFramework
