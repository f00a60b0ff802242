/*
 * Takes requests to open windows, works them one at a time, and closes, pools and looks up the
 * windows that result. OpenWindowInternal queues a request, ProcessWindowQueue takes it up, and
 * CreateWindowOfRequest reopens a unique window, spawns a pooled one or loads a template; the last
 * two go on through LoadWindowData, OnLoadDataDone and PlaceWindow, and EndRequest starts the
 * next. Cancelling does not interrupt a request in progress: its id goes into mWindowToReleased,
 * which later steps check. Init has to come before requests, InitDone connects the asset and event
 * managers, and Shutdown gives back windows, requests and handles in a fixed order.
 */
#include "ui/UIManager.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/Text.h"
#include "sdk/adapter/SDKAdapter.h"
#include "ui/LoadDataResult.h"
#include "ui/WindowIdentity.h"
#include "ui/events/OpenWindowEventArgs.h"
#include "ui/events/WindowBgMaskEventArgs.h"

#include <algorithm>

namespace Framework::UI {

namespace {
constexpr std::string_view kOpenLine =
    "UIManager.OpenWindowInternal(type:{0}, assetName:{1}, groupName:{2}, closeOthers:{3}, userData:{4}):id = {5}";

bool Matches(const OpenWindowInfo& info, std::string_view packageName, std::string_view assetName) {
    return info.PackageName() == packageName && info.AssetName() == assetName;
}
}  // namespace

// The request a template load belongs to; a stale one is noticed.
struct UIManager::PendingLoad {
    RecordHandle<OpenWindowInfo> request;
};

// One PreloadWindows call: the handles still outstanding and what to run when none is left.
// mPreloads owns it, while the tickets on the handles refer to it weakly, so a completion that
// comes after the batch is gone finds nothing to do.
struct UIManager::PreloadBatch {
    std::unordered_set<Asset::AssetHandle*> waiting;
    std::function<void()> complete;
    UIGroup* group = nullptr;
};

struct UIManager::PreloadTicket {
    const Type* type = nullptr;
    bool isLock = false;
    std::string key;
    std::weak_ptr<PreloadBatch> batch;
};

UIManager::UIManager() = default;

UIManager::~UIManager() { *mAlive = false; }

void UIManager::Init() {
    mOrderGroups.Clear();
    mGroups.clear();
    mGroupsInCreationOrder.clear();
    mSerial = 0;
    mLockedCount = 0;
    mWindowToReleased.clear();
    mWindowBeingLoad.clear();
    mWindowBeingLoadInGroup.clear();
    mWindowQueues.clear();
    mAssetHandles.clear();
    mIsOpeningWindow = false;
    auto* pools = FrameworkManager::GetManager<ObjectPool::IObjectPoolManager>();
    if (pools == nullptr) throw FrameworkException("Object pool manager is invalid.");
    using Pool = ObjectPool::ObjectPool<IUIWindow*>;
    // Windows enter this pool through Register once their template has loaded, so the create
    // function is passed empty. The action that calls DestroyPooledWindow captures this, so the
    // pool must not outlive the manager; Shutdown destroys it.
    mUIPool = pools->CreateObjectPool<IUIWindow*>(
        "UIPool", false, 0, Pool::SimpleCreateFunc{},
        Pool::SimpleObjectAction([this](const std::string&, IUIWindow* const& window) { DestroyPooledWindow(window); }),
        Pool::SimpleObjectAction([](const std::string&, IUIWindow* const&) {}),
        Pool::SimpleObjectAction([](const std::string&, IUIWindow* const& window) { window->SetActive(false); }));
    mModules.clear();
    if (mUIPoolInitCapacity) {
        mUIPool->SetCapacity(*mUIPoolInitCapacity);
        mUIPoolInitCapacity.reset();
    }
}

// Until this has run there is no asset manager to look up a package, so an open without a package
// name returns -1, and PublishIfValid releases events unsent.
void UIManager::InitDone() {
    mAssetManager = FrameworkManager::GetManager<Asset::IAssetManager>();
    mEventManager = FrameworkManager::GetManager<Event::IEventManager>();
}

// Windows and groups are closed first, while the pool and the UI helper they use still exist. Then
// the pool and the helper go, callbacks are detached before their handles are released, and the
// modules are destroyed near the end, while the group objects still exist.
void UIManager::Shutdown() {
    FinishClosingWindows();
    mAssetManager = nullptr;
    CloseAllWindows();
    for (auto& group : mGroupsInCreationOrder) group->Destroy();
    mOrderGroups.Clear();
    mGroups.clear();
    if (mUIPool != nullptr) {
        if (auto* pools = FrameworkManager::GetManager<ObjectPool::IObjectPoolManager>()) {
            pools->DestroyObjectPool<IUIWindow*>(mUIPool);
        }
        mUIPool = nullptr;
    }
    mUIPoolInitCapacity.reset();
    if (mUIHelper != nullptr) mUIHelper->Destroy();
    if (mLoadInFlight != nullptr) {
        // Detached first, so that a load finishing later does not call into a manager that has
        // shut down.
        mLoadInFlight->RemoveCompleted(MakeDelegate<&UIManager::OnLoadUIAssetComplete>(this));
        std::exchange(mLoadInFlight, nullptr)->Release();
    }
    // One request can be in the queue and in the loading table, or in flight with its record
    // already removed. The set joins these holders so that each request is released once.
    std::unordered_set<OpenWindowInfo*> requests(mWindowQueues.begin(), mWindowQueues.end());
    for (const auto& [id, info] : mWindowBeingLoad) requests.insert(info);
    if (mRequestInFlight != nullptr) requests.insert(mRequestInFlight);
    mRequestInFlight = nullptr;
    mWindowToReleased.clear();
    mWindowBeingLoad.clear();
    mWindowBeingLoadInGroup.clear();
    mWindowQueues.clear();
    for (OpenWindowInfo* info : requests) ReferencePool::Release(info);
    for (auto& batch : mPreloads) {
        for (Asset::AssetHandle* handle : batch->waiting) {
            handle->RemoveCompleted(MakeDelegate<&UIManager::OnPreloadComplete>(this));
            handle->Release();
        }
    }
    mPreloads.clear();
    for (auto& [handle, asset] : mAssetHandles) asset->Release();
    mAssetHandles.clear();
    mIsOpeningWindow = false;
    mAfterChain.clear();
    for (auto& [type, module] : mModules) module->Destroy();
    mModules.clear();
    mGroupsInCreationOrder.clear();
    if (mSharedUIHelper) {
        mUIHelper = nullptr;
        mSharedUIHelper.reset();
    }
}

void UIManager::SetUIHelper(IUIHelper* uiHelper) {
    mUIHelper = uiHelper;
    if (mSharedUIHelper.get() != uiHelper) mSharedUIHelper.reset();
}

void UIManager::ShareUIHelper(std::shared_ptr<IUIHelper> uiHelper) {
    mUIHelper = uiHelper.get();
    mSharedUIHelper = std::move(uiHelper);
}

// The window goes before the handle of the template it was made from. After Release its address
// serves as a lookup key and is not dereferenced.
void UIManager::DestroyPooledWindow(IUIWindow* window) {
    window->Release();
    auto it = mAssetHandles.find(window);
    if (it == mAssetHandles.end()) return;
    Asset::AssetHandle* handle = it->second;
    mAssetHandles.erase(it);
    handle->Release();
}

void UIManager::FinishClosingWindows() {
    while (!mClosingWindows.empty()) {
        // Read afresh in each round, because Close can change the set through OnWindowClosed. The
        // window leaves the set in every round, either there or at the erase below, which also
        // keeps it from being unspawned twice.
        IUIWindow* window = *mClosingWindows.begin();
        window->Close();
        // A window that never reports its final close goes back all the same.
        if (mClosingWindows.erase(window) > 0) UnspawnWindow(window);
    }
}

// Simple operations.

int UIManager::CanvasWidth() const { return mUIHelper->GetCanvasWidth(); }
int UIManager::CanvasHeight() const { return mUIHelper->GetCanvasHeight(); }

int UIManager::Capacity() const {
    if (mUIPool != nullptr) return mUIPool->Capacity();
    return mUIPoolInitCapacity.value_or(0);
}

void UIManager::SetCapacity(int value) {
    if (mUIPool == nullptr) {
        mUIPoolInitCapacity = value;
        return;
    }
    mUIPoolInitCapacity.reset();
    mUIPool->SetCapacity(value);
}

float UIManager::GetSafeAreaPercent(BorderType borderType) {
    return mUIHelper != nullptr ? mUIHelper->GetSafeAreaPercent(borderType) : 0.0f;
}

void UIManager::SetBorder(BorderType borderType, float borderPercent) { mUIHelper->SetBorder(borderType, borderPercent); }

UIGroup* UIManager::FindGroup(std::string_view groupName) const {
    if (groupName.empty()) return nullptr;
    auto it = mGroups.find(groupName);
    return it == mGroups.end() ? nullptr : it->second;
}

bool UIManager::HasGroup(std::string_view groupName) const { return FindGroup(groupName) != nullptr; }
IUIGroup* UIManager::GetGroup(std::string_view groupName) const { return FindGroup(groupName); }

// Empty names, a null helper and a name already taken are ignored without a report.
// mGroupsInCreationOrder owns the group; mGroups and mOrderGroups hold plain pointers to it.
void UIManager::AddGroup(std::string_view groupName, int groupDepth, IUIGroupHelper* groupHelper) {
    if (groupName.empty() || groupHelper == nullptr || HasGroup(groupName)) return;
    auto group = std::make_unique<UIGroup>(std::string(groupName), groupDepth, groupHelper, this);
    UIGroup* added = group.get();
    mGroupsInCreationOrder.push_back(std::move(group));
    mGroups.emplace(std::string(groupName), added);
    int index = 0;
    // Finds the place behind the last group whose depth is not greater. With depths 0, 10 and 20,
    // a new 10 is compared with 20, then with 10, and goes to index 2, behind its equal; when all
    // are deeper, index 0 stays.
    for (int i = mOrderGroups.Count() - 1; i >= 0; --i) {
        if (mOrderGroups[i]->Depth() <= groupDepth) {
            index = i + 1;
            break;
        }
    }
    mOrderGroups.Insert(index, added);
}

void UIManager::CloseGroup(std::string_view groupName) {
    if (UIGroup* group = FindGroup(groupName)) group->CloseAllWindows();
}

void UIManager::CloseGroup(IUIGroup* group) {
    if (auto* uiGroup = dynamic_cast<UIGroup*>(group)) uiGroup->CloseAllWindows();
}

void UIManager::Lock() {
    ++mLockedCount;
    if (mLockedCount >= 1) mUIHelper->LockUI();
}

// Locks are counted. Two Lock calls need two UnLock calls: the first takes the count from 2 to 1
// and leaves the input locked, the second takes it to 0 and calls UnLockUI.
void UIManager::UnLock() {
    const int before = mLockedCount;
    mLockedCount = std::max(0, mLockedCount - 1);
    if (before <= 1) mUIHelper->UnLockUI();
}

void UIManager::LockWindow(IUIWindow* window) {
    if (window != nullptr) mUIPool->Lock(window);
}

void UIManager::UnLockWindow(IUIWindow* window) {
    if (window != nullptr) mUIPool->UnLock(window);
}

void UIManager::FocusWindow(IUIWindow* window, std::any userData) {
    if (window == nullptr || window->Group() == nullptr) return;
    window->Group()->FocusWindow(window, std::move(userData));
}

bool UIManager::GetGroupRoot(const Type& type, std::string_view groupName, Object*& root) {
    root = nullptr;
    UIGroup* group = FindGroup(groupName);
    if (group == nullptr || group->Helper() == nullptr) return false;
    return group->Helper()->GetRoot(type, root);
}

// Modules are made on first request and found again by the address of their type, so later calls
// return the same object. A failed creation gives null and is not stored.
ModuleBase* UIManager::GetModule(const Type& moduleType) {
    for (auto& [type, module] : mModules) {
        if (type == &moduleType) return module.get();
    }
    auto module = CreateInstanceAs<ModuleBase>(moduleType);
    if (!module) return nullptr;
    ModuleBase* created = module.get();
    created->Init();
    mModules.emplace_back(&moduleType, std::move(module));
    return created;
}

// Lookups.

std::string UIManager::PackageOfAsset(std::string_view assetName) const {
    return mAssetManager != nullptr ? mAssetManager->GetPackageName(assetName) : std::string();
}

IUIWindow* UIManager::GetWindow(int id) const {
    for (const auto& group : mGroupsInCreationOrder) {
        if (IUIWindow* window = group->GetWindow(id)) return window;
    }
    return nullptr;
}

IUIWindow* UIManager::GetWindow(std::string_view packageName, std::string_view assetName,
                                std::string_view groupName) const {
    UIGroup* group = FindGroup(groupName);
    return group != nullptr ? group->GetWindow(packageName, assetName) : nullptr;
}

std::vector<IUIWindow*> UIManager::GetWindows(std::string_view packageName, std::string_view assetName,
                                              std::string_view groupName) const {
    std::vector<IUIWindow*> found;
    GetWindows(found, packageName, assetName, groupName);
    return found;
}

void UIManager::GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName, std::string_view assetName,
                           std::string_view groupName) const {
    if (UIGroup* group = FindGroup(groupName)) group->GetWindows(list, packageName, assetName);
}

