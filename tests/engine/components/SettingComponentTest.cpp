/*
 * Checks how SettingComponent turns records of a group name and a helper type into setting groups,
 * and how the default helper stores their values. InitWith passes the records to a new component,
 * initialises it and returns the manager. A value then goes from the manager through the group's
 * helper into DevicePreferences, one store that all groups and the application share. The tests
 * therefore look into that store directly, and reopen it from its file to see what was saved.
 */
#include "engine/components/SettingComponent.h"

#include "engine/components/DefaultSettingHelper.h"
#include "engine/EngineHostFixture.h"
#include "framework/setting/ISettingManager.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using Engine::DevicePreferences;
using EngineFramework::EngineSettingConfig;
using Framework::FrameworkManager;
using Framework::Setting::ISettingManager;
using Framework::Testing::MessageOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr const char* kDefaultHelper = "EngineFramework.DefaultSettingHelper";
constexpr const char* kConsentKey = "DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN";

// Its name resolves, but it is no setting helper, which separates the second failing case from an
// unknown name.
class NotAHelper : public Framework::Object {};

class SettingComponentTest : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<NotAHelper>("EngineHostTest.NotAHelper");
            return true;
        }();
        (void)registered;
    }

    // The returned reference is good until FrameworkManager::Shutdown. If OnInit throws, nothing
    // is returned, but the manager can still be fetched from the registry.
    ISettingManager& InitWith(std::optional<std::vector<EngineSettingConfig>> configs) {
        auto& component = Engine::SceneObject::Create("Framework").AddComponent<EngineFramework::SettingComponent>();
        component.SetSettingConfigs(std::move(configs));
        component.OnInit();
        return *FrameworkManager::GetManager<ISettingManager>();
    }

    // Keeps the manager's order, so a test can check that groups follow the order of their
    // records.
    static std::vector<std::string> GroupNames(const ISettingManager& settings) {
        std::vector<std::string> names;
        for (const auto* setting : settings.GetAllSettings()) names.push_back(setting->Name());
        return names;
    }

    // Copied into a sorted map, so the comparison does not depend on the order in which the store
    // lists its keys.
    static std::map<std::string, std::string> Listed(const EngineFramework::DefaultSettingHelper& helper) {
        std::map<std::string, std::string> listed;
        for (const auto& [key, value] : *helper.AllSettings()) listed[key] = value;
        return listed;
    }
};

TEST_F(SettingComponentTest, NoRecordsGiveTheManagerWithoutGroups) {
    // No list and an empty list lead to the same result here: a manager with no groups and no
    // exception.
    for (const auto& configs : {std::optional<std::vector<EngineSettingConfig>>(),
                                std::optional<std::vector<EngineSettingConfig>>(std::vector<EngineSettingConfig>{})}) {
        SCOPED_TRACE(configs ? "an empty list" : "no list");
        EXPECT_THAT(GroupNames(InitWith(configs)), IsEmpty());
        // The next pass needs a new manager, not the one from this pass.
        FrameworkManager::Shutdown();
    }
}

TEST_F(SettingComponentTest, AGroupStoresItsValuesAsDevicePreferencesUnderItsName) {
    ISettingManager& settings =
        InitWith(std::vector<EngineSettingConfig>{{"Game", kDefaultHelper}, {"Account", kDefaultHelper}});
    EXPECT_THAT(GroupNames(settings), ElementsAre("Game", "Account"));

    settings.SetFloat("Game", "Volume", 0.5f);
    settings.SetString("Account", "Name", "Ada");
    // The key is the group, a dot and the setting's name, and the float is stored as text: Volume
    // in Game becomes "Game.Volume" with "0.5".
    EXPECT_EQ(DevicePreferences::GetString("Game.Volume"), "0.5");
    EXPECT_EQ(DevicePreferences::GetString("Account.Name"), "Ada");
    settings.SaveAll();

    // Reading the file anew means that the value below comes from what SaveAll wrote and not from
    // memory. 0.5 is exact in binary, so it can be compared for equality.
    DevicePreferences::Open(PreferencesFile());
    EXPECT_EQ(settings.GetFloat("Game", "Volume", 0.0f), 0.5f);
    // Name was set in Account only; the group in the key keeps the two apart.
    EXPECT_FALSE(settings.HasSetting("Game", "Name"));
}

