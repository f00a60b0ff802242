#pragma once

#include "framework/base/CompletedCallbacks.h"
#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"
#include "framework/config/IConfigHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Config {

class ConfigManager;

class ConfigHandle final : public IReference, public IConfigHandle, public IRoutine {
public:
    using IConfigHandle::AddCompleted;
    using IConfigHandle::RemoveCompleted;

    static ConfigHandle* Create(ConfigManager* configManager, std::string_view packageName,
                                std::string_view assetName);

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    const std::string& Error() const override { return mError; }
    bool IsValid() const override { return mIsValid; }
    bool IsDone() const override { return mValueTaskSource.IsDone(); }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedToken token) override;
    const SharedObject& Data() const override { return mData; }
    Completion<> Task() const override { return mValueTaskSource; }
    // A second release does nothing. A coroutine still waiting on the handle
    // resumes and finds it invalid.
    void Release() override;
    IRoutine* GetEnumerator() override { return this; }

    // Pending while the handle is valid and not done.
    bool MoveNext() override { return mIsValid && !IsDone(); }

    void Clear() override;

private:
    friend class ConfigManager;

    CompletedToken AddCompletedCallback(std::function<void(IConfigHandle*)> callback) override;

    // Ends the request through the completion: the awaiters resume, then
    // the Completed callbacks run while the handle is still valid. Every
    // one runs; the first exception is rethrown afterwards.
    void Finish(const SharedObject& data, std::string_view error);

    ConfigManager* mConfigManager = nullptr;
    std::string mPackageName;
    std::string mAssetName;
    std::string mError;
    CompletedCallbacks<IConfigHandle> mCompleted;
    SharedObject mData;
    // Done exactly when the handle is.
    Completion<> mValueTaskSource;
    bool mIsValid = false;
    bool mReferenced = false;
    // Whether the manager lists it among the handles waiting for a load.
    bool mWaiting = false;
};

}  // namespace Framework::Config
