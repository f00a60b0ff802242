#pragma once

#include "framework/base/Routine.h"
#include "framework/event/IEventManager.h"
#include "ui/IUIBase.h"
#include "ui/UIEnums.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::UI {

class IUIGroup;
class LoadDataResult;

// A window as the manager (M), its group (G) and the UI helper (H) see it.
class IUIWindow : public virtual IUIBaseObj {
public:
    using WidgetsComplete = std::function<void(int complete)>;

    // M: back navigation never closes such a window.
    virtual bool IgnoreBack() const = 0;
    // G: an open full window hides the windows behind it.
    virtual bool IsFullWindow() const = 0;
    // G: the visibility refresh neither shows nor hides such a window.
    virtual bool IgnoreFrontWindowHide() const = 0;
    virtual Framework::UI::SafeAreaType SafeAreaType() const = 0;
    // M: true while the open hook runs; a close requested then is deferred.
    virtual bool InOnOpenBlock() const = 0;
    virtual bool MarkCloseWhileOpenFlag() const = 0;
    virtual void MarkCloseWhileOpen() = 0;
    virtual const std::string& PackageName() const = 0;
    virtual const std::string& AssetName() const = 0;
    virtual IUIGroup* Group() const = 0;
    virtual bool Covered() const = 0;
    virtual void SetCovered(bool value) = 0;
    virtual bool IsUnique() const = 0;
    // M: the window's pool entry is pinned at creation.
    virtual bool IsPersist() const = 0;
    // H: run OnLoadData before the window opens.
    virtual bool IsLoadDataEnable() const = 0;
    // H: the data-loading routine; sets result.Status to Failure to cancel
    // the open.
    virtual std::unique_ptr<IRoutine> OnLoadData(LoadDataResult* result, std::any userData) = 0;
    virtual void Open(int id, IUIGroup* group, std::any userData) = 0;
    virtual void ReOpen(std::any userData) = 0;
    virtual void Close(bool playAudio, bool playAnimation) = 0;
    virtual void Cover() = 0;
    virtual void Reveal(std::any userData) = 0;
    // depthInUIGroup runs from 1 at the back to the window count at the front.
    virtual void DepthChanged(int groupDepth, int depthInUIGroup) = 0;
    virtual void Lock() = 0;
    virtual void UnLock() = 0;
    virtual bool IsLocked() const = 0;
    virtual void CloseSelf() = 0;
    virtual void Subscribe(int id, Event::EventHandler handler) = 0;
    virtual void Unsubscribe(int id, Event::EventHandler handler) = 0;
    virtual void Publish(Object* sender, Event::IEventArgs* e) = 0;
    virtual void PublishNow(Object* sender, Event::IEventArgs* e) = 0;
    virtual int CreateWidgets(const Type& type, std::string_view packageName, std::string_view assetName,
                              Object* parent, std::vector<std::any> datas, WidgetsComplete complete) = 0;
    virtual int CreateWidget(const Type& type, std::string_view packageName, std::string_view assetName,
                             Object* parent, std::any data, WidgetsComplete complete) = 0;
    virtual void RefreshWidgets(int id, std::vector<std::any> datas, WidgetsComplete complete) = 0;
    virtual void RefreshWidget(int id, std::any data, WidgetsComplete complete) = 0;
    virtual IUIWidget* GetWidget(const Type& type, int id) = 0;
    virtual IUIWidget* GetWidget(int id) = 0;
    virtual std::vector<IUIWidget*> GetWidgets(const Type& type, int id) = 0;
    virtual std::vector<IUIWidget*> GetWidgets(int id) = 0;
    virtual bool HasWidgetGroup(int id) const = 0;
    virtual void DestroyWidgetGroup(int id) = 0;
    virtual void DestroyWidget(int id, IUIWidget* widget) = 0;
    virtual void DestroyWidget(int id, int index) = 0;
    // M: while such a window is open the main scene is not rendered.
    virtual bool IsFullScreenNoScene() const = 0;
    virtual std::shared_ptr<IUINodeBase> FindUICtrl(const Type& type, std::string_view ctrlName, int ctrlIndex) = 0;
    // The bound scene object's name, for the crash breadcrumbs.
    virtual std::string SceneObjectName() const = 0;

    using IUIBase::FindDynamicGuideUIElement;
    using IUIBase::Open;
    using IUIBaseObj::Close;

    template <class T>
    int CreateWidgets(std::string_view packageName, std::string_view assetName, Object* parent,
                      std::vector<std::any> datas, WidgetsComplete complete) {
        return CreateWidgets(TypeOf<T>(), packageName, assetName, parent, std::move(datas), std::move(complete));
    }
    template <class T>
    int CreateWidget(std::string_view packageName, std::string_view assetName, Object* parent, std::any data,
                     WidgetsComplete complete) {
        return CreateWidget(TypeOf<T>(), packageName, assetName, parent, std::move(data), std::move(complete));
    }
    template <class T>
    T* GetWidget(int id) {
        return dynamic_cast<T*>(GetWidget(TypeOf<T>(), id));
    }
    template <class T>
    std::vector<T*> GetWidgets(int id) {
        std::vector<T*> typed;
        for (IUIWidget* widget : GetWidgets(TypeOf<T>(), id)) {
            if (auto* t = dynamic_cast<T*>(widget)) typed.push_back(t);
        }
        return typed;
    }
    template <class T>
    std::shared_ptr<IUINode<T>> FindUICtrl(std::string_view ctrlName, int ctrlIndex) {
        return std::dynamic_pointer_cast<IUINode<T>>(FindUICtrl(TypeOf<T>(), ctrlName, ctrlIndex));
    }
};

}  // namespace Framework::UI
