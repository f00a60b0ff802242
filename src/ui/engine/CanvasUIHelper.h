#pragma once

#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/routine/Routine.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/engine/UIHelperBase.h"

#include <array>
#include <string>

namespace EngineFramework {

// The UI helper on the scene's UI root canvas: loads and copies window
// templates, puts windows into their groups, runs their data steps, blocks
// input, answers the safe-area and canvas-size questions and switches
// main-scene rendering through the registered scene-camera controller.
class CanvasUIHelper : public UIHelperBase {
public:
    Framework::Asset::AssetHandle* LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                               Framework::SharedObject userData) override;
    // The copy is destroyed when no window results from it.
    Framework::UI::IUIWindow* CreateUIWindow(const Framework::Type* type,
                                             Framework::Asset::AssetHandle* handle) override;
    void SetGroup(Framework::UI::IUIWindow* window, Framework::UI::IUIGroup* group) override;
    void LoadData(Framework::UI::IUIWindow* window, LoadDataCallback callback, std::any openInfo,
                  std::any userData) override;
    void LockUI() override;
    void UnLockUI() override;
    float GetSafeAreaPercent(Framework::UI::BorderType borderType) override;
    void SetSafeAreaAdapter(Framework::UI::BorderType borderType) override;
    void SetBorder(Framework::UI::BorderType borderType, float borderPercent) override;
    int GetCanvasWidth() override;
    int GetCanvasHeight() override;
    void Destroy() override {}
    void PushNoNeedSceneRendering() override;
    void PopPushNoNeedSceneRendering() override;
    using IUIHelper::GetUIRoot;
    std::shared_ptr<Framework::UI::IUINodeBase> GetUIRoot(const Framework::Type& type) override;
    std::pair<float, float> GetScalerBaseSize() override;

    static void Register();

    // Authored.
    std::string mOpenWindowSound;
    std::string mCloseWindowSound;
    std::string mSoundEffectGroup;
    std::string mOpenWindowAnimation;
    std::string mCloseWindowAnimation;
    Engine::WeakRef<Engine::SceneObject> EventMask;
    Engine::WeakRef<Engine::UI::RectTransform> Root;
    Engine::WeakRef<Engine::Camera> Camera;
    Engine::WeakRef<Engine::UI::CanvasScaler> baseScaler;

protected:
    void Awake() override;

private:
    Engine::Routine LoadDataRoutine(Framework::UI::IUIWindow* window, Engine::WeakRef<Engine::EngineObject> alive,
                                    LoadDataCallback callback, std::any openInfo, std::any userData);
    const Engine::UI::RectTransform* ScalerRect() const;

    Framework::UI::BorderType mSafeAreaAdapter = Framework::UI::BorderType::None;
    // Insets as fractions of the screen: left, right, top, bottom.
    std::array<float, 4> mSafeAreaPercent{};
};

}  // namespace EngineFramework
