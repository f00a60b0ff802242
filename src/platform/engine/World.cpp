#include "platform/engine/World.h"

#include "platform/engine/services/Console.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/LoadTimeHooks.h"
#include "platform/engine/scene/SceneReader.h"

#include <boost/core/demangle.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace Engine {

namespace {

void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    const Transform& transform = root.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) CollectSubtree(transform.GetChild(i).GetSceneObject(), out);
}

}  // namespace

World& World::Get() {
    static World world;
    return world;
}

World::World() { Reset(); }

// ---- objects ---------------------------------------------------------------

SceneObject& World::NewObject(std::string name, bool isTemplate, SceneData* scene) {
    auto owned = std::make_unique<SceneObject>(SceneObject::Key{}, std::move(name), isTemplate);
    SceneObject& object = *owned;
    Register(object);
    mObjects.emplace(object.InstanceId(), std::move(owned));
    auto transform = std::make_unique<Transform>();
    object.mTransform = transform.get();
    AttachComponent(object, std::move(transform));
    if (scene) {
        object.mScene = scene;
        scene->roots.push_back(&object);
        RefreshActivation(object);
    }
    return object;
}

void World::AttachComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    component->mSceneObject = &owner;
    Register(*component);
    Component& attached = *component;
    owner.mComponents.push_back(std::move(component));
    auto* behaviour = dynamic_cast<Behaviour*>(&attached);
    if (!behaviour) return;
    behaviour->mSlot = mBehaviours.size();
    mBehaviours.push_back(behaviour);
    if (!owner.mActiveInHierarchy) return;
    Wake(*behaviour);
    EnableIfDue(*behaviour);
}

EngineObject* World::FindLive(std::int32_t id) const {
    auto it = mLive.find(id);
    return it == mLive.end() ? nullptr : it->second;
}

void World::Register(EngineObject& object) { mLive.emplace(object.InstanceId(), &object); }

void World::Unregister(EngineObject& object) {
    mLive.erase(object.InstanceId());
    if (auto* behaviour = dynamic_cast<Behaviour*>(&object)) {
        mBehaviours[behaviour->mSlot] = nullptr;
        mNeedsCompaction = true;
    }
}

// ---- activation ------------------------------------------------------------

void World::Call(Behaviour& behaviour, void (Behaviour::*callback)()) {
    try {
        (behaviour.*callback)();
    } catch (...) {
        Console::LogCurrentException();
    }
}

void World::Wake(Behaviour& behaviour) {
    if (behaviour.mAwoken) return;
    behaviour.mAwoken = true;
    Call(behaviour, &Behaviour::Awake);
}

void World::EnableIfDue(Behaviour& behaviour) {
    if (!behaviour.mEnabled || behaviour.mEnableCalled || !behaviour.GetSceneObject().mActiveInHierarchy) return;
    behaviour.mEnableCalled = true;
    Call(behaviour, &Behaviour::OnEnable);
    if (!behaviour.mStarted && !behaviour.mStartQueued) {
        behaviour.mStartQueued = true;
        mPendingStart.push_back(behaviour.InstanceId());
    }
}

void World::DisableIfDue(Behaviour& behaviour) {
    if (!behaviour.mEnableCalled) return;
    behaviour.mEnableCalled = false;
    Call(behaviour, &Behaviour::OnDisable);
}

std::vector<Behaviour*> World::BehavioursOf(const SceneObject& object) {
    std::vector<Behaviour*> result;
    for (const auto& component : object.mComponents) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) result.push_back(behaviour);
    }
    return result;
}