IUIWindow* UIManager::GetWindow(std::string_view assetName, std::string_view groupName) const {
    const std::string package = PackageOfAsset(assetName);
    return package.empty() ? nullptr : GetWindow(package, assetName, groupName);
}

std::vector<IUIWindow*> UIManager::GetWindows(std::string_view assetName, std::string_view groupName) const {
    std::vector<IUIWindow*> found;
    GetWindows(found, assetName, groupName);
    return found;
}

void UIManager::GetWindows(std::vector<IUIWindow*>& list, std::string_view assetName,
                           std::string_view groupName) const {
    const std::string package = PackageOfAsset(assetName);
    if (!package.empty()) GetWindows(list, package, assetName, groupName);
}

// Groups are searched in creation order, not by depth, and the first match wins; within a group
// that is the window nearest the front.
IUIWindow* UIManager::GetWindowWithoutGroup(std::string_view packageName, std::string_view assetName) const {
    for (const auto& group : mGroupsInCreationOrder) {
        if (IUIWindow* window = group->GetWindow(packageName, assetName)) return window;
    }
    return nullptr;
}

std::vector<IUIWindow*> UIManager::GetWindowsWithoutGroup(std::string_view packageName,
                                                          std::string_view assetName) const {
    std::vector<IUIWindow*> found;
    for (const auto& group : mGroupsInCreationOrder) group->GetWindows(found, packageName, assetName);
    return found;
}

