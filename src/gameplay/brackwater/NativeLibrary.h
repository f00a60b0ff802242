#pragma once

// Loading of libbrackwater.so and lazy resolution of its entry points.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace BrackwaterPlugins {

// The one handle on the native library. It is opened by absolute path only
// (never a bare name the loader would search for), on the first call that
// needs it; a failed open is retried by the next call.
class NativeLibrary {
public:
    static NativeLibrary& Instance();

    // Where the library is loaded from; by default "libbrackwater.so" in the
    // executable's folder. Must be absolute; once the library is open only
    // its own path is taken, so Path() always names the library in use.
    void SetPath(std::string path);
    std::string Path() const;

    // The address of `name`; DllNotFoundException when the library cannot
    // be opened, EntryPointNotFoundException when it lacks the name.
    void* Resolve(const char* name);

    bool IsOpen() const;

    // How many names were looked up in the library so far.
    uint64_t Lookups() const { return mLookups.load(std::memory_order_relaxed); }

private:
    NativeLibrary();
    void* Open();

    mutable std::mutex mMutex;
    std::string mPath;
    void* mHandle = nullptr;
    std::atomic<uint64_t> mLookups{0};
};

// One entry point, resolved on its first call and kept.
template <typename Fn>
class EntryPoint {
public:
    explicit EntryPoint(const char* name) : mName(name) {}

    Fn* Get() {
        if (Fn* fn = mAddress.load(std::memory_order_acquire)) return fn;
        std::lock_guard lock(mMutex);
        if (Fn* fn = mAddress.load(std::memory_order_relaxed)) return fn;
        Fn* fn = reinterpret_cast<Fn*>(NativeLibrary::Instance().Resolve(mName));
        mAddress.store(fn, std::memory_order_release);
        return fn;
    }

private:
    const char* mName;
    std::mutex mMutex;
    std::atomic<Fn*> mAddress{nullptr};
};

// A NUL-terminated copy of a string argument; a null view stays null.
// Refuses text with an embedded NUL, which the native side would cut short.
class NativeString {
public:
    explicit NativeString(std::string_view text);
    const char* CStr() const { return mNull ? nullptr : mText.c_str(); }

private:
    std::string mText;
    bool mNull;
};

}  // namespace BrackwaterPlugins
