#pragma once

#include "engine/instantiate/ILoadSceneObjectHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/InstantiateOperation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace EngineFramework {

class InstantiateQueue;

// The request behind ILoadSceneObjectHandle, and the step a routine can
// wait on until it ends. Records come from the reference pool.
class LoadSceneObjectHandle final : public ILoadSceneObjectHandle, public Framework::IRoutine {
public:
    using SceneObjectAsset = Framework::Asset::IAssetHandle<Engine::SceneObject>;

    static LoadSceneObjectHandle* Create(std::string_view packageName, std::string_view assetName,
                                         Engine::Transform* parent, const Engine::Vector3& localPosition,
                                         const Engine::Quaternion& localRotation, const Engine::Vector3& localScale,
                                         Framework::SharedObject userData, bool syncInstantiate = false);

    // The request a load's user data names, while it is still the same
    // request; none otherwise.
    static LoadSceneObjectHandle* FromUserData(const Framework::SharedObject& userData);
    // What a load started for this request carries as user data.
    Framework::SharedObject AsUserData();

    void Init(SceneObjectAsset assetHandle);
    void OnAddToInstantiateQueue(InstantiateQueue* queue) { mInstantiateQueue = queue; }
    void OnStartInstantiateAsync(std::shared_ptr<Engine::InstantiateOperation> operation);
    // Ends the request and runs its handlers once, then finishes Task. When
    // handlers throw, all still run and the first exception is rethrown.
    void LoadComplete(Engine::SceneObject* sceneObject, std::string error);
    // Places the copy, hands it to the tracker with the template's handle
    // and ends the request.
    void OnInstantiated(Engine::SceneObject& copy);

    Engine::SceneObject* SceneObject() const override { return mSceneObject.Get(); }
    const std::string& AssetName() const override { return mAssetName; }
    const std::string& PackageName() const override { return mPackageName; }
    const std::string& Error() const override { return mError; }
    void SetError(std::string error) { mError = std::move(error); }
    Framework::Completion<> Task() const override { return mValueTaskSource; }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override;
    Token AddCompleted(CompletedFunction function) override;
    void RemoveCompleted(Token token) override;
    const Framework::SharedObject& UserData() const override { return mUserData; }
    void Cancel() override;
    Framework::IRoutine* GetEnumerator() override { return this; }
    void Release() override;
    void Delete() override;
    bool IsDone() const override { return mIsDone; }
    bool IsReferenced() const override { return mReferenced; }
    bool SyncInstantiate() const override { return mSyncInstantiate; }

    Engine::Transform* Parent() const { return mParent.Get(); }
    const Engine::Vector3& LocalPosition() const { return mLocalPosition; }
    const Engine::Quaternion& LocalRotation() const { return mLocalRotation; }
    const Engine::Vector3& LocalScale() const { return mLocalScale; }
    // The template's handle while the request runs.
    SceneObjectAsset AssetHandle() const { return mAssetHandle; }
    InstantiateQueue* Queue() const { return mInstantiateQueue; }

    // Pending until the request ends or is cancelled.
    bool MoveNext() override { return !mIsDone && !mCancelled; }

    void Clear() override;

private:
    struct Entry {
        CompletedHandler handler;
        CompletedFunction function;
        Token token = 0;
    };

    std::string mError;
    SceneObjectAsset mAssetHandle;
    std::shared_ptr<Engine::InstantiateOperation> mInstantiateOperation;
    InstantiateQueue* mInstantiateQueue = nullptr;
    Engine::WeakRef<Engine::SceneObject> mSceneObject;
    std::string mPackageName;
    std::string mAssetName;
    Framework::Completion<> mValueTaskSource;
    std::vector<Entry> mCompleted;
    Token mNextToken = 0;
    bool mIsDone = false;
    bool mCancelled = false;
    Engine::WeakRef<Engine::Transform> mParent;
    Engine::Vector3 mLocalPosition;
    Engine::Quaternion mLocalRotation = Engine::Quaternion::Identity();
    Engine::Vector3 mLocalScale = Engine::Vector3::One();
    Framework::SharedObject mUserData;
    bool mReferenced = false;
    bool mSyncInstantiate = false;
};

}  // namespace EngineFramework