IUIWindow* UIManager::GetWindowWithoutGroup(std::string_view assetName) const {
    const std::string package = PackageOfAsset(assetName);
    return package.empty() ? nullptr : GetWindowWithoutGroup(package, assetName);
}

std::vector<IUIWindow*> UIManager::GetWindowsWithoutGroup(std::string_view assetName) const {
    const std::string package = PackageOfAsset(assetName);
    return package.empty() ? std::vector<IUIWindow*>() : GetWindowsWithoutGroup(package, assetName);
}

std::vector<IUIWindow*> UIManager::GetAllWindows() const {
    std::vector<IUIWindow*> all;
    GetAllWindows(all);
    return all;
}

void UIManager::GetAllWindows(std::vector<IUIWindow*>& list) const {
    for (const auto& group : mGroupsInCreationOrder) group->GetAllWindows(list);
}

bool UIManager::HasWindowOrInQueue(const Type& windowType) const {
    for (const auto& group : mGroupsInCreationOrder) {
        if (group->HasWindow(windowType)) return true;
    }
    auto named = [&](const OpenWindowInfo* info) { return info->Type() == &windowType; };
    if (std::any_of(mWindowQueues.begin(), mWindowQueues.end(), named)) return true;
    return std::any_of(mWindowBeingLoad.begin(), mWindowBeingLoad.end(),
                       [&](const auto& entry) { return named(entry.second); });
}

