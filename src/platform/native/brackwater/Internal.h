#pragma once

// Shared pieces of the library's inside: the debug channel, handle tables
// and the guard that keeps C++ exceptions from crossing the C interface.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Brackwater {

// Sends a line to the debug string callback, when one is set.
void Report(const char* what, const char* detail = "", const char* s3 = "", const char* s4 = "");

// The data folder for table files; empty when none is set.
std::string DataFolder();

// Runs `body`; an exception is reported and `fallback` returned instead.
template <typename Fallback, typename Body>
auto Guarded(const char* entry, Fallback fallback, Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        Report(entry, e.what());
    } catch (...) {
        Report(entry, "unknown failure");
    }
    return fallback;
}

template <typename Body>
void GuardedVoid(const char* entry, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        Report(entry, e.what());
    } catch (...) {
        Report(entry, "unknown failure");
    }
}

// Objects behind uint64 handles. A handle is (generation << 32) | (slot + 1),
// so 0 is never valid and a released slot's old handle never matches again.
// Lookups hand out shared ownership: a search running while its map is
// deleted keeps the map alive until it ends.
template <typename T>
class HandleTable {
public:
    uint64_t Add(std::shared_ptr<T> object) {
        std::lock_guard lock(mMutex);
        std::size_t slot = 0;
        if (!mFree.empty()) {
            slot = mFree.back();
            mFree.pop_back();
        } else {
            slot = mSlots.size();
            mSlots.emplace_back();
        }
        Slot& s = mSlots[slot];
        s.object = std::move(object);
        return (uint64_t{s.generation} << 32) | (slot + 1);
    }

    std::shared_ptr<T> Get(uint64_t handle) const {
        std::lock_guard lock(mMutex);
        const Slot* s = Find(handle);
        return s ? s->object : nullptr;
    }

    // The object, or null (reported as `entry`) for an unknown handle.
    std::shared_ptr<T> Get(uint64_t handle, const char* entry) const {
        auto object = Get(handle);
        if (!object) Report(entry, "unknown or released handle");
        return object;
    }

    bool Remove(uint64_t handle, const char* entry) {
        std::shared_ptr<T> doomed;
        {
            std::lock_guard lock(mMutex);
            Slot* s = const_cast<Slot*>(Find(handle));
            if (s) {
                doomed = std::move(s->object);
                ++s->generation;
                if (s->generation == 0) s->generation = 1;
                mFree.push_back(static_cast<std::size_t>((handle & 0xffffffffu) - 1));
            }
        }
        if (!doomed) Report(entry, "unknown or released handle");
        return doomed != nullptr;
    }

private:
    struct Slot {
        std::shared_ptr<T> object;
        uint32_t generation = 1;
    };

    const Slot* Find(uint64_t handle) const {
        const uint64_t low = handle & 0xffffffffu;
        if (low == 0 || low > mSlots.size()) return nullptr;
        const Slot& s = mSlots[low - 1];
        if (s.generation != (handle >> 32) || !s.object) return nullptr;
        return &s;
    }

    mutable std::mutex mMutex;
    std::vector<Slot> mSlots;
    std::vector<std::size_t> mFree;
};

}  // namespace Brackwater
