// Bundles come from a content server or the application's files: opening one
// and reading every entry must never crash or allocate past the caps.
#include "platform/packages/Bundle.h"

#include "framework/base/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Packages::BundleReader reader(
            std::make_shared<Packages::MemorySource>(std::span<const std::uint8_t>(data, size), "fuzz.bundle"));
        for (const auto& entry : reader.Entries()) {
            try {
                reader.Read(entry);
            } catch (const Framework::FormatException&) {
                // One damaged entry: the others are still read.
            }
        }
    } catch (const Framework::FormatException&) {
        // A malformed bundle is refused: the expected outcome.
    }
    return 0;
}
