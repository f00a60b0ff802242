/*
 * Declares the base class that UI windows derive from, a full-screen and a pop-up variant of it,
 * and the records that a control lookup returns. A window's sort depth, mask settings and covered
 * state are kept here as plain values that other parts of the UI read. Widget groups are spread
 * over four maps that share one integer id: how the group was made, its loaded template, its live
 * widgets and the build still waiting for a template. Canvases, camera, animation and widgets are
 * held by weak references, so each use has to allow for an object that was destroyed in the
 * meantime.
 */
#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/Camera.h"
#include "platform/ui/Animation.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/Tween.h"
#include "ui/IUIGroup.h"
#include "ui/IUINode.h"
#include "ui/IUIWindow.h"
#include "ui/LoadDataResult.h"
#include "ui/UIEnums.h"
#include "ui/engine/windows/UIBase.h"

#include <any>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace EngineFramework {

// Forward declarations are enough because this header names both types only through pointers and
// weak references; code that calls into them needs their own headers.
class UIWidget;
class WidgetGroupInfo;

// A control found in an open window: its target, the window's group name
// and the window's id.
class UINodeBase : public virtual Framework::UI::IUINodeBase {
public:
    Framework::Object* TargetObject() const override { return mTarget; }
    const std::string& GroupName() const override { return mGroupName; }
    int WindowId() const override { return mWindowId; }

protected:
    UINodeBase(Framework::Object* target, std::string groupName, int windowId)
        : mTarget(target), mGroupName(std::move(groupName)), mWindowId(windowId) {}

private:
    // MakeUntyped is private, so this friendship is what lets the window build a node when it has
    // only a runtime type to go by.
    friend class UIWindow;
    static std::shared_ptr<UINodeBase> MakeUntyped(Framework::Object* target, std::string groupName, int windowId) {
        // The constructor is protected and std::make_shared could not reach it, so the object is
        // created with new inside the class, where access is allowed.
        return std::shared_ptr<UINodeBase>(new UINodeBase(target, std::move(groupName), windowId));
    }

    // A borrowed pointer: the node neither keeps the control alive nor learns of its destruction,
    // so it should not be kept longer than the control.
    Framework::Object* mTarget;
    std::string mGroupName;
    int mWindowId;
};

// Stores the T pointer beside the base's plain object pointer, so that Target needs no cast when
// it is called. Both are set from the same constructor argument and therefore name the same
// object. A null target is accepted and gives a node whose Target is null.
template <class T>
class UINode final : public UINodeBase, public Framework::UI::IUINode<T> {
public:
    T* Target() const override { return mTyped; }
    static std::shared_ptr<UINode> Make(T* target, std::string groupName, int windowId) {
        return std::shared_ptr<UINode>(new UINode(target, std::move(groupName), windowId));
    }

private:
    UINode(T* target, std::string groupName, int windowId)
        : UINodeBase(target, std::move(groupName), windowId), mTyped(target) {}
    T* mTyped;
};

// The UI object the window manager opens in a group, stacks, sorts,
// covers, reveals, closes and pools. Its widget operations are the
// subclass's to supply.
class UIWindow : public UIBaseObj, public virtual Framework::UI::IUIWindow {
public:
    static constexpr int GroupDepthFactor = 500;
    static constexpr int UIDepthFactor = 20;

    using IUIWindow::Close;
    using IUIWindow::FindDynamicGuideUIElement;
    using IUIWindow::FindUICtrl;
    using IUIWindow::Open;
    using UIBaseT<std::any>::Open;
    using IUIWindow::CreateWidget;
    using IUIWindow::CreateWidgets;
    using IUIWindow::GetWidget;
    using WidgetsComplete = Framework::UI::IUIWindow::WidgetsComplete;

    // Run once by the UI helper right after the template was copied.
    void Init(Engine::SceneObject& object, std::string_view packageName, std::string_view assetName);
    using UIBase::Init;

