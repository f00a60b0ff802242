#pragma once

#include <functional>
#include <utility>

namespace Java {

// Keeps the current thread attached to the Java VM until destroyed. A thread
// that was attached already stays as it was; only an attachment made here is
// undone. Move-only; destroy it on the thread that made it.
class ThreadAttachment {
public:
    ThreadAttachment() = default;
    explicit ThreadAttachment(std::function<void()> detach) : mDetach(std::move(detach)) {}
    ThreadAttachment(ThreadAttachment&& other) noexcept : mDetach(std::exchange(other.mDetach, nullptr)) {}
    ThreadAttachment& operator=(ThreadAttachment&& other) noexcept {
        if (this != &other) {
            Release();
            mDetach = std::exchange(other.mDetach, nullptr);
        }
        return *this;
    }
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;
    ~ThreadAttachment() { Release(); }

    // True when this attachment attached the thread (and will detach it).
    bool AttachedHere() const noexcept { return static_cast<bool>(mDetach); }

private:
    void Release() {
        if (auto detach = std::exchange(mDetach, nullptr)) detach();
    }

    std::function<void()> mDetach;
};

}  // namespace Java
