/*
 * Opens bundle files and XORs each byte read with a process-wide one-byte key. Configure stores
 * the key in an atomic; both constructors check for it before the file is opened and then copy it
 * into the stream, so a later Configure leaves open streams unchanged.
 */
#include "engine/asset/BundleStream.h"

#include "framework/base/Exceptions.h"

#include <atomic>

namespace EngineFramework {
namespace {

std::atomic<std::uint16_t> gKey{0};  // the key in the low byte, bit 8 set once configured

// The path, once the key is known to be there: no file opens without it.
const std::filesystem::path& Keyed(const std::filesystem::path& path) {
    // Called only for its exception. As an argument of the base initializer it runs before
    // FileStream's constructor, while mKey is initialized after it.
    static_cast<void>(BundleStream::KEY());
    return path;
}

}  // namespace

// Bit 8 lets a key of 0 count as configured: Configure(0x5A) stores 0x15A, and the cast in KEY
// drops the flag.
void BundleStream::Configure(std::uint8_t key) noexcept { gKey.store(0x100 | key, std::memory_order_release); }

bool BundleStream::IsConfigured() noexcept { return (gKey.load(std::memory_order_acquire) & 0x100) != 0; }

std::uint8_t BundleStream::KEY() {
    const std::uint16_t value = gKey.load(std::memory_order_acquire);
    if ((value & 0x100) == 0) throw Framework::InvalidOperationException("The bundle stream key is not configured.");
    return static_cast<std::uint8_t>(value);
}

BundleStream::BundleStream(const std::filesystem::path& path, Framework::IO::FileMode mode)
    : FileStream(Keyed(path), mode), mKey(KEY()) {}

BundleStream::BundleStream(const std::filesystem::path& path, Framework::IO::FileMode mode,
                           Framework::IO::FileAccess access, Framework::IO::FileShare share)
    : FileStream(Keyed(path), mode, access, share), mKey(KEY()) {}

std::int32_t BundleStream::Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) {
    const std::int32_t read = FileStream::Read(buffer, offset, count);
    for (std::int32_t i = 0; i < read; ++i) buffer[static_cast<std::size_t>(offset + i)] ^= mKey;
    return read;
}

}  // namespace EngineFramework