void World::RefreshActivation(SceneObject& object) {
    const Transform* parent = object.mTransform->mParent;
    const bool parentActive = parent ? parent->GetSceneObject().mActiveInHierarchy : true;
    const bool active = object.mScene && !object.mDying && object.mActiveSelf && parentActive;
    if (active == object.mActiveInHierarchy) return;
    object.mActiveInHierarchy = active;
    // Callbacks may switch the object again; each one re-checks the state
    // it relies on, so a nested switch wins.
    if (active) {
        for (Behaviour* behaviour : BehavioursOf(object)) {
            if (!object.mActiveInHierarchy) break;
            Wake(*behaviour);
            EnableIfDue(*behaviour);
        }
    } else {
        mRoutines.StopOnObject(object);
        for (Behaviour* behaviour : BehavioursOf(object)) {
            if (object.mActiveInHierarchy) break;
            DisableIfDue(*behaviour);
        }
    }
    const std::vector<Transform*> children = object.mTransform->mChildren;
    for (Transform* child : children) {
        if (child->mParent == object.mTransform) RefreshActivation(child->GetSceneObject());
    }
}

void World::SetActive(SceneObject& object, bool active) {
    if (object.mActiveSelf == active) return;
    object.mActiveSelf = active;
    RefreshActivation(object);
}

void World::SetEnabled(Behaviour& behaviour, bool enabled) {
    if (behaviour.mEnabled == enabled) return;
    behaviour.mEnabled = enabled;
    if (!behaviour.GetSceneObject().mActiveInHierarchy) return;
    if (enabled) EnableIfDue(behaviour);
    else DisableIfDue(behaviour);
}

void World::SetSceneRecursive(SceneObject& object, SceneData* scene) {
    object.mScene = scene;
    for (Transform* child : object.mTransform->mChildren) SetSceneRecursive(child->GetSceneObject(), scene);
}

void World::RemoveFromParentOrScene(SceneObject& object) {
    Transform& transform = *object.mTransform;
    if (transform.mParent) {
        auto& siblings = transform.mParent->mChildren;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &transform));
        transform.mParent = nullptr;
    } else if (object.mScene) {
        auto& roots = object.mScene->roots;
        roots.erase(std::find(roots.begin(), roots.end(), &object));
    }
}

void World::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
    if (child.mParent == parent) return;
    SceneObject& object = child.GetSceneObject();
    if (parent) {
        for (const Transform* t = parent; t; t = t->mParent) {
            if (t == &child) throw Framework::ArgumentException("A transform cannot become a child of its own subtree.");
        }
        const SceneObject& newOwner = parent->GetSceneObject();
        if (newOwner.mTemplate != object.mTemplate || (newOwner.mScene == nullptr) != (object.mScene == nullptr)) {
            throw Framework::InvalidOperationException("A template and a scene object cannot be parented together.");
        }
    }
    const Vector3 position = child.Position();
    const Quaternion rotation = child.Rotation();
    const Vector3 scale = child.LossyScale();

    SceneData* scene = parent ? parent->GetSceneObject().mScene : object.mScene;
    RemoveFromParentOrScene(object);
    if (parent) {
        child.mParent = parent;
        parent->mChildren.push_back(&child);
    } else if (scene) {
        scene->roots.push_back(&object);
    }
    SetSceneRecursive(object, scene);

    if (worldPositionStays) {
        child.SetPosition(position);
        child.SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        auto divide = [](float a, float b, float keep) { return b == 0 ? keep : a / b; };
        child.mLocalScale = {divide(scale.x, parentScale.x, child.mLocalScale.x),
                             divide(scale.y, parentScale.y, child.mLocalScale.y),
                             divide(scale.z, parentScale.z, child.mLocalScale.z)};
    }
    RefreshActivation(object);
}

void World::KeepAcrossSceneLoads(SceneObject& object) {
    if (object.mTemplate || !object.mScene || object.mScene == mKeepScene.get()) return;
    if (object.mTransform->mParent) {
        Console::LogWarning(fmt::format("Only a root object can be kept across scene loads: \"{}\" has a parent.",
                                        object.Name()));
        return;
    }
    RemoveFromParentOrScene(object);
    mKeepScene->roots.push_back(&object);
    SetSceneRecursive(object, mKeepScene.get());
}

