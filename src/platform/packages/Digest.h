#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Packages {

// CRC-32 as zlib computes it.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) noexcept;
// Lower-case hexadecimal SHA-256.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

bool IsSha256Hex(std::string_view text) noexcept;

}  // namespace Packages
