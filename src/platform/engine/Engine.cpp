/*
 * Offers the World's services as free functions. Most forward straight to the single World, while
 * SendMessage goes through its queue and is delivered when a frame drains it. AfterDelay is built
 * on Delay, whose completions are fired by RunFrame.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/World.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"

#include <algorithm>

namespace Engine {

void RunFrame() { World::Get().RunFrame(); }

void Reset() { World::Get().Reset(); }

bool IsMainThread() { return World::Get().IsMainThread(); }

std::thread::id MainThreadId() { return World::Get().MainThread(); }

void PostToMainThread(std::function<void()> action) { World::Get().Post(std::move(action)); }

Framework::Completion<> Delay(std::int64_t milliseconds) {
    World& world = World::Get();
    if (!world.IsMainThread()) throw Framework::InvalidOperationException("Delay must start on the main thread.");
    const std::int64_t now = Framework::Clock::Current().MonotonicNanoseconds();
    // The due time is absolute: 250 ms gives now + 250,000,000 ns, and a negative delay is clamped
    // to now.
    return world.Delays().Add(now + std::max<std::int64_t>(milliseconds, 0) * 1'000'000);
}

void AfterDelay(std::int64_t milliseconds, std::function<void()> continuation) {
    // These cases return before Delay and its thread check, so they never throw.
    if (milliseconds < 0 || !continuation) return;
    if (milliseconds == 0) {
        continuation();
        return;
    }
    Delay(milliseconds).OnCompleted([continuation = std::move(continuation)](const Framework::Completion<>&) {
        continuation();
    });
}

void SendMessage(std::string objectName, std::string methodName, std::string text) {
    // The closure owns the strings because delivery happens after this call returns. The receiver
    // is looked up by name only then, so an object created in between can still get the message.
    World::Get().Post([objectName = std::move(objectName), methodName = std::move(methodName),
                       text = std::move(text)] { World::Get().Deliver(objectName, methodName, text); });
}

void Destroy(EngineObject* object) {
    if (object) World::Get().RequestDestroy(*object);
}

void InstanceIdsToValid(std::span<const std::int32_t> ids, std::span<bool> valid) {
    // Checked before the loop, so nothing is written when it throws; extra entries in a longer
    // `valid` are left as they were.
    if (valid.size() < ids.size()) throw Framework::ArgumentOutOfRangeException("valid");
    const World& world = World::Get();
    for (std::size_t i = 0; i < ids.size(); ++i) valid[i] = world.IsLive(ids[i]);
}

EngineObject* FindObjectFromInstanceId(std::int32_t id) { return World::Get().FindLive(id); }

std::size_t LiveObjectCount() { return World::Get().LiveObjectCount(); }

std::vector<Component*> ActiveComponents() { return World::Get().ActiveComponents(); }

}  // namespace Engine
