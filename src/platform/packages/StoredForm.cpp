/*
 * Names the stored forms, reads their keys and turns a plain bundle into its stored bytes.
 * ParseKeys checks only that the keys present are well formed; whether the chosen form has its key
 * comes out in EncodeStoredForm, when a bundle is encoded. XorInPlace takes the buffer's file
 * position, so one routine serves both a whole bundle and a slice of it.
 */
#include "platform/packages/StoredForm.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/Digest.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Packages {
namespace {

constexpr std::size_t kMaxKeyFileSize = 4096;

[[noreturn]] void Fail(std::string_view place, const std::string& what) {
    throw Framework::FormatException(std::string(place) + ": " + what);
}

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<std::uint8_t> Hex(const nlohmann::json& value, std::size_t length, std::string_view place) {
    if (!value.is_string()) Fail(place, "expected hexadecimal text");
    const auto& text = value.get_ref<const std::string&>();
    // The exact length also keeps text[i + 1] inside the string below.
    if (text.size() != 2 * length) Fail(place, "expected " + std::to_string(length) + " bytes of hexadecimal text");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) Fail(place, "expected hexadecimal text");
        // "5a" gives 5 * 16 + 10 = 90.
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

}  // namespace

std::string_view StoredFormName(StoredForm form) noexcept {
    switch (form) {
        case StoredForm::Plain: return "plain";
        case StoredForm::Xor: return "xor";
        case StoredForm::Offset: return "offset";
        case StoredForm::InPlace: return "in-place";
    }
    return {};
}

// Searches through StoredFormName, so the two directions cannot disagree. Matching is
// case-sensitive, and a new form must be added to this list too.
std::optional<StoredForm> StoredFormFromName(std::string_view name) noexcept {
    for (auto form : {StoredForm::Plain, StoredForm::Xor, StoredForm::Offset, StoredForm::InPlace}) {
        if (StoredFormName(form) == name) return form;
    }
    return std::nullopt;
}

StoredFormKeys ParseKeys(std::string_view text, std::string_view place) {
    if (text.size() > kMaxKeyFileSize) Fail(place, "too large for a key file");
    const auto json = nlohmann::json::parse(text, nullptr, false);
    // Malformed text yields a discarded value, which is no object either, so one test covers both
    // faults.
    if (!json.is_object()) Fail(place, "expected a JSON object");
    StoredFormKeys keys;
    for (const auto& [name, value] : json.items()) {
        const std::string at = std::string(place) + ": " + name;
        if (name == "xor") {
            const auto bytes = Hex(value, 1, at);
            // A zero key would store the bundle in the clear.
            if (bytes[0] == 0) Fail(at, "a zero key leaves the bytes as they are");
            keys.xorKey = bytes[0];
        } else if (name == "inPlace") {
            const auto bytes = Hex(value, kInPlaceKeyLength, at);
            std::array<std::uint8_t, kInPlaceKeyLength> key{};
            std::copy(bytes.begin(), bytes.end(), key.begin());
            keys.inPlaceKey = key;
        } else {
            // Refusing unknown members keeps a misspelt key name from passing as an absent key.
            Fail(at, "unknown key");
        }
    }
    return keys;
}

StoredFormKeys ReadKeyFile(const std::filesystem::path& file) {
    const auto bytes = ReadFileBytes(file);
    return ParseKeys(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.string());
}

void XorInPlace(std::span<std::uint8_t> bytes, std::uint64_t position, std::size_t nameUnits,
                const std::array<std::uint8_t, kInPlaceKeyLength>& key) noexcept {
    // The key index follows the file position, so slices can be transformed in any order. With
    // position 30 and 5 name units it starts at 35 mod 12 = 11, and the next byte wraps to key[0].
    std::size_t k = static_cast<std::size_t>((position + nameUnits) % kInPlaceKeyLength);
    for (auto& b : bytes) {
        b ^= key[k];
        if (++k == kInPlaceKeyLength) k = 0;
    }
}

std::vector<std::uint8_t> EncodeStoredForm(StoredForm form, const StoredFormKeys& keys, std::string_view bundleName,
                                           std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out;
    switch (form) {
        case StoredForm::Plain:
            out.assign(plain.begin(), plain.end());
            break;
        case StoredForm::Xor:
            if (!keys.xorKey) Fail(bundleName, "the xor stored form needs the key \"xor\"");
            out.assign(plain.begin(), plain.end());
            for (auto& b : out) b ^= *keys.xorKey;
            break;
        case StoredForm::Offset: {
            // Any 32 bytes will do; the plain bundle's digest keeps builds reproducible.
            const std::string digest = Sha256Hex(plain);
            // The digest is 64 characters of text; its first 32 become the leading bytes, so the
            // result is 32 bytes longer than `plain`.
            out.assign(digest.begin(), digest.begin() + kStoredFormOffset);
            out.insert(out.end(), plain.begin(), plain.end());
            break;
        }
        case StoredForm::InPlace:
            if (!keys.inPlaceKey) Fail(bundleName, "the in-place stored form needs the key \"inPlace\"");
            out.assign(plain.begin(), plain.end());
            // The name's length sets where the key starts, so a reader needs the same length: with
            // "ui", byte 0 meets key[2] and byte 10 meets key[0].
            XorInPlace(out, 0, Framework::Utf16Length(bundleName), *keys.inPlaceKey);
            break;
    }
    return out;
}

}  // namespace Packages
