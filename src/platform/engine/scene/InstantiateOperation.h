#pragma once

#include "platform/engine/routine/AsyncOperation.h"
#include "platform/engine/object/EngineObject.h"

#include <cstddef>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;

// An instantiation carried out by the frames: one copy is made per frame
// (progress is copies made over copies asked for), and all go live together
// with the last one. The result is empty when the operation was cancelled,
// when nothing was asked for, and on failure (the original or the parent
// destroyed meanwhile, or a component that cannot be copied; see Error).
class InstantiateOperation final : public AsyncOperation {
public:
    // The copies that are still alive; empty until done.
    std::vector<SceneObject*> Result() const;
    // Drops the copies made so far (they never went live) and completes
    // the operation with an empty result. Nothing once done.
    void Cancel();
    bool IsCancelled() const noexcept { return mCancelled; }

    class Key {
        friend class World;
        Key() = default;
    };
    InstantiateOperation(Key, const SceneObject& original, int count, Transform* parent);

private:
    friend class World;

    WeakRef<const SceneObject> mOriginal;
    int mCount;
    bool mHasParent;
    WeakRef<Transform> mParent;
    std::vector<SceneObject*> mStaged;
    std::vector<WeakRef<SceneObject>> mResult;
    bool mCancelled = false;
};

}  // namespace Engine
