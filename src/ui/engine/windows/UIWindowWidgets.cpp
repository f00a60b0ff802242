/*
 * Builds, refits and tears down the groups of widgets that a window shows. Creating a group files
 * a record of how it was made and asks for the template; when that arrives, the copies are made,
 * listed under the group's id and opened if the window is open. A refresh works from the kept
 * template if there is one and loads it otherwise. Widgets are held weakly, so the loops skip
 * those already gone. Destroying a widget or a group closes before it releases, while the teardown
 * of the whole window has a separate method for each step.
 */
#include "framework/reference/ReferencePool.h"
#include "platform/engine/scene/Instantiation.h"
#include "ui/engine/windows/UIWidget.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/engine/windows/WidgetGroupInfo.h"

#include <algorithm>

namespace EngineFramework {

namespace {

// Looks up the registered description of the object's dynamic type and accepts it when `type` can
// be assigned from it, so a derived widget matches its base. A class that was not registered has
// no description and counts as no match.
bool IsOfType(const Framework::Type& type, const Framework::Object& object) {
    const Framework::Type* actual = Framework::TypeRegistry::Instance().Find(typeid(object));
    return actual != nullptr && type.IsAssignableFrom(*actual);
}

// The parent counts only as a transform; a rectangle stands for its own.
Engine::Transform* ParentTransform(Framework::Object* parent) {
    if (auto* transform = dynamic_cast<Engine::Transform*>(parent)) return transform;
    if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(parent)) return &rect->GetTransform();
    // A null parent ends here too, since dynamic_cast of null gives null; the copies are then made
    // without a parent.
    return nullptr;
}

// Creates the map on first use, so a window that shows no widgets carries only null pointers.
template <class Map>
Map& Ensure(std::unique_ptr<Map>& map) {
    if (!map) map = std::make_unique<Map>();
    return *map;
}

}  // namespace

std::string UIWindow::PackageOf(std::string_view assetName) { return AssetManager()->GetPackageName(assetName); }

int UIWindow::CreateWidget(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                           Framework::Object* parent, std::any data, WidgetsComplete complete) {
    std::vector<std::any> datas;
    // An empty value still counts as one item here and yields one widget, whereas RefreshWidget
    // takes an empty value to mean no items.
    datas.push_back(std::move(data));
    return CreateWidgets(type, packageName, assetName, parent, std::move(datas), std::move(complete));
}

int UIWindow::CreateWidgets(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                            Framework::Object* parent, std::vector<std::any> datas, WidgetsComplete complete) {
    const int id = ++START_WIDGET_ID;
    Engine::Transform* parentTransform = ParentTransform(parent);
    auto& infos = Ensure(mWidgetGroupInfos);
    // Filed before the load starts, because the arrival callback reads the parent back from this
    // record and must find it even if it runs at once.
    if (!infos.contains(id)) infos[id] = WidgetGroupInfo::Create(id, type, packageName, assetName, parentTransform);
    LoadWidgetTemplate(id, packageName, assetName,
                       [this, id, &type, datas = std::move(datas),
                        complete = std::move(complete)](std::shared_ptr<Engine::SceneObject> widgetTemplate) {
                           // The lookup can rely on the record: destroying the group, or releasing
                           // all widgets, also drops the pending build, so this does not run for
                           // an id whose record is gone.
                           const WidgetGroupInfo* info = mWidgetGroupInfos->at(id);
                           // The parent is resolved now and not when the load was requested. If it
                           // was destroyed in between, Parent gives null instead of a dangling
                           // pointer.
                           BuildWidgets(id, type, ParentTransform(info->Parent()), std::move(widgetTemplate), datas,
                                        complete);
                       });
    return id;
}

