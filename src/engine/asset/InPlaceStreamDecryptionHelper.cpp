#include "engine/asset/InPlaceStreamDecryptionHelper.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace EngineFramework {
namespace {

// The key repeated over a whole number of periods, twice, so that a window
// of kSpan bytes starting at any key phase lies in one piece.
constexpr std::size_t kSpan = InPlaceStreamDecryptionHelper::kKeyLength * 16;

struct Key {
    std::array<std::uint8_t, InPlaceStreamDecryptionHelper::kKeyLength> bytes{};
    alignas(64) std::array<std::uint8_t, 2 * kSpan> pattern{};
    std::atomic<bool> configured{false};
};

Key& TheKey() {
    static Key key;
    return key;
}

// One window of the pattern over the buffer; a fixed length and no aliasing
// let the compiler XOR whole vector registers at a time.
template <std::size_t N>
void XorWindow(std::uint8_t* __restrict out, const std::uint8_t* __restrict key) noexcept {
    for (std::size_t i = 0; i < N; ++i) out[i] ^= key[i];
}

const Key& Configured() {
    const Key& key = TheKey();
    if (!key.configured.load(std::memory_order_acquire)) {
        throw Framework::InvalidOperationException("The in-place bundle key is not configured.");
    }
    return key;
}

}  // namespace

void InPlaceStreamDecryptionHelper::Configure(const std::array<std::uint8_t, kKeyLength>& key) noexcept {
    Key& k = TheKey();
    k.bytes = key;
    for (std::size_t i = 0; i < k.pattern.size(); ++i) k.pattern[i] = key[i % kKeyLength];
    k.configured.store(true, std::memory_order_release);
}

bool InPlaceStreamDecryptionHelper::IsConfigured() noexcept {
    return TheKey().configured.load(std::memory_order_acquire);
}

std::uint8_t InPlaceStreamDecryptionHelper::GetKeyByIndex(std::int64_t index) {
    const Key& key = Configured();
    const std::int64_t r = index % kKeyLength;
    if (r < 0) return 0;
    return key.bytes[static_cast<std::size_t>(r)];
}

void InPlaceStreamDecryptionHelper::PostProcessRead(std::uint8_t* buffer, std::int64_t startIndex, std::int64_t count) {
    const Key& key = Configured();
    if (count <= 0) return;
    // Below zero only the indexes of residue 0 have a key byte; a rare path.
    for (; count > 0 && startIndex < 0; ++buffer, --count, ++startIndex) {
        if (startIndex % kKeyLength == 0) *buffer ^= key.bytes[0];
    }
    const std::uint8_t* window = key.pattern.data() + static_cast<std::size_t>(startIndex % kKeyLength);
    auto remaining = static_cast<std::uint64_t>(count);
    while (remaining >= kSpan) {
        XorWindow<kSpan>(buffer, window);
        buffer += kSpan;
        remaining -= kSpan;
    }
    for (std::size_t i = 0; i < remaining; ++i) buffer[i] ^= window[i];
}

}  // namespace EngineFramework
