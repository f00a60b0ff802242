/*
 * Owns the scenes and runs a queue of loads and unloads, one operation after another. A load
 * passes through two stages: reading creates staged objects and a registered scene that is not yet
 * loaded, and a later step marks that scene loaded, moves the objects in and wakes them. An unload
 * takes a single step. An operation that has to wait stays at the front and holds back those
 * behind it. The active scene, which receives new objects, changes along the way, and Step reports
 * the change after each operation.
 */
#include "platform/engine/scene/SceneList.h"

#include "platform/engine/object/Lifecycle.h"
#include "platform/engine/object/ObjectTable.h"
#include "platform/engine/scene/SceneAssets.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/scene/SceneEvents.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/app/LoadTimeHooks.h"

#include "framework/base/Exceptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

// Searches depth first and tests an object before its children, so a parent wins over a child of
// the same name. An inactive object hides everything below it.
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

SceneData& World::SceneList::NewScene(std::string name, bool keep) {
    auto scene = std::make_unique<SceneData>();
    scene->handle = mNextHandle++;
    scene->name = std::move(name);
    scene->keep = keep;
    SceneData& result = *scene;
    // The kept scene lives outside mScenes, so Loaded does not list it and a single-mode load does
    // not unload it. Both places own the scene by pointer, so the returned reference survives
    // growth of the vector.
    if (keep) mKeepScene = std::move(scene);
    else mScenes.push_back(std::move(scene));
    return result;
}

void World::SceneList::Erase(const SceneData& scene) {
    std::erase_if(mScenes, [&](const auto& s) { return s.get() == &scene; });
}

SceneData* World::SceneList::Find(std::int32_t handle) const {
    for (const auto& scene : mScenes) {
        if (scene->handle == handle) return scene.get();
    }
    return mKeepScene && mKeepScene->handle == handle ? mKeepScene.get() : nullptr;
}

std::vector<SceneData*> World::SceneList::SearchOrder() const {
    std::vector<SceneData*> order = Loaded();
    // Callers use the entries without a null check, so the kept scene has to exist by now; Restart
    // creates it.
    order.push_back(mKeepScene.get());
    return order;
}

std::vector<SceneData*> World::SceneList::Loaded() const {
    std::vector<SceneData*> loaded;
    for (const auto& scene : mScenes) {
        if (scene->loaded) loaded.push_back(scene.get());
    }
    return loaded;
}

bool World::SceneList::SetActive(std::int32_t handle) {
    SceneData* scene = Find(handle);
    // A scene still being loaded cannot become active, nor can the one for kept objects. Choosing
    // the scene that is already active succeeds without a notification.
    if (!scene || !scene->loaded || scene->keep) return false;
    SceneData* old = mActive;
    mActive = scene;
    RaiseActiveChanged(old);
    return true;
}

void World::SceneList::RaiseActiveChanged(SceneData* old) {
    if (old == mActive) return;
    // The handle is read through old, so old must be null or point to an existing scene; Step
    // passes null for one that was erased.
    const Scene from = old && Find(old->handle) ? SceneOf(*old) : Scene();
    const Scene to = mActive ? SceneOf(*mActive) : Scene();
    SceneEvents::ActiveSceneChanged().Invoke(from, to);
}

void World::SceneList::AddSource(std::function<std::optional<std::string>(std::string_view)> source) {
    mSources.push_back(std::move(source));
}

std::optional<std::string> World::SceneList::Text(std::string_view name) const {
    // Sources are asked in the order they were added, and the first that knows the name wins.
    for (const auto& source : mSources) {
        if (auto text = source(name)) return text;
    }
    return std::nullopt;
}

void World::SceneList::Read(SceneOperation& operation, const std::string& text) {
    LoadTimeHooks::Run(LoadStage::BeforeSceneLoad);
    auto assets = std::make_shared<SceneAssets>();
    // The scene is registered only after the text was read, so a malformed description throws
    // without leaving an empty scene behind.
    operation.mStaged = SceneReader::ReadObjects(text, operation.mName, false, assets.get());
    SceneData& scene = NewScene(operation.mName, false);
    // The scene takes over the assets, which ties their release to its own end.
    scene.assets = std::move(assets);
    operation.mSceneHandle = scene.handle;
    operation.mRead = true;
    // The remaining tenth stands for the activation, which a later step carries out.
    operation.SetProgress(0.9f);
}

