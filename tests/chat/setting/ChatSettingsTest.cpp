/*
 * Checks the chat settings objects: their start values, their fallbacks, and how they pass through
 * JsonHelper to JSON text and back. Most tests read a short text, look at the resulting fields or
 * lookups, and sometimes write the object again to compare keys and order. The SettingInfo tests
 * also depend on the process-wide device provider, which their fixture replaces before each test
 * and resets afterwards. The last group turns to JsonHelper itself, with the settings types as
 * samples, for array wrapping, file errors and text encoding.
 */
#include "chat/common/codec/JsonHelper.h"
#include "chat/setting/ChatRemoteConfig.h"
#include "chat/setting/FeatureConfigs.h"
#include "chat/setting/SettingInfo.h"

#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/device/SystemInfo.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Setting {
namespace {

using Common::Codec::JsonHelper;
using Json = JsonHelper::Json;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string here, and the failure then shows up as a FormatException when the text is read as JSON.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CORVEL_CHAT_TEST_DIR "/setting/fixtures/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The platform of a SettingInfo falls back to the current device's system name, so a fixed fake
// device is needed for a repeatable value.
class SettingInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Device::SystemInfo device;
        device.operatingSystem = "Android OS 14 / API-34";
        Engine::Device::SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>(device));
    }
    // The provider is static and would outlive the test. Null brings back the machine's own
    // device, as the Linux test relies on.
    void TearDown() override { Engine::Device::SystemInfo::SetProvider(nullptr); }
};

TEST_F(SettingInfoTest, SevenArgumentsTakeTheDefaults) {
    const SettingInfo info(7, 3, "wss://chat.test", std::nullopt, std::nullopt, true, "s3cret");
    EXPECT_EQ(info.AppId(), 7);
    EXPECT_EQ(info.ServerId(), 3);
    EXPECT_EQ(info.URL(), "wss://chat.test");
    EXPECT_TRUE(info.IsOversea());
    EXPECT_EQ(info.Secret(), "s3cret");
    EXPECT_EQ(info.AppVersion(), "");
    EXPECT_EQ(info.SDKVersion(), "1.0");
    EXPECT_EQ(info.Platform(), "Android OS 14 / API-34");
    EXPECT_EQ(info.PingDelay(), 10000);
    EXPECT_EQ(info.ReconnectDelay(), 5000);
    EXPECT_TRUE(info.EnableTrack());
    EXPECT_TRUE(info.EnableLog());
    // Here every argument is given. The platform "ios" wins over the fake device's name, which
    // serves only when no platform is passed.
    const SettingInfo given(7, 3, "u", std::nullopt, std::nullopt, false, "", "2.1", "9", "ios", 1, 2, false, false);
    EXPECT_EQ(given.Platform(), "ios");
    EXPECT_EQ(given.AppVersion(), "2.1");
    EXPECT_FALSE(given.EnableLog());
}

// The fake is taken away inside the test, so the real system name is read; the reset in TearDown
// then merely repeats it.
TEST_F(SettingInfoTest, TheLinuxDeviceNamesItsSystem) {
    Engine::Device::SystemInfo::SetProvider(nullptr);
    const auto os = Engine::Device::SystemInfo::Current().operatingSystem;
    // A reverse search starting at position 0 can match nowhere but at the front, so a result of 0
    // means "starts with".
    EXPECT_EQ(os.rfind("Linux ", 0), 0u) << os;
    EXPECT_EQ(SettingInfo(1, 1, "", std::nullopt, std::nullopt, false, "").Platform(), os);
}

// Three situations lead to a count: the map has the type (1 gives 80), the map lacks it (2 gives
// 50, and an empty refresh map gives 30), or there is no map at all, which gives the same
// defaults.
TEST_F(SettingInfoTest, CountsFallBackPerChannelType) {
    const SettingInfo info(7, 3, "", SettingInfo::CountMap{{1, 80}}, SettingInfo::CountMap{}, false, "");
    EXPECT_EQ(info.GetChannelHistoryCount(1), 80);
    EXPECT_EQ(info.GetChannelHistoryCount(2), 50);
    EXPECT_EQ(info.GetChannelRefreshCount(-1), 30);
    const SettingInfo none(7, 3, "", std::nullopt, std::nullopt, false, "");
    EXPECT_EQ(none.GetChannelHistoryCount(1), 50);
    EXPECT_EQ(none.GetChannelRefreshCount(1), 30);
}

