#pragma once

#include "framework/base/Completion.h"
#include "platform/engine/object/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// The engine's frame loop and the services around it. Everything runs on the
// main thread (the thread that last called Reset) unless said otherwise.
namespace Engine {

class EngineObject;

// Runs one frame, in this order: the clock is read; the main-thread queue
// (posted actions and messages) is drained; Start runs for components
// enabled before this frame; fixed updates (0..n on the fixed step);
// updates; routines; late updates; end-of-frame callbacks and routines;
// deferred destructions; pending scene operations. Raises
// InvalidOperationException off the main thread or when called from inside
// a frame.
void RunFrame();

// Destroys every object at once (with their disable and destroy callbacks),
// empties the queues, restarts frame time from the current clock and makes
// the calling thread the main thread. Instance ids keep counting.
void Reset();

bool IsMainThread();
std::thread::id MainThreadId();

// Queues an action for the start of the next frame, in posting order; any
// thread. An exception from the action is reported to the console.
void PostToMainThread(std::function<void()> action);

// Completes on the main thread, in the first frame that begins at least
// `milliseconds` of the process clock's monotonic time from now (after the
// posted actions); main thread only. A negative delay counts as 0.
Framework::Completion<> Delay(std::int64_t milliseconds);

// Runs `continuation` on the main thread once `milliseconds` have passed, as
// Delay does, except that 0 runs it inside this call and a negative delay
// never runs it. Main thread only.
void AfterDelay(std::int64_t milliseconds, std::function<void()> continuation);

// Sends `text` to the method `methodName` of the object named `objectName`;
// any thread. Delivered on the main thread with the posted actions, in
// order, to every component of that object whose registered type has a text
// method of that name. A message for no such object or method is logged as a
// warning.
void SendMessage(std::string objectName, std::string methodName, std::string text);

// Asks for an object to be destroyed at the end of the frame: a scene object
// with its children, or one component. None is ignored; raises
// InvalidOperationException for a transform.
void Destroy(EngineObject* object);

// For each id, whether it names a live object (scene object or component,
// templates included). Raises ArgumentOutOfRangeException when `valid` is
// shorter than `ids`.
void InstanceIdsToValid(std::span<const std::int32_t> ids, std::span<bool> valid);

// The live object (scene object or component) of that id, or none.
EngineObject* FindObjectFromInstanceId(std::int32_t id);

// Scene objects and components alive now, templates included; tests check
// that components give back what they made.
std::size_t LiveObjectCount();

// The components of objects active in the hierarchy, in search order.
std::vector<Component*> ActiveComponents();

template <class T>
T* FindComponent() {
    for (Component* component : ActiveComponents()) {
        if (auto* typed = dynamic_cast<T*>(component)) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindComponents() {
    std::vector<T*> result;
    for (Component* component : ActiveComponents()) {
        if (auto* typed = dynamic_cast<T*>(component)) result.push_back(typed);
    }
    return result;
}

}  // namespace Engine
