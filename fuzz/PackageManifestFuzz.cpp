// The manifest, version and hash files of a package come from a content
// server; the built-in list ships with the application. Each reader must
// refuse what it cannot take, and what it takes must write back the same.
#include "platform/packages/Manifest.h"

#include "framework/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto manifest = Packages::ParseManifest(text, "fuzz.manifest");
        if (Packages::ParseManifest(Packages::WriteManifest(manifest), "again") != manifest) std::abort();
    } catch (const Framework::FormatException&) {
    }
    try {
        Packages::ParseVersionFile(text, "fuzz.version");
    } catch (const Framework::FormatException&) {
    }
    try {
        Packages::ParseHashFile(text, "fuzz.hash");
    } catch (const Framework::FormatException&) {
    }
    try {
        Packages::ParseBuiltinList(text, "fuzz.asset");
    } catch (const Framework::FormatException&) {
    }
    return 0;
}