// Reads at once, so a missing or malformed scene raises its exception in the caller. The operation
// is queued with its reading done, and its turn in Step goes straight to the activation stage.
void World::SceneList::LoadNow(std::string_view name, LoadSceneMode mode) {
    auto text = Text(name);
    if (!text) throw Framework::ArgumentException(fmt::format("Scene \"{}\" was not found.", name));
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Key{}, SceneOperation::Kind::Load,
                                                      std::string(name), mode);
    operation->mImmediate = true;
    Read(*operation, *text);
    mOperations.push_back(std::move(operation));
}

std::shared_ptr<SceneOperation> World::SceneList::Queue(SceneOperation::Kind kind, std::string name,
                                                        LoadSceneMode mode, std::int32_t sceneHandle) {
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Key{}, kind, std::move(name), mode);
    // Names the scene to unload; for a load, Read replaces it with the handle of the new scene.
    operation->mSceneHandle = sceneHandle;
    mOperations.push_back(operation);
    return operation;
}

void World::SceneList::UnloadNow(SceneData& scene) {
    // Works on a copy, because destroying a root changes the scene's own list.
    const std::vector<SceneObject*> roots = scene.roots;
    for (SceneObject* root : roots) {
        if (mObjects.IsLive(root->InstanceId())) mObjects.DestroyNow(*root);
    }
    if (mActive == &scene) {
        const auto loaded = Loaded();
        // The scene still counts as loaded here and has to be skipped. With A, B and C loaded and
        // B active, unloading B makes A active, the first in load order.
        auto other = std::find_if(loaded.begin(), loaded.end(), [&](SceneData* s) { return s != &scene; });
        mActive = other != loaded.end() ? *other : nullptr;
    }
    SceneEvents::SceneUnloaded().Invoke(SceneOf(scene));
    // Erase frees the scene, so it comes after the last use, the notification that looks it up.
    Erase(scene);
}

