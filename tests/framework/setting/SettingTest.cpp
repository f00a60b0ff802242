/*
 * Checks how a named group of settings turns typed values into text, puts them under "Group.key"
 * in an ISettingHelper and reads them back. The fixture joins a Setting called "Audio" to an
 * in-memory helper, so a test can write through the group and look at the raw store, or plant raw
 * text and read it through the group. The helper's call log shows when the group answers without
 * asking its store. Objects take a further step through the process-wide JSON helper, which has to
 * be installed first and is cleared after each test.
 */
#include "framework/setting/Setting.h"

#include "framework/FrameworkTypes.h"
#include "framework/base/Exceptions.h"
#include "framework/utility/Json.h"
#include "support/ScopedLocale.h"
#include "support/TestJsonHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Setting::SettingTest {

using ::testing::ElementsAre;
using Framework::Testing::MessageOf;
using Framework::Testing::ScopedLocale;
using ::testing::IsEmpty;

// A store in memory that logs every call it gets. Values stored as none are
// kept apart from empty texts.
class MemoryHelper : public ISettingHelper {
public:
    const Dictionary<std::string, std::string>* AllSettings() const override {
        calls.push_back("all");
        // Null stands for a store that can not list its keys, which is a different answer from an
        // empty dictionary.
        return listable ? &store : nullptr;
    }
    bool HasSetting(std::string_view key) const override {
        calls.push_back("has " + std::string(key));
        return store.ContainsKey(std::string(key));
    }
    std::string GetSetting(std::string_view key) const override {
        calls.push_back("get " + std::string(key));
        return store.At(std::string(key));
    }
    void AddSetting(std::string_view key, std::string_view value) override {
        calls.push_back("add " + std::string(key));
        // A default string_view has a null data pointer while "" has a real one. Both end up as an
        // empty text in the store, so this list is the only trace of the difference.
        if (value.data() == nullptr) noneKeys.push_back(std::string(key));
        store.Set(std::string(key), std::string(value));
    }
    bool RemoveSetting(std::string_view key) override {
        calls.push_back("remove " + std::string(key));
        return store.Remove(std::string(key));
    }
    void RemoveAllSettings() override {
        calls.push_back("remove all");
        store.Clear();
    }
    bool Load() override {
        calls.push_back("load");
        return true;
    }
    bool Save() override {
        calls.push_back("save");
        return true;
    }

    Dictionary<std::string, std::string> store;
    std::vector<std::string> noneKeys;
    // Mutable because the const reads are logged too.
    mutable std::vector<std::string> calls;
    bool listable = true;
};

struct AudioPrefs {
    int music = 0;
    std::string device;
    friend bool operator==(const AudioPrefs&, const AudioPrefs&) = default;
};

class SettingTest : public ::testing::Test {
protected:
    // Runs before every test, so both registrations are repeated within one process and have to
    // stand being made again under the same name.
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterType<AudioPrefs>("Framework.Setting.SettingTest.AudioPrefs")
            .SetConverter({[](const std::any& value) {
                               const auto& prefs = std::any_cast<const AudioPrefs&>(value);
                               return nlohmann::json{{"music", prefs.music}, {"device", prefs.device}};
                           },
                           [](const nlohmann::json& json) -> std::any {
                               return AudioPrefs{json.at("music").get<int>(), json.at("device").get<std::string>()};
                           }});
    }
    // The JSON helper is global state. One left installed would break the object test, which
    // starts by expecting that there is none.
    void TearDown() override { Utility::Json::SetJsonHelper(nullptr); }

    std::shared_ptr<MemoryHelper> helper = std::make_shared<MemoryHelper>();
    // Must stay below helper: members are initialised in the order they are declared, and this one
    // takes the pointer.
    Setting audio{"Audio", helper};
};

// What each typed write stores, and what the matching read gives back.
struct EncodingCase {
    const char* label;
    std::function<void(Setting&)> write;
    const char* stored;
    std::function<void(const Setting&)> checkRead;
};