bool UIManager::HasWindowOrInQueue(int id) const {
    if (GetWindow(id) != nullptr) return true;
    if (std::any_of(mWindowQueues.begin(), mWindowQueues.end(),
                    [id](const OpenWindowInfo* info) { return info->Id() == id; })) {
        return true;
    }
    return mWindowBeingLoad.contains(id);
}

bool UIManager::HasWindowOrInQueue(std::string_view packageName, std::string_view assetName) const {
    if (GetWindowWithoutGroup(packageName, assetName) != nullptr) return true;
    auto match = [&](const OpenWindowInfo* info) { return Matches(*info, packageName, assetName); };
    if (std::any_of(mWindowQueues.begin(), mWindowQueues.end(), match)) return true;
    return std::any_of(mWindowBeingLoad.begin(), mWindowBeingLoad.end(),
                       [&](const auto& entry) { return match(entry.second); });
}

bool UIManager::HasWindowOrInQueue(std::string_view packageName, std::string_view assetName,
                                   std::string_view groupName) const {
    if (GetWindow(packageName, assetName, groupName) != nullptr) return true;
    if (std::any_of(mWindowQueues.begin(), mWindowQueues.end(), [&](const OpenWindowInfo* info) {
            return Matches(*info, packageName, assetName) && info->Group() != nullptr &&
                   info->Group()->Name() == groupName;
        })) {
        return true;
    }
    UIGroup* group = FindGroup(groupName);
    return std::any_of(mWindowBeingLoad.begin(), mWindowBeingLoad.end(), [&](const auto& entry) {
        return Matches(*entry.second, packageName, assetName) && (group == nullptr || entry.second->Group() == group);
    });
}

bool UIManager::GetWindowOpenUserDataInQueue(std::string_view packageName, std::string_view assetName,
                                             std::any& userData) const {
    userData.reset();
    for (const OpenWindowInfo* info : mWindowQueues) {
        if (Matches(*info, packageName, assetName)) {
            userData = info->UserData();
            return true;
        }
    }
    return false;
}

std::shared_ptr<IUINodeBase> UIManager::FindUICtrl(const Type& type, std::string_view packageName,
                                                   std::string_view uiName, std::string_view ctrlName,
                                                   int ctrlIndex) {
    for (const auto& group : mGroupsInCreationOrder) {
        IUIWindow* window = group->GetWindow(packageName, uiName);
        if (window == nullptr || !window->IsOpened()) continue;
        if (auto node = window->FindUICtrl(type, ctrlName, ctrlIndex)) return node;
    }
    return nullptr;
}

std::shared_ptr<IUINodeBase> UIManager::FindDynamicGuideUIElement(const Type& type, std::string_view packageName,
                                                                  std::string_view uiName, std::string_view ctrlName,
                                                                  int ctrlIndex, std::any userData) {
    for (const auto& group : mGroupsInCreationOrder) {
        IUIWindow* window = group->GetWindow(packageName, uiName);
        if (window == nullptr || !window->IsOpened()) continue;
        if (auto node = window->FindDynamicGuideUIElement(type, ctrlName, ctrlIndex, userData)) return node;
    }
    return nullptr;
}

// Accepting and working requests.

std::string UIManager::PoolKey(std::string_view packageName, std::string_view assetName) {
    // The length prefix keeps ("a.b", "c") and ("a", "b.c") apart.
    return std::to_string(packageName.size()) + ":" + std::string(packageName) + "." + std::string(assetName);
}

void UIManager::Breadcrumb(const std::string& line) const { Extensions::SDKAdapter::CrashlyticsLog(line); }

// Takes over the event: when it cannot be published it goes back to the pool here, so callers can
// create one without checking first.
void UIManager::PublishIfValid(Event::IEventArgs* e) {
    if (!FrameworkManager::IsValid() || mEventManager == nullptr) {
        ReferencePool::Release(e);
        return;
    }
    mEventManager->PublishNow(this, e);
}

