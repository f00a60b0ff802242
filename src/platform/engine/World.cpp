/*
 * Owns the engine's state and sets the order in which its parts act. Most methods hand over to one
 * part: activation, object storage, scenes or copying. RunFrame drives them all through one frame,
 * and Reset tears them down and starts afresh. The constructor calls Reset too, so the thread that
 * first calls Get is the main thread until another one resets.
 */
#include "platform/engine/World.h"

#include "platform/engine/object/Lifecycle.h"
#include "platform/engine/object/ObjectTable.h"
#include "platform/engine/scene/Instantiator.h"
#include "platform/engine/scene/SceneList.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/display/GUI.h"
#include "platform/engine/services/Input.h"
#include "platform/engine/services/display/RenderStep.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"

#include <fmt/format.h>

namespace Engine {

World& World::Get() {
    static World world;
    return world;
}

// Each part takes references to those built before it. Members are initialised in the order the
// header declares them, whatever the order here, so the header must keep mRoutines, mLifecycle,
// mObjects, mScenes and mInstantiator in that sequence.
World::World()
    : mLifecycle(std::make_unique<Lifecycle>(mRoutines)),
      mObjects(std::make_unique<ObjectTable>(*mLifecycle, mRoutines)),
      mScenes(std::make_unique<SceneList>(*mObjects, *mLifecycle)),
      mInstantiator(std::make_unique<Instantiator>(*mObjects, *mLifecycle, *mScenes)) {
    // Runs last because Reset calls into all four parts. Nothing reached from it may call Get
    // during construction, since re-entering the initialisation of a local static is undefined
    // behaviour.
    Reset();
}

// Defined here, where the nested classes are complete, because unique_ptr cannot delete an
// incomplete type.
World::~World() = default;

// ---- objects ---------------------------------------------------------------

SceneObject& World::NewObject(std::string name, bool isTemplate, SceneData* scene) {
    return mObjects->NewObject(std::move(name), isTemplate, scene);
}

void World::AttachComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    mObjects->AttachComponent(owner, std::move(component));
}

EngineObject* World::FindLive(std::int32_t id) const { return mObjects->FindLive(id); }

bool World::IsLive(std::int32_t id) const { return mObjects->IsLive(id); }

std::size_t World::LiveObjectCount() const { return mObjects->LiveCount(); }

// ---- activation ------------------------------------------------------------

void World::Call(Behaviour& behaviour, void (Behaviour::*callback)()) { Lifecycle::Call(behaviour, callback); }

void World::RaiseApplicationPause(bool paused) {
    for (Component* component : ActiveComponents()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        // The list is chosen by active objects, so it also holds disabled behaviours and
        // components that are no behaviours. Testing right before the call also skips a behaviour
        // that an earlier callback disabled.
        if (behaviour == nullptr || !behaviour->IsActiveAndEnabled()) continue;
        try {
            behaviour->OnApplicationPause(paused);
        } catch (...) {
            // One failing callback is logged and the remaining behaviours are still told.
            Console::LogCurrentException();
        }
    }
}

void World::SetActive(SceneObject& object, bool active) { mLifecycle->SetActive(object, active); }

void World::SetEnabled(Behaviour& behaviour, bool enabled) { mLifecycle->SetEnabled(behaviour, enabled); }

void World::RefreshActivation(SceneObject& root) { mLifecycle->RefreshActivation(root); }

void World::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
    mObjects->SetParent(child, parent, worldPositionStays);
}

std::vector<SceneObject*>* World::RootsOf(const SceneObject& object) {
    if (object.mTransform->Parent() != nullptr || object.mScene == nullptr) return nullptr;
    // Points at the scene's own list, so edits through it change the scene, and it must not be
    // kept longer than the scene.
    return &object.mScene->roots;
}

void World::KeepAcrossSceneLoads(SceneObject& object) { mScenes->KeepAcrossSceneLoads(object); }

void World::MakeLive(SceneObject& root, SceneData& scene) { mScenes->MakeLive(root, scene); }

// ---- copies ----------------------------------------------------------------

SceneObject& World::CopyHierarchy(const SceneObject& original) { return mInstantiator->CopyHierarchy(original); }

void World::Link(SceneObject& staged, Transform* parent) { mInstantiator->Link(staged, parent); }

void World::AttachStaged(SceneObject& child, SceneObject& parent) { mObjects->AttachStaged(child, parent); }

std::shared_ptr<InstantiateOperation> World::StartInstantiation(const SceneObject& original, int count,
                                                                Transform* parent) {
    return mInstantiator->Start(original, count, parent);
}

// ---- destruction -----------------------------------------------------------

void World::RequestDestroy(EngineObject& object) { mObjects->RequestDestroy(object); }

void World::DestroyNow(SceneObject& object) { mObjects->DestroyNow(object); }

void World::Discard(SceneObject& root) { mObjects->Discard(root); }

// ---- scenes and search -----------------------------------------------------

