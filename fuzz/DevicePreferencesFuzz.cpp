/*
 * Parses arbitrary text as preferences, serializes the entries and parses them again, requiring
 * the same keys and values in the same order.
 */
#include "framework/base/Exceptions.h"
#include "platform/engine/services/storage/PreferencesFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool SameBits(const Engine::PreferenceValue& a, const Engine::PreferenceValue& b) {
    if (a.index() != b.index()) return false;
    // Floats compare by bytes because a NaN is unequal to itself and 0.0 equals -0.0.
    if (const auto* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

}  // namespace

// Any bytes either fail as a FormatException or give entries that survive a
// write and a read unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::PreferencesFile::Entries entries;
    try {
        entries = Engine::PreferencesFile::Parse(text);
    } catch (const Framework::FormatException&) {
        return 0;
    }
    // This parse is outside the try, so a FormatException on the serialized text ends the run as a
    // failure.
    const auto again = Engine::PreferencesFile::Parse(Engine::PreferencesFile::Serialize(entries));
    if (again.size() != entries.size()) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (again[i].first != entries[i].first || !SameBits(again[i].second, entries[i].second)) std::abort();
    return 0;
}