TEST_F(SettingComponentTest, RemovingAGroupKeepsOtherGroupsAndTheApplicationsFlags) {
    ISettingManager& settings =
        InitWith(std::vector<EngineSettingConfig>{{"Game", kDefaultHelper}, {"Account", kDefaultHelper}});
    DevicePreferences::SetInt("EngineFramework.AppContextUtility.FreshStartUp", 1);
    DevicePreferences::SetInt(kConsentKey, 1);
    DevicePreferences::SetString("oldServerClientFlag", "x");
    settings.SetFloat("Game", "Volume", 0.5f);
    settings.SetBool("Game", "Muted", true);
    settings.SetString("Account", "Name", "Ada");
    DevicePreferences::SetString("GameCenter.Id", "7");  // another prefix that starts alike

    // The dot belongs to the prefix. Of the seven keys, Game.Volume and Game.Muted go and five
    // stay, among them GameCenter.Id, which a match on "Game" alone would also remove.
    settings.RemoveAllSettings("Game");

    EXPECT_THAT(DevicePreferences::Keys(),
                UnorderedElementsAre("EngineFramework.AppContextUtility.FreshStartUp", kConsentKey,
                                     "oldServerClientFlag", "Account.Name", "GameCenter.Id"));
}

TEST_F(SettingComponentTest, HelperNamesThatGiveNoHelperFail) {
    struct Case {
        const char* helper;
        std::string error;
    };
    const Case cases[] = {
        {"Game.NoSuchHelper", "Can not find type 'Game.NoSuchHelper'."},
        {"EngineHostTest.NotAHelper", "Setting helper is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helper);
        // The good record stands first, so the test can see what remains of it after the second
        // one fails.
        const std::vector<EngineSettingConfig> configs = {{"Game", kDefaultHelper}, {"Broken", c.helper}};
        EXPECT_EQ(MessageOf<Framework::Exception>([&] { InitWith(configs); }), c.error);
        // Records are handled in order and a failure undoes nothing: the group added before it is
        // still there.
        EXPECT_THAT(GroupNames(*FrameworkManager::GetManager<ISettingManager>()), ElementsAre("Game"));
        FrameworkManager::Shutdown();
    }
    EXPECT_THROW(InitWith(std::vector<EngineSettingConfig>{{"Game", "Game.NoSuchHelper"}}),
                 Framework::ArgumentException);
}

TEST_F(SettingComponentTest, TheHelperSpeaksForTheWholePreferenceStore) {
    // Used without a manager, the helper takes whole keys and knows no groups.
    EngineFramework::DefaultSettingHelper helper;
    EXPECT_FALSE(helper.HasSetting("Game.Volume"));
    EXPECT_EQ(helper.GetSetting("Game.Volume"), "");
    // Removing a key that does not exist still counts as success.
    EXPECT_TRUE(helper.RemoveSetting("Game.Volume"));

    helper.AddSetting("Game.Volume", "0.5");
    helper.AddSetting("Game.Volume", "0.25");
    DevicePreferences::SetInt("EngineFramework.AppContextUtility.FreshStartUp", 1);
    EXPECT_TRUE(helper.HasSetting("Game.Volume"));
    EXPECT_EQ(helper.GetSetting("Game.Volume"), "0.25");
    // The second AddSetting replaced the first value. The flag was stored as an int, not through
    // the helper; it is listed all the same, but with an empty text.
    EXPECT_EQ(Listed(helper), (std::map<std::string, std::string>{
                                  {"Game.Volume", "0.25"}, {"EngineFramework.AppContextUtility.FreshStartUp", ""}}));

    EXPECT_TRUE(helper.Load());
    EXPECT_TRUE(helper.Save());
    DevicePreferences::Open(PreferencesFile());
    EXPECT_EQ(helper.GetSetting("Game.Volume"), "0.25");

    // Unlike removing a group through the manager, this empties the whole store, including the
    // flag that the helper did not write.
    helper.RemoveAllSettings();
    EXPECT_THAT(DevicePreferences::Keys(), IsEmpty());
}

}  // namespace
}  // namespace EngineHostTest
