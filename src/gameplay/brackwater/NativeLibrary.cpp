/*
 * Opens one shared library on first need and looks up its entry points by name. One mutex guards
 * both path and handle, so the path cannot change between the open and the lookup. A path set
 * before the first Resolve replaces the default one.
 */
#include "gameplay/brackwater/NativeLibrary.h"

#include "framework/base/Exceptions.h"

#include <dlfcn.h>

#include <filesystem>

namespace BrackwaterPlugins {

NativeLibrary& NativeLibrary::Instance() {
    static NativeLibrary library;
    return library;
}

NativeLibrary::NativeLibrary() {
    // If the link cannot be read the path stays empty, and Open throws until SetPath supplies one.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) mPath = (exe.parent_path() / "libbrackwater.so").string();
}

void NativeLibrary::SetPath(std::string path) {
    if (!std::filesystem::path(path).is_absolute())
        throw Framework::FrameworkException("The native library path must be absolute: " + path);
    std::lock_guard lock(mMutex);
    // The comparison is textual: once open, the same path is accepted again, but another spelling
    // of it is refused.
    if (mHandle != nullptr && path != mPath) {
        throw Framework::FrameworkException("The native library is already open from " + mPath +
                                            "; it cannot be loaded from " + path);
    }
    mPath = std::move(path);
}

std::string NativeLibrary::Path() const {
    std::lock_guard lock(mMutex);
    return mPath;
}

bool NativeLibrary::IsOpen() const {
    std::lock_guard lock(mMutex);
    return mHandle != nullptr;
}

// The caller must already hold mMutex, as Resolve does; locking it again here would deadlock.
void* NativeLibrary::Open() {
    if (mHandle) return mHandle;
    if (mPath.empty()) throw Framework::DllNotFoundException("Unable to load DLL 'brackwater': no path is known.");
    // RTLD_NOW binds undefined symbols now, so an unresolved one fails the open instead of a later
    // call.
    mHandle = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
        const char* why = dlerror();
        throw Framework::DllNotFoundException("Unable to load DLL 'brackwater': " + std::string(why ? why : mPath));
    }
    return mHandle;
}

void* NativeLibrary::Resolve(const char* name) {
    std::lock_guard lock(mMutex);
    void* handle = Open();
    mLookups.fetch_add(1, std::memory_order_relaxed);
    // Discards any earlier error, so the text read after a null result belongs to this dlsym.
    dlerror();
    void* address = dlsym(handle, name);
    if (!address) {
        const char* why = dlerror();
        throw Framework::EntryPointNotFoundException("Unable to find an entry point named '" + std::string(name) +
                                                     "' in DLL 'brackwater': " + (why ? why : "null address"));
    }
    return address;
}

// Null is told from empty by the data pointer, since mText is empty in both cases.
NativeString::NativeString(std::string_view text) : mText(text), mNull(text.data() == nullptr) {
    if (mText.find('\0') != std::string::npos)
        throw Framework::FrameworkException("A string passed to the native library holds a NUL character.");
}

}  // namespace BrackwaterPlugins