// Every read passes a default that differs from the value expected, such as -1 for numbers or
// false for a stored true, so falling back to the default can not pass for a good read. The float
// texts also pin where the notation changes: 0.0001 is written out but 1e-5 becomes "1E-05", and
// 16777216 is written out but 1e20 becomes "1E+20". Floats are compared exactly, so the text has
// to be precise enough to restore the same value.
std::vector<EncodingCase> EncodingCases() {
    auto readsFloat = [](float expected) {
        return [expected](const Setting& s) { EXPECT_EQ(s.GetFloat("k", -1), expected); };
    };
    auto readsInt = [](int expected) {
        return [expected](const Setting& s) { EXPECT_EQ(s.GetInt("k", -1), expected); };
    };
    return {
        {"true", [](Setting& s) { s.SetBool("k", true); }, "true",
         [](const Setting& s) { EXPECT_TRUE(s.GetBool("k", false)); }},
        {"false", [](Setting& s) { s.SetBool("k", false); }, "false",
         [](const Setting& s) { EXPECT_FALSE(s.GetBool("k", true)); }},
        {"int", [](Setting& s) { s.SetInt("k", -42); }, "-42", readsInt(-42)},
        {"int max", [](Setting& s) { s.SetInt("k", std::numeric_limits<int>::max()); }, "2147483647",
         readsInt(std::numeric_limits<int>::max())},
        {"int min", [](Setting& s) { s.SetInt("k", std::numeric_limits<int>::min()); }, "-2147483648",
         readsInt(std::numeric_limits<int>::min())},
        {"half", [](Setting& s) { s.SetFloat("k", 0.5f); }, "0.5", readsFloat(0.5f)},
        {"negative", [](Setting& s) { s.SetFloat("k", -1234.25f); }, "-1234.25", readsFloat(-1234.25f)},
        {"small", [](Setting& s) { s.SetFloat("k", 0.0001f); }, "0.0001", readsFloat(0.0001f)},
        {"tiny", [](Setting& s) { s.SetFloat("k", 1e-5f); }, "1E-05", readsFloat(1e-5f)},
        {"large", [](Setting& s) { s.SetFloat("k", 16777216.0f); }, "16777216", readsFloat(16777216.0f)},
        {"huge", [](Setting& s) { s.SetFloat("k", 1e20f); }, "1E+20", readsFloat(1e20f)},
        {"float max", [](Setting& s) { s.SetFloat("k", std::numeric_limits<float>::max()); }, "3.4028235E+38",
         readsFloat(std::numeric_limits<float>::max())},
        {"shortest", [](Setting& s) { s.SetFloat("k", 0.1f); }, "0.1", readsFloat(0.1f)},
        {"infinity", [](Setting& s) { s.SetFloat("k", -std::numeric_limits<float>::infinity()); }, "-Infinity",
         readsFloat(-std::numeric_limits<float>::infinity())},
        {"string", [](Setting& s) { s.SetString("k", "fünf, 5.0"); }, "fünf, 5.0",
         [](const Setting& s) { EXPECT_EQ(s.GetString("k", "x"), "fünf, 5.0"); }},
    };
}

// All cases write the same key, each replacing the text of the one before. The full key is spelled
// out here, so the setting passed in must be named "Audio" and use this helper.
void CheckEncodings(Setting& setting, MemoryHelper& helper) {
    for (const EncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.label);
        c.write(setting);
        EXPECT_EQ(helper.store.At("Audio.k"), c.stored);
        c.checkRead(setting);
    }
}

TEST_F(SettingTest, ValuesAreStoredAsInvariantText) { CheckEncodings(audio, *helper); }

