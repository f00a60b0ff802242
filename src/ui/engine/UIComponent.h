#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "ui/IUIHelper.h"
#include "ui/IUIManager.h"
#include "ui/UIEnums.h"
#include "ui/engine/UIHelperBase.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {

// The settings of one window group, as authored.
struct UIGroup {
    std::string Name;
    int Depth = 0;

    bool operator==(const UIGroup&) const = default;
};

// {"Name": "Main", "Depth": 0}; either key may be left out.
void to_json(nlohmann::json& json, const UIGroup& group);
void from_json(const nlohmann::json& json, UIGroup& group);

// Sets the UI up from the scene: the window manager and its settings, one
// scene object per group under the UI root, the UI helper, and the
// network-wait locker's root and indicator templates.
class UIComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;

    static void Register();

    // Authored.
    Framework::UI::UIScriptMode mScriptMode = Framework::UI::UIScriptMode::Static;
    int mCapacity = 0;
    Framework::UI::UILoadMode mLoadMode = Framework::UI::UILoadMode::Lock;
    Engine::WeakRef<Engine::Transform> mUIRoot;
    std::string mUIHelperTypeName = "EngineFramework.CanvasUIHelper";
    Engine::WeakRef<UIHelperBase> mCustomUIHelper;
    std::string mUIGroupHelperTypeName = "EngineFramework.CanvasUIGroupHelper";
    std::vector<UIGroup> mUIGroups;
    Engine::WeakRef<Engine::SceneObject> fullScreenLoadingFlagTemplate;
    Engine::WeakRef<Engine::SceneObject> noneFullScreenLoadingFlagTemplate;

private:
    void AddGroups(Framework::UI::IUIManager& manager);
    Framework::UI::IUIHelper* MakeHelper();

    // A helper type that is no engine component: shared with the manager,
    // which may outlive this component.
    std::shared_ptr<Framework::UI::IUIHelper> mOwnedHelper;
};

}  // namespace EngineFramework