    // Not overridable.
    Framework::UI::SafeAreaType SafeAreaType() const final { return m_SafeAreaType; }
    bool InOnOpenBlock() const final { return mInOnOpenBlock; }
    bool MarkCloseWhileOpenFlag() const final { return mMarkCloseWhileOpenFlag; }
    const std::string& PackageName() const final { return mPackageName; }
    const std::string& AssetName() const final { return mAssetName; }
    // Null until a group has been assigned.
    Framework::UI::IUIGroup* Group() const final { return mGroup; }
    bool Covered() const final { return mCovered; }
    // Writes the flag alone. Neither Cover nor Reveal runs from here, so a caller that wants those
    // reactions has to call them as well.
    void SetCovered(bool value) final { mCovered = value; }
    void ReOpen(std::any userData) final;
    void Lock() final;
    void UnLock() final;
    bool IsLocked() const final;
    void CloseSelf() final;
    // The qualified name matters: a plain Subscribe would resolve to this same override and
    // recurse without end.
    void Subscribe(int id, EventHandler handler) final { UIBase::Subscribe(id, handler); }
    void Unsubscribe(int id, EventHandler handler) final { UIBase::Unsubscribe(id, handler); }
    void Publish(Framework::Object* sender, Framework::Event::IEventArgs* e) final;
    void PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e) final;
    std::string SceneObjectName() const final;

    void CloseWindow() { CloseSelf(); }
    // INT_MIN until a depth has been assigned, so callers test for it before doing arithmetic;
    // INT_MIN - 1 would overflow an int.
    int Depth() const noexcept { return mCachedDepth; }
    // Null when no camera was set, and also once the camera that was set has been destroyed.
    Engine::Camera* Camera() const { return mCamera.Get(); }
    void SetCamera(Engine::Camera* camera) { mCamera = camera; }
    // Decides whether the background mask gets a click action from this window; without one, a
    // click on the mask does nothing.
    bool HasMaskAction() const noexcept { return mHasMaskClick; }
    // A window answering true is passed over when the mask looks for the window to sit behind, and
    // the search goes on with the next candidate.
    bool IgnoreMask() const noexcept { return mIgnoreMask; }
    Framework::UI::BgMaskType BgMaskType() const noexcept { return mBgMaskType; }
    // The caller may hold the returned function longer than the window lives. It therefore
    // captures a weak reference instead of this, and a call after the window's destruction does
    // nothing.
    std::function<void()> ClickBgMask() {
        return [self = Engine::WeakRef<UIWindow>(this)] {
            if (UIWindow* live = self.Get()) live->OnClickBgMask();
        };
    }
    // Told the new offset whenever DepthChanged rewrites the orders.
    Framework::MulticastDelegate<void(int)>& DepthChangeEvent() noexcept { return mDepthChangeEvent; }

    // Authored values.
    void SetSafeAreaType(Framework::UI::SafeAreaType value) noexcept { m_SafeAreaType = value; }
    // Only stores the value and raises no event, so a mask already on screen picks it up when its
    // next refresh runs. The same holds for the two setters below.
    void SetBgMaskType(Framework::UI::BgMaskType value) noexcept { mBgMaskType = value; }
    void SetHasMaskClick(bool value) noexcept { mHasMaskClick = value; }
    void SetIgnoreMask(bool value) noexcept { mIgnoreMask = value; }

    // Typed form of the control lookup: a node whose Target is the T.
    template <class T>
    std::shared_ptr<Framework::UI::IUINode<T>> FindUICtrl(std::string_view ctrlName, int ctrlIndex) {
        // The search itself is done by the virtual overload that takes a runtime type, so a
        // subclass that overrides that one changes this form too.
        auto found = FindUICtrl(Framework::TypeOf<T>(), ctrlName, ctrlIndex);
        if (!found) return nullptr;
        // A target that is not a T turns into a null pointer, yet a node is still returned.
        // Callers must check Target as well as the node.
        auto* target = dynamic_cast<T*>(found->TargetObject());
        return UINode<T>::Make(target, found->GroupName(), found->WindowId());
    }

    // Widget groups: one widget per data item, copied from one template
    // under `parent` (a transform; the scene's top without one). The
    // callback gets the group id once the group is built.
    int CreateWidget(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                     Framework::Object* parent, std::any data, WidgetsComplete complete) final;
    // The id is returned whether or not the template has arrived, so holding an id does not mean
    // that the widgets exist; `complete` marks that point.
    int CreateWidgets(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                      Framework::Object* parent, std::vector<std::any> datas, WidgetsComplete complete) final;
    // The package is the asset manager's for the asset.
    template <class T>
    int CreateWidget(std::string_view assetName, Framework::Object* parent, std::any data, WidgetsComplete complete) {
        // The view made from PackageOf's temporary string is good until this call returns, and no
        // longer.
        return CreateWidget(Framework::TypeOf<T>(), PackageOf(assetName), assetName, parent, std::move(data),
                            std::move(complete));
    }
    template <class T>
    int CreateWidgets(std::string_view assetName, Framework::Object* parent, std::vector<std::any> datas,
                      WidgetsComplete complete) {
        return CreateWidgets(Framework::TypeOf<T>(), PackageOf(assetName), assetName, parent, std::move(datas),
                             std::move(complete));
    }
    void RefreshWidgets(int id, std::vector<std::any> datas, WidgetsComplete complete) final;
    // None as data empties the group.
    void RefreshWidget(int id, std::any data, WidgetsComplete complete) final;
    // Tests the group's first widget only. If the first is of another type the result is null,
    // even when a later widget would match.
    Framework::UI::IUIWidget* GetWidget(const Framework::Type& type, int id) final;
    Framework::UI::IUIWidget* GetWidget(int id) final;
    // One entry per widget, none where it is not of the type; empty for a
    // missing or empty group.
    std::vector<Framework::UI::IUIWidget*> GetWidgets(const Framework::Type& type, int id) final;
    std::vector<Framework::UI::IUIWidget*> GetWidgets(int id) final;
    template <class T>
    std::vector<T*> GetWidgets(int id) {
        std::vector<T*> typed;
        // A widget that is gone or not a T adds a null instead of being left out, so index i here
        // is still index i in the group.
        for (Framework::UI::IUIWidget* widget : GetWidgets(id)) typed.push_back(dynamic_cast<T*>(widget));
        return typed;
    }
    // Tells whether a widget list exists, not whether the id was handed out. It is false while the
    // first template is loading, and for a group created with no data until a refresh makes the
    // list. A group refreshed down to no widgets still answers true.
    bool HasWidgetGroup(int id) const final;
    void DestroyWidgetGroup(int id) final;
    // Takes out one widget and leaves the group's record and template, so a later refresh can grow
    // the group again. Later indexes move down by one: with A, B and C, removing index 0 makes B
    // index 0.
    void DestroyWidget(int id, Framework::UI::IUIWidget* widget) final;
    void DestroyWidget(int id, int index) final;

    // The overridable operations, in their slot order.