void World::MakeLive(SceneObject& root, SceneData& scene) {
    scene.roots.push_back(&root);
    SetSceneRecursive(root, &scene);
    RefreshActivation(root);
}

// ---- copies ----------------------------------------------------------------

SceneObject& World::CopyObject(const SceneObject& original, SceneObject* stagedParent,
                               std::unordered_map<std::int32_t, EngineObject*>& copies,
                               std::vector<std::pair<const Component*, Component*>>& components) {
    SceneObject& copy = NewObject(original.Name(), false, nullptr);
    copy.mActiveSelf = original.mActiveSelf;
    Transform& transform = *copy.mTransform;
    const Transform& source = *original.mTransform;
    transform.mLocalPosition = source.mLocalPosition;
    transform.mLocalRotation = source.mLocalRotation;
    transform.mLocalScale = source.mLocalScale;
    if (stagedParent) {
        transform.mParent = stagedParent->mTransform;
        stagedParent->mTransform->mChildren.push_back(&transform);
    }
    copies.emplace(original.InstanceId(), &copy);
    copies.emplace(source.InstanceId(), &transform);
    for (const auto& component : original.mComponents) {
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
        Component& added = *made;
        AttachComponent(copy, std::move(made));
        copies.emplace(component->InstanceId(), &added);
        components.emplace_back(component.get(), &added);
    }
    for (const Transform* child : source.mChildren) CopyObject(child->GetSceneObject(), &copy, copies, components);
    return copy;
}

SceneObject& World::CopyHierarchy(const SceneObject& original) {
    std::unordered_map<std::int32_t, EngineObject*> copies;
    std::vector<std::pair<const Component*, Component*>> components;
    SceneObject* root = nullptr;
    try {
        root = &CopyObject(original, nullptr, copies, components);
        // Inside the copied hierarchy to the copies, outside it as before.
        const Framework::ReferenceResolver resolve = [&](const nlohmann::json& reference) -> Framework::Object* {
            const std::int64_t id = ReferenceId(reference);
            if (id <= 0 || id > std::numeric_limits<std::int32_t>::max()) return nullptr;
            auto it = copies.find(static_cast<std::int32_t>(id));
            return it != copies.end() ? it->second : FindLive(static_cast<std::int32_t>(id));
        };
        for (const auto& [source, copy] : components) {
            for (const Framework::FieldInfo* field : AuthoredFields(*source->GetType())) {
                if (field->Get && field->Set) field->Set(*copy, field->Get(*source), resolve);
            }
        }
    } catch (...) {
        if (root) Discard(*root);
        throw;
    }
    return *root;
}

void World::Link(SceneObject& staged, Transform* parent) {
    SceneData* scene = mActiveScene;
    if (parent) {
        scene = parent->GetSceneObject().mScene;
        if (!scene) throw Framework::InvalidOperationException("A copy cannot be placed under a template.");
        parent->mChildren.push_back(staged.mTransform);
        staged.mTransform->mParent = parent;
    } else {
        scene->roots.push_back(&staged);
    }
    SetSceneRecursive(staged, scene);
}

void World::AttachStaged(SceneObject& child, SceneObject& parent) {
    child.mTransform->mParent = parent.mTransform;
    parent.mTransform->mChildren.push_back(child.mTransform);
}

std::shared_ptr<InstantiateOperation> World::StartInstantiation(const SceneObject& original, int count,
                                                                Transform* parent) {
    if (parent && !parent->GetSceneObject().mScene) {
        throw Framework::InvalidOperationException("A copy cannot be placed under a template.");
    }
    auto operation = std::make_shared<InstantiateOperation>(InstantiateOperation::Key{}, original, count, parent);
    mInstantiations.push_back(operation);
    return operation;
}

