/*
 * Loads scene-object templates through an asset manager and makes copies of them in the scene.
 * Three styles share the work: a blocking load that returns the copy, an asynchronous load that
 * reports to a callback, and a pooled request handed to an owner. In the first two, the load
 * handle passes to SceneObjectRef with the copy, or is released when no copy can be made. A pooled
 * request travels as the user data of its own load; LoadComplete finds it there and either queues
 * the handle or passes it on to ContinueProcessHandleInstantiate, which copies the template or
 * fails the request.
 */
#include "engine/instantiate/AssetManagerExtension.h"

#include "engine/asset/SceneObjectRef.h"
#include "engine/instantiate/InstantiateQueue.h"
#include "engine/instantiate/LoadSceneObjectHandle.h"
#include "framework/base/Exceptions.h"
#include "platform/engine/scene/Instantiation.h"

#include <memory>
#include <string>

namespace EngineFramework {
namespace {

using Framework::Asset::IAssetHandle;
using Framework::Asset::IAssetHandleBase;
using SceneObjectAsset = IAssetHandle<Engine::SceneObject>;
using IAssetManager = Framework::Asset::IAssetManager;

// Placement used by the shorter overloads. Scale matters to the pooled requests alone, since the
// blocking and callback forms take no scale.
constexpr Engine::Vector3 kOrigin = Engine::Vector3::Zero();
constexpr Engine::Quaternion kIdentity = Engine::Quaternion::Identity();
constexpr Engine::Vector3 kUnitScale = Engine::Vector3::One();

// Text for a load that reported no error of its own and still gave no template, so the failure
// names the asset that was asked for.
std::string NotASceneObject(std::string_view assetName) {
    return "[AssetManagerExtension]Instantiate: assetName = " + std::string(assetName) + " is not a scene object.";
}

// Returns the pointer it was given, so a call can be chained onto it and a null manager ends in an
// exception rather than a dereference.
IAssetManager* Checked(Framework::Asset::IAssetManager* assetManager) {
    if (assetManager == nullptr) throw Framework::ArgumentNullException("assetManager");
    return assetManager;
}

// Shared last step of the blocking overloads. It takes over the load's handle: after success
// SceneObjectRef has it, after failure it has been released, so the caller has nothing to give
// back either way.
Engine::SceneObject* Copy(SceneObjectAsset assetHandle, std::string_view assetName, Engine::Transform* parent,
                          const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    // This shared pointer holds the template for as long as the copy is being made.
    const std::shared_ptr<Engine::SceneObject> original = assetHandle.AssetObject();
    if (!original) {
        // The message is copied into a local before the release, because the handle must not be
        // read once it has been given back. The load's own error wins; the generic text is used
        // only when that is empty.
        std::string error = assetHandle->Error().empty() ? NotASceneObject(assetName) : assetHandle->Error();
        assetHandle->Release();
        throw Framework::FrameworkException(error);
    }
    Engine::SceneObject& copy = Engine::Instantiate(*original, position, rotation, parent);
    // Ties the handle to the copy's lifetime. Without this step nothing would release the template
    // after the copy is destroyed.
    SceneObjectRef::Init(copy, assetHandle);
    return &copy;
}

// One callback-form request, owned by its load's user data: released with
// the load.
class CallbackLoad {
public:
    // Placement is stored by value because the load can finish long after the caller's references
    // have gone.
    CallbackLoad(Engine::Transform* parent, const Engine::Vector3& position, const Engine::Quaternion& rotation,
                 AssetManagerExtension::SceneObjectCallback completed)
        : mParent(parent), mPosition(position), mRotation(rotation), mCompleted(std::move(completed)) {}

