#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/base/List.h"
#include "framework/base/Reference.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkModule.h"
#include "framework/objectpool/IObjectPool.h"
#include "ui/IUIManager.h"
#include "ui/OpenWindowInfo.h"
#include "ui/UIGroup.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Framework::UI {

// The window manager: groups by depth, one request queue worked one request
// at a time, a pool of closed windows for reuse, back navigation, the
// counted input lock and one breadcrumb per request and per close.
class UIManager final : public FrameworkModule, public IUIManager {
public:
    UIManager();
    ~UIManager() override;

    int Priority() const override { return 1; }
    void Init() override;
    void InitDone() override;
    void Shutdown() override;

    UIScriptMode ScriptMode() const override { return mScriptMode; }
    void SetScriptMode(UIScriptMode value) override { mScriptMode = value; }
    int CanvasWidth() const override;
    int CanvasHeight() const override;
    int Capacity() const override;
    void SetCapacity(int value) override;
    int GroupCount() const override { return static_cast<int>(mGroupsInCreationOrder.size()); }
    Framework::UI::UILoadMode UILoadMode() const override { return mUILoadMode; }
    void SetUILoadMode(Framework::UI::UILoadMode value) override { mUILoadMode = value; }
    void SetUIHelper(IUIHelper* uiHelper) override;
    // The same, and the manager holds the helper until its shutdown or
    // until another helper replaces it, however soon its maker goes.
    void ShareUIHelper(std::shared_ptr<IUIHelper> uiHelper);
    float GetSafeAreaPercent(BorderType borderType) override;
    bool HasGroup(std::string_view groupName) const override;
    IUIGroup* GetGroup(std::string_view groupName) const override;
    Extensions::Collections::StackOnlyReadOnlyList<IUIGroup*> GetAllGroups() const override { return mOrderGroups; }
    void AddGroup(std::string_view groupName, int groupDepth, IUIGroupHelper* groupHelper) override;
    void CloseGroup(std::string_view groupName) override;
    void CloseGroup(IUIGroup* group) override;
    void Lock() override;
    void UnLock() override;
    bool IsLocked() const override { return mLockedCount > 0; }
    void LockWindow(IUIWindow* window) override;
    void UnLockWindow(IUIWindow* window) override;
    void ClearInQueueOpenWindowInfo(int winId) override;
    void ClearInQueueOpenWindowInfo(const Type& windowType) override;
    void CloseWindow(int id) override;
    void CloseWindow(IUIWindow* window) override;
    void CloseWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName) override;
    void CloseWindow(std::string_view packageName, std::string_view assetName) override;
    void CloseWindows(std::string_view packageName, std::string_view assetName, std::string_view groupName) override;
    void CloseWindows(std::string_view packageName, std::string_view assetName) override;
    void CloseAllWindows() override;
    bool Back() override;
    bool HasWindowOrInQueue(const Type& windowType) const override;
    bool HasWindowOrInQueue(int id) const override;
    bool HasWindowOrInQueue(std::string_view packageName, std::string_view assetName) const override;
    bool HasWindowOrInQueue(std::string_view packageName, std::string_view assetName,
                            std::string_view groupName) const override;
    IUIWindow* GetWindow(int id) const override;
    IUIWindow* GetWindow(std::string_view packageName, std::string_view assetName,
                         std::string_view groupName) const override;
    bool GetWindowOpenUserDataInQueue(std::string_view packageName, std::string_view assetName,
                                      std::any& userData) const override;
    std::vector<IUIWindow*> GetWindows(std::string_view packageName, std::string_view assetName,
                                       std::string_view groupName) const override;
    void GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName, std::string_view assetName,
                    std::string_view groupName) const override;
    IUIWindow* GetWindow(std::string_view assetName, std::string_view groupName) const override;
    std::vector<IUIWindow*> GetWindows(std::string_view assetName, std::string_view groupName) const override;
    void GetWindows(std::vector<IUIWindow*>& list, std::string_view assetName,
                    std::string_view groupName) const override;
    IUIWindow* GetWindowWithoutGroup(std::string_view packageName, std::string_view assetName) const override;
    std::vector<IUIWindow*> GetWindowsWithoutGroup(std::string_view packageName,
                                                   std::string_view assetName) const override;
    IUIWindow* GetWindowWithoutGroup(std::string_view assetName) const override;
    std::vector<IUIWindow*> GetWindowsWithoutGroup(std::string_view assetName) const override;
    std::vector<IUIWindow*> GetAllWindows() const override;
    void GetAllWindows(std::vector<IUIWindow*>& list) const override;
    void FocusWindow(IUIWindow* window, std::any userData) override;
    void FocusWindow(IUIWindow* window) override { FocusWindow(window, std::any()); }
    void FocusWindow(int id, std::any userData) override { FocusWindow(GetWindow(id), std::move(userData)); }
    void FocusWindow(int id) override { FocusWindow(GetWindow(id), std::any()); }
    ModuleBase* GetModule(const Type& moduleType) override;
    void SetBorder(BorderType borderType, float borderPercent) override;
    void PreloadWindows(const std::vector<PreloadWindowInfo>* preloadWindowInfos,
                        std::function<void()> complete) override;
    std::shared_ptr<IUINodeBase> FindUICtrl(const Type& type, std::string_view packageName, std::string_view uiName,
                                            std::string_view ctrlName, int ctrlIndex) override;
    std::shared_ptr<IUINodeBase> FindDynamicGuideUIElement(const Type& type, std::string_view packageName,
                                                           std::string_view uiName, std::string_view ctrlName,
                                                           int ctrlIndex, std::any userData) override;
    IUIHelper* GetUIHelper() const override { return mUIHelper; }
    bool GetGroupRoot(const Type& type, std::string_view groupName, Object*& root) override;
    int OpenWindowInternal(const Type& type, const std::string* packageName, std::string_view assetName,
                           std::string_view groupName, bool closeOthers, std::any userData) override;

    using IUIManager::ClearInQueueOpenWindowInfo;
    using IUIManager::FindDynamicGuideUIElement;
    using IUIManager::FindUICtrl;
    using IUIManager::GetGroupRoot;
    using IUIManager::GetModule;
    using IUIManager::HasWindowOrInQueue;

    // What the groups call.
    void UnspawnWindow(IUIWindow* window);
    bool BackGroup(UIGroup* group);
    void CloseAllLoadingWindowsInGroup(UIGroup* group);
    void CloseAllLoadingWindowsInGroup(std::string_view groupName);
    void CloseWindowInternal(IUIWindow* window, bool playAudio, bool playAnimation);
    // After a window's Close(playAudio, playAnimation): back to the pool now,
    // or, while its close clip still plays, once it reports its final close.
    void ReturnClosedWindow(IUIWindow* window);

    // The window's notice that its final close step ran.
    void OnWindowClosed(IUIWindow* window);

