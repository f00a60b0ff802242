#pragma once

#include "platform/packages/AssetKind.h"
#include "platform/packages/ByteSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Packages {

// The container of a bundle file, little-endian throughout:
//   header  "CVPK", u16 version (1), u16 flags (0), u32 entry count, u32 index size
//   index   per entry: u16 name length, name, u8 kind, u8 compression,
//           u64 offset, u64 stored size, u64 size, u32 CRC-32 of the inflated bytes
//   payloads, in index order; offsets count from the start of the bundle.
inline constexpr std::uint16_t kBundleVersion = 1;
inline constexpr std::size_t kBundleHeaderSize = 16;
inline constexpr std::uint32_t kMaxBundleEntries = 65536;
inline constexpr std::uint64_t kMaxEntrySize = 256ull << 20;  // stored and inflated

enum class Compression : std::uint8_t { Stored = 0, Deflate = 1 };

struct BundleEntry {
    std::string name;
    AssetKind kind = AssetKind::Bytes;
    Compression compression = Compression::Stored;
    std::uint64_t offset = 0;
    std::uint64_t storedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// Builds the bytes of one bundle. The same entries in the same order give
// the same bytes.
class BundleWriter {
public:
    // Raw DEFLATE when that is smaller, else stored. Raises
    // Framework::FormatException for an invalid or repeated name.
    void Add(std::string name, AssetKind kind, std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> Finish() const;

private:
    struct Pending {
        BundleEntry entry;
        std::vector<std::uint8_t> stored;
    };
    std::vector<Pending> mEntries;
};

// Reads a bundle from a source; the index is checked whole when opening, each
// entry's inflated size and CRC-32 when it is read. Every fault raises
// Framework::FormatException naming the source and the place. Reads may run
// on several threads at once.
class BundleReader {
public:
    explicit BundleReader(std::shared_ptr<const ByteSource> source);

    const std::vector<BundleEntry>& Entries() const noexcept { return mEntries; }
    // nullptr when absent.
    const BundleEntry* Find(std::string_view name) const noexcept;
    std::vector<std::uint8_t> Read(const BundleEntry& entry) const;
    // Raises Framework::FormatException when there is no such entry.
    std::vector<std::uint8_t> Read(std::string_view name) const;
    const std::string& SourceName() const noexcept { return mSource->Name(); }

private:
    std::shared_ptr<const ByteSource> mSource;
    std::vector<BundleEntry> mEntries;  // sorted by name
};

// Raw DEFLATE (no zlib header) in and out; Inflate refuses anything that does
// not inflate to exactly `size` bytes.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> stored, std::uint64_t size, std::string_view place);

}  // namespace Packages