TEST_F(SettingInfoTest, NoJsonFormShowsTheSecret) {
    const SettingInfo info(7, 3, "wss://chat.test", std::nullopt, std::nullopt, false, "TopSecretValue", "1.2");
    // The search for "Secret" rules out the key as well as the value. The AppVersion check guards
    // against passing on an empty text, where nothing could be found either.
    for (const std::string& text : {JsonHelper::ToJson(info), JsonHelper::ToJson1(info, true), JsonHelper::ToJson1(info)}) {
        EXPECT_EQ(text.find("TopSecretValue"), std::string::npos) << text;
        EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
        EXPECT_NE(text.find("\"AppVersion\":"), std::string::npos) << text;
    }
    // Read, though: the game may hand its settings over as JSON.
    const auto read = JsonHelper::FromJson<SettingInfo>(R"({"AppId": 9, "Secret": "k", "Platform": "p"})");
    // Reading and writing differ on purpose of the test: the secret is taken from JSON but not
    // written, so settings sent through ToJson and back lose it.
    EXPECT_EQ(read.AppId(), 9);
    EXPECT_EQ(read.Secret(), "k");
    EXPECT_EQ(read.Platform(), "p");
}

TEST(FeatureConfigTest, StartValues) {
    const ChatFeatureConfig chat;
    EXPECT_FALSE(chat.EnableLongTermActivity());
    // The limit is optional, so "not set" stays distinct from a limit of 0.
    EXPECT_FALSE(chat.PrivateSessionLimit().has_value());
    EXPECT_FALSE(chat.EnableAllianceAnnounce());
    EXPECT_FALSE(chat.EnableAt());
    const FriendConfig friends;
    EXPECT_EQ(friends.MaxFriendLimit, 50);
    EXPECT_EQ(friends.MaxBlackLimit, 50);
    EXPECT_EQ(friends.MaxSearchLimit, 10);
    EXPECT_TRUE(FriendFeatureConfig().AutoBlockApplyInBlack);
    // The whole text is compared, which fixes the key order and the absence of white space as well
    // as the values.
    EXPECT_EQ(JsonHelper::ToJson(friends), R"({"MaxBlackLimit":50,"MaxSearchLimit":10,"MaxFriendLimit":50})");
    // A key the text lacks keeps the constructor's value.
    EXPECT_EQ(JsonHelper::FromJson<FriendConfig>(R"({"MaxSearchLimit": 3})").MaxFriendLimit, 50);
}

// Each absent part stays unset instead of becoming an empty object, at the top level and inside
// globalConfig and url. TranslateUrl copes with a missing globalConfig and then returns nothing.
TEST(ChatRemoteConfigTest, OnlyTheTranslateUrl) {
    const auto config = JsonHelper::FromJson<ChatRemoteConfig>(R"({"globalConfig": {"url": {"translate": "https://t.test/x"}}})");
    EXPECT_FALSE(config.switch_.has_value());
    EXPECT_FALSE(config.gm_config.has_value());
    ASSERT_TRUE(config.globalConfig.has_value());
    EXPECT_FALSE(config.globalConfig->chatLimit.has_value());
    EXPECT_FALSE(config.globalConfig->url->download.has_value());
    EXPECT_EQ(config.TranslateUrl(), "https://t.test/x");
    EXPECT_EQ(config.FindChatLimit(1), nullptr);
    EXPECT_FALSE(ChatRemoteConfig().TranslateUrl().has_value());
}

TEST(ChatRemoteConfigTest, OneChatLimitForTheWorldChannel) {
    const auto config = JsonHelper::FromJson<ChatRemoteConfig>(
        R"({"globalConfig": {"chatLimit": {"1": {"frequency": 3, "lordLevel": 10, "characterCount": 100}}}})");
    ASSERT_EQ(config.globalConfig->chatLimit->size(), 1u);
    // The JSON key is the text "1" while the lookup takes the number 1, so the keys are converted
    // on reading. A type without an entry gives a null pointer, which callers must check.
    const ChatLimit* world = config.FindChatLimit(1);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->frequency, 3);
    EXPECT_EQ(world->lordLevel, 10);
    EXPECT_EQ(world->characterCount, 100);
    EXPECT_EQ(config.FindChatLimit(-1), nullptr);
}