int UIManager::OpenWindowInternal(const Type& type, const std::string* packageName, std::string_view assetName,
                                  std::string_view groupName, bool closeOthers, std::any userData) {
    std::string package;
    if (packageName != nullptr) {
        package = *packageName;
    } else {
        package = PackageOfAsset(assetName);
        if (package.empty()) return -1;
    }
    UIGroup* group = FindGroup(groupName);
    const std::string dataText = UserDataText(userData);
    if (group == nullptr) {
        Breadcrumb(Utility::Text::Format(kOpenLine, type.FullName(), assetName, groupName, closeOthers, dataText, -1));
        return -1;
    }
    // Refused requests returned above without using up a number, so the first accepted id after
    // Init is 1 and -1 stays free to mean failure.
    const int id = ++mSerial;
    Breadcrumb(Utility::Text::Format(kOpenLine, type.FullName(), assetName, groupName, closeOthers, dataText, id));
    OpenWindowInfo* info = OpenWindowInfo::Create(id, &type, package, assetName, group, closeOthers, std::move(userData));
    // The request is entered in the queue, the loading table and the group's list before any work
    // starts. ProcessWindowQueue may finish and release it before it returns, so info is not used
    // afterwards and the id is returned from a local.
    mWindowQueues.push_back(info);
    info->mInQueue = true;
    mWindowBeingLoad[id] = info;
    mWindowBeingLoadInGroup[group].push_back(id);
    if (!mIsOpeningWindow) ProcessWindowQueue();
    return id;
}

// Requests that finish at once come back here through EndRequest. Such a nested call sets
// mProcessAgain and returns, and the outer loop goes on, so a run of pooled windows does not
// deepen the stack. With A and B queued, A ends and sets the flag, the loop takes B, and the next
// round finds the queue empty and clears mIsOpeningWindow. If a load is still pending, the loop
// leaves instead with mIsOpeningWindow true, and a later EndRequest resumes the work.
void UIManager::ProcessWindowQueue() {
    if (mProcessingQueue) {
        mProcessAgain = true;
        return;
    }
    struct Loop {
        bool& running;
        explicit Loop(bool& flag) : running(flag) { running = true; }
        // Clears the flag on every way out, an exception included; otherwise later calls would
        // only set mProcessAgain and the queue would stand still.
        ~Loop() { running = false; }
    };
    {
        Loop loop(mProcessingQueue);
        do {
            mProcessAgain = false;
            if (mWindowQueues.empty()) {
                mIsOpeningWindow = false;
                break;
            }
            mIsOpeningWindow = true;
            OpenWindowInfo* info = mWindowQueues.front();
            mWindowQueues.pop_front();
            info->mInQueue = false;
            mRequestInFlight = info;
            CreateWindowOfRequest(info);
        } while (mProcessAgain);
    }
    // Runs with the flag cleared, so an action may open windows itself. Each action is taken off
    // the list before it runs, and the one added last goes first, as if nested calls were
    // unwinding.
    while (!mAfterChain.empty() && !mProcessingQueue) {
        auto action = std::move(mAfterChain.back());
        mAfterChain.pop_back();
        action();
    }
}

void UIManager::AfterChain(std::function<void()> action) {
    if (mProcessingQueue) {
        mAfterChain.push_back(std::move(action));
        return;
    }
    action();
}

void UIManager::ReleaseRequest(OpenWindowInfo* info) {
    if (info == mRequestInFlight) mRequestInFlight = nullptr;
    if (HasLoadingRecord(info)) RemoveLoadingRecord(info->Id());
    ReferencePool::Release(info);
}

bool UIManager::HasLoadingRecord(const OpenWindowInfo* info) const {
    auto it = mWindowBeingLoad.find(info->Id());
    return it != mWindowBeingLoad.end() && it->second == info;
}

// Releases a request once nothing holds it: it is not in flight, not queued and has no loading
// record. Callers drop their own holder first and then ask here, so the request survives as long
// as another one remains. The cancel mark goes too, as no later step would consume it.
void UIManager::Forget(OpenWindowInfo* info) {
    if (info == mRequestInFlight || info->mInQueue || HasLoadingRecord(info)) return;
    mWindowToReleased.erase(info->Id());
    ReferencePool::Release(info);
}

void UIManager::EndRequest(OpenWindowInfo* info) {
    ReleaseRequest(info);
    ProcessWindowQueue();
}

void UIManager::TakeLock(OpenWindowInfo* info) {
    if (mUILoadMode != Framework::UI::UILoadMode::Lock) return;
    Lock();
    // Remembered per request, so that GiveBackLock returns one count at most and does so even if
    // the load mode changed in between.
    info->mHoldsInputLock = true;
}

bool UIManager::GiveBackLock(OpenWindowInfo* info) {
    if (!std::exchange(info->mHoldsInputLock, false)) return false;
    UnLock();
    return true;
}

void UIManager::EndWithoutWindow(OpenWindowInfo* info) {
    // Read out before EndRequest, which hands the record back to the pool. The unlock comes after
    // a waiting request has started and taken its own lock: the count goes 1, 2, 1 instead of 1,
    // 0, 1, so UnLockUI is not called between two windows.
    const bool held = std::exchange(info->mHoldsInputLock, false);
    EndRequest(info);
    if (held) AfterChain([this] { UnLock(); });
}

