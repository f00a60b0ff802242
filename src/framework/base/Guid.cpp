/*
 * Formats 16 random bytes as GUID text after forcing the version and variant bits.
 */
#include "framework/base/Guid.h"

#include "framework/base/Random.h"

#include <array>

namespace Framework {

std::string NewGuid() {
    std::array<unsigned char, 16> bytes{};
    FillRandomBytes(bytes);
    // Only the high four bits are replaced: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    text.reserve(36);
    constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace Framework
