/*
 * Stores placement relative to the parent and works out world values by walking up the parent
 * chain on each call, so moving a parent needs no update of its children. Reads and writes of
 * placement call Sync first, and the walk repeats this for each ancestor. Reparenting goes through
 * World and then notifies the subtree, while sibling order is edited directly in the parent's
 * child list or the scene's roots.
 */
#include "platform/engine/object/Transform.h"

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/ParentChangeReceiver.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/World.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Engine {

namespace {
// Tells the object itself first, then its children in order; a receiver that is not active and
// enabled is skipped, but the walk still goes below it.
void NotifyParentChanged(const Transform& transform) {
    for (Behaviour* behaviour : transform.GetSceneObject().GetComponents<Behaviour>()) {
        auto* receiver = dynamic_cast<IParentChangeReceiver*>(behaviour);
        if (receiver != nullptr && behaviour->IsActiveAndEnabled()) receiver->OnTransformParentChanged();
    }
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) NotifyParentChanged(transform.GetChild(i));
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Jobs on either transform finish before the hierarchy changes under them.
    Sync();
    if (parent) parent->Sync();
    const Transform* before = mParent;
    World::Get().SetParent(*this, parent, worldPositionStays);
    // Setting the same parent again notifies nobody.
    if (mParent != before) NotifyParentChanged(*this);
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

namespace {
template <class T>
int IndexIn(const std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    // An item that is not in the list gives 0, just like the first one.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The range is taken after the removal: in A, B, C, moving A to 2 leaves B, C and gives B, C,
    // A. A larger index, such as the one SetAsLastSibling passes, ends the same way.
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}
}  // namespace

int Transform::GetSiblingIndex() const {
    if (mParent) return IndexIn<Transform>(mParent->mChildren, this);
    const auto* roots = World::Get().RootsOf(GetSceneObject());
    return roots ? IndexIn<SceneObject>(*roots, &GetSceneObject()) : 0;
}

void Transform::SetSiblingIndex(int index) {
    if (mParent) {
        MoveTo<Transform>(mParent->mChildren, this, index);
        return;
    }
    if (auto* roots = World::Get().RootsOf(GetSceneObject())) MoveTo<SceneObject>(*roots, &GetSceneObject(), index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

Vector3 Transform::Position() const {
    Sync();
    return mParent ? mParent->TransformPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(const Vector3& world) {
    Sync();
    mLocalPosition = mParent ? mParent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    Sync();
    return mParent ? mParent->Rotation() * mLocalRotation : mLocalRotation;
}

void Transform::SetRotation(const Quaternion& world) {
    Sync();
    const Quaternion unit = world.Normalized();
    // Solves parent * local = world for local: under a parent turned 90 degrees about y, a world
    // turn of 120 degrees about y stores 30. Normalizing the product keeps rounding errors from
    // building up.
    mLocalRotation = mParent ? (Quaternion::Inverse(mParent->Rotation()) * unit).Normalized() : unit;
}

// Skips Sync on the whole chain, because the job holding the transform would otherwise be asked to
// complete from within itself.
Quaternion Transform::UnsyncedRotation() const noexcept {
    return mParent ? mParent->UnsyncedRotation() * mLocalRotation : mLocalRotation;
}

void Transform::SetUnsyncedRotation(const Quaternion& world) noexcept {
    const Quaternion unit = world.Normalized();
    mLocalRotation = mParent ? (Quaternion::Inverse(mParent->UnsyncedRotation()) * unit).Normalized() : unit;
}

void Transform::Translate(const Vector3& translation) { SetPosition(Position() + Rotation() * translation); }

void Transform::Rotate(const Vector3& eulerDegrees) {
    SetLocalRotation(LocalRotation() * Quaternion::Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z));
}

Vector3 Transform::LossyScale() const {
    Sync();
    // Multiplied per axis: parent (2, 2, 2) and local (1, 3, 1) give (2, 6, 2).
    return mParent ? Vector3::Scale(mParent->LossyScale(), mLocalScale) : mLocalScale;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    Sync();
    const Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    return mParent ? mParent->LocalToWorldMatrix() * local : local;
}

Transform* Transform::FindByPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        Transform& child = GetChild(i);
        if (child.GetSceneObject().Name() != head) continue;
        if (slash == std::string_view::npos) return &child;
        // For "List/Item" the child gets "Item"; a miss there goes on to the next child named
        // "List".
        if (Transform* found = child.FindByPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace Engine
