/*
 * Loads the plug-in's shared library on first use and looks up its functions by name. One
 * process-wide record holds the path and the loaded handle, both used under its mutex. The path
 * starts out beside the executable, and SetPath can replace it until a load succeeds; after that
 * the handle is kept and a new path has no effect on Resolve.
 */
#include "engine/io/NativeAssetPlugin.h"

#include "framework/base/Exceptions.h"

#include <dlfcn.h>

#include <filesystem>

namespace Framework {
namespace {

constexpr const char* kLibraryName = "libApkNativeIO.so";

struct Library {
    std::mutex mutex;
    std::string path;
    void* handle = nullptr;

    Library() {
        // With an error code the lookup does not throw on failure; the path stays empty, and
        // Resolve reports that.
        std::error_code error;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) path = (exe.parent_path() / kLibraryName).string();
    }
};

Library& TheLibrary() {
    // Built on the first call, and the language makes that initialisation thread-safe.
    static Library library;
    return library;
}

}  // namespace

void NativeAssetPlugin::SetPath(std::string path) {
    if (!std::filesystem::path(path).is_absolute()) {
        throw FrameworkException("The native library path must be absolute: " + path);
    }
    auto& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    library.path = std::move(path);
}

std::string NativeAssetPlugin::Path() {
    auto& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    return library.path;
}

void* NativeAssetPlugin::Resolve(const char* name) {
    auto& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (!library.handle) {
        if (library.path.empty()) throw DllNotFoundException("Unable to load DLL 'ApkNativeIO': no path is known.");
        // RTLD_NOW makes unresolved symbols fail here instead of in a later call. After a failure
        // the handle stays null, so the next Resolve tries again with the path set by then.
        library.handle = dlopen(library.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            const char* why = dlerror();
            throw DllNotFoundException("Unable to load DLL 'ApkNativeIO': " + std::string(why ? why : library.path));
        }
    }
    // Clears any older error, so that the text read after dlsym belongs to this lookup.
    dlerror();
    void* address = dlsym(library.handle, name);
    if (!address) {
        const char* why = dlerror();
        throw EntryPointNotFoundException("Unable to find an entry point named '" + std::string(name) +
                                          "' in DLL 'ApkNativeIO': " + (why ? why : "null address"));
    }
    return address;
}

}  // namespace Framework