TEST_F(SettingTest, ValuesAreStoredAsInvariantTextUnderADecimalCommaLocale) {
    ScopedLocale german("de_DE.UTF-8");
    // A missing locale fails the test instead of letting it pass without having tried a decimal
    // comma.
    ASSERT_TRUE(german.Active()) << "the locale de_DE.UTF-8 is missing; scripts/install-deps.sh generates it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Shows that C formatting really prints a comma now. Without this the encodings could match
    // simply because the locale had no effect.
    ASSERT_STREQ(probe, "0,5") << "the locale is in effect";
    CheckEncodings(audio, *helper);
}

// The number reader's own cases are in NumberFormatTest; here, that stored
// texts go through it.
TEST_F(SettingTest, StoredTextsAreReadLikeTheInvariantCulture) {
    // White space around a number is accepted, and in the float below the comma separates
    // thousands: " 1,000.5 " reads as 1000.5.
    helper->store.Set("Audio.k", " 42\t");
    EXPECT_EQ(audio.GetInt("k", -1), 42);
    helper->store.Set("Audio.k", " 1,000.5 ");
    EXPECT_EQ(audio.GetFloat("k", -1), 1000.5f);
    // A key that exists but holds a bad number throws; the default is for missing keys only.
    // 2147483648 is one more than the largest int.
    for (const char* stored : {"", "1.5", "2147483648"}) {
        helper->store.Set("Audio.k", stored);
        EXPECT_THROW(audio.GetInt("k", -1), FormatException) << "'" << stored << "'";
    }
    for (const char* stored : {"", "1.2.3", "0,5 kg"}) {
        helper->store.Set("Audio.k", stored);
        EXPECT_THROW(audio.GetFloat("k", -1), FormatException) << "'" << stored << "'";
    }

    // Only the exact text "true" counts as true. Any other stored text gives false without an
    // exception, even when the default is true.
    for (const char* stored : {"True", "TRUE", "1", " true", ""}) {
        helper->store.Set("Audio.k", stored);
        EXPECT_FALSE(audio.GetBool("k", true)) << "'" << stored << "'";
    }
}

TEST_F(SettingTest, AnEmptyOrMissingKeyReadsTheDefaultAndAnEmptyKeyWritesNothing) {
    EXPECT_EQ(audio.GetInt("", 7), 7);
    EXPECT_EQ(audio.GetFloat("", 2.5f), 2.5f);
    EXPECT_TRUE(audio.GetBool("", true));
    EXPECT_EQ(audio.GetString("", "dflt"), "dflt");
    audio.SetInt("", 1);
    audio.SetString("", "x");
    // No JSON helper is installed at this point, so the empty key has to be noticed before the
    // object is converted; otherwise this call would throw.
    audio.SetObject("", std::any(1));
    EXPECT_THAT(helper->calls, IsEmpty()) << "the helper was not asked";

    EXPECT_EQ(audio.GetInt("volume", 7), 7);
    EXPECT_EQ(audio.GetString("volume", "dflt"), "dflt");
    // A missing key costs one "has" and no "get", which matters because this helper's GetSetting
    // looks the key up without a fallback.
    EXPECT_THAT(helper->calls, ElementsAre("has Audio.volume", "has Audio.volume"));
}

TEST_F(SettingTest, KeysAreStoredUnderTheGroupName) {
    audio.SetInt("volume", 3);
    EXPECT_TRUE(helper->store.ContainsKey("Audio.volume"));
    EXPECT_TRUE(audio.HasSetting("volume"));
    // The group name is put in front of whatever key is given, so this asks for
    // "Audio.Audio.volume".
    EXPECT_FALSE(audio.HasSetting("Audio.volume"));
    EXPECT_TRUE(audio.RemoveSetting("volume"));
    EXPECT_FALSE(audio.RemoveSetting("volume"));
    EXPECT_TRUE(audio.Load());
    EXPECT_TRUE(audio.Save());
    // The helper's own dictionary comes back as it is, with full key names and not cut down to
    // this group.
    EXPECT_EQ(audio.AllSettings(), &helper->store);
    EXPECT_EQ(audio.Name(), "Audio");
}

