/*
 * Turns an asynchronous template load into an asynchronous scene object copy. InstantiateAsync
 * starts the load and wraps it in a request object, which is kept alive in a process-wide table
 * until the load completes or the request is deleted. On completion the request makes the copy,
 * passes the template handle on or releases it, and then runs the waiting callbacks. The table and
 * the request's fields have no lock, so calls and completions must not overlap on different
 * threads.
 */
#include "engine/asset/AssetManagerExtension.h"

#include "engine/asset/SceneObjectRef.h"
#include "framework/base/Exceptions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"

#include <exception>
#include <unordered_map>
#include <vector>

namespace EngineFramework {
namespace {

class LoadSceneObjectHandle;

// Requests still waiting for their template stay alive here, so a request
// whose owner forgot it can still end cleanly.
std::unordered_map<const LoadSceneObjectHandle*, std::shared_ptr<LoadSceneObjectHandle>>& Pending() {
    static std::unordered_map<const LoadSceneObjectHandle*, std::shared_ptr<LoadSceneObjectHandle>> pending;
    return pending;
}

// A request is either waiting (mDone false, entry in Pending) or finished (mDone true, no entry).
// Finished covers success, failure and cancellation; a null SceneObject() tells the last two from
// the first.
class LoadSceneObjectHandle final : public ILoadSceneObjectHandle {
public:
    LoadSceneObjectHandle(Framework::Asset::IAssetHandle<Engine::SceneObject> asset, Engine::Transform* parent)
        : mAsset(asset), mHasParent(parent != nullptr), mParent(parent) {}

    // Takes its own shared pointer because the table has to share ownership, which the constructor
    // cannot yet do. The entry goes in before the delegate is added, since OnLoaded looks itself
    // up there and might be called as soon as it is attached.
    void Start(const std::shared_ptr<LoadSceneObjectHandle>& self) {
        Pending().emplace(this, self);
        mAsset->AddCompleted(Framework::MakeDelegate<&LoadSceneObjectHandle::OnLoaded>(this));
    }

    // An empty callback is ignored. On a finished request the callback runs inside this call, so
    // late subscribers are not lost.
    void Completed(CompletedCallback callback) override {
        if (!callback) return;
        if (mDone) {
            callback(this);
            return;
        }
        mCallbacks.push_back(std::move(callback));
    }
    bool IsDone() const override { return mDone; }
    Engine::SceneObject* SceneObject() const override { return mCopy.Get(); }

    // With a live copy, destroys it and leaves the template handle to the copy's tracker. While
    // still waiting, cancels: the queued callbacks are dropped without being run. A finished
    // request without a copy has nothing left to give back.
    void Delete() override {
        if (Engine::SceneObject* copy = mCopy.Get()) {
            Engine::Destroy(copy);
        } else if (!mDone) {
            // Detached before the release, so that the completion cannot reach a request that has
            // given up its asset.
            mAsset->RemoveCompleted(Framework::MakeDelegate<&LoadSceneObjectHandle::OnLoaded>(this));
            mAsset->Release();
            mCallbacks.clear();
            // Set before the erase, which must stay the last statement: the table may hold the
            // last reference to this object.
            mDone = true;
            Pending().erase(this);  // may free this
        }
    }

private:
    void OnLoaded(Framework::Asset::IAssetHandleBase*) {
        // The local reference keeps this object alive to the end of the function, although the
        // next line drops the table's reference.
        auto self = Pending()[this];
        Pending().erase(this);
        mDone = true;
        std::shared_ptr<Engine::SceneObject> original = mAsset.AssetObject();
        Engine::Transform* parent = mParent.Get();
        Engine::SceneObject* made = nullptr;
        // mHasParent tells "no parent was asked for" from "the parent has gone since". With a null
        // parent at the start the copy is made without one; if a given parent died during the
        // load, no copy is made.
        if (original && (parent != nullptr || !mHasParent)) {
            try {
                made = &Engine::Instantiate(*original, parent);
            } catch (const std::exception& exception) {
                // A failing copy is logged and leaves made null, so the template is still released
                // and the callbacks still run.
                Engine::Console::LogException(exception);
            }
        }
        if (made != nullptr) {
            Engine::SceneObject& copy = *made;
            Engine::Transform& transform = copy.GetTransform();
            transform.SetLocalPosition({0, 0, 0});
            transform.SetLocalRotation(Engine::Quaternion::Identity());
            transform.SetLocalScale({1, 1, 1});
            mCopy = &copy;
            SceneObjectRef::Init(copy, mAsset);
        } else {
            // Without a copy there is no tracker to take over the handle, so it is given back
            // here.
            mAsset->Release();
        }
        // Run last, when mDone and mCopy are final. The list is moved out first, so the loop does
        // not depend on the member while callbacks call back into this request.
        auto callbacks = std::move(mCallbacks);
        for (auto& callback : callbacks) callback(this);
    }

    Framework::Asset::IAssetHandle<Engine::SceneObject> mAsset;
    bool mHasParent;
    // Weak references, since the scene may destroy the parent or the copy while this request still
    // exists.
    Engine::WeakRef<Engine::Transform> mParent;
    Engine::WeakRef<Engine::SceneObject> mCopy;
    std::vector<CompletedCallback> mCallbacks;
    bool mDone = false;
};

}  // namespace

std::shared_ptr<ILoadSceneObjectHandle> AssetManagerExtension::InstantiateAsync(
    Framework::Asset::IAssetManager* assetManager, std::string_view packageName, std::string_view assetName,
    Engine::Transform* parent, Framework::SharedObject userData) {
    if (assetManager == nullptr) throw Framework::ArgumentNullException("assetManager");
    auto asset = assetManager->LoadAssetAsync<Engine::SceneObject>(packageName, assetName, std::move(userData));
    // If the load completes within Start, the returned handle is already done and a callback added
    // by the caller runs at once.
    auto handle = std::make_shared<LoadSceneObjectHandle>(asset, parent);
    handle->Start(handle);
    return handle;
}

}  // namespace EngineFramework
