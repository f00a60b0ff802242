#include "chat/common/codec/PBUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A game's user record, with the kinds of members games use.
struct Record {
    std::int32_t level = 0;
    std::int64_t power = 0;
    std::string title;
    std::optional<std::vector<std::string>> tags;
    bool vip = false;
    static constexpr auto JsonMembers() {
        using Lumenbay::Chat::Common::Codec::Member;
        return std::tuple{Member("level", &Record::level), Member("power", &Record::power),
                          Member("title", &Record::title), Member("tags", &Record::tags), Member("vip", &Record::vip)};
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// Arbitrary bytes as a profile's userExtra: a record or none, never a
// throw; a record that reads writes back to text that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Lumenbay::Chat::Common::Codec::PBUtil;
    const std::string_view extra(reinterpret_cast<const char*>(data), size);
    const auto record = PBUtil::CvtExtraToGameUser<Record>(extra);
    if (!record) return 0;
    const auto written = PBUtil::CvtGameUserToExtra(*record);
    if (!written) std::abort();
    const auto again = PBUtil::CvtExtraToGameUser<Record>(*written);
    if (!again || PBUtil::CvtGameUserToExtra(*again) != written) std::abort();
    return 0;
}
