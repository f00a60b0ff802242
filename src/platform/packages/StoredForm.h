#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Packages {

// How the encrypted bundles of a package sit on disk. One form per package,
// read by its one decryption service.
enum class StoredForm : std::uint8_t {
    Plain,    // as built
    Xor,      // every byte XOR one key byte
    Offset,   // 32 leading bytes, then the plain bundle
    InPlace,  // byte at position p XOR key[(p + L) mod 12], L = bundle name length in UTF-16 units
};

inline constexpr std::size_t kStoredFormOffset = 32;
inline constexpr std::size_t kInPlaceKeyLength = 12;

std::string_view StoredFormName(StoredForm form) noexcept;  // "plain", "xor", "offset", "in-place"
std::optional<StoredForm> StoredFormFromName(std::string_view name) noexcept;

// The keys of the stored forms. They come from a key file, never from code:
//   {"xor": "5a", "inPlace": "0123456789abcdef01234567"}  (hexadecimal)
struct StoredFormKeys {
    std::optional<std::uint8_t> xorKey;
    std::optional<std::array<std::uint8_t, kInPlaceKeyLength>> inPlaceKey;
};

// Raises Framework::FormatException naming the file and the member.
StoredFormKeys ReadKeyFile(const std::filesystem::path& file);
StoredFormKeys ParseKeys(std::string_view text, std::string_view place);

// The stored bytes of a plain bundle. Raises Framework::FormatException
// when the form's key is missing.
std::vector<std::uint8_t> EncodeStoredForm(StoredForm form, const StoredFormKeys& keys, std::string_view bundleName,
                                           std::span<const std::uint8_t> plain);

// The in-place form's transform of `count` bytes read at file position
// `position` (its own inverse).
void XorInPlace(std::span<std::uint8_t> bytes, std::uint64_t position, std::size_t nameUnits,
                const std::array<std::uint8_t, kInPlaceKeyLength>& key) noexcept;

}  // namespace Packages
