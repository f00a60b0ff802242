#pragma once

#include "framework/base/CompletedCallbacks.h"
#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "framework/base/Routine.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfigHandle.h"

#include <functional>
#include <string>
#include <string_view>

namespace Framework::BehaviourTree {

class BehaviourTreeManager;

class BehaviourTreeConfigHandle final : public IReference, public IBehaviourTreeConfigHandle, public IRoutine {
public:
    using IBehaviourTreeConfigHandle::AddCompleted;
    using IBehaviourTreeConfigHandle::RemoveCompleted;

    static BehaviourTreeConfigHandle* Create(BehaviourTreeManager* manager, std::string_view packageName,
                                             std::string_view assetName);

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    const std::string& Error() const override { return mError; }
    bool IsValid() const override { return mIsValid; }
    bool IsDone() const override { return mValueTaskSource.IsDone(); }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedToken token) override;
    IBehaviourTreeConfig* Data() const override { return mData; }
    Completion<> Task() const override { return mValueTaskSource; }
    // A second release does nothing. Releasing a waiting handle withdraws
    // only its own request; a coroutine still waiting on it resumes and
    // finds it invalid.
    void Release() override;
    IRoutine* GetEnumerator() override { return this; }

    // Pending while the handle is valid and not done.
    bool MoveNext() override { return mIsValid && !IsDone(); }
    void Reset() {}

    void Clear() override;

private:
    friend class BehaviourTreeManager;

    CompletedToken AddCompletedCallback(std::function<void(IBehaviourTreeConfigHandle*)> callback) override;

    // Ends the request: the awaiters resume, then the Completed callbacks
    // run while the handle is still valid. Every one runs, unless an earlier
    // one removed it or released the handle; the first exception is
    // rethrown afterwards.
    void Finish(IBehaviourTreeConfig* data, std::string_view error);

    BehaviourTreeManager* mBehaviourTreeManager = nullptr;
    std::string mPackageName;
    std::string mAssetName;
    std::string mError;
    CompletedCallbacks<IBehaviourTreeConfigHandle> mCompleted;
    IBehaviourTreeConfig* mData = nullptr;
    // Done exactly when the handle is.
    Completion<> mValueTaskSource;
    bool mIsValid = false;
    bool mReferenced = false;
    // Whether the manager lists it among the handles waiting for a load.
    bool mWaiting = false;
};

}  // namespace Framework::BehaviourTree
