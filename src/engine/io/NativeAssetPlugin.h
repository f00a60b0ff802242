#pragma once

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

// One function of the plug-in, looked up by name on its first call and kept;
// a failed lookup is tried again by the next call.
template <typename Fn>
class NativeAssetFunction {
public:
    explicit NativeAssetFunction(const char* name) : mName(name) {}

    Fn* Get() {
        std::call_once(mOnce, [this] { mAddress = reinterpret_cast<Fn*>(NativeAssetPlugin::Resolve(mName)); });
        return mAddress;
    }

private:
    const char* mName;
    std::once_flag mOnce;
    Fn* mAddress = nullptr;
};

}  // namespace Framework
