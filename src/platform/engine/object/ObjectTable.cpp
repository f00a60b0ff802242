/*
 * Owns scene objects, indexes them and their components by instance id, and keeps parent links,
 * child lists and scene roots in agreement. Creation registers an object before its activation can
 * run callbacks. Destruction is requested first and carried out later by RunDestroys, which runs
 * the callbacks, then unlinks, unregisters and frees. Activation itself is left to the lifecycle,
 * which is told after each structural change.
 */
#include "platform/engine/object/ObjectTable.h"

#include "platform/engine/object/Lifecycle.h"

#include "framework/base/Exceptions.h"

#include <algorithm>

namespace Engine {

namespace {

// Parents come before their children, so destroy callbacks run from the top down.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    const Transform& transform = root.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) CollectSubtree(transform.GetChild(i).GetSceneObject(), out);
}

}  // namespace

SceneObject& World::ObjectTable::NewObject(std::string name, bool isTemplate, SceneData* scene) {
    auto owned = std::make_unique<SceneObject>(SceneObject::Key{}, std::move(name), isTemplate);
    SceneObject& object = *owned;
    Register(object);
    mObjects.emplace(object.InstanceId(), std::move(owned));
    auto transform = std::make_unique<Transform>();
    // Set before the object is activated, since RefreshActivation reads the parent and children
    // through it.
    object.mTransform = transform.get();
    AttachComponent(object, std::move(transform));
    // Without a scene the object stays out of the root lists and is not activated.
    if (scene) {
        object.mScene = scene;
        scene->roots.push_back(&object);
        mLifecycle.RefreshActivation(object);
    }
    return object;
}

void World::ObjectTable::AttachComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    component->mSceneObject = &owner;
    Register(*component);
    // Taken before the move below, which leaves the pointer empty.
    Component& attached = *component;
    owner.mComponents.push_back(std::move(component));
    auto* behaviour = dynamic_cast<Behaviour*>(&attached);
    if (!behaviour) return;
    mLifecycle.Add(*behaviour);
    // On an inactive object, Awake and OnEnable wait until RefreshActivation finds it active.
    if (!owner.mActiveInHierarchy) return;
    mLifecycle.Wake(*behaviour);
    mLifecycle.EnableIfDue(*behaviour);
}

EngineObject* World::ObjectTable::FindLive(std::int32_t id) const {
    auto it = mLive.find(id);
    return it == mLive.end() ? nullptr : it->second;
}

void World::ObjectTable::Register(EngineObject& object) { mLive.emplace(object.InstanceId(), &object); }

void World::ObjectTable::Unregister(EngineObject& object) {
    mLive.erase(object.InstanceId());
    // The cast needs the complete object, so unregistering has to come before freeing.
    if (auto* behaviour = dynamic_cast<Behaviour*>(&object)) mLifecycle.Remove(*behaviour);
}

// ---- hierarchy -------------------------------------------------------------

void World::ObjectTable::SetScene(SceneObject& object, SceneData* scene) {
    // The whole subtree changes scene, because each object carries its own scene pointer.
    object.mScene = scene;
    for (Transform* child : object.mTransform->mChildren) SetScene(child->GetSceneObject(), scene);
}

void World::ObjectTable::Detach(SceneObject& object) {
    Transform& transform = *object.mTransform;
    // A job holding anything below this transform marks it too, and reads
    // the parent links a worker may be walking now: it finishes first.
    if (PendingTransformJob* job = transform.PendingJob()) job->Complete();
    if (transform.mParent) {
        // An object is listed in exactly one place, under its parent or among its scene's roots,
        // and is taken out of that one.
        auto& siblings = transform.mParent->mChildren;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &transform));
        transform.mParent = nullptr;
    } else if (object.mScene) {
        auto& roots = object.mScene->roots;
        roots.erase(std::find(roots.begin(), roots.end(), &object));
    }
}

