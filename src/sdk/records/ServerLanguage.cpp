/*
 * Maps a language's number to its name by position in a table.
 */
#include "sdk/records/ServerLanguage.h"

#include <array>

namespace EngineSdkConverter::SDK {

namespace {

// By value, from 0.
constexpr std::array<std::string_view, 34> kNames = {
    "zh_CN", "zh_TW", "en_US", "ja_JP", "ko_KR", "vi_VN", "tl_PH", "ar",    "nl_NL", "fr_FR", "de_DE", "it_IT",
    "pt_PT", "es_ES", "bn_BD", "hr_HR", "cs_CZ", "da_DK", "el_GR", "hi_IN", "hu_HU", "in_ID", "ms_MY", "fa_IR",
    "pl_PL", "ro_RO", "ru_RU", "sr_RS", "sv_SE", "th_TH", "tr_TR", "fi_FI", "af_ZA", "km_KH"};

}  // namespace

std::string_view EnumName(ServerLanguage language) noexcept {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and 34 is past
    // the last index, so both give an empty name, while 2 gives "en_US".
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(language));
    return index < kNames.size() ? kNames[index] : std::string_view();
}

}  // namespace EngineSdkConverter::SDK