void UIWindow::LoadWidgetTemplate(int id, std::string_view packageName, std::string_view assetName,
                                  TemplateArrival build) {
    // Stored before LoadAsset is called, so a load that completes on the spot finds it. If an id
    // is requested twice, the first arrival runs the newer build and the second finds no entry.
    Ensure(mLoadingWidgetCompletes)[id] = std::move(build);
    LoadAsset<Engine::SceneObject>(packageName, assetName,
                                   [this, id](std::shared_ptr<Engine::SceneObject> widgetTemplate) {
                                       // Released or replaced meanwhile: the entry says what is still wanted.
                                       if (!mLoadingWidgetCompletes) return;
                                       auto it = mLoadingWidgetCompletes->find(id);
                                       if (it == mLoadingWidgetCompletes->end()) return;
                                       // Moved out and erased before the call, because the build
                                       // may run a completion callback that starts another load
                                       // for this id. That new entry must survive, and the
                                       // function being run must not be destroyed under itself.
                                       TemplateArrival arrival = std::move(it->second);
                                       mLoadingWidgetCompletes->erase(it);
                                       arrival(std::move(widgetTemplate));
                                   });
}

void UIWindow::BuildWidgets(int id, const Framework::Type& type, Engine::Transform* parent,
                            std::shared_ptr<Engine::SceneObject> widgetTemplate, const std::vector<std::any>& datas,
                            const WidgetsComplete& complete) {
    // A failed load still reports completion, so `complete` alone does not prove that widgets
    // exist.
    if (!widgetTemplate) {
        if (complete) complete(id);
        return;
    }
    // Kept before the test for empty data, so that a group created empty can be filled by a later
    // refresh without loading again.
    Ensure(mWidgetTemplates)[id] = widgetTemplate;
    if (datas.empty()) {
        if (complete) complete(id);
        return;
    }
    WidgetList& list = Ensure(mWidgetGroups)[id];
    for (std::size_t i = 0; i < datas.size(); ++i) {
        if (UIWidget* widget = MakeWidget(id, type, parent, *widgetTemplate)) list.emplace_back(widget);
    }
    // Opening waits until the whole group is listed, so a widget's opening code can already find
    // its siblings. In a window that is not open, the widgets are made but not opened here.
    if (IsOpened()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (UIWidget* widget = list[i].Get()) widget->Open(i < datas.size() ? datas[i] : std::any());
        }
    }
    if (complete) complete(id);
}

UIWidget* UIWindow::MakeWidget(int id, const Framework::Type& type, Engine::Transform* parent,
                               const Engine::SceneObject& widgetTemplate) {
    Engine::SceneObject& copy =
        Engine::Instantiate(widgetTemplate, Engine::Vector3::Zero(), Engine::Quaternion::Identity(), parent);
    copy.GetTransform().SetLocalScale(Engine::Vector3::One());
    auto* widget = dynamic_cast<UIWidget*>(copy.GetComponent(type));
    if (widget == nullptr) return nullptr;
    widget->Init(this, id, copy);
    if (Engine::UI::RectTransform* rect = widget->Transform()) {
        rect->SetAnchoredPosition(Engine::Vector2{0, 0});
        // The anchored position covers x and y only, so z is flattened separately: a local
        // position of (12, -8, 5) becomes (12, -8, 0).
        Engine::Vector3 local = copy.GetTransform().LocalPosition();
        local.z = 0;
        copy.GetTransform().SetLocalPosition(local);
    }
    // Each copy goes behind its existing siblings, so the order under the parent follows the order
    // of the data.
    copy.GetTransform().SetAsLastSibling();
    return widget;
}

void UIWindow::RefreshWidget(int id, std::any data, WidgetsComplete complete) {
    std::vector<std::any> datas;
    if (data.has_value()) datas.push_back(std::move(data));
    RefreshWidgets(id, std::move(datas), std::move(complete));
}

