/*
 * Moves scene requests through three lists: mSceneToLoad for those waiting, mScenes for those
 * started and mSceneToRelease for those to be unloaded. Load and unload calls only put handles on
 * these lists; Update then runs one pass per call, and releases go before loads. A Single load
 * relies on that order to wait until the scenes it replaces are gone. InitDone has to find the
 * asset manager first, or the calls that need it throw. Callbacks can change the lists during a
 * pass, so the loops work on copies or check again.
 */
#include "framework/scene/SceneManager.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"

#include <algorithm>
#include <utility>

namespace Framework::Scene {

void SceneManager::Init() {
    mScenes.clear();
    mSceneToLoad.clear();
    mSceneToRelease.clear();
}

void SceneManager::InitDone() { mAssetManager = FrameworkManager::GetManager<Asset::IAssetManager>(); }

void SceneManager::Shutdown() {
    // Releases asked for are carried out: each load's asset handle holds its
    // scene handle, so a dropped request would keep both alive for good.
    for (const auto& handle : mSceneToRelease) {
        // Still waiting to load, so no asset load was started and there is nothing to release.
        if (Contains(mSceneToLoad, handle.get())) continue;
        // ReleasePass waits for a suspended load to reach 0.9; here it is let go at whatever point
        // it has reached.
        if (handle->SuppendedLoad() && handle->AssetHandle() != nullptr) handle->AssetHandle()->UnSuspend();
        ReleaseAsset(*handle);
    }
    mScenes.clear();
    // The member is already null when Destroy runs, so a call back into the manager finds no
    // helper.
    if (auto helper = std::exchange(mSceneHelper, nullptr)) helper->Destroy();
    mCacheSceneInfos.reset();
    mSceneToLoad.clear();
    mSceneToRelease.clear();
}

void SceneManager::Update(float, float, int) {
    // One suspended load that is queued for release at progress 0.5 stays in the list and holds
    // back every waiting load until it can be let go.
    if (!mSceneToRelease.empty()) {
        ReleasePass();
    } else if (!mSceneToLoad.empty()) {
        LoadPass();
    }
}

void SceneManager::SetSceneHelper(std::shared_ptr<ISceneHelper> sceneHelper) { mSceneHelper = std::move(sceneHelper); }

bool SceneManager::IsLoaded(std::string_view sceneName) const {
    // Only started requests are searched: one still waiting, or already queued for release, does
    // not count.
    return std::any_of(mScenes.begin(), mScenes.end(),
                       [&](const auto& handle) { return handle->Name() == sceneName && handle->IsDone(); });
}

ISceneManager::HandlePtr SceneManager::LoadSceneAsync(std::string_view packageName, std::string_view sceneName,
                                                      LoadSceneMode loadSceneMode, bool suspendLoad,
                                                      SharedObject userData) {
    RequireAssetManager();
    // Created without an asset handle, which LoadPass attaches. The mode is kept as the main-scene
    // flag, and LoadPass turns it back into a mode.
    auto handle = SceneHandle::Create(nullptr, packageName, sceneName, loadSceneMode == LoadSceneMode::Single,
                                      suspendLoad, std::move(userData));
    mSceneToLoad.push_back(handle);
    return handle;
}

ISceneManager::HandlePtr SceneManager::LoadSceneAsync(std::string_view sceneName, LoadSceneMode loadSceneMode,
                                                      bool suspendLoad, SharedObject userData) {
    const std::string packageName = RequireAssetManager().GetPackageName(sceneName);
    if (packageName.empty()) return nullptr;
    return LoadSceneAsync(packageName, sceneName, loadSceneMode, suspendLoad, std::move(userData));
}

void SceneManager::UnloadScene(const HandlePtr& sceneHandle) {
    if (!sceneHandle) return;
    RequireAssetManager();
    auto handle = std::dynamic_pointer_cast<SceneHandle>(sceneHandle);
    if (!handle) return;
    // Lookups by name stop finding the scene at once, though its asset is released later. A
    // request still in mSceneToLoad stays there until ReleasePass takes it out unstarted.
    Remove(mScenes, handle.get());
    if (!Contains(mSceneToRelease, handle.get())) mSceneToRelease.push_back(std::move(handle));
}

void SceneManager::UnloadScene(std::string_view assetName) {
    RequireAssetManager();
    // Takes the first match only, so two started scenes of one name need two calls.
    auto found = std::find_if(mScenes.begin(), mScenes.end(), [&](const auto& h) { return h->Name() == assetName; });
    if (found == mScenes.end()) return;
    auto handle = *found;
    mScenes.erase(found);
    if (!Contains(mSceneToRelease, handle.get())) mSceneToRelease.push_back(std::move(handle));
}

bool SceneManager::UnSuspend(std::string_view assetName) {
    RequireAssetManager();
    // The copy keeps the loop and its handles valid if a callback changes mScenes.
    const Handles scenes = mScenes;
    for (const auto& handle : scenes) {
        if (handle->Name() == assetName && handle->CanUnSuppended()) handle->UnSuspend();
    }
    return true;
}

const std::vector<SceneInfo>& SceneManager::GetAllLoadedSceneInfo() {
    if (!mCacheSceneInfos) mCacheSceneInfos.emplace();
    auto& infos = *mCacheSceneInfos;
    // References to elements kept from an earlier call become invalid here.
    infos.clear();
    // Started scenes come in list order, the other two lists newest first: started A, releasing B
    // and C, waiting D and E give A, C, B, E, D.
    for (const auto& handle : mScenes) infos.emplace_back(handle->Name(), handle->IsMainScene(), StatusOf(*handle));
    for (auto it = mSceneToRelease.rbegin(); it != mSceneToRelease.rend(); ++it) {
        infos.emplace_back((*it)->Name(), (*it)->IsMainScene(), SceneStatus::UnLoading);
    }
    for (auto it = mSceneToLoad.rbegin(); it != mSceneToLoad.rend(); ++it) {
        infos.emplace_back((*it)->Name(), (*it)->IsMainScene(), StatusOf(**it));
    }
    return infos;
}

void SceneManager::SetActiveScene(std::string_view assetName) {
    RequireAssetManager();
    const Handles scenes = mScenes;
    for (const auto& handle : scenes) {
        if (handle->Name() == assetName) SetActiveScene(handle.get());
    }
}

void SceneManager::SetActiveScene(ISceneHandle* sceneHandle) {
    if (sceneHandle == nullptr || !sceneHandle->IsDone() || !mSceneHelper) return;
    mSceneHelper->SetActiveScene(sceneHandle);
}

Asset::IAssetManager& SceneManager::RequireAssetManager() const {
    if (mAssetManager == nullptr) throw FrameworkException("AssetManager is undefined.");
    return *mAssetManager;
}

void SceneManager::ReleasePass() {
    // Going backwards, removing entry i leaves the lower indices in place. With three entries it
    // visits 2, 1 and 0, and the test before the decrement ends the loop without using a wrapped
    // index.
    for (std::size_t i = mSceneToRelease.size(); i-- > 0;) {
        // Callbacks during a release may have shortened the list.
        if (i >= mSceneToRelease.size()) continue;
        // This copy keeps the handle alive after its list entries are removed.
        auto handle = mSceneToRelease[i];
        if (Contains(mSceneToLoad, handle.get())) {
            Remove(mSceneToLoad, handle.get());
        } else if (!handle->SuppendedLoad() || handle->AssetHandle() == nullptr) {
            ReleaseAsset(*handle);
        } else if (!handle->AssetHandle()->IsValid() || handle->CanUnSuppended()) {
            // An invalid handle can never pass CanUnSuppended, so waiting for it would block the
            // list for good.
            handle->AssetHandle()->UnSuspend();
            ReleaseAsset(*handle);
        } else {
            continue;  // not yet at the point where the engine lets it go
        }
        // Removed last, so a callback that unloads the same handle again during its release finds
        // it listed and adds no second entry.
        Remove(mSceneToRelease, handle.get());
    }
}

void SceneManager::LoadPass() {
    std::size_t start = 0;
    bool foundMain = false;
    // The newest Single request replaces all before it. For additive A, single B, additive C,
    // start becomes 1: B and C are loaded and A fails. Without a Single request start stays 0 and
    // all are loaded.
    for (std::size_t i = mSceneToLoad.size(); i-- > 0;) {
        if (mSceneToLoad[i]->IsMainScene()) {
            start = i;
            foundMain = true;
            break;
        }
    }
    // The old scenes have to go first. The waiting requests stay queued, and a later update starts
    // them once mSceneToRelease is empty.
    if (foundMain && !mScenes.empty()) {
        for (auto& handle : mScenes) {
            if (!Contains(mSceneToRelease, handle.get())) mSceneToRelease.push_back(handle);
        }
        mScenes.clear();
        return;
    }
    // Taken out first: callbacks run while starting may queue new requests.
    Handles requests;
    requests.swap(mSceneToLoad);
    const auto onLoaded = MakeDelegate<&SceneManager::OnSceneLoaded>(this);
    for (std::size_t i = start; i < requests.size(); ++i) {
        const auto& handle = requests[i];
        // Listed before the load starts, so callbacks can already find the scene by name. A
        // request that fails to start stays listed until it is unloaded or replaced.
        if (!Contains(mScenes, handle.get())) mScenes.push_back(handle);
        // A request that cannot start fails alone; the rest of the pass goes on.
        try {
            // The handle travels as user data, from which OnSceneLoaded gets the scene back.
            Asset::AssetHandle* assetHandle =
                RequireAssetManager().LoadSceneAsync(handle->PackageName(), handle->Name(),
                                                     handle->IsMainScene() ? LoadSceneMode::Single : LoadSceneMode::Addtive,
                                                     handle->SuppendedLoad(), SharedObject::Make(handle));
            handle->SetAssetHandle(assetHandle);
            if (assetHandle != nullptr) assetHandle->AddCompleted(onLoaded);
        } catch (const std::exception& e) {
            if (!handle->IsDone()) handle->Fail(e.what());
        }
    }
    // Superseded requests end with an error, so whoever waits on them is still notified.
    for (std::size_t i = 0; i < start; ++i) requests[i]->Fail(std::string(SupersededError));
}

void SceneManager::ReleaseAsset(SceneHandle& handle) {
    // Unhooked while the asset handle is still reachable, since ReleaseAsset forgets it; the
    // helper then gets no StartScene for a scene being unloaded.
    if (auto* assetHandle = handle.AssetHandle()) assetHandle->RemoveCompleted(MakeDelegate<&SceneManager::OnSceneLoaded>(this));
    handle.ReleaseAsset();
}

void SceneManager::OnSceneLoaded(Asset::AssetHandle* assetHandle) {
    if (assetHandle == nullptr || !assetHandle->Error().empty()) return;
    auto sceneHandle = assetHandle->UserData().As<ISceneHandle>();
    if (sceneHandle && mSceneHelper) mSceneHelper->StartScene(sceneHandle.get());
}

SceneStatus SceneManager::StatusOf(const SceneHandle& handle) {
    // Tested first because a failed request is also done and would otherwise read as Loaded.
    if (!handle.Error().empty()) return SceneStatus::Error;
    if (handle.IsDone()) return SceneStatus::Loaded;
    // A suspended load reads as Loading until it reaches its waiting point.
    if (handle.SuppendedLoad() && handle.CanUnSuppended()) return SceneStatus::Suppended;
    return SceneStatus::Loading;
}

// Compares pointers, so two requests for the same scene name stay distinct.
bool SceneManager::Contains(const Handles& handles, const SceneHandle* handle) {
    return std::any_of(handles.begin(), handles.end(), [&](const auto& h) { return h.get() == handle; });
}

void SceneManager::Remove(Handles& handles, const SceneHandle* handle) {
    auto found = std::find_if(handles.begin(), handles.end(), [&](const auto& h) { return h.get() == handle; });
    if (found != handles.end()) handles.erase(found);
}

}  // namespace Framework::Scene