void World::StepInstantiations() {
    // Operations started by the callbacks below are appended and begin in
    // the next frame.
    const std::size_t count = mInstantiations.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto operation = mInstantiations[i];
        InstantiateOperation& op = *operation;
        if (op.IsDone()) continue;
        const SceneObject* original = op.mOriginal.Get();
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
            for (SceneObject* staged : std::exchange(op.mStaged, {})) Discard(*staged);
            op.Complete(std::move(failure));
            continue;
        }
        if (static_cast<int>(op.mStaged.size()) < op.mCount) {
            op.SetProgress(static_cast<float>(op.mStaged.size()) / static_cast<float>(op.mCount));
            continue;
        }
        const std::vector<SceneObject*> staged = std::exchange(op.mStaged, {});
        for (SceneObject* copy : staged) Link(*copy, parent);
        for (SceneObject* copy : staged) {
            op.mResult.emplace_back(copy);
            RefreshActivation(*copy);
        }
        op.Complete();
    }
    std::erase_if(mInstantiations, [](const auto& op) { return op->IsDone(); });
}

// ---- destruction -----------------------------------------------------------

void World::RequestDestroy(EngineObject& object) {
    if (dynamic_cast<Transform*>(&object)) {
        throw Framework::InvalidOperationException("A transform cannot be destroyed; destroy its scene object.");
    }
    if (object.mDestroyRequested) return;
    object.mDestroyRequested = true;
    mPendingDestroy.push_back(object.InstanceId());
}

void World::DestroyNow(SceneObject& object) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) o->mDying = true;
    RefreshActivation(object);
    // Children made during the callbacks go with their parent.
    subtree.clear();
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        o->mDying = true;
        o->mDestroyRequested = true;
        for (Behaviour* behaviour : BehavioursOf(*o)) {
            mRoutines.StopOwnedBy(*behaviour);
            if (behaviour->mAwoken) Call(*behaviour, &Behaviour::OnDestroy);
        }
    }
    Discard(object);
}

void World::Discard(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    RemoveFromParentOrScene(root);
    for (SceneObject* o : subtree) {
        for (const auto& component : o->mComponents) Unregister(*component);
        Unregister(*o);
    }
    for (SceneObject* o : subtree) mObjects.erase(o->InstanceId());
}

void World::DestroyComponentNow(Component& component) {
    SceneObject& owner = component.GetSceneObject();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        DisableIfDue(*behaviour);
        mRoutines.StopOwnedBy(*behaviour);
        if (behaviour->mAwoken) Call(*behaviour, &Behaviour::OnDestroy);
    }
    Unregister(component);
    auto& components = owner.mComponents;
    components.erase(std::find_if(components.begin(), components.end(),
                                  [&](const auto& c) { return c.get() == &component; }));
}

void World::RunDestroys() {
    // Destroy callbacks may ask for more destructions; they run in this pass.
    for (std::size_t i = 0; i < mPendingDestroy.size(); ++i) {
        EngineObject* object = FindLive(mPendingDestroy[i]);
        if (!object) continue;
        if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) DestroyNow(*sceneObject);
        else DestroyComponentNow(static_cast<Component&>(*object));
    }
    mPendingDestroy.clear();
}

void World::Compact() {
    if (!mNeedsCompaction) return;
    mNeedsCompaction = false;
    std::erase(mBehaviours, nullptr);
    for (std::size_t i = 0; i < mBehaviours.size(); ++i) mBehaviours[i]->mSlot = i;
}

// ---- scenes and search -----------------------------------------------------

SceneData& World::NewScene(std::string name, bool keep) {
    auto scene = std::make_unique<SceneData>();
    scene->handle = mNextSceneHandle++;
    scene->name = std::move(name);
    scene->keep = keep;
    SceneData& result = *scene;
    if (keep) mKeepScene = std::move(scene);
    else mScenes.push_back(std::move(scene));
    return result;
}

SceneData* World::FindScene(std::int32_t handle) const {
    for (const auto& scene : mScenes) {
        if (scene->handle == handle) return scene.get();
    }
    return mKeepScene && mKeepScene->handle == handle ? mKeepScene.get() : nullptr;
}

