#pragma once

#include "platform/engine/object/Component.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Engine {

namespace Entities {
class TransformAccess;
}

// A job that writes transforms on worker threads. While a transform carries
// one, the main thread's next access to its placement completes that job
// first, so main-thread code never meets a transform a worker still holds.
class PendingTransformJob {
public:
    virtual void Complete() noexcept = 0;

protected:
    ~PendingTransformJob() = default;
};

// Placement of a scene object: local position, rotation and scale relative
// to its parent, and the ordered list of its children. Every scene object
// has exactly one; it cannot be destroyed on its own.
class Transform final : public Component {
public:
    // A job still writing it (or reading it as a parent) finishes first.
    ~Transform() override { Sync(); }

    Transform* Parent() const noexcept { return mParent; }
    // Moves this object under `parent` (none: to the root of its scene), as
    // the last child. With `worldPositionStays` the world placement is kept
    // and the local values change; otherwise the local values are kept.
    // Raises ArgumentException for a parent inside this object's own subtree.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    std::size_t ChildCount() const noexcept { return mChildren.size(); }
    // Raises ArgumentOutOfRangeException past the last child.
    Transform& GetChild(std::size_t index) const;
    // The first direct child with that name, or none.
    Transform* Find(std::string_view name) const;
    // The first transform at a path of child names ("List/Item") below
    // this one, trying every child of a name, or none.
    Transform* FindByPath(std::string_view path) const;

    // The place among its parent's children, or among its scene's root
    // objects; a template root is alone (0).
    int GetSiblingIndex() const;
    // Moves it to that place, clamped to the siblings there are.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    const Vector3& LocalPosition() const noexcept {
        Sync();
        return mLocalPosition;
    }
    void SetLocalPosition(const Vector3& value) noexcept {
        Sync();
        mLocalPosition = value;
    }
    const Quaternion& LocalRotation() const noexcept {
        Sync();
        return mLocalRotation;
    }
    void SetLocalRotation(const Quaternion& value) noexcept {
        Sync();
        mLocalRotation = value.Normalized();
    }
    const Vector3& LocalScale() const noexcept {
        Sync();
        return mLocalScale;
    }
    void SetLocalScale(const Vector3& value) noexcept {
        Sync();
        mLocalScale = value;
    }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    // The object's own axes in world space.
    Vector3 Right() const { return Rotation() * Vector3{1, 0, 0}; }
    Vector3 Up() const { return Rotation() * Vector3{0, 1, 0}; }
    Vector3 Forward() const { return Rotation() * Vector3{0, 0, 1}; }
    // Degrees, read back in 0..360.
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees.x, degrees.y, degrees.z)); }
    Vector3 LocalEulerAngles() const { return LocalRotation().EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        SetLocalRotation(Quaternion::Euler(degrees.x, degrees.y, degrees.z));
    }
    // Moves by `translation` along this object's own axes (its world
    // rotation; scale does not stretch the step).
    void Translate(const Vector3& translation);
    // Turns by Euler angles in degrees about this object's own axes, z then
    // x then y.
    void Rotate(const Vector3& eulerDegrees);
    // The world scale, exact while no rotated parent scales unevenly.
    Vector3 LossyScale() const;

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().InverseAffine(); }
    Vector3 TransformPoint(const Vector3& local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(const Vector3& world) const { return WorldToLocalMatrix().MultiplyPoint(world); }

    // The job writing this transform (or one below it) now, if any. Main
    // thread; set and cleared by the job system.
    PendingTransformJob* PendingJob() const noexcept { return mPendingJob; }
    void SetPendingJob(PendingTransformJob* job) noexcept { mPendingJob = job; }

private:
    friend class World;
    friend class Entities::TransformAccess;

    void Sync() const noexcept {
        if (mPendingJob) mPendingJob->Complete();
    }
    // The placement as it is, for the job that holds it.
    Quaternion UnsyncedRotation() const noexcept;
    void SetUnsyncedRotation(const Quaternion& world) noexcept;

    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
    Vector3 mLocalPosition;
    Quaternion mLocalRotation;
    Vector3 mLocalScale = Vector3::One();
    PendingTransformJob* mPendingJob = nullptr;
};

}  // namespace Engine