TEST(ChatRemoteConfigTest, TrackSwitchKeepsItsUnderscore) {
    const auto config = JsonHelper::FromJson<ChatRemoteConfig>(
        R"({"globalConfig": {"track": {"switch": 5, "Switch": 6}}, "switch": {"enable_chat_at": true}})");
    // Neither "switch" nor "Switch" reaches this field, whose key is "_switch", so it keeps 0
    // despite the 5 and 6. The top-level switch_ does the reverse and uses the key "switch".
    EXPECT_EQ(config.globalConfig->track->_switch, 0);
    EXPECT_TRUE(config.switch_->enable_chat_at);
    EXPECT_EQ(JsonHelper::FromJson<Track>(R"({"_switch": 4})")._switch, 4);
    EXPECT_NE(JsonHelper::ToJson(*config.globalConfig->track).find("\"_switch\":0"), std::string::npos);
    EXPECT_EQ(JsonHelper::ToJson(config).rfind(R"({"switch":{"enable_chat_at":true,)", 0), 0u);
}

TEST(ChatRemoteConfigTest, TheFullFixtureRoundTripsInDeclarationOrder) {
    const std::string text = Fixture("remote-config.json");
    const auto config = JsonHelper::FromJson<ChatRemoteConfig>(text);
    const std::string written = JsonHelper::ToJson(config);
    // Ordered comparison: same values and the same key order everywhere.
    EXPECT_EQ(Json::parse(written), Json::parse(text));
    // Writing has to be a fixed point: reading the written text and writing it once more must give
    // identical bytes.
    EXPECT_EQ(JsonHelper::ToJson(JsonHelper::FromJson<ChatRemoteConfig>(written)), written);

    std::vector<std::string> keys;
    const Json parsed = Json::parse(written);
    for (const auto& [key, value] : parsed["globalConfig"].items()) keys.push_back(key);
    // The order is spelled out here because the comparison with the fixture would still pass if
    // the fixture and the declarations were reordered together.
    EXPECT_EQ(keys, (std::vector<std::string>{"global", "messageShow", "redDotChannelTypes", "userSetting",
                                              "notifyGame", "audioMessage", "withdraw", "enableSendAudio", "url",
                                              "channelMessageShowTypes", "track", "message_auto_translate",
                                              "chatLimit", "enableSendImage", "contactList"}));
    // userSetting holds free-form JSON without declared fields, and its fractions must survive the
    // trip.
    EXPECT_EQ(config.globalConfig->userSetting->at("sizes")[1], 2.5);

    Testing::TempFolder folder;
    const auto path = folder.Path() / "written.json";
    JsonHelper::SaveToFile(path, config);
    // A second, independent parser has to accept the saved file. The quotes keep the path one
    // shell argument, and the exit status carries the verdict.
    const auto check = Framework::Testing::RunCommand("/usr/bin/python3 -m json.tool '" + path.string() + "' > /dev/null");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(JsonHelper::ToJson(JsonHelper::LoadFromFile<ChatRemoteConfig>(path)), written);

    const std::string pretty = JsonHelper::ToJson1(config, true);
    // Pretty output indents by four spaces, so a first-level key follows a line break and exactly
    // four of them.
    EXPECT_NE(pretty.find("\n    \"globalConfig\": {"), std::string::npos);
    EXPECT_EQ(JsonHelper::ToJson(JsonHelper::FromJson1<ChatRemoteConfig>(pretty)), written);
}

