/*
 * Passes a widget's requests on to others: the camera comes from its window, locks go to the UI
 * manager and events to the event manager. Opening feeds the data to the widget before the base
 * class opens it. The factory of the pooled group record is here too.
 */
#include "ui/engine/windows/UIWidget.h"

#include "framework/reference/ReferencePool.h"
#include "platform/engine/object/Transform.h"
#include "ui/engine/windows/WidgetGroupInfo.h"

namespace EngineFramework {

// The type is kept by address and must outlive the record. A null parent is accepted and leaves
// the parent object null as well.
WidgetGroupInfo* WidgetGroupInfo::Create(int id, const Framework::Type& type, std::string_view packageName,
                                         std::string_view assetName, Engine::Transform* parent) {
    auto* info = Framework::ReferencePool::Acquire<WidgetGroupInfo>();
    info->mId = id;
    info->mType = &type;
    info->mPackageName = packageName;
    info->mAssetName = assetName;
    info->mParent = parent;
    info->mParentObject = parent ? &parent->GetSceneObject() : nullptr;
    return info;
}

Engine::Camera* UIWidget::Camera() const {
    UIWindow* window = Window();
    return window ? window->Camera() : nullptr;
}

void UIWidget::Lock() {
    if (auto* manager = UIManager()) manager->Lock();
}

void UIWidget::UnLock() {
    if (auto* manager = UIManager()) manager->UnLock();
}

bool UIWidget::IsLocked() const {
    auto* manager = UIManager();
    return manager != nullptr && manager->IsLocked();
}

void UIWidget::Publish(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    EventManager()->Publish(sender, e);
}

void UIWidget::PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    EventManager()->PublishNow(sender, e);
}

void UIWidget::Open(std::any userData) {
    if (IsOpened()) return;
    // Has to come before the next line, which moves the data away.
    OnFeedUIData(userData);
    UIPartT<std::any>::Open(std::move(userData));
}

// None when the logic parent is missing or is no UIWindow; Camera() then answers none too.
UIWindow* UIWidget::Window() const { return dynamic_cast<UIWindow*>(LogicParentBase()); }

}  // namespace EngineFramework