std::vector<SceneData*> World::SearchOrder() const {
    std::vector<SceneData*> order;
    for (const auto& scene : mScenes) {
        if (scene->loaded) order.push_back(scene.get());
    }
    order.push_back(mKeepScene.get());
    return order;
}

std::vector<SceneData*> World::LoadedScenes() const {
    std::vector<SceneData*> loaded;
    for (const auto& scene : mScenes) {
        if (scene->loaded) loaded.push_back(scene.get());
    }
    return loaded;
}

bool World::SetActiveScene(std::int32_t handle) {
    SceneData* scene = FindScene(handle);
    if (!scene || !scene->loaded || scene->keep) return false;
    mActiveScene = scene;
    return true;
}

void World::AddSceneSource(std::function<std::optional<std::string>(std::string_view)> source) {
    mSceneSources.push_back(std::move(source));
}

std::optional<std::string> World::SceneText(std::string_view name) {
    for (const auto& source : mSceneSources) {
        if (auto text = source(name)) return text;
    }
    return std::nullopt;
}

void World::ReadScene(SceneOperation& operation, const std::string& text) {
    LoadTimeHooks::Run(LoadStage::BeforeSceneLoad);
    operation.mStaged = SceneReader::ReadObjects(text, operation.mName, false);
    SceneData& scene = NewScene(operation.mName, false);
    operation.mSceneHandle = scene.handle;
    operation.mRead = true;
    operation.SetProgress(0.9f);
}

void World::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    auto text = SceneText(name);
    if (!text) throw Framework::ArgumentException(fmt::format("Scene \"{}\" was not found.", name));
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Key{}, SceneOperation::Kind::Load,
                                                      std::string(name), mode);
    operation->mImmediate = true;
    ReadScene(*operation, *text);
    mSceneOps.push_back(std::move(operation));
}

std::shared_ptr<SceneOperation> World::QueueSceneOperation(SceneOperation::Kind kind, std::string name,
                                                           LoadSceneMode mode, std::int32_t sceneHandle) {
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Key{}, kind, std::move(name), mode);
    operation->mSceneHandle = sceneHandle;
    mSceneOps.push_back(operation);
    return operation;
}

void World::UnloadNow(SceneData& scene) {
    const std::vector<SceneObject*> roots = scene.roots;
    for (SceneObject* root : roots) {
        if (IsLive(root->InstanceId())) DestroyNow(*root);
    }
    if (mActiveScene == &scene) {
        const auto loaded = LoadedScenes();
        auto other = std::find_if(loaded.begin(), loaded.end(), [&](SceneData* s) { return s != &scene; });
        mActiveScene = other != loaded.end() ? *other : nullptr;
    }
    std::erase_if(mScenes, [&](const auto& s) { return s.get() == &scene; });
}

