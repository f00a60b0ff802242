/*
 * Builds copies of hierarchies in two passes and brings them into a scene. The first pass creates
 * the objects and components and maps each original's id to its copy; the second copies the
 * authored fields and uses that map to redirect references. The result stays staged, in no scene,
 * until Link gives it a parent or a place among the roots, and it wakes only when its activation
 * is refreshed after that. Step drives the queued operations through the same stages, one copy per
 * operation and frame.
 */
#include "platform/engine/scene/Instantiator.h"

#include "platform/engine/object/Lifecycle.h"
#include "platform/engine/object/ObjectTable.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/SceneList.h"

#include "framework/base/Exceptions.h"

#include <boost/core/demangle.hpp>
#include <fmt/format.h>

#include <limits>

namespace Engine {

// Copies one object and then, recursively, its children, so a parent exists before its children
// and their order is kept. Authored fields are not set here; the pairs gathered in components are
// filled in once the whole hierarchy exists.
SceneObject& World::Instantiator::CopyObject(const SceneObject& original, SceneObject* stagedParent, Copies& copies,
                                             ComponentPairs& components) {
    SceneObject& copy = mObjects.NewObject(original.Name(), false, nullptr);
    copy.mActiveSelf = original.mActiveSelf;
    copy.mLayer = original.mLayer;
    Transform& transform = *copy.mTransform;
    const Transform& source = *original.mTransform;
    transform.mLocalPosition = source.LocalPosition();
    transform.mLocalRotation = source.LocalRotation();
    transform.mLocalScale = source.LocalScale();
    if (stagedParent) {
        transform.mParent = stagedParent->mTransform;
        stagedParent->mTransform->mChildren.push_back(&transform);
    }
    // The object and its transform have separate ids, and a reference may name either, so both are
    // entered.
    copies.emplace(original.InstanceId(), &copy);
    copies.emplace(source.InstanceId(), &transform);
    for (const auto& component : original.mComponents) {
        // The new object already has its own transform, whose values were copied above.
        if (component.get() == original.mTransform) continue;
        const Framework::Type* type = component->GetType();
        auto made = type ? Framework::CreateInstanceAs<Component>(*type) : nullptr;
        if (!made) {
            const Component& uncopyable = *component;
            throw Framework::InvalidOperationException(
                fmt::format("A component of type {} cannot be copied: its type is not registered with a factory.",
                            boost::core::demangle(typeid(uncopyable).name())));
        }
        auto* sourceBehaviour = dynamic_cast<const Behaviour*>(component.get());
        if (auto* behaviour = dynamic_cast<Behaviour*>(made.get()); behaviour && sourceBehaviour) {
            behaviour->mEnabled = sourceBehaviour->mEnabled;
        }
        // Taken before the move, because made no longer owns the component afterwards while both
        // lists below still need it.
        Component& added = *made;
        mObjects.AttachComponent(copy, std::move(made));
        copies.emplace(component->InstanceId(), &added);
        components.emplace_back(component.get(), &added);
    }
    for (const Transform* child : source.mChildren) CopyObject(child->GetSceneObject(), &copy, copies, components);
    return copy;
}

SceneObject& World::Instantiator::CopyHierarchy(const SceneObject& original) {
    Copies copies;
    ComponentPairs components;
    SceneObject* root = nullptr;
    try {
        root = &CopyObject(original, nullptr, copies, components);
        // Ids outside 1 to the 32-bit maximum resolve to null, which also keeps the casts below
        // from truncating. A reference to id 5 gives the copy of 5 when 5 lies inside the
        // hierarchy, and otherwise the live object with id 5, if there is one.
        const Framework::ReferenceResolver resolve = [&](const nlohmann::json& reference) -> Framework::Object* {
            const std::int64_t id = ReferenceId(reference);
            if (id <= 0 || id > std::numeric_limits<std::int32_t>::max()) return nullptr;
            auto it = copies.find(static_cast<std::int32_t>(id));
            return it != copies.end() ? it->second : mObjects.FindLive(static_cast<std::int32_t>(id));
        };
        // Fields wait for this second pass because a component may refer to an object that comes
        // later in the hierarchy, whose copy would not have existed during the first.
        for (const auto& [source, copy] : components) {
            for (const Framework::FieldInfo* field : AuthoredFields(*source->GetType())) {
                if (field->Get && field->Set) field->Set(*copy, field->Get(*source), resolve);
            }
        }
    } catch (...) {
        if (root) mObjects.Discard(*root);
        throw;
    }
    return *root;
}

void World::Instantiator::Link(SceneObject& staged, Transform* parent) {
    SceneData* scene = mScenes.Active();
    if (parent) {
        scene = parent->GetSceneObject().mScene;
        // Checked before anything is changed, so a refused parent leaves both hierarchies
        // untouched and the caller can still discard the copy.
        if (!scene) throw Framework::InvalidOperationException("A copy cannot be placed under a template.");
        parent->mChildren.push_back(staged.mTransform);
        staged.mTransform->mParent = parent;
    } else {
        scene->roots.push_back(&staged);
    }
    // The scene is set last and nothing is woken here; the caller refreshes the activation once
    // the copy is placed.
    ObjectTable::SetScene(staged, scene);
}

std::shared_ptr<InstantiateOperation> World::Instantiator::Start(const SceneObject& original, int count,
                                                                 Transform* parent) {
    // Refused at the request, so the caller gets the exception directly instead of a failed
    // operation some frames later.
    if (parent && !parent->GetSceneObject().mScene) {
        throw Framework::InvalidOperationException("A copy cannot be placed under a template.");
    }
    auto operation = std::make_shared<InstantiateOperation>(InstantiateOperation::Key{}, original, count, parent);
    mOperations.push_back(operation);
    return operation;
}

void World::Instantiator::Step() {
    // Operations started by the callbacks below are appended and begin in
    // the next frame.
    const std::size_t count = mOperations.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Holds its own reference, because callbacks run below may append to mOperations and move
        // its elements.
        const auto operation = mOperations[i];
        InstantiateOperation& op = *operation;
        if (op.IsDone()) continue;
        const SceneObject* original = op.mOriginal.Get();
        // Null both for a destroyed parent and when none was asked for; mHasParent tells the two
        // apart.
        Transform* parent = op.mParent.Get();
        std::string failure;
        if (!original) failure = "The original was destroyed.";
        else if (op.mHasParent && !parent) failure = "The parent was destroyed.";
        else if (static_cast<int>(op.mStaged.size()) < op.mCount) {
            try {
                op.mStaged.push_back(&CopyHierarchy(*original));
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        if (!failure.empty()) {
            for (SceneObject* staged : std::exchange(op.mStaged, {})) mObjects.Discard(*staged);
            op.Complete(std::move(failure));
            continue;
        }
        // With a count of 4, the first three steps report 0.25, 0.5 and 0.75 and stop here; the
        // fourth falls through and brings all four copies to life. A count of 0 falls through at
        // once.
        if (static_cast<int>(op.mStaged.size()) < op.mCount) {
            op.SetProgress(static_cast<float>(op.mStaged.size()) / static_cast<float>(op.mCount));
            continue;
        }
        const std::vector<SceneObject*> staged = std::exchange(op.mStaged, {});
        // Every copy is linked before the first one wakes, so callbacks find the whole group in
        // place.
        for (SceneObject* copy : staged) Link(*copy, parent);
        for (SceneObject* copy : staged) {
            op.mResult.emplace_back(copy);
            mLifecycle.RefreshActivation(*copy);
        }
        op.Complete();
    }
    // Finished operations are removed only after the loop, since erasing earlier would shift the
    // indices it uses.
    std::erase_if(mOperations, [](const auto& op) { return op->IsDone(); });
}

void World::Instantiator::DropStaged() {
    for (const auto& operation : mOperations) operation->mStaged.clear();
}

void World::Instantiator::Clear() { mOperations.clear(); }

}  // namespace Engine
