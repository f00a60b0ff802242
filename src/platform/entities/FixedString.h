#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine::Entities {

// Text stored inline, so a component holding it stays a plain value. A
// longer text is cut at the last whole UTF-8 sequence that fits.
template <std::size_t Capacity>
class FixedString {
    static_assert(Capacity > 0 && Capacity < 65536);

public:
    FixedString() = default;
    FixedString(std::string_view text) { Assign(text); }  // NOLINT: converts like a text

    void Assign(std::string_view text) {
        std::size_t n = text.size() < Capacity ? text.size() : Capacity;
        if (n < text.size()) {
            // Back up over continuation bytes to the start of the cut sequence.
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        }
        for (std::size_t i = 0; i < n; ++i) mBytes[i] = text[i];
        mLength = static_cast<std::uint16_t>(n);
    }

    std::string_view View() const { return {mBytes.data(), mLength}; }
    std::size_t Length() const { return mLength; }
    static constexpr std::size_t MaxLength() { return Capacity; }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.View() == b.View(); }

private:
    std::array<char, Capacity> mBytes{};
    std::uint16_t mLength = 0;
};

using FixedString128 = FixedString<128>;

}  // namespace Engine::Entities