protected:
    // Sealed at this level, so a subclass puts its opening code in the overload that takes the
    // user data.
    void OnOpen() final;

public:
    void Release() override;
    void Close() override;

protected:
    bool SupportDynamicGuideUIElement() const override { return false; }
    void OnOpen(const std::any& /*userData*/) override {}

public:
    bool IgnoreBack() const override { return false; }
    bool IgnoreFrontWindowHide() const override { return false; }
    bool IsFullWindow() const override { return false; }
    virtual bool IsLockOnOpenAnimation() const { return true; }
    // An empty result leaves the choice to the mask, which then paints with its own default
    // colour.
    virtual std::optional<Engine::Color> BgMaskColor() const { return std::nullopt; }
    bool IsUnique() const override { return false; }
    bool IsPersist() const override { return false; }
    bool IsLoadDataEnable() const override { return false; }
    virtual const std::string& OpenWindowSound() const { return mOpenWindowSound; }
    virtual void SetOpenWindowSound(std::string value) { mOpenWindowSound = std::move(value); }
    virtual const std::string& CloseWindowSound() const { return mCloseWindowSound; }
    virtual void SetCloseWindowSound(std::string value) { mCloseWindowSound = std::move(value); }
    virtual const std::string& SoundEffectGroup() const { return mSoundEffectGroup; }
    virtual void SetSoundEffectGroup(std::string value) { mSoundEffectGroup = std::move(value); }
    // The getter names the window's own clip, the setter the common
    // fallback shared by all windows.
    virtual const std::string& OpenWindowAnimation();
    virtual void SetOpenWindowAnimation(std::string value) { mOpenWindowCommonAnimation = std::move(value); }
    virtual const std::string& CloseWindowAnimation();
    virtual void SetCloseWindowAnimation(std::string value) { mCloseWindowCommonAnimation = std::move(value); }
    virtual Engine::UI::Animation* Animation();

