/*
 * Loads shared objects from bytes in memory. LoadModule compares the image's SHA-256 with the one
 * the installed source expects, copies the bytes into a sealed memory file, opens that file with
 * dlopen and calls its registration function on a new assembly. Loaded assemblies are remembered
 * by digest in the shared state, so repeated loads return the same one. A digest source must be
 * installed before the first load.
 */
#include "platform/script/ScriptRuntime.h"

#include "framework/base/Exceptions.h"

#include <openssl/evp.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

namespace {

struct State {
    ScriptRuntime::DigestSource source;
    std::size_t metadata = 0;
    std::size_t opened = 0;
    std::map<std::string, const Framework::Assembly*, std::less<>> loadedByDigest;
};

State& Runtime() {
    static State state;
    return state;
}

// Closes its descriptor on every way out, exceptions included. Copying is disabled because two
// owners would close the same number twice. A negative value is allowed and is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const noexcept { return mFd; }

private:
    int mFd;
};

// Call it directly after the failed system call, since the reason in the message is taken from
// errno.
[[noreturn]] void FailSystem(std::string_view imageName, std::string_view what) {
    throw Framework::FrameworkException("Script module " + std::string(imageName) + ": " + std::string(what) +
                                        " failed: " + std::strerror(errno));
}

// The image as a sealed in-memory file: what dlopen maps is exactly what
// was verified, and nothing can change it afterwards.
int SealedImage(std::string_view imageName, std::span<const std::uint8_t> bytes) {
    const std::string name = "corvel-module-" + std::string(imageName);
    // Without MFD_ALLOW_SEALING the later request to add seals would be refused.
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) FailSystem(imageName, "memfd_create");
    FileDescriptor guard(fd);
    std::size_t written = 0;
    // write may accept only part of the data, so the loop continues from what has been written; a
    // call interrupted by a signal is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailSystem(imageName, "write");
        }
        written += static_cast<std::size_t>(n);
    }
    // This has to follow the writing, as the write seal blocks further writes. F_SEAL_SEAL then
    // fixes the set of seals itself.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        FailSystem(imageName, "sealing");
    }
    // The guard closes the original descriptor on return, so the caller gets a duplicate of its
    // own to close. A failed dup comes back as -1, which LoadModule checks.
    return ::dup(fd);
}

}  // namespace

void ScriptRuntime::SetDigestSource(DigestSource source) { Runtime().source = std::move(source); }
bool ScriptRuntime::HasDigestSource() { return static_cast<bool>(Runtime().source); }

int ScriptRuntime::LoadMetadata(std::span<const std::uint8_t> bytes, bool superset) {
    (void)bytes;
    (void)superset;
    // Only the count is kept; the bytes are not stored.
    ++Runtime().metadata;
    return 0;
}

std::size_t ScriptRuntime::MetadataCount() { return Runtime().metadata; }
std::size_t ScriptRuntime::OpenedModuleCount() { return Runtime().opened; }

std::string ScriptRuntime::Sha256Hex(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw Framework::FrameworkException("SHA-256 failed.");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    // Two characters per byte: the 32 bytes of a SHA-256 become 64 characters.
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first, so the byte 0x3f becomes "3f". Letters must stay lower-case,
        // because LoadModule compares digests as plain text.
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0xF]);
    }
    return text;
}

const Framework::Assembly& ScriptRuntime::LoadModule(std::string_view imageName, std::span<const std::uint8_t> bytes) {
    State& state = Runtime();
    const std::string name(imageName);
    if (!state.source) {
        throw Framework::InvalidOperationException("Script module " + name + " refused: no digest source.");
    }
    // The source is asked on every call, before the lookup of loaded modules, so even an image
    // already loaded is refused once its name no longer yields this digest.
    const std::optional<std::string> expected = state.source(imageName);
    const std::string actual = Sha256Hex(bytes);
    if (!expected || *expected != actual) {
        throw Framework::InvalidOperationException("Script module " + name +
                                                   " refused: its SHA-256 does not match the verified manifest.");
    }
    // The key is the content, not the name: the same bytes under a second name return the assembly
    // created under the first.
    if (auto it = state.loadedByDigest.find(actual); it != state.loadedByDigest.end()) return *it->second;

    // Must stay open until dlopen has returned, since the path below leads through this
    // descriptor. Closing it afterwards leaves the mapped module in place.
    FileDescriptor image(SealedImage(imageName, bytes));
    if (image.Get() < 0) FailSystem(imageName, "dup");
    const std::string path = "/proc/self/fd/" + std::to_string(image.Get());
    // Never closed: the registered types point into the module's code.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Read once into a variable, because dlerror clears the message as it returns it.
        const char* error = ::dlerror();
        throw Framework::FrameworkException("Script module " + name + " cannot be loaded: " + (error ? error : "?"));
    }
    ++state.opened;
    auto* registerTypes =
        reinterpret_cast<CorvelScriptModuleRegister>(::dlsym(module, std::string(RegisterSymbol).c_str()));
    if (registerTypes == nullptr) {
        throw Framework::FrameworkException("Script module " + name + " has no " + std::string(RegisterSymbol) + ".");
    }
    // Created only after the registration function is found, so a module without one leaves no
    // empty assembly in the registry.
    Framework::Assembly& assembly = Framework::TypeRegistry::Instance().CreateAssembly(name);
    registerTypes(&assembly);
    state.loadedByDigest.emplace(actual, &assembly);
    return assembly;
}

// The opened count stays too, so tests should compare it with an earlier reading rather than with
// zero.
void ScriptRuntime::ResetForTesting() {
    State& state = Runtime();
    state.source = nullptr;
    state.metadata = 0;
}

}  // namespace Engine
