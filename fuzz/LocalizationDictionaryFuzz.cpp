#include "framework/base/Exceptions.h"
#include "media/engine/DefaultLocalizationHelper.h"

#include <cstdint>
#include <cstdlib>
#include <span>

// Arbitrary bytes as a dictionary file: a map or a refusal, never a crash, a
// leak or a buffer larger than the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using EngineFramework::DefaultLocalizationHelper;
    DefaultLocalizationHelper::TempReadBuffer buffer;
    DefaultLocalizationHelper::Dictionary result;
    try {
        DefaultLocalizationHelper::RawLoadConfig(std::as_bytes(std::span(data, size)), result, buffer);
    } catch (const Framework::Exception&) {
    }
    if (buffer.buffer.Length() > size) std::abort();
    for (const auto& [key, value] : result) {
        // U+FFFD takes three bytes for each bad byte at most.
        if (key.size() > 3 * size || value.size() > 3 * size) std::abort();
    }
    buffer.Dispose();
    return 0;
}
