#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/SceneOperation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Packages {

class ResourcePackage;

// The completion state that every handle and operation shares: error,
// progress, callbacks run once on the main thread, a Completion, and the
// routine step.
class AsyncState : public Framework::IRoutine {
public:
    using Callback = std::function<void()>;

    const std::string& LastError() const noexcept { return mError; }
    virtual float Progress() const noexcept { return mProgress; }
    bool IsDone() const noexcept { return mDone; }
    Framework::Completion<> Task() const { return mCompletion; }
    bool MoveNext() override { return !mDone; }

    // Runs at completion, or at once when already done. The token removes it.
    std::uint64_t AddCompleted(Callback callback);
    void RemoveCompleted(std::uint64_t token);

    // Main thread: sets the outcome and runs the callbacks in the order added.
    void Finish(std::string error = {});
    void SetProgress(float progress) noexcept { mProgress = progress; }

private:
    std::string mError;
    float mProgress = 0;
    bool mDone = false;
    std::uint64_t mNextToken = 1;
    std::vector<std::pair<std::uint64_t, Callback>> mCallbacks;
    Framework::Completion<> mCompletion;
};

// A handle holds the bundles its asset came from open until released.
class HandleBase : public AsyncState {
public:
    ~HandleBase() override;
    // True until released.
    bool IsValid() const noexcept { return !mReleased; }
    // A second release does nothing.
    void Release();

protected:
    friend class ResourcePackage;
    std::shared_ptr<ResourcePackage> mPackage;
    std::vector<std::string> mBundles;  // acquired, released with the handle
    bool mReleased = false;
};

class AssetHandle final : public HandleBase {
public:
    const Framework::SharedObject& AssetObject() const noexcept { return mObject; }

private:
    friend class ResourcePackage;
    Framework::SharedObject mObject;
};

class SubAssetsHandle final : public HandleBase {
public:
    const std::vector<Framework::SharedObject>& AllAssetObjects() const noexcept { return mObjects; }
    // The sub-asset's name as the package lists it, by position.
    const std::vector<std::string>& SubAssetNames() const noexcept { return mNames; }

private:
    friend class ResourcePackage;
    std::vector<Framework::SharedObject> mObjects;
    std::vector<std::string> mNames;
};

class RawFileHandle final : public HandleBase {
public:
    const std::vector<std::uint8_t>& GetRawFileData() const noexcept { return mBytes; }
    std::string GetRawFileText() const { return {mBytes.begin(), mBytes.end()}; }
    const std::string& GetRawFilePath() const noexcept { return mPath; }

private:
    friend class ResourcePackage;
    std::vector<std::uint8_t> mBytes;
    std::string mPath;
};

class SceneHandle final : public HandleBase {
public:
    Engine::Scene SceneObject() const;
    // The engine's progress: 0.9 while a suspended load waits.
    float Progress() const noexcept override;
    // Lets a suspended load finish; false without a running load.
    bool UnSuspend();
    // Makes the scene the active one; false when it is not loaded.
    bool ActivateScene();
    bool IsMainScene() const noexcept { return mMain; }
    // Unloads the scene; the operation ends done at once when there is none.
    std::shared_ptr<AsyncState> UnloadAsync();

private:
    friend class ResourcePackage;
    std::shared_ptr<Engine::SceneOperation> mOperation;
    bool mMain = false;
};

class InitializationOperation final : public AsyncState {
public:
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& PackageVersion() const noexcept { return mPackageVersion; }

private:
    friend class ResourcePackage;
    std::string mPackageName;
    std::string mPackageVersion;
};

}  // namespace Packages