// Removes the id from the table and from its group's list, then lets Forget decide. A request that
// is neither queued nor in flight is released here, so the caller must not use it afterwards; an
// unknown id does nothing.
void UIManager::RemoveLoadingRecord(int id) {
    auto it = mWindowBeingLoad.find(id);
    if (it == mWindowBeingLoad.end()) return;
    OpenWindowInfo* info = it->second;
    if (UIGroup* group = info->Group()) {
        auto list = mWindowBeingLoadInGroup.find(group);
        if (list != mWindowBeingLoadInGroup.end()) std::erase(list->second, id);
    }
    mWindowBeingLoad.erase(it);
    Forget(info);
}

void UIManager::CreateWindowOfRequest(OpenWindowInfo* info) {
    const int id = info->Id();
    // A cancelled request ends before anything can show, a unique re-open
    // included.
    if (mWindowToReleased.erase(id) > 0) {
        EndRequest(info);
        return;
    }
    UIGroup* group = info->Group();
    IUIWindow* existing = group->GetWindow(info->PackageName(), info->AssetName());
    // A unique window that is already in the group is brought forward and reopened instead of
    // being created again. This path leaves before TakeLock, so it has no lock to give back.
    if (existing != nullptr && existing->IsUnique()) {
        group->FocusWindow(existing, info->UserData());
        existing->ReOpen(info->UserData());
        // The request is still in flight, so Forget leaves it alone and EndRequest below gives it
        // back.
        RemoveLoadingRecord(id);
        EndRequest(info);
        AfterChain([this, existing] { PublishIfValid(OpenWindowEventArgs::Create(existing)); });
        return;
    }
    TakeLock(info);
    const std::string key = PoolKey(info->PackageName(), info->AssetName());
    if (mUIPool->CanSpawn(key)) {
        LoadWindowData(info, mUIPool->Spawn(key));
        return;
    }
    auto pending = std::make_shared<PendingLoad>(PendingLoad{RecordHandle<OpenWindowInfo>(info)});
    Asset::AssetHandle* handle = mUIHelper->LoadUIAsset(info->PackageName(), info->AssetName(),
                                                        SharedObject::Make(std::move(pending)));
    // Noted before the callback is attached, so OnLoadUIAssetComplete finds it whenever it runs,
    // and Shutdown can detach and release it.
    mLoadInFlight = handle;
    handle->AddCompleted(MakeDelegate<&UIManager::OnLoadUIAssetComplete>(this));
}

void UIManager::OnLoadUIAssetComplete(Asset::AssetHandle* handle) {
    if (handle == mLoadInFlight) mLoadInFlight = nullptr;
    auto pending = handle->UserData().As<PendingLoad>();
    if (!pending || !pending->request.IsValid()) {
        handle->Release();
        return;
    }
    OpenWindowInfo* info = pending->request.Get();
    const int id = info->Id();
    // Cancelled while the template was loading: no window is built, and the lock, the handle, the
    // cancel mark and the request are each given back before the next one starts.
    if (mWindowToReleased.contains(id)) {
        RemoveLoadingRecord(id);
        GiveBackLock(info);
        handle->Release();
        mWindowToReleased.erase(id);
        EndRequest(info);
        return;
    }
    IUIWindow* window = handle->Error().empty() ? mUIHelper->CreateUIWindow(info->Type(), handle) : nullptr;
    if (window == nullptr) {
        RemoveLoadingRecord(id);
        handle->Release();
        EndWithoutWindow(info);
        return;
    }
    // The handle now stays with the window until DestroyPooledWindow or Shutdown releases it.
    mAssetHandles[window] = handle;
    mUIPool->Register(PoolKey(info->PackageName(), info->AssetName()), window, true);
    if (window->IsPersist()) mUIPool->Lock(window);
    LoadWindowData(info, window);
}

void UIManager::LoadWindowData(OpenWindowInfo* info, IUIWindow* window) {
    mUIHelper->SetGroup(window, info->Group());
    // The data may arrive after the manager has been destroyed. The lambda tests this weak pointer
    // before it touches any member through this.
    std::weak_ptr<bool> alive = mAlive;
    mUIHelper->LoadData(
        window,
        [this, alive](IUIWindow* loaded, std::any openInfo, bool success) {
            if (alive.expired()) return;
            auto* request = std::any_cast<RecordHandle<OpenWindowInfo>>(&openInfo);
            // The manager may still exist while the request is gone, for instance after Shutdown
            // released it; the answer is then dropped.
            if (request == nullptr || !request->IsValid()) return;
            OnLoadDataDone(loaded, request->Get(), success);
        },
        std::any(RecordHandle<OpenWindowInfo>(info)), info->UserData());
}

void UIManager::OnLoadDataDone(IUIWindow* window, OpenWindowInfo* info, bool success) {
    const int id = info->Id();
    // Removed before the window opens, so that CloseWindow called with this id during opening goes
    // to the window in its group instead of marking a load as cancelled.
    RemoveLoadingRecord(id);
    if (window == nullptr) {
        EndWithoutWindow(info);
        return;
    }
    const bool cancelled = mWindowToReleased.contains(id);
    GiveBackLock(info);
    if (success && !cancelled) {
        PlaceWindow(info, window);
    } else {
        mUIPool->Unspawn(window);
        mWindowToReleased.erase(id);
    }
    EndRequest(info);
}

