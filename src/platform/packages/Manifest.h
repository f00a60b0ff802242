#pragma once

#include "platform/packages/AssetKind.h"
#include "platform/packages/StoredForm.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Packages {

inline constexpr int kManifestFormat = 1;
inline constexpr std::size_t kMaxManifestSize = 16u << 20;
inline constexpr std::size_t kMaxManifestBundles = 65536;
inline constexpr std::size_t kMaxManifestAssets = 1u << 20;
inline constexpr std::size_t kMaxListLength = 4096;  // tags, dependencies, sub-assets of one record

struct BundleInfo {
    std::string name;
    std::string fileName;  // name + "_" + content hash + ".bundle"
    std::uint64_t size = 0;    // of the stored file
    std::uint32_t crc32 = 0;   // of the stored file
    std::string sha256;        // of the stored file, lower-case hexadecimal
    std::vector<std::string> tags;
    bool builtin = false;
    bool encrypted = false;    // stored in the package's form
    bool raw = false;          // one raw file, no container
    std::vector<std::string> dependencies;  // bundle names

    bool operator==(const BundleInfo&) const = default;
};

struct AssetInfo {
    std::string location;
    AssetKind kind = AssetKind::Bytes;
    std::string bundle;
    std::vector<std::string> subAssets;

    bool operator==(const AssetInfo&) const = default;
};

struct Manifest {
    std::string package;
    std::string version;
    StoredForm storedForm = StoredForm::Plain;
    std::vector<BundleInfo> bundles;
    std::vector<AssetInfo> assets;
    std::vector<std::pair<std::string, std::string>> spriteAtlases;  // sprite name -> atlas location

    bool operator==(const Manifest&) const = default;
};

// The file names of a package's three small files.
std::string VersionFileName(std::string_view package);                             // "{Package}.version"
std::string ManifestFileName(std::string_view package, std::string_view version);  // "{Package}_{version}.manifest"
std::string HashFileName(std::string_view package, std::string_view version);      // "{Package}_{version}.hash"

std::string WriteManifest(const Manifest& manifest);
// Checks every name, reference and cap; raises Framework::FormatException
// "<place>: bundles[2].fileName: ..." on the first fault.
Manifest ParseManifest(std::string_view text, std::string_view place);

// The version file holds the version; the hash file the SHA-256 of the
// manifest's bytes. Both are written without a line end; readers take one.
std::string ParseVersionFile(std::string_view text, std::string_view place);
std::string ParseHashFile(std::string_view text, std::string_view place);

// The built-in list ("BuildinFileManifest"): which files of which packages
// are built into the application, with their CRC-32 as decimal text.
struct BuiltinFile {
    std::string packageName;
    std::string fileName;
    std::string fileCrc32;

    bool operator==(const BuiltinFile&) const = default;
};
std::string WriteBuiltinList(const std::vector<BuiltinFile>& files);
std::vector<BuiltinFile> ParseBuiltinList(std::string_view text, std::string_view place);

}  // namespace Packages
