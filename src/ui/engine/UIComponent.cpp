/*
 * Turns the authored UI settings into a running window manager. OnInit creates the manager and
 * passes it the settings, then AddGroups builds one scene object with a group helper per authored
 * group, MakeHelper chooses the UI helper, and the network locker gets its root and templates
 * last. The group records also convert to and from JSON. Helper classes are given by type name,
 * and one that cannot be resolved costs a warning and that part of the setup, not the rest.
 */
#include "ui/engine/UIComponent.h"

#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/LayerMask.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/engine/UIGroupHelperBase.h"
#include "ui/engine/UINetLocker.h"

namespace EngineFramework {

void to_json(nlohmann::json& json, const UIGroup& group) {
    json = nlohmann::json{{"Name", group.Name}, {"Depth", group.Depth}};
}

// The record is reset first, so a missing key gets its default and never an old value: {"Name":
// "Main"} gives Depth 0. A value that is no object, or a Name that is no string, throws; unknown
// keys are ignored.
void from_json(const nlohmann::json& json, UIGroup& group) {
    if (!json.is_object()) throw Framework::FormatException("expected a group record");
    group = UIGroup{};
    if (auto it = json.find("Name"); it != json.end()) {
        if (!it->is_string()) throw Framework::FormatException("Name: expected a string");
        group.Name = it->get<std::string>();
    }
    if (auto it = json.find("Depth"); it != json.end()) group.Depth = Engine::detail::ReadValue<int>(*it);
}

namespace {

// The named type, or none (an empty name names nothing).
const Framework::Type* NamedType(const std::string& typeName) {
    return typeName.empty() ? nullptr : Framework::Utility::Assembly::GetType(typeName);
}

}  // namespace

void UIComponent::OnInit() {
    auto* manager = Framework::FrameworkManager::CreateManager<Framework::UI::IUIManager>();
    if (manager == nullptr) return;
    manager->SetCapacity(mCapacity);
    manager->SetUILoadMode(mLoadMode);
    manager->SetScriptMode(mScriptMode);
    if (!mUIGroups.empty()) AddGroups(*manager);
    if (Framework::UI::IUIHelper* helper = MakeHelper()) {
        // A helper made here is shared with the manager, so it lives as long as either needs it. A
        // helper that is a scene component belongs to its scene object and is passed as a plain
        // pointer.
        auto* concrete = dynamic_cast<Framework::UI::UIManager*>(manager);
        if (concrete != nullptr && helper == mOwnedHelper.get()) {
            concrete->ShareUIHelper(mOwnedHelper);
        } else {
            manager->SetUIHelper(helper);
        }
    }

    // Stays null unless the manager fills it in; the cast then yields null too, and the locker is
    // given no root.
    Framework::Object* lockerRoot = nullptr;
    manager->GetGroupRoot(Framework::TypeOf<Engine::UI::RectTransform>(), "NetLock", lockerRoot);
    UINetLocker::SetLockerRoot(dynamic_cast<Engine::UI::RectTransform*>(lockerRoot));
    UINetLocker::SetFullScreenLoadingFlagTemplate(fullScreenLoadingFlagTemplate.Get());
    UINetLocker::SetNoneFullScreenLoadingFlagTemplate(noneFullScreenLoadingFlagTemplate.Get());
}

void UIComponent::AddGroups(Framework::UI::IUIManager& manager) {
    const Framework::Type* helperType = NamedType(mUIGroupHelperTypeName);
    // Checked once before the loop, so a wrong name adds no group at all, and the cast on each new
    // component below can rely on the type.
    if (helperType == nullptr || !Framework::TypeOf<UIGroupHelperBase>().IsAssignableFrom(*helperType)) {
        Engine::Console::LogWarning(Framework::Utility::Text::Format(
            "UI group helper type '{0}' is no group helper; no group is added.", mUIGroupHelperTypeName));
        return;
    }
    const int uiLayer = Engine::LayerMask::NameToLayer("UI");
    for (const UIGroup& group : mUIGroups) {
        // A group named "Main" gets an object called "Group-Main", placed on the UI layer under
        // the UI root.
        Engine::SceneObject& object = Engine::SceneObject::Create(Framework::Utility::Text::Format("Group-{0}", group.Name));
        object.SetLayer(uiLayer);
        object.GetTransform().SetParent(mUIRoot.Get(), false);
        auto* helper = dynamic_cast<UIGroupHelperBase*>(&object.AddComponent(*helperType));
        manager.AddGroup(group.Name, group.Depth, helper);
    }
}

// The scene's custom helper wins over the type name. Null means that no helper is set on the
// manager, either because the name is not found or because the type does not implement IUIHelper.
Framework::UI::IUIHelper* UIComponent::MakeHelper() {
    if (UIHelperBase* custom = mCustomUIHelper.Get()) return custom;
    const Framework::Type* type = NamedType(mUIHelperTypeName);
    if (type == nullptr) {
        Engine::Console::LogWarning(
            Framework::Utility::Text::Format("UI helper type '{0}' is not found.", mUIHelperTypeName));
        return nullptr;
    }
    // A plain class is created here and kept in mOwnedHelper, which is how OnInit recognises it as
    // shared. An engine component must instead live on a scene object.
    if (!Framework::TypeOf<Engine::Component>().IsAssignableFrom(*type)) {
        mOwnedHelper = Framework::CreateInstanceAs<Framework::UI::IUIHelper>(*type);
        return mOwnedHelper.get();
    }
    // An engine component: the one the scene placed on the UI root, else a
    // new one there.
    Engine::SceneObject& home = mUIRoot ? mUIRoot->GetSceneObject() : GetSceneObject();
    Engine::Component* component = home.GetComponent(*type);
    if (component == nullptr) component = &home.AddComponent(*type);
    return dynamic_cast<Framework::UI::IUIHelper*>(component);
}

void UIComponent::Register() {
    Framework::RegisterType<UIComponent, EngineFrameworkComponent>("EngineFramework.UIComponent")
        .AddField(Engine::Field<&UIComponent::mScriptMode>("mScriptMode"))
        .AddField(Engine::Field<&UIComponent::mCapacity>("mCapacity"))
        .AddField(Engine::Field<&UIComponent::mLoadMode>("mLoadMode"))
        .AddField(Engine::Field<&UIComponent::mUIRoot>("mUIRoot"))
        .AddField(Engine::Field<&UIComponent::mUIHelperTypeName>("mUIHelperTypeName"))
        .AddField(Engine::Field<&UIComponent::mCustomUIHelper>("mCustomUIHelper"))
        .AddField(Engine::Field<&UIComponent::mUIGroupHelperTypeName>("mUIGroupHelperTypeName"))
        .AddField(Engine::Field<&UIComponent::mUIGroups>("mUIGroups"))
        .AddField(Engine::Field<&UIComponent::fullScreenLoadingFlagTemplate>("fullScreenLoadingFlagTemplate"))
        .AddField(Engine::Field<&UIComponent::noneFullScreenLoadingFlagTemplate>("noneFullScreenLoadingFlagTemplate"));
}

}  // namespace EngineFramework
