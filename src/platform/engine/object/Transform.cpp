#include "platform/engine/object/Transform.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/World.h"

#include "framework/base/Exceptions.h"

namespace Engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    World::Get().SetParent(*this, parent, worldPositionStays);
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= mChildren.size()) throw Framework::ArgumentOutOfRangeException("index");
    return *mChildren[index];
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : mChildren) {
        if (child->Name() == name) return child;
    }
    return nullptr;
}

Vector3 Transform::Position() const { return mParent ? mParent->TransformPoint(mLocalPosition) : mLocalPosition; }

void Transform::SetPosition(const Vector3& world) {
    mLocalPosition = mParent ? mParent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const { return mParent ? mParent->Rotation() * mLocalRotation : mLocalRotation; }

void Transform::SetRotation(const Quaternion& world) {
    const Quaternion unit = world.Normalized();
    mLocalRotation = mParent ? (Quaternion::Inverse(mParent->Rotation()) * unit).Normalized() : unit;
}

Vector3 Transform::LossyScale() const {
    return mParent ? Vector3::Scale(mParent->LossyScale(), mLocalScale) : mLocalScale;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    return mParent ? mParent->LocalToWorldMatrix() * local : local;
}

}  // namespace Engine
