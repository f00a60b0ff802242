#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace Framework {

// The native reader of the package's files, "libApkNativeIO.so", opened by
// absolute path on first use (by default beside the program) and kept; a
// failed open is retried by the next call.
class NativeAssetPlugin {
public:
    // Must be absolute; takes effect only before the library is open.
    static void SetPath(std::string path);
    static std::string Path();

    // The address of `name`: DllNotFoundException when the library cannot be
    // opened, EntryPointNotFoundException when it lacks the name.
    static void* Resolve(const char* name);
};

// One function of the plug-in, looked up by name on its first call and kept.
template <typename Fn>
class NativeAssetFunction {
public:
    explicit constexpr NativeAssetFunction(const char* name) : mName(name) {}

    Fn* Get() {
        if (Fn* fn = mAddress.load(std::memory_order_acquire)) return fn;
        std::lock_guard lock(mMutex);
        if (Fn* fn = mAddress.load(std::memory_order_relaxed)) return fn;
        Fn* fn = reinterpret_cast<Fn*>(NativeAssetPlugin::Resolve(mName));
        mAddress.store(fn, std::memory_order_release);
        return fn;
    }

private:
    const char* mName;
    std::mutex mMutex;
    std::atomic<Fn*> mAddress{nullptr};
};

}  // namespace Framework
