#pragma once

#include <cstdint>
#include <string_view>

namespace EngineSdkConverter::SDK {

// Crosses the bridge as the member's name, never as its number.
enum class ServerLanguage : std::int32_t {
    zh_CN = 0,
    zh_TW = 1,
    en_US = 2,
    ja_JP = 3,
    ko_KR = 4,
    vi_VN = 5,
    tl_PH = 6,
    ar = 7,
    nl_NL = 8,
    fr_FR = 9,
    de_DE = 10,
    it_IT = 11,
    pt_PT = 12,
    es_ES = 13,
    bn_BD = 14,
    hr_HR = 15,
    cs_CZ = 16,
    da_DK = 17,
    el_GR = 18,
    hi_IN = 19,
    hu_HU = 20,
    in_ID = 21,
    ms_MY = 22,
    fa_IR = 23,
    pl_PL = 24,
    ro_RO = 25,
    ru_RU = 26,
    sr_RS = 27,
    sv_SE = 28,
    th_TH = 29,
    tr_TR = 30,
    fi_FI = 31,
    af_ZA = 32,
    km_KH = 33,
};

// The member's name ("en_US"), empty for a value that is none of them.
std::string_view EnumName(ServerLanguage language) noexcept;

}  // namespace EngineSdkConverter::SDK
