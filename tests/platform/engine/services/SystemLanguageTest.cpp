/*
 * Checks two lookups: from a language's number to its name, and from a locale name such as
 * "en_US.UTF-8" to a language. Neither fails on unknown input; both answer with Unknown instead.
 */
#include "platform/engine/services/app/SystemLanguage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Engine {
namespace {

TEST(SystemLanguageTest, NamesAndNumbersFollowTheDeviceLanguageList) {
    struct Case {
        int number;
        std::string_view name;
    };
    // Spot checks along the list. The numbers are fixed values, so inserting a language in the
    // middle would shift the later ones and fail here.
    for (const Case c : {Case{0, "Afrikaans"}, Case{6, "Chinese"}, Case{10, "English"}, Case{12, "Faroese"},
                         Case{26, "Norwegian"}, Case{31, "SerboCroatian"}, Case{39, "Vietnamese"},
                         Case{40, "ChineseSimplified"}, Case{41, "ChineseTraditional"}, Case{42, "Hindi"},
                         Case{43, "Unknown"}}) {
        EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(c.number)), c.name);
    }

    std::set<std::string_view> names;
    // The set drops duplicates, so 44 entries mean that each number from 0 to 43 has a name of its
    // own, Unknown at 43 included.
    for (int i = 0; i < kSystemLanguageCount; ++i) names.insert(SystemLanguageName(static_cast<SystemLanguage>(i)));
    EXPECT_EQ(names.size(), 44u);

    // -1 and 44 lie just outside the list on either side and must not be used as an index into it.
    EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(-1)), "Unknown");
    EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(44)), "Unknown");
}

TEST(SystemLanguageTest, ReadsTheLanguageOfALocaleName) {
    struct Case {
        std::string_view locale;
        SystemLanguage language;
    };
    using L = SystemLanguage;
    // Encoding and modifier, after the dot and the @, do not matter. For Chinese the part after
    // the language decides: CN and SG give simplified, TW, HK and Hant traditional, and a bare
    // "zh" plain Chinese. A hyphen separates as well as an underscore, and "C" and "POSIX" count
    // as English.
    for (const Case c : {
             Case{"en_US.UTF-8", L::English},
             Case{"C", L::English},
             Case{"C.UTF-8", L::English},
             Case{"POSIX", L::English},
             Case{"de_DE.UTF-8@euro", L::German},
             Case{"pt_BR", L::Portuguese},
             Case{"nb_NO.UTF-8", L::Norwegian},
             Case{"sr_RS@latin", L::SerboCroatian},
             Case{"iw_IL", L::Hebrew},
             Case{"zh", L::Chinese},
             Case{"zh_CN.UTF-8", L::ChineseSimplified},
             Case{"zh_SG", L::ChineseSimplified},
             Case{"zh_TW.UTF-8", L::ChineseTraditional},
             Case{"zh_HK", L::ChineseTraditional},
             Case{"zh-Hant", L::ChineseTraditional},
             Case{"hi_IN", L::Hindi},
             Case{"tlh_KL", L::Unknown},
             Case{"", L::Unknown},
         }) {
        SCOPED_TRACE(std::string(c.locale));
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language);
    }
}

}  // namespace
}  // namespace Engine
