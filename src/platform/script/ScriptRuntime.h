#pragma once

#include "framework/base/Type.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Every script module exports `extern "C" void CorvelRegisterScriptModule(
// Framework::Assembly*)`; the runtime calls it once, right after loading,
// with the module's own code module to register its types into.
using CorvelScriptModuleRegister = void (*)(Framework::Assembly* assembly);

namespace Engine {

// Loads script modules (shared objects) from images in memory. An image is
// only loaded when its SHA-256 equals the digest that the installed digest
// source gives for its name: downloaded code never runs unchecked. Loaded
// modules stay for the process. Main thread only.
class ScriptRuntime {
public:
    static constexpr std::string_view RegisterSymbol = "CorvelRegisterScriptModule";

    // The expected lower-case hexadecimal SHA-256 of the image of that
    // name, or none when the name is unknown.
    using DigestSource = std::function<std::optional<std::string>(std::string_view imageName)>;

    static void SetDigestSource(DigestSource source);
    static bool HasDigestSource();

    // Records a supplementary-metadata image; nothing in it runs. Always 0.
    static int LoadMetadata(std::span<const std::uint8_t> bytes, bool superset);
    static std::size_t MetadataCount();

    // Verifies, loads and registers the module, returning its code module;
    // an image already loaded (same digest) is not loaded again. Raises
    // InvalidOperationException naming the image when it has no matching
    // digest, and FrameworkException when it cannot be loaded or has no
    // registration function.
    static const Framework::Assembly& LoadModule(std::string_view imageName, std::span<const std::uint8_t> bytes);
    // Shared objects actually opened so far.
    static std::size_t OpenedModuleCount();

    static std::string Sha256Hex(std::span<const std::uint8_t> bytes);

    // Forgets the digest source and the recorded metadata; loaded modules
    // stay, as their types are registered for good.
    static void ResetForTesting();
};

}  // namespace Engine
