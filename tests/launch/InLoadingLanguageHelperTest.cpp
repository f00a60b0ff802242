// The in-loading texts from built-in resource folders of the test's own,
// and the English table the client ships.
#include "launch/LaunchFixture.h"

#include "media/localization/ILocalizationManager.h"

namespace {

using Corvel::InLoadingLanguageHelper;
using Framework::Localization::ILocalizationManager;
using Framework::Localization::Language;

// Works on two small tables written into a temporary folder, so the expected texts do not depend
// on what the client ships.
class InLoadingLanguageHelperTest : public LaunchTesting::LaunchFixture {
protected:
    void SetUp() override {
        // The base set-up must come first: it points the resource root at the client's folder,
        // which would undo the SetRoot below.
        LaunchFixture::SetUp();
        folder.Write("resources/Config/English.json",
                     R"({"Languages": [{"Key": "str_init_res", "Value": "Loading"}, {"Key": "twice", "Value": "first"},
                                       {"Key": "twice", "Value": "second"}]})");
        folder.Write("resources/Config/German.json", R"({"Languages": [{"Key": "str_init_res", "Value": "Laden"}]})");
        Engine::BuiltinResources::SetRoot(folder / "resources");
        languages = Framework::FrameworkManager::CreateManager<ILocalizationManager>();
    }

    ILocalizationManager* languages = nullptr;
};

// German has its own table. French has none in the folder, so it must fall back to the English
// text rather than to the key.
TEST_F(InLoadingLanguageHelperTest, TheCurrentLanguagesTableElseEnglish) {
    struct Case { Language language; const char* text; };
    for (const Case c : {Case{Language::German, "Laden"}, Case{Language::French, "Loading"},
                         Case{Language::English, "Loading"}}) {
        languages->SetCurrentLanguage(c.language);
        // The table is loaded again after each language change, so the read below reflects the
        // language just set.
        InLoadingLanguageHelper::Reload();
        EXPECT_EQ(InLoadingLanguageHelper::Ins()->GetString("str_init_res"), c.text);
    }
    std::string value;
    EXPECT_FALSE(InLoadingLanguageHelper::Ins()->TryGetString("absent", value));
    // On a miss the key itself is written to the output, although the return value is false.
    EXPECT_EQ(value, "absent");
}

TEST_F(InLoadingLanguageHelperTest, TheFirstOfTwoEqualKeysWins) {
    InLoadingLanguageHelper::Reload();
    std::string value;
    EXPECT_TRUE(InLoadingLanguageHelper::Ins()->TryGetString("twice", value));
    EXPECT_EQ(value, "first");
}

// After Reload, repeated calls to Ins return the same holder. After Clear nothing is stored, and a
// call to Ins does not store what it loads, so two calls give two different holders that both
// work.
TEST_F(InLoadingLanguageHelperTest, AfterClearEachReadLoadsAFreshHolder) {
    InLoadingLanguageHelper::Reload();
    const auto stored = InLoadingLanguageHelper::Ins();
    EXPECT_EQ(InLoadingLanguageHelper::Ins(), stored);
    InLoadingLanguageHelper::Clear();
    const auto first = InLoadingLanguageHelper::Ins();
    const auto second = InLoadingLanguageHelper::Ins();
    EXPECT_NE(first, second);
    EXPECT_NE(first, stored);
    std::string value;
    EXPECT_TRUE(second->TryGetString("str_init_res", value));
    EXPECT_EQ(value, "Loading");
}

TEST_F(InLoadingLanguageHelperTest, WithoutAnyTableEveryKeyIsItsOwnText) {
    Engine::BuiltinResources::SetRoot(folder / "nothing");
    InLoadingLanguageHelper::Reload();
    // The second Reload repeats the failure on purpose: the missing table may be logged as an
    // error once at most, not once per load.
    InLoadingLanguageHelper::Reload();
    EXPECT_EQ(InLoadingLanguageHelper::Ins()->GetString("str_init_res"), "str_init_res");
    int errors = 0;
    // The comparison yields 0 or 1, so the sum counts the error entries.
    for (const auto& entry : recording.Sink().Entries()) errors += entry.level == Framework::LogLevel::Error;
    EXPECT_LE(errors, 1);
}

TEST_F(InLoadingLanguageHelperTest, AnAbsentListIsAnEmptyTable) {
    folder.Write("resources/Config/English.json", R"({"Other": 1})");
    InLoadingLanguageHelper::Reload();
    // The file is valid JSON but has no "Languages" member, so the list is absent rather than
    // empty, and lookups must cope with that.
    EXPECT_FALSE(InLoadingLanguageHelper::Ins()->Table().Languages.has_value());
    EXPECT_EQ(InLoadingLanguageHelper::Ins()->GetString("str_init_res"), "str_init_res");
}

TEST_F(InLoadingLanguageHelperTest, TheShippedEnglishTableHoldsTheScreensKeys) {
    Engine::BuiltinResources::SetRoot(CORVEL_CLIENT_RESOURCES);
    InLoadingLanguageHelper::Reload();
    for (const char* key : {"str_init_res", "str_check_done", "str_start_game"}) {
        std::string value;
        EXPECT_TRUE(InLoadingLanguageHelper::Ins()->TryGetString(key, value)) << key;
        // A missing key would give itself as its text, so this comparison also catches an entry
        // that merely repeats its key.
        EXPECT_NE(value, key);
    }
}

}  // namespace