TEST_F(SettingTest, ANoneTextIsPassedToTheHelperAsNone) {
    audio.SetString("name", std::string_view());
    audio.SetString("empty", "");
    EXPECT_THAT(helper->noneKeys, ElementsAre("Audio.name"));
}

// The group shares its store with others, so it may remove only keys that begin with "Audio.", dot
// included. The dot is what spares "AudioExtra.x".
TEST_F(SettingTest, RemovingAllSettingsOfAGroupKeepsEveryOtherKey) {
    Setting video("Video", helper);
    audio.SetInt("volume", 3);
    audio.SetBool("mute", true);
    video.SetInt("volume", 9);
    helper->store.Set("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN", "1");
    helper->store.Set("AudioExtra.x", "1");

    audio.RemoveAllSettings();
    EXPECT_FALSE(audio.HasSetting("volume"));
    EXPECT_FALSE(audio.HasSetting("mute"));
    EXPECT_EQ(video.GetInt("volume", 0), 9);
    EXPECT_TRUE(helper->store.ContainsKey("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN"));
    EXPECT_TRUE(helper->store.ContainsKey("AudioExtra.x"));
    // The helper's RemoveAllSettings would empty the whole store, other groups included, so the
    // group must not call it.
    EXPECT_EQ(std::count(helper->calls.begin(), helper->calls.end(), "remove all"), 0);
}

// The group needs the key list to know what belongs to it. Without one it throws and leaves its
// values in place.
TEST_F(SettingTest, RemovingAllSettingsFailsWhenTheStoreCannotListItself) {
    audio.SetInt("volume", 3);
    helper->listable = false;
    EXPECT_EQ(MessageOf([&] { audio.RemoveAllSettings(); }),
              "Can not remove all settings of 'Audio': its setting helper can not list its keys.");
    EXPECT_EQ(audio.GetInt("volume", 0), 3);
}

TEST_F(SettingTest, ObjectsCrossTheInstalledJsonHelper) {
    EXPECT_EQ(MessageOf([&] { audio.SetObject("prefs", AudioPrefs{}); }), "JSON helper is invalid.");
    Utility::Json::SetJsonHelper(std::make_shared<Testing::TestJsonHelper>());

    const AudioPrefs prefs{7, "speaker"};
    audio.SetObject("prefs", prefs);
    // Compared as parsed JSON, so member order and spacing in the stored text do not matter.
    EXPECT_EQ(nlohmann::json::parse(helper->store.At("Audio.prefs")),
              nlohmann::json::parse(R"({"music":7,"device":"speaker"})"));
    EXPECT_EQ(audio.GetObject<AudioPrefs>("prefs", AudioPrefs{}), prefs);
    EXPECT_EQ(std::any_cast<AudioPrefs>(audio.GetObject(TypeOf<AudioPrefs>(), "prefs", std::any())), prefs);

    const AudioPrefs fallback{1, "none"};
    EXPECT_EQ(audio.GetObject<AudioPrefs>("absent", fallback), fallback);
    // The untyped read hands back the default it was given, here an any without a value.
    EXPECT_FALSE(audio.GetObject(TypeOf<AudioPrefs>(), "absent", std::any()).has_value());

    // Text that can not be parsed is an error and does not fall back to the default, just as with
    // bad numbers.
    helper->store.Set("Audio.prefs", "{broken");
    const std::string message = MessageOf([&] { audio.GetObject<AudioPrefs>("prefs", fallback); });
    EXPECT_TRUE(message.starts_with("Can not convert to object with exception '")) << message;
}

TEST(SettingConstructionTest, AGroupNeedsAHelper) {
    // The missing helper is refused in the constructor, before any setting could be read or
    // written through it.
    EXPECT_THROW(Setting("Audio", nullptr), FrameworkException);
}

}  // namespace Framework::Setting::SettingTest
