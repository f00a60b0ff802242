#pragma once

#include <array>
#include <cstdint>

namespace EngineFramework {

// The keyed XOR of in-place bundles: the byte at file position p is XORed
// with key[(p + L) mod 12], L being the bundle name's length in UTF-16 units.
// This obscures bundles; it protects nothing (the key ships with the client).
// Their integrity comes from the manifest's hashes.
//
// The key is a setting the application installs once at start (Configure);
// every operation raises InvalidOperationException before that.
class InPlaceStreamDecryptionHelper {
public:
    static constexpr std::int64_t kKeyLength = 12;

    InPlaceStreamDecryptionHelper() = delete;

    // Main thread, before any bundle is read.
    static void Configure(const std::array<std::uint8_t, kKeyLength>& key) noexcept;
    static bool IsConfigured() noexcept;

    // The key byte of `index`; 0 for a negative index.
    static std::uint8_t GetKeyByIndex(std::int64_t index);

    // buffer[i] ^= GetKeyByIndex(startIndex + i) for i in [0, count); a
    // non-positive count does nothing. Allocates nothing; any thread.
    static void PostProcessRead(std::uint8_t* buffer, std::int64_t startIndex, std::int64_t count);
};

}  // namespace EngineFramework