void UIWindow::RefreshWidgets(int id, std::vector<std::any> datas, WidgetsComplete complete) {
    // An unknown or destroyed id ends here, and `complete` is not called.
    if (!mWidgetGroupInfos || !mWidgetGroupInfos->contains(id)) return;
    if (mWidgetTemplates && mWidgetTemplates->contains(id)) {
        RebuildWidgets(id, datas, complete);
        return;
    }
    const WidgetGroupInfo* info = mWidgetGroupInfos->at(id);
    LoadWidgetTemplate(id, info->PackageName(), info->AssetName(),
                       [this, id, datas = std::move(datas),
                        complete = std::move(complete)](std::shared_ptr<Engine::SceneObject> widgetTemplate) {
                           // The existing widgets stay untouched when the load fails. No template
                           // is filed, so the next refresh tries the load again.
                           if (!widgetTemplate) {
                               if (complete) complete(id);
                               return;
                           }
                           Ensure(mWidgetTemplates)[id] = std::move(widgetTemplate);
                           RebuildWidgets(id, datas, complete);
                       });
}

void UIWindow::RebuildWidgets(int id, const std::vector<std::any>& datas, const WidgetsComplete& complete) {
    WidgetList& list = Ensure(mWidgetGroups)[id];
    const WidgetGroupInfo* info = mWidgetGroupInfos && mWidgetGroupInfos->contains(id) ? mWidgetGroupInfos->at(id)
                                                                                         : nullptr;
    const std::size_t n = datas.size();
    const std::size_t m = list.size();
    auto reopenAll = [&] {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (UIWidget* widget = list[i].Get()) widget->Open(i < n ? datas[i] : std::any());
        }
    };
    // Shrinks or keeps the list. With m = 5 and n = 3, the last two widgets are closed and
    // released, and the first three are closed and reopened with items 0 to 2. With n = 0 all of
    // them go, but the empty list remains.
    if (n <= m) {
        while (list.size() > n) {
            UIWidget* widget = list.back().Get();
            // Taken off the list before Close and Release, so that code they run does not find the
            // departing widget in the group.
            list.pop_back();
            if (widget != nullptr) {
                widget->Close();
                widget->Release();
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (UIWidget* widget = list[i].Get()) {
                widget->Close();
                widget->Open(datas[i]);
            }
        }
    } else {
        const std::shared_ptr<Engine::SceneObject>& widgetTemplate = mWidgetTemplates->at(id);
        Engine::Transform* parent = info ? ParentTransform(info->Parent()) : nullptr;
        if (info != nullptr && info->Type() != nullptr) {
            // Grows the list. With m = 2 and n = 5, new widgets are made for items 2, 3 and 4. The
            // closing loop below stops at m because the new ones have not been opened yet; then
            // all five are opened in order.
            for (std::size_t i = m; i < n; ++i) {
                if (UIWidget* widget = MakeWidget(id, *info->Type(), parent, *widgetTemplate)) list.emplace_back(widget);
            }
        }
        for (std::size_t i = 0; i < m; ++i) {
            if (UIWidget* widget = list[i].Get()) widget->Close();
        }
        reopenAll();
    }
    if (complete) complete(id);
}

UIWindow::WidgetList* UIWindow::FindWidgets(int id) const {
    if (!mWidgetGroups) return nullptr;
    auto it = mWidgetGroups->find(id);
    return it == mWidgetGroups->end() ? nullptr : &it->second;
}

Framework::UI::IUIWidget* UIWindow::GetWidget(int id) {
    WidgetList* list = FindWidgets(id);
    return list == nullptr || list->empty() ? nullptr : list->front().Get();
}

Framework::UI::IUIWidget* UIWindow::GetWidget(const Framework::Type& type, int id) {
    WidgetList* list = FindWidgets(id);
    if (list == nullptr || list->empty()) return nullptr;
    UIWidget* first = list->front().Get();
    return first != nullptr && IsOfType(type, *first) ? first : nullptr;
}

std::vector<Framework::UI::IUIWidget*> UIWindow::GetWidgets(const Framework::Type& type, int id) {
    std::vector<Framework::UI::IUIWidget*> typed;
    if (WidgetList* list = FindWidgets(id)) {
        for (const auto& ref : *list) {
            UIWidget* widget = ref.Get();
            typed.push_back(widget != nullptr && IsOfType(type, *widget) ? widget : nullptr);
        }
    }
    return typed;
}