TEST(ChatRemoteConfigTest, AFailedReadFillsNothing) {
    struct Case {
        const char* why;
        std::string text;
    };
    // The int32 cases sit one step outside the range: 2147483648 is the maximum plus one and
    // -2147483649 the minimum minus one. The late mismatch has a valid switch before the bad
    // AppId, so a reader filling the target as it goes would leave a trace.
    const Case cases[] = {
        {"not JSON", "{\"switch\": "},
        {"garbage", "EngineChat"},
        {"empty", ""},
        {"bool as number", R"({"switch": {"enable_chat_at": 1}})"},
        {"number as text", R"({"globalConfig": {"audioMessage": {"maxSeconds": "60"}}})"},
        {"fraction", R"({"globalConfig": {"audioMessage": {"maxSeconds": 1.5}}})"},
        {"past int32", R"({"globalConfig": {"audioMessage": {"maxSeconds": 2147483648}}})"},
        {"below int32", R"({"globalConfig": {"audioMessage": {"maxSeconds": -2147483649}}})"},
        {"past uint64", R"({"globalConfig": {"audioMessage": {"maxSeconds": 99999999999999999999}}})"},
        {"list of text", R"({"globalConfig": {"redDotChannelTypes": ["1"]}})"},
        {"late mismatch", R"({"switch": {"enable_chat_at": true}, "gm_config": {"AppId": "x"}})"},
        {"array top", "[1, 2]"},
        {"null top", "null"},
        {"too deep", R"({"globalConfig": {"userSetting": {"x": )" + std::string(70, '[') + std::string(70, ']') + "}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ChatRemoteConfig target;
        // The 42 is a marker. FromJson throws before the assignment takes place, so the marker
        // must still be there and switch_ must still be unset.
        target.gm_config.emplace().AppId = 42;
        EXPECT_THROW(target = JsonHelper::FromJson<ChatRemoteConfig>(c.text), Framework::FormatException);
        ASSERT_TRUE(target.gm_config.has_value());
        EXPECT_EQ(target.gm_config->AppId, 42);
        EXPECT_FALSE(target.switch_.has_value());
    }
    // Nesting up to the limit reads; unknown keys are passed over.
    const std::string deep = R"({"globalConfig": {"userSetting": {"x": )" + std::string(60, '[') + std::string(60, ']') + "}}, \"other\": 1}";
    // Three objects enclose the arrays, so this text nests 63 levels and the failing one above 73;
    // the limit lies between.
    EXPECT_NO_THROW(JsonHelper::FromJson<ChatRemoteConfig>(deep));
    // A top-level null is refused for the plain type, but reads as "no value" when the caller asks
    // for an optional.
    EXPECT_FALSE(JsonHelper::FromJson<std::optional<ChatRemoteConfig>>("null").has_value());
}

TEST(JsonHelperTest, TheUniversalTypeTakesAnyJson) {
    EXPECT_EQ(JsonHelper::FromJson<Json>("[1, 2]"), Json::parse("[1, 2]"));
    EXPECT_EQ(JsonHelper::FromJson<Json>("\"x\""), "x");
    EXPECT_THROW(JsonHelper::FromJson<Json>("{"), Framework::FormatException);
    // Text after a complete value is an error, not ignored.
    EXPECT_THROW(JsonHelper::FromJson<Json>("[1] 2"), Framework::FormatException);
}

// The array is wrapped in an object with the single key "Items". Without that key the result is no
// value rather than an empty list, so callers can tell the two apart.
TEST(JsonHelperTest, ArraysTravelUnderItems) {
    const std::vector<ChatLimit> limits{{1, 2, 3}, {4, 5, 6}};
    const std::string text = JsonHelper::ToJsonArray(limits);
    const Json json = Json::parse(text);
    ASSERT_EQ(json.size(), 1u);
    ASSERT_EQ(json["Items"].size(), 2u);
    const auto back = JsonHelper::FromJsonArray<ChatLimit>(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(JsonHelper::ToJson((*back)[1]), JsonHelper::ToJson(limits[1]));
    EXPECT_FALSE(JsonHelper::FromJsonArray<ChatLimit>("{}").has_value());
}

TEST(JsonHelperTest, AMissingFileNamesItsPath) {
    Testing::TempFolder folder;
    const auto path = folder.Path() / "absent.json";
    // The exception is caught by hand because its message is checked too; an exception of another
    // type would escape and fail the test.
    try {
        JsonHelper::LoadFromFile<ChatRemoteConfig>(path);
        FAIL() << "no exception";
    } catch (const Framework::FileNotFoundException& e) {
        EXPECT_EQ(std::string(e.what()), "File not found at path: " + path.string());
    }
}

TEST(JsonHelperTest, TextIsUtf8BothWays) {
    Url url;
    url.translate = "翻译 \U0001F44D \"q\"";
    const std::string text = JsonHelper::ToJson(url);
    EXPECT_NE(text.find("翻译 \U0001F44D"), std::string::npos);
    EXPECT_EQ(JsonHelper::FromJson<Url>(text).translate, url.translate);
    EXPECT_EQ(text, R"({"download":null,"assetCdn":null,"translate":"翻译 👍 \"q\"","upload":null})");
}

}  // namespace
}  // namespace Lumenbay::Chat::Setting
