#pragma once

#include "engine/instantiate/Stopwatch.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace EngineFramework {

// Owns one template and makes copies of it: one at once, or many spread
// over frames within a time slice per frame. Copies are placed at the
// request's position and rotation in world space under its parent. The
// template's handle is released when the loader is destroyed.
class SceneObjectLoader : public Engine::Behaviour {
public:
    // A request of `Count` copies still to make. Pooled.
    class InstantiateSceneObjectInfo final : public Framework::IReference {
    public:
        static InstantiateSceneObjectInfo* Create(std::int32_t count, Engine::Transform* parent,
                                                  const Engine::Vector3& localPosition,
                                                  const Engine::Quaternion& localRotation);

        std::int32_t Count() const noexcept { return mCount; }
        void SetCount(std::int32_t count) noexcept { mCount = count; }
        Engine::Transform* Parent() const { return mParent.Get(); }
        const Engine::Vector3& LocalPosition() const noexcept { return mLocalPosition; }
        const Engine::Quaternion& LocalRotation() const noexcept { return mLocalRotation; }

        void Clear() override { mParent = nullptr; }

    private:
        std::int32_t mCount = 0;
        Engine::WeakRef<Engine::Transform> mParent;
        Engine::Vector3 mLocalPosition;
        Engine::Quaternion mLocalRotation = Engine::Quaternion::Identity();
    };

    using CompletedCallback = std::function<void()>;
    using Token = Framework::MulticastDelegate<void()>::Token;

    // The first non-empty value is kept.
    const std::string& PackageName() const noexcept { return mPackageName; }
    void SetPackageName(std::string_view value);
    const std::string& AssetName() const noexcept { return mAssetName; }
    void SetAssetName(std::string_view value);
    // Milliseconds of copies per frame; 0 or less makes one per frame.
    std::int64_t MaxTimeSlice() const noexcept { return mMaxTimeSlice; }
    void SetMaxTimeSlice(std::int64_t value) noexcept { mMaxTimeSlice = value; }

    // No request is pending.
    bool IsComplete() const noexcept { return mInstantiateQueue.empty(); }
    // Raised each frame that served every pending request.
    Token AddCompleted(CompletedCallback callback) { return mCompleted.Add(std::move(callback)); }
    void RemoveCompleted(Token token) { mCompleted.Remove(token); }
    void SetCompleteCallback(CompletedCallback callback);
    void ClearCompleted() { mCompleted.Clear(); }

    // One copy at once (under this loader's transform by default). Raises
    // FrameworkException when the load yields no template.
    Engine::SceneObject* Instantiate();
    Engine::SceneObject* Instantiate(Engine::Transform* parent);
    Engine::SceneObject* Instantiate(Engine::Transform* parent, const Engine::Vector3& localPosition,
                                     const Engine::Quaternion& localRotation);
    // Loads the template at once when needed and queues `count` copies.
    void Instantiate(std::int32_t count);
    void Instantiate(std::int32_t count, Engine::Transform* parent);
    void Instantiate(std::int32_t count, Engine::Transform* parent, const Engine::Vector3& localPosition,
                     const Engine::Quaternion& localRotation);
    // Queues the copies and starts an asynchronous load when there is no
    // template yet; with no count it only loads, then raises Completed.
    void InstantiateAsync();
    void InstantiateAsync(std::int32_t count);
    void InstantiateAsync(std::int32_t count, Engine::Transform* parent);
    void InstantiateAsync(std::int32_t count, Engine::Transform* parent, const Engine::Vector3& localPosition,
                          const Engine::Quaternion& localRotation);

    static void Register();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    using SceneObjectAsset = Framework::Asset::IAssetHandle<Engine::SceneObject>;

    void ResolvePackage();
    Framework::Asset::IAssetManager* AssetManager();
    // Drops a handle that is still loading and loads synchronously.
    void LoadSync();
    bool HandleLive() const { return mHandle && mHandleRecord.IsValid() && mHandle->IsReferenced(); }
    Engine::SceneObject& Copy(Engine::Transform* parent, const Engine::Vector3& position,
                              const Engine::Quaternion& rotation);

    std::string mPackageName;
    std::string mAssetName;
    SceneObjectAsset mHandle;
    // Tells whether mHandle's record still serves our load.
    Framework::RecordHandle<Framework::IReference> mHandleRecord;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    std::vector<InstantiateSceneObjectInfo*> mInstantiateQueue;
    std::int64_t mMaxTimeSlice = std::numeric_limits<std::int64_t>::max();
    Stopwatch mStopWatch;
    std::int64_t mFrameTime = 0;
    Framework::MulticastDelegate<void()> mCompleted;
    bool mFailureLogged = false;
};

}  // namespace EngineFramework
