/*
 * Makes windows by copying a loaded scene object and looking for the window component on the copy.
 * A load hands back an asset handle, and that handle later supplies both the template and the
 * names the window is initialised with.
 */
#include "support/ui/TemplateUIHelper.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "ui/engine/windows/UIWindow.h"

namespace Framework::Testing {

Asset::IAssetManager* TemplateUIHelper::Assets() const {
    return FrameworkManager::GetManager<Asset::IAssetManager>();
}

Asset::AssetHandle* TemplateUIHelper::LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                                  SharedObject userData) {
    return Assets()->LoadAssetAsync(TypeOf<Engine::SceneObject>(), packageName, assetName, std::move(userData));
}

UI::IUIWindow* TemplateUIHelper::CreateUIWindow(const Type* type, Asset::AssetHandle* handle) {
    auto windowTemplate = handle->GetObject().As<Engine::SceneObject>();
    if (!windowTemplate) return nullptr;
    Engine::SceneObject& copy = Engine::Instantiate(*windowTemplate);
    // A null type asks for the UIWindow base. The cast also rejects a component that is not a
    // UIWindow.
    auto* window = dynamic_cast<EngineFramework::UIWindow*>(
        copy.GetComponent(type != nullptr ? *type : TypeOf<EngineFramework::UIWindow>()));
    if (window == nullptr) {
        // The copy already exists at this point, so a failed lookup must destroy it or it would
        // stay behind.
        Engine::Destroy(&copy);
        return nullptr;
    }
    window->Init(copy, handle->PackageName(), handle->AssetName());
    window->SetOpenWindowSound(openSound);
    window->SetCloseWindowSound(closeSound);
    window->SetSoundEffectGroup(soundGroup);
    window->SetOpenWindowAnimation(commonOpenClip);
    window->SetCloseWindowAnimation(commonCloseClip);
    // Counts successful windows only; both early returns skip it.
    ++created;
    return window;
}

}  // namespace Framework::Testing
