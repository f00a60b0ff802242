// Private channel ids and mentions come from other users' messages.
#include "chat/utils/CUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Lumenbay::Chat::Utils::CUtil;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto partner = CUtil::ConvertChannelIdToUid(7, 12, text)) {
        // Only a private id that names user 12 has a partner.
        if (!text.starts_with("P7_")) std::abort();
    }
    for (const auto& name : CUtil::ExtractUserNames(text)) {
        if (name.size() < 2 || name[0] != '@' || text.find(name) == std::string_view::npos) std::abort();
    }
    return 0;
}
