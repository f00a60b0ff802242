/*
 * Drives each routine as a stack of steps, with the root at the bottom and the innermost awaited
 * step on top. Start runs a routine up to its first frame wait, and Resume later picks up those
 * parked at the given point. Both go through Advance, which polls the top step and records where
 * the routine parks next. Stopping marks an entry finished; the entry itself leaves the list in a
 * later Resume or in Clear.
 */
#include "platform/engine/routine/RoutineRunner.h"

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/routine/WaitForEndOfFrame.h"

#include <algorithm>

namespace Engine {

bool RoutineHandle::IsRunning() const {
    auto entry = mEntry.lock();
    return entry && !entry->finished;
}

RoutineHandle RoutineRunner::Start(Behaviour& owner, std::unique_ptr<Framework::IRoutine> routine) {
    if (!routine) return {};
    auto entry = std::make_shared<RoutineEntry>();
    entry->owner = &owner;
    entry->root = std::move(routine);
    mEntries.push_back(entry);
    RoutineHandle handle(entry);
    Advance(*entry);
    return handle;
}

void RoutineRunner::Finish(RoutineEntry& entry) {
    entry.finished = true;
    // A routine cannot be freed while its own step is on the stack.
    if (entry.running) return;
    // The stack holds plain pointers, some to objects that root owns, so it is emptied before root
    // is freed.
    entry.stack.clear();
    entry.root.reset();
}

void RoutineRunner::Advance(RoutineEntry& entry) {
    entry.running = true;
    while (!entry.finished) {
        Framework::IRoutine* top = entry.stack.empty() ? entry.root.get() : entry.stack.back();
        bool more = false;
        try {
            more = top->MoveNext();
        } catch (...) {
            Console::LogCurrentException();
            entry.finished = true;
            break;
        }
        // The step may have stopped its own routine; Finish then only set the flag, and the call
        // after the loop does the freeing.
        if (entry.finished) break;
        if (!more) {
            if (entry.stack.empty()) {
                entry.finished = true;
                break;
            }
            // The awaited step is done: its waiter goes on in this frame.
            entry.stack.pop_back();
            continue;
        }
        Framework::IRoutine* current = top->Current();
        if (!current) {
            entry.wait = RoutineWait::NextFrame;
            break;
        }
        if (dynamic_cast<WaitForEndOfFrame*>(current)) {
            entry.wait = RoutineWait::EndOfFrame;
            break;
        }
        // The pushed step is polled at once, so a wait that is already over costs no frame: it is
        // popped and its waiter resumes.
        entry.stack.push_back(current);
    }
    entry.running = false;
    if (entry.finished) Finish(entry);
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
    if (auto entry = handle.mEntry.lock()) Finish(*entry);
}

void RoutineRunner::StopOwnedBy(const Behaviour& owner) {
    for (const auto& entry : mEntries) {
        if (entry->owner == &owner && !entry->finished) Finish(*entry);
    }
}

void RoutineRunner::StopOnObject(const SceneObject& object) {
    for (const auto& entry : mEntries) {
        if (!entry->finished && &entry->owner->GetSceneObject() == &object) Finish(*entry);
    }
}

void RoutineRunner::Resume(RoutineWait point) {
    // Copied out first, since a step may call Start and grow mEntries during the walk.
    for (const auto& entry : mEntries) {
        if (!entry->finished && entry->wait == point) mDue.push_back(entry);
    }
    for (const auto& entry : mDue) {
        // A routine that ran earlier in this pass may have stopped this one.
        if (entry->finished || entry->wait != point) continue;
        entry->wait = RoutineWait::None;
        Advance(*entry);
    }
    mDue.clear();
    std::erase_if(mEntries, [](const auto& entry) { return entry->finished; });
}

void RoutineRunner::Clear() {
    for (const auto& entry : mEntries) Finish(*entry);
    mEntries.clear();
}

}  // namespace Engine