private:
    struct PendingLoad;
    struct PreloadBatch;
    struct PreloadTicket;

    UIGroup* FindGroup(std::string_view groupName) const;
    std::string PackageOfAsset(std::string_view assetName) const;
    static std::string PoolKey(std::string_view packageName, std::string_view assetName);
    void Breadcrumb(const std::string& line) const;
    void PublishIfValid(Event::IEventArgs* e);

    // The queue is worked by a loop: a chain that ends at once asks for the
    // next request and the running loop takes it, so the stack stays flat.
    void ProcessWindowQueue();
    // What a chain does after "processing the queue" runs once the requests
    // it started have run, latest first, as it would after a nested call.
    void AfterChain(std::function<void()> action);
    void CreateWindowOfRequest(OpenWindowInfo* info);
    void OnLoadUIAssetComplete(Asset::AssetHandle* handle);
    void LoadWindowData(OpenWindowInfo* info, IUIWindow* window);
    void OnLoadDataDone(IUIWindow* window, OpenWindowInfo* info, bool success);
    void PlaceWindow(OpenWindowInfo* info, IUIWindow* window);
    // A request ending without a window: the lock comes back after the
    // requests it started.
    void EndWithoutWindow(OpenWindowInfo* info);
    void EndRequest(OpenWindowInfo* info);
    void TakeLock(OpenWindowInfo* info);
    bool GiveBackLock(OpenWindowInfo* info);
    void RemoveLoadingRecord(int id);
    void DropFromQueue(const std::function<bool(const OpenWindowInfo&)>& drop, bool firstOnly);
    void OnPreloadComplete(Asset::AssetHandle* handle);
    void ReleaseRequest(OpenWindowInfo* info);
    // A request that neither the queue, nor a loading record, nor the chain
    // holds any more goes back to the pool.
    void Forget(OpenWindowInfo* info);
    bool HasLoadingRecord(const OpenWindowInfo* info) const;
    void FinishClosingWindows();
    // Closes each window of a snapshot that is still in a group when its turn comes.
    void CloseListedWindows(const std::vector<IUIWindow*>& windows);
    void DestroyPooledWindow(IUIWindow* window);

    List<IUIGroup*> mOrderGroups;
    std::vector<std::unique_ptr<UIGroup>> mGroupsInCreationOrder;
    std::map<std::string, UIGroup*, std::less<>> mGroups;
    int mSerial = 0;
    ObjectPool::IObjectPool<IUIWindow*>* mUIPool = nullptr;
    IUIHelper* mUIHelper = nullptr;
    std::shared_ptr<IUIHelper> mSharedUIHelper;
    int mLockedCount = 0;
    std::unordered_set<int> mWindowToReleased;
    std::map<int, OpenWindowInfo*> mWindowBeingLoad;
    std::unordered_map<UIGroup*, std::vector<int>> mWindowBeingLoadInGroup;
    std::deque<OpenWindowInfo*> mWindowQueues;
    bool mIsOpeningWindow = false;
    Framework::UI::UILoadMode mUILoadMode = Framework::UI::UILoadMode::Lock;
    UIScriptMode mScriptMode = UIScriptMode::Static;
    std::unordered_map<IUIWindow*, Asset::AssetHandle*> mAssetHandles;
    std::vector<std::pair<const Type*, std::unique_ptr<ModuleBase>>> mModules;
    Asset::IAssetManager* mAssetManager = nullptr;
    Event::IEventManager* mEventManager = nullptr;
    std::optional<int> mUIPoolInitCapacity;

    // Taken up and not yet ended: released at shutdown, never twice.
    OpenWindowInfo* mRequestInFlight = nullptr;
    Asset::AssetHandle* mLoadInFlight = nullptr;
    std::vector<std::shared_ptr<PreloadBatch>> mPreloads;
    // Closed while their close clip plays: out of their group, not yet back
    // in the pool.
    std::unordered_set<IUIWindow*> mClosingWindows;
    bool mProcessingQueue = false;
    bool mProcessAgain = false;
    std::vector<std::function<void()>> mAfterChain;
    // Lets a late data-step callback see that the manager is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Framework::UI