void World::ObjectTable::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
    if (child.mParent == parent) return;
    SceneObject& object = child.GetSceneObject();
    if (parent) {
        // The walk starts at the new parent itself, so parenting a transform to itself is refused
        // too. The checks come before any change, so a throw leaves the hierarchy as it was.
        for (const Transform* t = parent; t; t = t->mParent) {
            if (t == &child) throw Framework::ArgumentException("A transform cannot become a child of its own subtree.");
        }
        const SceneObject& newOwner = parent->GetSceneObject();
        if (newOwner.mTemplate != object.mTemplate || (newOwner.mScene == nullptr) != (object.mScene == nullptr)) {
            throw Framework::InvalidOperationException("A template and a scene object cannot be parented together.");
        }
    }
    // Read while the old parent is still linked; after Detach these would no longer give the old
    // world placement.
    const Vector3 position = child.Position();
    const Quaternion rotation = child.Rotation();
    const Vector3 scale = child.LossyScale();

    // With no new parent the object stays in its own scene and becomes a root there.
    SceneData* scene = parent ? parent->GetSceneObject().mScene : object.mScene;
    Detach(object);
    if (parent) {
        child.mParent = parent;
        parent->mChildren.push_back(&child);
    } else if (scene) {
        scene->roots.push_back(&object);
    }
    SetScene(object, scene);

    if (worldPositionStays) {
        child.SetPosition(position);
        child.SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's axis is
        // 0 no quotient exists, so the local value is kept.
        auto divide = [](float a, float b, float keep) { return b == 0 ? keep : a / b; };
        const Vector3 local = child.LocalScale();
        child.mLocalScale = {divide(scale.x, parentScale.x, local.x), divide(scale.y, parentScale.y, local.y),
                             divide(scale.z, parentScale.z, local.z)};
    }
    // Last, so callbacks see the finished hierarchy; moving under an inactive parent disables the
    // subtree here.
    mLifecycle.RefreshActivation(object);
}

void World::ObjectTable::AttachStaged(SceneObject& child, SceneObject& parent) {
    // Links the two and nothing more: no detaching, scene change or activation. The child must not
    // already have a parent or be listed as a root, or it would be listed twice.
    child.mTransform->mParent = parent.mTransform;
    parent.mTransform->mChildren.push_back(child.mTransform);
}

// ---- destruction -----------------------------------------------------------

void World::ObjectTable::RequestDestroy(EngineObject& object) {
    if (dynamic_cast<Transform*>(&object)) {
        throw Framework::InvalidOperationException("A transform cannot be destroyed; destroy its scene object.");
    }
    // A repeated request is ignored, so an object is queued once.
    if (object.mDestroyRequested) return;
    object.mDestroyRequested = true;
    // The id is queued, not the pointer, because the object may be freed with its parent before
    // its turn comes.
    mPendingDestroy.push_back(object.InstanceId());
}

void World::ObjectTable::DestroyNow(SceneObject& object) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    // Marking the subtree makes RefreshActivation treat it as inactive, so OnDisable runs across
    // it before the first OnDestroy.
    for (SceneObject* o : subtree) o->mDying = true;
    mLifecycle.RefreshActivation(object);
    // Children made during the callbacks go with their parent.
    subtree.clear();
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        o->mDying = true;
        o->mDestroyRequested = true;
        for (Behaviour* behaviour : Lifecycle::BehavioursOf(*o)) {
            mRoutines.StopOwnedBy(*behaviour);
            // A behaviour that never woke gets no OnDestroy.
            if (behaviour->mAwoken) Lifecycle::Call(*behaviour, &Behaviour::OnDestroy);
        }
    }
    Discard(object);
}

void World::ObjectTable::Discard(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    Detach(root);
    for (SceneObject* o : subtree) {
        // The whole subtree is unregistered before anything is freed, so neither the id index nor
        // the lifecycle's list is left pointing at a freed object.
        for (const auto& component : o->mComponents) Unregister(*component);
        Unregister(*o);
    }
    for (SceneObject* o : subtree) mObjects.erase(o->InstanceId());
}

void World::ObjectTable::DestroyComponentNow(Component& component) {
    SceneObject& owner = component.GetSceneObject();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        mLifecycle.DisableIfDue(*behaviour);
        mRoutines.StopOwnedBy(*behaviour);
        if (behaviour->mAwoken) Lifecycle::Call(*behaviour, &Behaviour::OnDestroy);
    }
    // Must precede the erase below, which frees the component and makes the reference invalid.
    Unregister(component);
    auto& components = owner.mComponents;
    components.erase(std::find_if(components.begin(), components.end(),
                                  [&](const auto& c) { return c.get() == &component; }));
}

void World::ObjectTable::RunDestroys() {
    // Destroy callbacks may ask for more destructions; they run in this pass.
    for (std::size_t i = 0; i < mPendingDestroy.size(); ++i) {
        EngineObject* object = FindLive(mPendingDestroy[i]);
        // Its object already went earlier in this pass, for instance along with its parent.
        if (!object) continue;
        if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) DestroyNow(*sceneObject);
        else DestroyComponentNow(static_cast<Component&>(*object));
    }
    mPendingDestroy.clear();
}

void World::ObjectTable::Clear() {
    while (!mObjects.empty()) {
        // Any remaining object will do as a start. Climbing to the top lets one Discard take the
        // whole tree, and no OnDisable or OnDestroy is called on this path.
        SceneObject* object = mObjects.begin()->second.get();
        while (object->mTransform->mParent) object = &object->mTransform->mParent->GetSceneObject();
        Discard(*object);
    }
    mPendingDestroy.clear();
}

}  // namespace Engine