SceneData* World::FindScene(std::int32_t handle) const { return mScenes->Find(handle); }

// An active scene must exist when this is called, as the pointer is dereferenced directly.
SceneData& World::ActiveScene() { return *mScenes->Active(); }

std::vector<SceneData*> World::SearchOrder() const { return mScenes->SearchOrder(); }

std::vector<SceneData*> World::LoadedScenes() const { return mScenes->Loaded(); }

bool World::SetActiveScene(std::int32_t handle) { return mScenes->SetActive(handle); }

void World::AddSceneSource(std::function<std::optional<std::string>(std::string_view)> source) {
    mScenes->AddSource(std::move(source));
}

void World::LoadSceneNow(std::string_view name, LoadSceneMode mode) { mScenes->LoadNow(name, mode); }

std::shared_ptr<SceneOperation> World::QueueSceneOperation(SceneOperation::Kind kind, std::string name,
                                                           LoadSceneMode mode, std::int32_t sceneHandle) {
    return mScenes->Queue(kind, std::move(name), mode, sceneHandle);
}

SceneObject* World::FindByName(std::string_view name) const { return mScenes->FindByName(name); }

std::vector<Component*> World::ActiveComponents() const { return mScenes->ActiveComponents(); }

// ---- the frame -------------------------------------------------------------

void World::Post(std::function<void()> action) { mQueue.Post(std::move(action)); }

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
        // A component without a registered type is treated like one without the method: it is
        // passed over, and the others can still take the message.
        const Framework::TextMethod* method = type ? type->FindTextMethod(methodName) : nullptr;
        if (!method) continue;
        // Set before the call, so a method that throws still counts as a receiver: its exception
        // is logged, but no missing-receiver warning follows.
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

void World::RunFrame() {
    if (!IsMainThread()) throw Framework::InvalidOperationException("RunFrame must run on the main thread.");
    if (mInFrame) throw Framework::InvalidOperationException("RunFrame cannot run inside a frame.");
    mInFrame = true;
    // Clears the flag on every way out, exceptions included. Otherwise one frame that threw would
    // make every later RunFrame and Reset throw as well.
    struct FrameGuard {
        bool& flag;
        ~FrameGuard() { flag = false; }
    } guard{mInFrame};

    mTime.BeginFrame();
    Input::BeginFrame();
    mQueue.Drain();
    // The clock is read again after the drain, so time spent in posted actions counts. A delay of
    // 0 started by one of them is already due here.
    mDelays.Fire(Framework::Clock::Current().MonotonicNanoseconds());
    mLifecycle->RunStarts();
    // The loop below can run no step or several: with a step of 0.02 s and 0.05 s gathered,
    // FixedUpdate runs twice and 0.01 s is left for the next frame.
    mTime.AccumulateFixedTime();
    while (mTime.TakeFixedStep()) mLifecycle->ForEachEligible(&Behaviour::FixedUpdate);
    mLifecycle->ForEachEligible(&Behaviour::Update);
    mInstantiator->Step();
    mRoutines.Resume(RoutineWait::NextFrame);
    mLifecycle->ForEachEligible(&Behaviour::LateUpdate);
    // Follows LateUpdate, so that changes made by this frame's updates and routines are in place
    // first.
    RenderStep::Run();
    GUI::BeginFrame();
    mLifecycle->ForEachEligible(&Behaviour::OnGUI);
    mLifecycle->ForEachEligible(&Behaviour::OnEndOfFrame);
    mRoutines.Resume(RoutineWait::EndOfFrame);
    // Destroys wait until here so that an object given up in Update still exists while the later
    // callbacks of the frame run.
    mObjects->RunDestroys();
    mLifecycle->Compact();
    // Queued scene operations come last, so they do not change the scenes in the middle of the
    // callbacks above.
    mScenes->Step();
}

void World::Reset() {
    // Freeing everything during a frame would pull objects from under the loops and callbacks
    // still using them.
    if (mInFrame) throw Framework::InvalidOperationException("Reset cannot run inside a frame.");
    // Set before any object is destroyed, so that destroy callbacks already see the calling thread
    // as the main thread.
    mMainThread = std::this_thread::get_id();
    // Operations held by callers must not reach the copies freed below.
    mInstantiator->DropStaged();
    mScenes->DropOperations();
    mScenes->DestroyObjects();
    // Templates, and whatever the destroy callbacks made.
    mObjects->Clear();
    // Routines, posted actions and delays are cleared only after the objects, because destroy
    // callbacks may still add some, and those must not carry over into the fresh state.
    mRoutines.Clear();
    mInstantiator->Clear();
    mLifecycle->Clear();
    mScenes->Restart();
    mQueue.Clear();
    mDelays.Clear();
    // Restarted after the teardown, so the time spent destroying objects is not counted as time
    // since start-up.
    mTime.Restart();
    GUI::Reset();
    Input::Reset();
}

}  // namespace Engine