bool World::SceneList::Advance(SceneOperation& op) {
    // Returns true so that a failed operation counts as done and leaves the queue instead of
    // blocking it.
    auto fail = [&](const std::string& error) {
        Console::LogError(error);
        for (SceneObject* staged : std::exchange(op.mStaged, {})) mObjects.Discard(*staged);
        // Only a load owns the scene behind its handle. For an unload the handle names a scene
        // that was there before and has to stay.
        if (SceneData* scene = op.mKind == SceneOperation::Kind::Load ? Find(op.mSceneHandle) : nullptr) Erase(*scene);
        op.Complete(error);
        return true;
    };
    if (op.mKind == SceneOperation::Kind::Unload) {
        SceneData* scene = Find(op.mSceneHandle);
        if (!scene || !scene->loaded || scene->keep) return fail(fmt::format("Scene \"{}\" is not loaded.", op.mName));
        // At least one ordinary scene stays loaded; the kept scene is not in this count.
        if (Loaded().size() == 1) return fail(fmt::format("Scene \"{}\" is the last loaded scene.", op.mName));
        UnloadNow(*scene);
        op.Complete();
        return true;
    }
    if (!op.mRead) {
        auto text = Text(op.mName);
        if (!text) return fail(fmt::format("Scene \"{}\" was not found.", op.mName));
        try {
            Read(op, *text);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        // Activation comes in a later frame.
        return false;
    }
    // Until activation is allowed, the operation waits at the front of the queue and later
    // operations wait with it.
    if (!op.mAllowActivation) return false;
    SceneData* scene = Find(op.mSceneHandle);
    if (!scene) return fail(fmt::format("Scene \"{}\" was dropped before it was activated.", op.mName));
    if (op.mMode == LoadSceneMode::Single) {
        // Objects made while the old scenes go land in the new one.
        mActive = scene;
        // The new scene is not marked loaded until after this loop, so Loaded returns just the old
        // ones.
        for (SceneData* old : Loaded()) UnloadNow(*old);
        // Set again because a callback during the unloading may have made one of the old scenes
        // active.
        mActive = scene;
    }
    scene->loaded = true;
    // An additive load leaves the active scene alone unless there is none.
    if (!mActive) mActive = scene;
    const std::vector<SceneObject*> roots = std::exchange(op.mStaged, {});
    // All roots join the scene before the first one wakes, so a callback can find objects from the
    // whole scene.
    for (SceneObject* root : roots) {
        scene->roots.push_back(root);
        ObjectTable::SetScene(*root, scene);
    }
    for (SceneObject* root : roots) {
        if (mObjects.IsLive(root->InstanceId())) mLifecycle.RefreshActivation(*root);
    }
    op.Complete();
    return true;
}

void World::SceneList::Step() {
    // Operations asked for while these run wait for the next frame.
    for (std::size_t budget = mOperations.size(); budget > 0 && !mOperations.empty(); --budget) {
        const auto operation = mOperations.front();
        SceneData* old = mActive;
        // Noted before Advance, which may free the scene that old points to; afterwards only the
        // number can be used to look it up.
        const std::int32_t oldHandle = old ? old->handle : 0;
        const bool done = Advance(*operation);
        // An unloaded old scene is gone: report it by an invalid handle.
        RaiseActiveChanged(old && Find(oldHandle) ? old : nullptr);
        if (!done) break;
        mOperations.pop_front();
    }
}

void World::SceneList::KeepAcrossSceneLoads(SceneObject& object) {
    // Templates, objects in no scene and objects already kept are left as they are, so repeated
    // calls do no harm.
    if (object.mTemplate || !object.mScene || object.mScene == mKeepScene.get()) return;
    if (object.mTransform->mParent) {
        Console::LogWarning(fmt::format("Only a root object can be kept across scene loads: \"{}\" has a parent.",
                                        object.Name()));
        return;
    }
    // An object still listed among its old scene's roots would be destroyed when that scene
    // unloads, so it is detached before it joins the kept ones.
    ObjectTable::Detach(object);
    mKeepScene->roots.push_back(&object);
    ObjectTable::SetScene(object, mKeepScene.get());
}

void World::SceneList::MakeLive(SceneObject& root, SceneData& scene) {
    scene.roots.push_back(&root);
    ObjectTable::SetScene(root, &scene);
    // Comes last, so callbacks see the object already listed in its scene.
    mLifecycle.RefreshActivation(root);
}

SceneObject* World::SceneList::FindByName(std::string_view name) const {
    for (SceneData* scene : SearchOrder()) {
        for (SceneObject* root : scene->roots) {
            if (auto* found = FindIn(*root, name)) return found;
        }
    }
    return nullptr;
}

// The result is a snapshot in search order, parents before children. Disabled components are
// included, as only the activity of their objects is tested.
std::vector<Component*> World::SceneList::ActiveComponents() const {
    std::vector<Component*> result;
    for (SceneData* scene : SearchOrder()) {
        for (SceneObject* root : scene->roots) CollectActiveComponents(*root, result);
    }
    return result;
}

void World::SceneList::DropOperations() {
    // Others may still share an operation after the queue is cleared, so its staged pointers are
    // dropped explicitly.
    for (const auto& operation : mOperations) operation->mStaged.clear();
    mOperations.clear();
    mSources.clear();
}

void World::SceneList::DestroyObjects() {
    // Both the scenes and their roots are walked through copies, because the callbacks of
    // destroyed objects may change the originals. The scenes themselves remain until Restart.
    std::vector<SceneData*> scenes;
    for (const auto& scene : mScenes) scenes.push_back(scene.get());
    if (mKeepScene) scenes.push_back(mKeepScene.get());
    for (SceneData* scene : scenes) {
        const std::vector<SceneObject*> roots = scene->roots;
        for (SceneObject* root : roots) {
            if (mObjects.IsLive(root->InstanceId())) mObjects.DestroyNow(*root);
        }
    }
}

void World::SceneList::Restart() {
    // Frees the scene data only, so the objects have to be destroyed beforehand. The active
    // pointer is set anew below, without a notification.
    mScenes.clear();
    // The kept scene is made first: on a fresh list it gets handle 1 and the empty scene 2, and a
    // restart right after that gives 3 and 4.
    NewScene("KeptObjects", true).loaded = true;
    SceneData& initial = NewScene("Untitled", false);
    initial.loaded = true;
    mActive = &initial;
}

}  // namespace Engine
