#include "framework/base/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Decoding any bytes, then re-encoding, must be a fixed point and agree with
// the length helpers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::u16string utf16 = Framework::Utf8ToUtf16(input);
    if (utf16.size() != Framework::Utf16Length(input)) std::abort();
    std::string utf8 = Framework::Utf16ToUtf8(utf16);
    if (!Framework::IsValidUtf8(utf8)) std::abort();
    if (Framework::Utf8ToUtf16(utf8) != utf16) std::abort();
    if (Framework::SanitizeUtf8(input) != utf8) std::abort();
    return 0;
}
