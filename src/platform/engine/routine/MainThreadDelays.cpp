/*
 * Keeps pending completions in an unsorted list and puts in order only the ones that fall due.
 */
#include "platform/engine/routine/MainThreadDelays.h"

#include "platform/engine/services/Console.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Engine {

Framework::Completion<> MainThreadDelays::Add(std::int64_t deadlineNs) {
    Framework::Completion<> completion;
    mEntries.push_back({deadlineNs, mNextOrder++, completion});
    return completion;
}

void MainThreadDelays::Fire(std::int64_t nowNs) {
    std::vector<Entry> due;
    // Entries still waiting move to the front. With deadlines 5, 20 and 10 at nowNs 10, 20 stays
    // and 5 and 10 are taken, since an equal deadline counts as due.
    const auto split = std::stable_partition(mEntries.begin(), mEntries.end(),
                                             [nowNs](const Entry& e) { return e.deadlineNs > nowNs; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(mEntries.end()));
    // The due entries leave the list before any continuation runs, because one may call Add and
    // reallocate mEntries.
    mEntries.erase(split, mEntries.end());
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.deadlineNs != b.deadlineNs ? a.deadlineNs < b.deadlineNs : a.order < b.order;
    });
    for (auto& entry : due) {
        try {
            entry.completion.TrySetResult();
        } catch (const std::exception& e) {
            Console::LogError(std::string("A delayed action failed: ") + e.what());
        }
    }
}

void MainThreadDelays::Clear() { mEntries.clear(); }

}  // namespace Engine