bool World::AdvanceScene(SceneOperation& op) {
    auto fail = [&](const std::string& error) {
        Console::LogError(error);
        for (SceneObject* staged : std::exchange(op.mStaged, {})) Discard(*staged);
        if (SceneData* scene = op.mKind == SceneOperation::Kind::Load ? FindScene(op.mSceneHandle) : nullptr) {
            std::erase_if(mScenes, [&](const auto& s) { return s.get() == scene; });
        }
        op.Complete(error);
        return true;
    };
    if (op.mKind == SceneOperation::Kind::Unload) {
        SceneData* scene = FindScene(op.mSceneHandle);
        if (!scene || !scene->loaded || scene->keep) return fail(fmt::format("Scene \"{}\" is not loaded.", op.mName));
        if (LoadedScenes().size() == 1) return fail(fmt::format("Scene \"{}\" is the last loaded scene.", op.mName));
        UnloadNow(*scene);
        op.Complete();
        return true;
    }
    if (!op.mRead) {
        auto text = SceneText(op.mName);
        if (!text) return fail(fmt::format("Scene \"{}\" was not found.", op.mName));
        try {
            ReadScene(op, *text);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        // Activation comes in a later frame.
        return false;
    }
    if (!op.mAllowActivation) return false;
    SceneData* scene = FindScene(op.mSceneHandle);
    if (!scene) return fail(fmt::format("Scene \"{}\" was dropped before it was activated.", op.mName));
    if (op.mMode == LoadSceneMode::Single) {
        // Objects made while the old scenes go land in the new one.
        mActiveScene = scene;
        for (SceneData* old : LoadedScenes()) UnloadNow(*old);
        mActiveScene = scene;
    }
    scene->loaded = true;
    if (!mActiveScene) mActiveScene = scene;
    const std::vector<SceneObject*> roots = std::exchange(op.mStaged, {});
    for (SceneObject* root : roots) {
        scene->roots.push_back(root);
        SetSceneRecursive(*root, scene);
    }
    for (SceneObject* root : roots) {
        if (IsLive(root->InstanceId())) RefreshActivation(*root);
    }
    op.Complete();
    return true;
}

void World::StepScenes() {
    // Operations asked for while these run wait for the next frame.
    for (std::size_t budget = mSceneOps.size(); budget > 0 && !mSceneOps.empty(); --budget) {
        const auto operation = mSceneOps.front();
        if (!AdvanceScene(*operation)) break;
        mSceneOps.pop_front();
    }
}

namespace {

SceneObject* FindIn(SceneObject& object, std::string_view name) {
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        if (auto* found = FindIn(transform.GetChild(i).GetSceneObject(), name)) return found;
    }
    return nullptr;
}

void CollectActiveComponents(SceneObject& object, std::vector<Component*>& out) {
    if (!object.ActiveInHierarchy()) return;
    for (Component* component : object.GetComponents<Component>()) out.push_back(component);
    Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        CollectActiveComponents(transform.GetChild(i).GetSceneObject(), out);
    }
}

}  // namespace

SceneObject* World::FindByName(std::string_view name) const {
    for (SceneData* scene : SearchOrder()) {
        for (SceneObject* root : scene->roots) {
            if (auto* found = FindIn(*root, name)) return found;
        }
    }
    return nullptr;
}

std::vector<Component*> World::ActiveComponents() const {
    std::vector<Component*> result;
    for (SceneData* scene : SearchOrder()) {
        for (SceneObject* root : scene->roots) CollectActiveComponents(*root, result);
    }
    return result;
}

// ---- the frame -------------------------------------------------------------

void World::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mQueueMutex);
    mQueue.push_back(std::move(action));
}

void World::DrainQueue() {
    {
        std::lock_guard lock(mQueueMutex);
        mDraining.swap(mQueue);
    }
    for (auto& action : mDraining) {
        try {
            action();
        } catch (...) {
            Console::LogCurrentException();
        }
    }
    // Kept, with its capacity, for the posts of the next frame.
    mDraining.clear();
}

void World::Deliver(const std::string& objectName, const std::string& methodName, const std::string& text) {
    SceneObject* object = FindByName(objectName);
    if (!object) {
        Console::LogWarning(fmt::format("Message \"{}\" has no receiver: no active object is named \"{}\".",
                                        methodName, objectName));
        return;
    }
    bool delivered = false;
    for (Component* component : object->GetComponents<Component>()) {
        const Framework::Type* type = component->GetType();
        const Framework::TextMethod* method = type ? type->FindTextMethod(methodName) : nullptr;
        if (!method) continue;
        delivered = true;
        try {
            (*method)(*component, text);
        } catch (...) {
            Console::LogCurrentException();
        }
    }
    if (!delivered) {
        Console::LogWarning(fmt::format("Message \"{}\" has no receiver on the object \"{}\".", methodName, objectName));
    }
}

void World::RunStarts() {
    const std::vector<std::int32_t> pending = std::exchange(mPendingStart, {});
    for (std::int32_t id : pending) {
        auto* behaviour = dynamic_cast<Behaviour*>(FindLive(id));
        if (!behaviour) continue;
        behaviour->mStartQueued = false;
        // One disabled again before its first frame waits for its next enable.
        if (behaviour->mStarted || !behaviour->mEnableCalled) continue;
        behaviour->mStarted = true;
        Call(*behaviour, &Behaviour::Start);
    }
}

