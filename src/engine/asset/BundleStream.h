#pragma once

#include "framework/io/FileStream.h"

#include <cstdint>

namespace EngineFramework {

// A file stream whose reads undo the one-byte stored form: every byte XOR
// KEY. This obscures bundles; it protects nothing (the key ships with the
// client). Their integrity comes from the manifest's hashes.
//
// KEY is a setting the application installs once at start (Configure);
// streams refuse to open before that (InvalidOperationException).
class BundleStream final : public Framework::IO::FileStream {
public:
    BundleStream(const std::filesystem::path& path, Framework::IO::FileMode mode);
    BundleStream(const std::filesystem::path& path, Framework::IO::FileMode mode, Framework::IO::FileAccess access,
                 Framework::IO::FileShare share);

    static void Configure(std::uint8_t key) noexcept;
    static bool IsConfigured() noexcept;
    // InvalidOperationException before Configure.
    static std::uint8_t KEY();

    // Decrypts exactly the bytes it delivered, buffer[offset .. offset + read).
    std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;

private:
    std::uint8_t mKey;
};

}  // namespace EngineFramework