protected:
    void Awake() override;
    virtual void OnReOpen(const std::any& /*userData*/) {}
    virtual void OnCover() {}
    virtual void OnReveal(const std::any& /*userData*/) {}
    virtual void OnFeedUIData(const std::any& /*userData*/) {}

public:
    std::unique_ptr<Framework::IRoutine> OnLoadData(Framework::UI::LoadDataResult* result,
                                                    std::any userData) override;
    void Open(int id, Framework::UI::IUIGroup* group, std::any userData) override;
    virtual void Opened();
    void Close(bool playAudio, bool playAnimation) override;

protected:
    // Reached through the function that ClickBgMask returns. A subclass whose window should
    // survive a click on the mask overrides this without calling CloseSelf.
    virtual void OnClickBgMask() { CloseSelf(); }

public:
    void Cover() override;
    void Reveal(std::any userData) override;
    void DepthChanged(int groupDepth, int depthInUIGroup) override;

protected:
    virtual void PlayWindowOpenSound();
    virtual void PlayWindowCloseSound();
    virtual void PlayWindowOpenAnimation();
    virtual void PlayWindowCloseAnimation();

public:
    bool IsFullScreenNoScene() const override { return false; }
    std::shared_ptr<Framework::UI::IUINodeBase> FindUICtrl(const Framework::Type& type, std::string_view ctrlName,
                                                           int ctrlIndex) override;

    ~UIWindow() override;

protected:
    // Protected, so instances come from subclasses and not from UIWindow itself.
    UIWindow() = default;

    bool mForbiddenAnimation = false;