std::vector<Framework::UI::IUIWidget*> UIWindow::GetWidgets(int id) {
    std::vector<Framework::UI::IUIWidget*> widgets;
    if (WidgetList* list = FindWidgets(id)) {
        for (const auto& ref : *list) widgets.push_back(ref.Get());
    }
    return widgets;
}

bool UIWindow::HasWidgetGroup(int id) const { return FindWidgets(id) != nullptr; }

void UIWindow::DestroyWidgetGroup(int id) {
    if (mWidgetGroupInfos) {
        auto it = mWidgetGroupInfos->find(id);
        if (it != mWidgetGroupInfos->end()) {
            // Returned to the pool first, since the entry holds the pointer and is erased next.
            Framework::ReferencePool::Release(it->second);
            mWidgetGroupInfos->erase(it);
        }
    }
    // A template arriving later must not build widgets under a group that
    // is gone.
    if (mLoadingWidgetCompletes) mLoadingWidgetCompletes->erase(id);
    if (!mWidgetGroups) return;
    auto it = mWidgetGroups->find(id);
    if (it == mWidgetGroups->end()) return;
    // The list is moved out and its entry erased before any widget code runs. Closing code that
    // asks for this id then finds no group, and the loop walks a list that nothing else can
    // change.
    WidgetList list = std::move(it->second);
    mWidgetGroups->erase(it);
    for (const auto& ref : list) {
        if (UIWidget* widget = ref.Get()) {
            widget->Close();
            widget->Release();
        }
    }
}

void UIWindow::DestroyWidget(int id, Framework::UI::IUIWidget* widget) {
    WidgetList* list = FindWidgets(id);
    if (list == nullptr || widget == nullptr) return;
    auto it = std::find_if(list->begin(), list->end(),
                           [widget](const auto& ref) { return ref.Get() == widget && ref.Get() != nullptr; });
    if (it == list->end()) return;
    // Fetched before the erase, which invalidates the iterator.
    UIWidget* found = it->Get();
    list->erase(it);
    found->Close();
    found->Release();
}

void UIWindow::DestroyWidget(int id, int index) {
    WidgetList* list = FindWidgets(id);
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return;
    UIWidget* found = (*list)[static_cast<std::size_t>(index)].Get();
    list->erase(list->begin() + index);
    // An entry whose widget is already gone has been removed all the same; there is just nothing
    // left to close.
    if (found != nullptr) {
        found->Close();
        found->Release();
    }
}

// Closes the widgets but keeps lists, records and templates, so the groups can be used again.
void UIWindow::CloseAllWidgets() {
    if (!mWidgetGroups) return;
    for (const auto& [id, list] : *mWidgetGroups) {
        for (const auto& ref : list) {
            if (UIWidget* widget = ref.Get()) widget->Close();
        }
    }
}

void UIWindow::ReleaseAllWidgets() {
    if (mWidgetGroups) {
        // Moved out first, so a Release that reaches back into the window finds no groups. The
        // clear is still needed, because a moved-from map has unspecified content.
        auto groups = std::move(*mWidgetGroups);
        mWidgetGroups->clear();
        for (const auto& [id, list] : groups) {
            for (const auto& ref : list) {
                if (UIWidget* widget = ref.Get()) widget->Release();
            }
        }
    }
    if (mWidgetGroupInfos) {
        auto infos = std::move(*mWidgetGroupInfos);
        mWidgetGroupInfos->clear();
        for (const auto& [id, info] : infos) Framework::ReferencePool::Release(info);
    }
    if (mWidgetTemplates) mWidgetTemplates->clear();
    // With the pending builds gone, a template that arrives later is dropped by the check in
    // LoadWidgetTemplate.
    if (mLoadingWidgetCompletes) mLoadingWidgetCompletes->clear();
}

}  // namespace EngineFramework