    // Completion handler of the callback form. It runs on a raw pointer to this object, which
    // stays valid because the load's user data owns it. Every path ends in one call to the
    // callback, with the copy or with null.
    void OnLoaded(IAssetHandleBase* handle) {
        const SceneObjectAsset asset(handle);
        // Keeps this alive past the release below.
        const std::shared_ptr<CallbackLoad> self = handle->UserData().As<CallbackLoad>();
        // The error is tested first, so a failed load is not asked for its object. A load without
        // an error can still give null here, and it then takes the same failure path.
        const std::shared_ptr<Engine::SceneObject> original = handle->Error().empty() ? asset.AssetObject() : nullptr;
        Engine::SceneObject* copy = nullptr;
        if (original) {
            copy = &Engine::Instantiate(*original, mPosition, mRotation, mParent.Get());
            SceneObjectRef::Init(*copy, asset);
        } else {
            // No copy exists to carry the handle, so it is released here. This can drop the user
            // data and with it the last outside owner of this object.
            handle->Release();
        }
        // Called last, when the handle already belongs to the copy or has been released, so an
        // exception from the callback cannot leave it unowned. An empty callback is allowed and
        // skipped.
        if (mCompleted) mCompleted(copy);
    }

private:
    // Held weakly because the parent may be destroyed while the load is running.
    Engine::WeakRef<Engine::Transform> mParent;
    Engine::Vector3 mPosition;
    Engine::Quaternion mRotation;
    AssetManagerExtension::SceneObjectCallback mCompleted;
};

// Starts the template load for a prepared request and returns that same request. The request is
// passed as the load's user data, which is how LoadComplete gets back from a finished handle to
// the request it serves.
ILoadSceneObjectHandle* Start(IAssetManager* assetManager, LoadSceneObjectHandle* request) {
    SceneObjectAsset assetHandle;
    try {
        assetHandle = assetManager->LoadAssetAsync<Engine::SceneObject>(request->PackageName(), request->AssetName(),
                                                                         request->AsUserData());
    } catch (...) {
        // The caller never receives the request when the load cannot start, so it is given back
        // here before the exception goes on.
        request->Release();
        throw;
    }
    // Must come before the handler is added. LoadComplete compares the request's handle with the
    // finished one and returns on a mismatch, so a load that is already done would be ignored and
    // the request would never end.
    request->Init(assetHandle);
    // Runs here when the load is already done.
    assetHandle->AddCompleted(IAssetHandleBase::CompletedHandler(&AssetManagerExtension::LoadComplete));
    return request;
}

// Ends the request with `error` and lets the template go, also when a
// handler throws.
void Fail(LoadSceneObjectHandle& request, SceneObjectAsset assetHandle, std::string error) {
    try {
        // The request is ended while the handle is still held, and the error arrives as a separate
        // string, so the message does not depend on the handle that is released afterwards.
        request.LoadComplete(nullptr, std::move(error));
    } catch (...) {
        assetHandle->Release();
        throw;
    }
    assetHandle->Release();
}

}  // namespace

// True needs both a registered queue and that queue being active. The queue is looked up on each
// call, so the answer can change between two requests.
bool AssetManagerExtension::USE_INSTANTIATE_QUEUE() {
    const InstantiateQueue* queue = InstantiateQueue::Instance();
    return queue != nullptr && queue->Active();
}

void AssetManagerExtension::SetUSE_INSTANTIATE_QUEUE(bool value) {
    // The value is kept by the queue itself. One set while no queue is registered is not
    // remembered for a queue that is registered later.
    if (InstantiateQueue* queue = InstantiateQueue::Instance()) queue->SetActive(value);
}

Engine::SceneObject* AssetManagerExtension::Instantiate(IAssetManager* assetManager, std::string_view packageName,
                                                        std::string_view assetName, Engine::Transform* parent,
                                                        const Engine::Vector3& localPosition,
                                                        const Engine::Quaternion& localRotation) {
    const auto handle = Checked(assetManager)->LoadAssetSync<Engine::SceneObject>(packageName, assetName);
    return Copy(handle, assetName, parent, localPosition, localRotation);
}

Engine::SceneObject* AssetManagerExtension::Instantiate(IAssetManager* assetManager, std::string_view packageName,
                                                        std::string_view assetName, Engine::Transform* parent) {
    return Instantiate(assetManager, packageName, assetName, parent, kOrigin, kIdentity);
}

Engine::SceneObject* AssetManagerExtension::Instantiate(IAssetManager* assetManager, std::string_view assetName,
                                                        Engine::Transform* parent,
                                                        const Engine::Vector3& localPosition,
                                                        const Engine::Quaternion& localRotation) {
    // Without a package name, the manager is left to resolve the asset from its name alone.
    const auto handle = Checked(assetManager)->LoadAssetSync<Engine::SceneObject>(assetName);
    return Copy(handle, assetName, parent, localPosition, localRotation);
}

Engine::SceneObject* AssetManagerExtension::Instantiate(IAssetManager* assetManager, std::string_view assetName,
                                                        Engine::Transform* parent) {
    return Instantiate(assetManager, assetName, parent, kOrigin, kIdentity);
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                             std::string_view assetName, Engine::Transform* parent,
                                             const Engine::Vector3& localPosition,
                                             const Engine::Quaternion& localRotation, SceneObjectCallback completed) {
    auto load = std::make_shared<CallbackLoad>(parent, localPosition, localRotation, std::move(completed));
    // The raw pointer is taken before the shared pointer is moved into the user data, since `load`
    // is empty after that. The delegate built from it owns nothing and relies on the user data to
    // keep the object alive.
    CallbackLoad* raw = load.get();
    // A null manager throws here, and the callback is then destroyed without being called. Only
    // failures of a load that was started reach it, as null.
    const auto handle = Checked(assetManager)->LoadAssetAsync<Engine::SceneObject>(
        packageName, assetName, Framework::SharedObject::Make(std::move(load)));
    handle->AddCompleted(Framework::MakeDelegate<&CallbackLoad::OnLoaded>(raw));
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                             std::string_view assetName, Engine::Transform* parent,
                                             SceneObjectCallback completed) {
    InstantiateAsync(assetManager, packageName, assetName, parent, kOrigin, kIdentity, std::move(completed));
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                             std::string_view assetName, SceneObjectCallback completed) {
    InstantiateAsync(assetManager, packageName, assetName, nullptr, kOrigin, kIdentity, std::move(completed));
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                             Engine::Transform* parent, const Engine::Vector3& localPosition,
                                             const Engine::Quaternion& localRotation, SceneObjectCallback completed) {
    auto load = std::make_shared<CallbackLoad>(parent, localPosition, localRotation, std::move(completed));
    CallbackLoad* raw = load.get();
    const auto handle = Checked(assetManager)->LoadAssetAsync<Engine::SceneObject>(
        assetName, Framework::SharedObject::Make(std::move(load)));
    handle->AddCompleted(Framework::MakeDelegate<&CallbackLoad::OnLoaded>(raw));
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                             Engine::Transform* parent, SceneObjectCallback completed) {
    InstantiateAsync(assetManager, assetName, parent, kOrigin, kIdentity, std::move(completed));
}

void AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                             SceneObjectCallback completed) {
    InstantiateAsync(assetManager, assetName, nullptr, kOrigin, kIdentity, std::move(completed));
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(
    IAssetManager* assetManager, std::string_view packageName, std::string_view assetName, Engine::Transform* parent,
    const Engine::Vector3& localPosition, const Engine::Quaternion& localRotation, const Engine::Vector3& localScale,
    Framework::SharedObject userData, bool syncInstantiate) {
    // Checked before a request is created, so a null manager cannot leave one that nobody would
    // release.
    Checked(assetManager);
    auto* request = LoadSceneObjectHandle::Create(packageName, assetName, parent, localPosition, localRotation,
                                                  localScale, std::move(userData), syncInstantiate);
    return Start(assetManager, request);
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view packageName,
                                                                std::string_view assetName, Engine::Transform* parent,
                                                                Framework::SharedObject userData) {
    return InstantiateAsync(assetManager, packageName, assetName, parent, kOrigin, kIdentity, kUnitScale,
                            std::move(userData), false);
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view packageName,
                                                                std::string_view assetName,
                                                                Framework::SharedObject userData) {
    return InstantiateAsync(assetManager, packageName, assetName, nullptr, kOrigin, kIdentity, kUnitScale,
                            std::move(userData), false);
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view assetName, Engine::Transform* parent,
                                                                const Engine::Vector3& localPosition,
                                                                const Engine::Quaternion& localRotation,
                                                                const Engine::Vector3& localScale,
                                                                Framework::SharedObject userData) {
    // The package is looked up first because the request stores it and the load is then started
    // with both names.
    const std::string packageName = Checked(assetManager)->GetPackageName(assetName);
    auto* request = LoadSceneObjectHandle::Create(packageName, assetName, parent, localPosition, localRotation,
                                                  localScale, std::move(userData), false);
    // With no package there is nothing to load, so the request is completed with an error and
    // returned without a template handle. The owner sees it as done, reads the error and releases
    // it like any other.
    if (packageName.empty()) {
        request->LoadComplete(nullptr, "[AssetManagerExtension]InstantiateAsync: assetName = " +
                                           std::string(assetName) + " has null package name.");
        return request;
    }
    return Start(assetManager, request);
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view assetName, Engine::Transform* parent,
                                                                const Engine::Vector3& localPosition,
                                                                const Engine::Quaternion& localRotation,
                                                                Framework::SharedObject userData) {
    return InstantiateAsync(assetManager, assetName, parent, localPosition, localRotation, kUnitScale,
                            std::move(userData));
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view assetName, Engine::Transform* parent,
                                                                Framework::SharedObject userData) {
    return InstantiateAsync(assetManager, assetName, parent, kOrigin, kIdentity, kUnitScale, std::move(userData));
}

ILoadSceneObjectHandle* AssetManagerExtension::InstantiateAsync(IAssetManager* assetManager,
                                                                std::string_view assetName,
                                                                Framework::SharedObject userData) {
    return InstantiateAsync(assetManager, assetName, nullptr, kOrigin, kIdentity, kUnitScale, std::move(userData));
}

void AssetManagerExtension::LoadComplete(IAssetHandleBase* assetHandle) {
    LoadSceneObjectHandle* request = LoadSceneObjectHandle::FromUserData(assetHandle->UserData());
    // A handle whose user data holds no request, or a request now bound to another handle, is
    // ignored. This keeps a late completion from acting on a request that has moved on.
    if (request == nullptr || request->AssetHandle().Get() != assetHandle) return;
    InstantiateQueue* queue = InstantiateQueue::Instance();
    // All three conditions are needed to queue. With an active queue, a request marked synchronous
    // still goes straight to the next step, and so does every request when the queue is inactive
    // or absent.
    if (queue != nullptr && !request->SyncInstantiate() && queue->Active()) {
        queue->Enqueue(SceneObjectAsset(assetHandle));
    } else {
        ContinueProcessHandleInstantiate(SceneObjectAsset(assetHandle), true);
    }
}

void AssetManagerExtension::ContinueProcessHandleInstantiate(SceneObjectAsset assetHandle,
                                                             bool allowAsyncInstantiate) {
    // The checks of LoadComplete are repeated because this step is public and can run later than
    // the completion, when the handle may have been released or the request bound to another one.
    if (!assetHandle || !assetHandle->IsReferenced()) return;
    LoadSceneObjectHandle* request = LoadSceneObjectHandle::FromUserData(assetHandle->UserData());
    if (request == nullptr || request->AssetHandle() != assetHandle) return;

    // A failed request stays with its owner, who releases it.
    if (!assetHandle->Error().empty()) {
        Fail(*request, assetHandle, assetHandle->Error());
        return;
    }
    const std::shared_ptr<Engine::SceneObject> original = assetHandle.AssetObject();
    if (!original) {
        Fail(*request, assetHandle, NotASceneObject(request->AssetName()));
        return;
    }
    // Asynchronous copying needs the caller's permission, the global switch and a request that is
    // not synchronous. For example, LoadComplete passes true, but a synchronous request makes the
    // condition false and is copied immediately below.
    if (allowAsyncInstantiate && ENABLE_ASYNC_INSTANTIATE && !request->SyncInstantiate()) {
        // Asks for one copy and hands the running operation to the request, which is responsible
        // for finishing from there.
        request->OnStartInstantiateAsync(Engine::InstantiateAsync(*original, 1, request->Parent()));
        return;
    }
    // Only the parent is passed to the engine. Position, rotation and scale were stored in the
    // request when it was created, and the request receives the new copy here.
    request->OnInstantiated(Engine::Instantiate(*original, request->Parent()));
}

}  // namespace EngineFramework