private:
    using TemplateArrival = std::function<void(std::shared_ptr<Engine::SceneObject>)>;
    using WidgetList = std::vector<Engine::WeakRef<UIWidget>>;

    static std::string PackageOf(std::string_view assetName);
    void LoadWidgetTemplate(int id, std::string_view packageName, std::string_view assetName, TemplateArrival build);
    void BuildWidgets(int id, const Framework::Type& type, Engine::Transform* parent,
                      std::shared_ptr<Engine::SceneObject> widgetTemplate, const std::vector<std::any>& datas,
                      const WidgetsComplete& complete);
    void RebuildWidgets(int id, const std::vector<std::any>& datas, const WidgetsComplete& complete);
    UIWidget* MakeWidget(int id, const Framework::Type& type, Engine::Transform* parent,
                         const Engine::SceneObject& widgetTemplate);
    // Const, yet it hands out a list that can be changed, because the constness of a unique_ptr
    // does not extend to the map it points to. The pointer stays good while other groups come and
    // go, and ends when this group's entry is erased. Null means there is no such group.
    WidgetList* FindWidgets(int id) const;
    void CloseAllWidgets();
    void ReleaseAllWidgets();

    // Only raises the flag that MarkCloseWhileOpenFlag reports; this call closes nothing.
    void MarkCloseWhileOpen() final { mMarkCloseWhileOpenFlag = true; }
    const Engine::UI::Animation::Clip* ChooseClip(const std::string& own, const std::string& common);
    Engine::Routine CloseRoutine(float length, std::string clip);
    void GiveBackCloseLock();

    Framework::UI::SafeAreaType m_SafeAreaType = Framework::UI::SafeAreaType::Show;
    Framework::UI::BgMaskType mBgMaskType = Framework::UI::BgMaskType::None;
    bool mHasMaskClick = true;
    bool mIgnoreMask = false;
    std::string mPackageName;
    std::string mAssetName;
    Framework::UI::IUIGroup* mGroup = nullptr;
    bool mCovered = false;
    int mCachedDepth = INT_MIN;
    std::vector<std::pair<Engine::WeakRef<Engine::UI::Canvas>, int>> mCanvas;
    Engine::WeakRef<Engine::Camera> mCamera;
    std::string mOpenWindowSound;
    std::string mCloseWindowSound;
    std::string mSoundEffectGroup;
    std::string mOpenWindowAnimation;
    std::string mCloseWindowAnimation;
    std::string mOpenWindowCommonAnimation;
    std::string mCloseWindowCommonAnimation;
    Engine::WeakRef<Engine::UI::Animation> mAnimationInternal;
    bool mLocked = false;
    bool mCloseLocked = false;  // the close routine holds one count of the input lock
    Framework::MulticastDelegate<void(int)> mDepthChangeEvent;
    bool mInOnOpenBlock = false;
    bool mMarkCloseWhileOpenFlag = false;

    // The last id handed out. CreateWidgets increments it before use, so the first group gets 1.
    // Each window counts for itself: two windows can both have a group 1, and an id has meaning
    // only together with its window.
    int START_WIDGET_ID = 0;
    // The list entries are weak and do not keep widgets alive. A widget destroyed elsewhere leaves
    // an entry whose Get is null, and that entry keeps its index until it is removed.
    std::unique_ptr<std::map<int, WidgetList>> mWidgetGroups;
    // Raw pointers to pooled records. Each record has to go back to the reference pool once, at
    // the time its entry is removed.
    std::unique_ptr<std::map<int, WidgetGroupInfo*>> mWidgetGroupInfos;
    // Shared ownership keeps a template usable after its load callback has returned, so a refresh
    // can copy it again without another load.
    std::unique_ptr<std::map<int, std::shared_ptr<Engine::SceneObject>>> mWidgetTemplates;
    // An entry means that a build is still wanted for that id. Erasing it cancels the build, and
    // overwriting it hands the next arriving template to the newer request.
    std::unique_ptr<std::map<int, TemplateArrival>> mLoadingWidgetCompletes;
};

// A window over the whole screen that needs no scene behind it.
class FullWindow : public UIWindow {
public:
    using UIWindow::Close;
    using UIWindow::Open;
    // Declaring Open and Close here would hide the base's other overloads of those names, which is
    // why the using-declarations above are needed.
    void Open() override;
    void Close() override;
    bool IsFullWindow() const override { return true; }
    bool IsFullScreenNoScene() const override { return true; }
};

// A pop-up: its "Mask" child fades in and the window scales in when it is
// opened by itself (not on the manager's road), with the input locked for
// the scale-in.
class PopWindow : public UIWindow {
public:
    using UIWindow::Close;
    using UIWindow::Open;
    void Open() override;
    void Close() override;
    bool IsFullWindow() const override { return false; }
    ~PopWindow() override;

protected:
    void SetMask();
    // `callback` runs when the scale-in ends, before the lock is given back.
    void DoOpenPopWindowTween(std::function<void()> callback);

    std::shared_ptr<Engine::UI::Tween> mOpenTween;

private:
    void GiveBackTweenLock();

    bool mTweenLocked = false;  // the scale-in holds one count of the input lock
};

}  // namespace EngineFramework
