/*
 * Answers the window interface from plain fields: behaviour questions read `flags`, state
 * questions read what Open, Close and their companions last stored. Widget, event and node calls
 * do nothing or return an empty result, so no test reaches real widgets or events through it.
 * Tests set the public fields directly and read the trace, which the window borrows and does not
 * own.
 */
#pragma once

#include "framework/base/Object.h"
#include "ui/IUIGroup.h"
#include "ui/IUIWindow.h"

#include <any>
#include <string>
#include <vector>

namespace Framework::Testing {

// Every flag of a window, as a template carries them.
struct WindowFlags {
    bool ignoreBack = false;
    bool isFullWindow = false;
    bool ignoreFrontWindowHide = false;
    bool isUnique = false;
    bool isPersist = false;
    // Lets FakeUIHelper's dataOutcome decide the data step; when false, that step succeeds at
    // once.
    bool isLoadDataEnable = false;
    bool isFullScreenNoScene = false;
    // The open hook asks to close the window.
    bool closeInOpenHook = false;
    // A close with animation leaves the window open until FinishCloseClip.
    bool hasCloseClip = false;
};

// A window that records what the manager and its group do to it into one
// shared trace, as "<asset>#<id> <what>".
class FakeUIWindow : public Object, public UI::IUIWindow {
public:
    // `trace` may be null, in which case nothing is recorded; otherwise it must outlive the
    // window.
    FakeUIWindow(std::string packageName, std::string assetName, WindowFlags flags, std::vector<std::string>* trace);

    // This window's own copy, read on each query, so a change here affects no other window and
    // takes effect at once.
    WindowFlags flags;
    // Nothing in this class changes it; a test clears it to make ImplObjectAlive() report false.
    bool alive = true;
    bool released = false;
    // Open raises it through SetActive; closing leaves it as it is.
    bool active = false;
    int groupDepth = 0;
    int depthInGroup = 0;
    // Counts every DepthChanged call, even when the depths stay the same.
    int depthChanges = 0;
    // Replaced by Open and ReOpen. Reveal only traces its data, and Close keeps the last value.
    std::any lastData;

    // The close clip ends: the final close step runs.
    void FinishCloseClip();

    int Id() const override { return mId; }
    bool IsOpened() const override { return mOpened; }
    void Init() override {}
    void Release() override;
    // The overload taking an id does the opening.
    void Open() override {}
    void Close() override;
    void SetActive(bool value) override;
    std::shared_ptr<UI::IUINodeBase> FindDynamicGuideUIElement(const Type&, std::string_view, int,
                                                               std::any) override {
        return nullptr;
    }
    bool ImplObjectAlive() const override { return alive; }
    const std::any& Data() const override { return lastData; }

    bool IgnoreBack() const override { return flags.ignoreBack; }
    bool IsFullWindow() const override { return flags.isFullWindow; }
    bool IgnoreFrontWindowHide() const override { return flags.ignoreFrontWindowHide; }
    UI::SafeAreaType SafeAreaType() const override { return UI::SafeAreaType::Hide; }
    bool InOnOpenBlock() const override { return mInOnOpenBlock; }
    bool MarkCloseWhileOpenFlag() const override { return mMarkClose; }
    // Only notes the wish; the next Open that takes effect clears it.
    void MarkCloseWhileOpen() override { mMarkClose = true; }
    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    UI::IUIGroup* Group() const override { return mGroup; }
    bool Covered() const override { return mCovered; }
    void SetCovered(bool value) override { mCovered = value; }
    bool IsUnique() const override { return flags.isUnique; }
    bool IsPersist() const override { return flags.isPersist; }
    bool IsLoadDataEnable() const override { return flags.isLoadDataEnable; }
    // No routine to run: FakeUIHelper settles the data step without asking the window for one.
    std::unique_ptr<IRoutine> OnLoadData(UI::LoadDataResult*, std::any) override { return nullptr; }
    void Open(int id, UI::IUIGroup* group, std::any userData) override;
    void ReOpen(std::any userData) override;
    void Close(bool playAudio, bool playAnimation) override;
    // Traces only; the covered state changes through SetCovered and is cleared by Close.
    void Cover() override { Record("cover"); }
    void Reveal(std::any userData) override;
    void DepthChanged(int groupDepth, int depthInUIGroup) override;
    void Lock() override;
    void UnLock() override;
    bool IsLocked() const override;
    void CloseSelf() override;
    void Subscribe(int, Event::EventHandler) override {}
    void Unsubscribe(int, Event::EventHandler) override {}
    void Publish(Object*, Event::IEventArgs*) override {}
    void PublishNow(Object*, Event::IEventArgs*) override {}
    // Makes no widgets and drops the completion callback uncalled, so a caller must not wait for
    // it.
    int CreateWidgets(const Type&, std::string_view, std::string_view, Object*, std::vector<std::any>,
                      WidgetsComplete) override {
        return -1;
    }
    int CreateWidget(const Type&, std::string_view, std::string_view, Object*, std::any, WidgetsComplete) override {
        return -1;
    }
    void RefreshWidgets(int, std::vector<std::any>, WidgetsComplete) override {}
    void RefreshWidget(int, std::any, WidgetsComplete) override {}
    UI::IUIWidget* GetWidget(const Type&, int) override { return nullptr; }
    UI::IUIWidget* GetWidget(int) override { return nullptr; }
    std::vector<UI::IUIWidget*> GetWidgets(const Type&, int) override { return {}; }
    std::vector<UI::IUIWidget*> GetWidgets(int) override { return {}; }
    bool HasWidgetGroup(int) const override { return false; }
    void DestroyWidgetGroup(int) override {}
    void DestroyWidget(int, UI::IUIWidget*) override {}
    void DestroyWidget(int, int) override {}
    bool IsFullScreenNoScene() const override { return flags.isFullScreenNoScene; }
    std::shared_ptr<UI::IUINodeBase> FindUICtrl(const Type&, std::string_view, int) override { return nullptr; }
    // Asset "Shop" gives "Shop(Clone)".
    std::string SceneObjectName() const override { return mAssetName + "(Clone)"; }

private:
    void Record(const std::string& what);

    std::string mPackageName;
    std::string mAssetName;
    std::vector<std::string>* mTrace;
    // Kept after Close, which needs it for RefreshStatus; null is allowed and skips the refresh.
    UI::IUIGroup* mGroup = nullptr;
    // Stays -1 while the window is not open.
    int mId = -1;
    bool mOpened = false;
    bool mCovered = false;
    bool mInOnOpenBlock = false;
    bool mMarkClose = false;
};

// A second window class, for the type-based queries.
class OtherFakeUIWindow : public FakeUIWindow {
public:
    using FakeUIWindow::FakeUIWindow;
};

}  // namespace Framework::Testing