void World::ForEachEligible(void (Behaviour::*callback)()) {
    const std::size_t count = mBehaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = mBehaviours[i];
        if (!behaviour || !behaviour->mStarted || !behaviour->mEnableCalled) continue;
        Call(*behaviour, callback);
    }
}

void World::AdvanceTime() {
    const std::int64_t now = Framework::Clock::Current().MonotonicNanoseconds();
    const float unscaled = static_cast<float>(std::max<std::int64_t>(now - mTime.lastFrameNs, 0)) / 1e9f;
    mTime.lastFrameNs = now;
    mTime.unscaledDeltaTime = unscaled;
    mTime.deltaTime = std::min(unscaled, mTime.maximumDeltaTime) * mTime.timeScale;
    mTime.time += mTime.deltaTime;
    mTime.unscaledTime += unscaled;
    ++mTime.frameCount;
}

void World::RunFrame() {
    if (!IsMainThread()) throw Framework::InvalidOperationException("RunFrame must run on the main thread.");
    if (mInFrame) throw Framework::InvalidOperationException("RunFrame cannot run inside a frame.");
    mInFrame = true;
    struct FrameGuard {
        bool& flag;
        ~FrameGuard() { flag = false; }
    } guard{mInFrame};

    AdvanceTime();
    DrainQueue();
    RunStarts();
    mTime.fixedAccumulator += mTime.deltaTime;
    while (mTime.fixedAccumulator >= mTime.fixedDeltaTime) {
        mTime.fixedAccumulator -= mTime.fixedDeltaTime;
        ForEachEligible(&Behaviour::FixedUpdate);
    }
    ForEachEligible(&Behaviour::Update);
    StepInstantiations();
    mRoutines.Resume(RoutineWait::NextFrame);
    ForEachEligible(&Behaviour::LateUpdate);
    ForEachEligible(&Behaviour::OnEndOfFrame);
    mRoutines.Resume(RoutineWait::EndOfFrame);
    RunDestroys();
    Compact();
    StepScenes();
}

void World::Reset() {
    if (mInFrame) throw Framework::InvalidOperationException("Reset cannot run inside a frame.");
    mMainThread = std::this_thread::get_id();
    // Operations held by callers must not reach the copies freed below.
    for (const auto& operation : mInstantiations) operation->mStaged.clear();
    for (const auto& operation : mSceneOps) operation->mStaged.clear();
    mSceneOps.clear();
    mSceneSources.clear();
    std::vector<SceneData*> scenes;
    for (const auto& scene : mScenes) scenes.push_back(scene.get());
    if (mKeepScene) scenes.push_back(mKeepScene.get());
    for (SceneData* scene : scenes) {
        const std::vector<SceneObject*> roots = scene->roots;
        for (SceneObject* root : roots) {
            if (IsLive(root->InstanceId())) DestroyNow(*root);
        }
    }
    // Templates, and whatever the destroy callbacks made.
    while (!mObjects.empty()) {
        SceneObject* object = mObjects.begin()->second.get();
        while (object->mTransform->mParent) object = &object->mTransform->mParent->GetSceneObject();
        Discard(*object);
    }
    mRoutines.Clear();
    mInstantiations.clear();
    mBehaviours.clear();
    mNeedsCompaction = false;
    mPendingStart.clear();
    mPendingDestroy.clear();
    mScenes.clear();
    {
        std::lock_guard lock(mQueueMutex);
        mQueue.clear();
    }
    mTime = TimeState{};
    mTime.startNs = mTime.lastFrameNs = Framework::Clock::Current().MonotonicNanoseconds();
    NewScene("KeptObjects", true).loaded = true;
    SceneData& initial = NewScene("Untitled", false);
    initial.loaded = true;
    mActiveScene = &initial;
}

}  // namespace Engine