// The window joins the group first, so it is in front and can be found while Open runs. The others
// are closed only after it has opened, and the open event follows that.
void UIManager::PlaceWindow(OpenWindowInfo* info, IUIWindow* window) {
    UIGroup* group = info->Group();
    group->AddWindow(window);
    PublishIfValid(WindowBgMaskEventArgs::Create());
    // Pushed before Open, because a close during Open already pops it in CloseWindowInternal.
    if (window->IsFullScreenNoScene()) mUIHelper->PushNoNeedSceneRendering();
    window->Open(info->Id(), group, info->UserData());
    if (info->IsCloseOthers()) group->CloseAllOtherWindows(window);
    PublishIfValid(OpenWindowEventArgs::Create(window));
    // Finishes a close that was asked for while the window was opening. CloseWindowInternal has
    // done the scene-rendering pop for it, so none is done here.
    if (window->MarkCloseWhileOpenFlag()) {
        window->Close(false, false);
        ReturnClosedWindow(window);
        group->RemoveWindow(window);
    }
}

// Closing.

void UIManager::UnspawnWindow(IUIWindow* window) {
    if (window != nullptr && window->ImplObjectAlive()) mUIPool->Unspawn(window);
}

// Belongs after Close. A window that still counts as opened has not finished closing and waits in
// mClosingWindows until OnWindowClosed reports it; any other goes to the pool at once.
void UIManager::ReturnClosedWindow(IUIWindow* window) {
    if (window->IsOpened()) {
        mClosingWindows.insert(window);
        return;
    }
    UnspawnWindow(window);
}

void UIManager::OnWindowClosed(IUIWindow* window) {
    // A window that closed at once was not in the set, so this does nothing and ReturnClosedWindow
    // alone unspawns it.
    if (mClosingWindows.erase(window) > 0) UnspawnWindow(window);
}

void UIManager::CloseWindowInternal(IUIWindow* window, bool playAudio, bool playAnimation) {
    if (window == nullptr) return;
    auto* group = dynamic_cast<UIGroup*>(window->Group());
    if (group == nullptr) return;
    Breadcrumb(Utility::Text::Format("UIManager.CloseWindowInternal(window:{0})", WindowText(window)));
    if (!window->IsOpened()) return;
    if (window->IsFullScreenNoScene()) mUIHelper->PopPushNoNeedSceneRendering();
    // Closing inside the window's own open step is put off: it gets a mark, and PlaceWindow closes
    // it once Open has returned.
    if (window->InOnOpenBlock()) {
        window->MarkCloseWhileOpen();
        return;
    }
    window->Close(playAudio, playAnimation);
    ReturnClosedWindow(window);
    group->RemoveWindow(window);
}

// Splits the queue in two and puts the kept part in place before any record is released. mInQueue
// has to be cleared first, or Forget would keep the request. With firstOnly, a queue of A, B, A
// loses its first A and keeps B, A.
void UIManager::DropFromQueue(const std::function<bool(const OpenWindowInfo&)>& drop, bool firstOnly) {
    std::deque<OpenWindowInfo*> kept;
    std::vector<OpenWindowInfo*> dropped;
    for (OpenWindowInfo* info : mWindowQueues) {
        if ((!firstOnly || dropped.empty()) && drop(*info)) {
            info->mInQueue = false;
            dropped.push_back(info);
            continue;
        }
        kept.push_back(info);
    }
    mWindowQueues.swap(kept);
    // A dropped request will never be taken up: its loading record goes
    // with it, so no query or back step still counts it.
    for (OpenWindowInfo* info : dropped) {
        if (HasLoadingRecord(info)) RemoveLoadingRecord(info->Id());
        else Forget(info);
    }
}

void UIManager::ClearInQueueOpenWindowInfo(int winId) {
    DropFromQueue([winId](const OpenWindowInfo& info) { return info.Id() == winId; }, false);
}

void UIManager::ClearInQueueOpenWindowInfo(const Type& windowType) {
    DropFromQueue([&](const OpenWindowInfo& info) { return info.Type() == &windowType; }, false);
}

// Goes through the stages an id can be in. A waiting request is dropped; one in progress gets a
// cancel mark and is ended by the steps that are working on it; otherwise the id is looked up
// among the windows in the groups.
void UIManager::CloseWindow(int id) {
    ClearInQueueOpenWindowInfo(id);
    if (mWindowBeingLoad.contains(id)) {
        mWindowToReleased.insert(id);
        RemoveLoadingRecord(id);
        return;
    }
    CloseWindowInternal(GetWindow(id), true, true);
}

void UIManager::CloseWindow(IUIWindow* window) { CloseWindowInternal(window, true, true); }

void UIManager::CloseWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName) {
    CloseWindowInternal(GetWindow(packageName, assetName, groupName), false, false);
}

void UIManager::CloseWindow(std::string_view packageName, std::string_view assetName) {
    if (IUIWindow* window = GetWindowWithoutGroup(packageName, assetName)) {
        CloseWindowInternal(window, false, false);
        return;
    }
    DropFromQueue([&](const OpenWindowInfo& info) { return Matches(info, packageName, assetName); }, true);
}

void UIManager::CloseWindows(std::string_view packageName, std::string_view assetName, std::string_view groupName) {
    CloseListedWindows(GetWindows(packageName, assetName, groupName));
}

