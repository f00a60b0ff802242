// The remote chat configuration and the translation answer come from
// servers; the universal type reads what the game's texts hold.
#include "chat/common/codec/JsonHelper.h"
#include "chat/common/localize/MessageTranslate.h"
#include "chat/setting/ChatRemoteConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using Lumenbay::Chat::Common::Codec::JsonHelper;

// A read either succeeds whole or throws and leaves the target untouched;
// what it read writes and reads back to the same text.
template <class T>
void Check(std::string_view text) {
    T target{};
    const std::string before = JsonHelper::ToJson(target);
    try {
        target = JsonHelper::FromJson<T>(text);
    } catch (const Framework::FormatException&) {
        if (JsonHelper::ToJson(target) != before) std::abort();
        return;
    }
    const std::string written = JsonHelper::ToJson(target);
    if (JsonHelper::ToJson(JsonHelper::FromJson<T>(written)) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check<Lumenbay::Chat::Setting::ChatRemoteConfig>(text);
    Check<Lumenbay::Chat::Common::Localize::RespData>(text);
    Check<JsonHelper::Json>(text);
    return 0;
}