void UIManager::CloseWindows(std::string_view packageName, std::string_view assetName) {
    DropFromQueue([&](const OpenWindowInfo& info) { return Matches(info, packageName, assetName); }, false);
    CloseListedWindows(GetWindowsWithoutGroup(packageName, assetName));
}

void UIManager::CloseListedWindows(const std::vector<IUIWindow*>& windows) {
    for (IUIWindow* window : windows) {
        const bool listed = std::any_of(mGroupsInCreationOrder.begin(), mGroupsInCreationOrder.end(),
                                        [window](const auto& group) { return group->Contains(window); });
        if (listed) CloseWindowInternal(window, false, false);
    }
}

void UIManager::CloseAllWindows() {
    for (const auto& group : mGroupsInCreationOrder) group->CloseAllWindows();
    DropFromQueue([](const OpenWindowInfo&) { return true; }, false);
}

void UIManager::CloseAllLoadingWindowsInGroup(UIGroup* group) {
    auto it = mWindowBeingLoadInGroup.find(group);
    if (it == mWindowBeingLoadInGroup.end()) return;
    // Taken out as a whole, because RemoveLoadingRecord erases from the same list and would
    // disturb the loop. Requests still queued stay there with their mark and end when their turn
    // comes.
    const std::vector<int> ids = std::exchange(it->second, {});
    for (int id : ids) {
        mWindowToReleased.insert(id);
        RemoveLoadingRecord(id);
    }
}

void UIManager::CloseAllLoadingWindowsInGroup(std::string_view groupName) {
    if (UIGroup* group = FindGroup(groupName)) CloseAllLoadingWindowsInGroup(group);
}

bool UIManager::BackGroup(UIGroup* group) {
    auto it = mWindowBeingLoadInGroup.find(group);
    if (it == mWindowBeingLoadInGroup.end() || it->second.empty()) return false;
    const int id = it->second.back();
    it->second.pop_back();
    mWindowToReleased.insert(id);
    RemoveLoadingRecord(id);
    return true;
}

bool UIManager::Back() {
    // Starts at the end of the depth order and stops at the first group that had something to
    // cancel or close.
    for (int i = mOrderGroups.Count() - 1; i >= 0; --i) {
        if (mOrderGroups[i]->Back()) return true;
    }
    return false;
}

// Preloading.

void UIManager::PreloadWindows(const std::vector<PreloadWindowInfo>* preloadWindowInfos,
                               std::function<void()> complete) {
    if (mGroupsInCreationOrder.empty()) throw FrameworkException("UIGroup is empty, please init UIGroup!");
    if (preloadWindowInfos == nullptr || preloadWindowInfos->empty()) {
        if (complete) complete();
        return;
    }
    auto batch = std::make_shared<PreloadBatch>();
    batch->complete = std::move(complete);
    // Preloaded windows are assigned to the first group created; opening one later sets the
    // requested group in LoadWindowData.
    batch->group = mGroupsInCreationOrder.front().get();
    std::vector<Asset::AssetHandle*> handles;
    for (const PreloadWindowInfo& entry : *preloadWindowInfos) {
        std::string package = entry.PackageName().empty() ? PackageOfAsset(entry.AssetName()) : entry.PackageName();
        if (package.empty()) continue;
        auto ticket = std::make_shared<PreloadTicket>(
            PreloadTicket{entry.Type(), entry.IsLock(), PoolKey(package, entry.AssetName()), batch});
        Asset::AssetHandle* handle = mUIHelper->LoadUIAsset(package, entry.AssetName(), SharedObject::Make(ticket));
        batch->waiting.insert(handle);
        handles.push_back(handle);
    }
    if (batch->waiting.empty()) {
        if (batch->complete) batch->complete();
        return;
    }
    mPreloads.push_back(batch);
    // Attached only when all handles are in the waiting set. Were it done in the loop above and
    // the first of two loads finished at once, the set would run empty and the batch would
    // complete before the second was added.
    for (Asset::AssetHandle* handle : handles) handle->AddCompleted(MakeDelegate<&UIManager::OnPreloadComplete>(this));
}

void UIManager::OnPreloadComplete(Asset::AssetHandle* handle) {
    auto ticket = handle->UserData().As<PreloadTicket>();
    if (!ticket) return;
    auto batch = ticket->batch.lock();
    if (!batch || batch->waiting.erase(handle) == 0) return;
    if (handle->Error().empty()) {
        if (IUIWindow* window = mUIHelper->CreateUIWindow(ticket->type, handle)) {
            mAssetHandles[window] = handle;
            mUIPool->Register(ticket->key, window, false);
            mUIHelper->SetGroup(window, batch->group);
            if (ticket->isLock) mUIPool->Lock(window);
        } else {
            handle->Release();
        }
    } else {
        // A failed entry only gives back its handle; the batch still counts it as done, so
        // complete runs after failures too.
        handle->Release();
    }
    if (!batch->waiting.empty()) return;
    // Removed before the callback, which may start another preload; the local pointer keeps the
    // batch alive for the call.
    std::erase(mPreloads, batch);
    if (batch->complete) batch->complete();
}

}  // namespace Framework::UI
