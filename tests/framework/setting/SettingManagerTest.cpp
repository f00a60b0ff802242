/*
 * Checks how a setting manager routes calls to named groups and what then lands in the store
 * behind them. Values reach the store as text under the group name, a dot and the key, so several
 * groups can share one in-memory helper and a test can read the raw entries. Creating a group
 * binds it to its helper, and this has to happen before values are set, since calls for an unknown
 * group do nothing. Runtime flags take another path: they bypass the groups and outlive the
 * manager.
 */
#include "framework/setting/SettingManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/setting/SettingConst.h"
#include "support/RecordingLogHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Framework::Setting::ManagerTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A store in memory that logs what reaches it.
class MemoryHelper : public ISettingHelper {
public:
    // Hands out the live store, not a copy, so later changes show through the pointer.
    const Dictionary<std::string, std::string>* AllSettings() const override { return &store; }
    bool HasSetting(std::string_view key) const override { return store.ContainsKey(std::string(key)); }
    std::string GetSetting(std::string_view key) const override { return store.At(std::string(key)); }
    void AddSetting(std::string_view key, std::string_view value) override {
        store.Set(std::string(key), std::string(value));
    }
    bool RemoveSetting(std::string_view key) override { return store.Remove(std::string(key)); }
    // Empties the whole store, foreign keys included. The tests that expect such keys to survive
    // depend on the manager removing its groups' entries one by one instead.
    void RemoveAllSettings() override { store.Clear(); }
    // Load and Save only record the call; the entries in the store stay as they are.
    bool Load() override {
        calls.push_back("load");
        return true;
    }
    bool Save() override {
        calls.push_back("save");
        return true;
    }

    Dictionary<std::string, std::string> store;
    std::vector<std::string> calls;
};

class SettingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        manager = FrameworkManager::CreateManager<ISettingManager>();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { FrameworkManager::Shutdown(); }

    Testing::ScopedRecordingLog log;
    ISettingManager* manager = nullptr;
    // Each test gets a new fixture object and with it an empty store.
    std::shared_ptr<MemoryHelper> helper = std::make_shared<MemoryHelper>();
};

TEST_F(SettingManagerTest, IsAPriorityZeroModule) {
    auto* module = dynamic_cast<FrameworkModule*>(manager);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Priority(), 0);
}

// The second call returns the existing group and ignores the helper passed with it, so
// "Game.level" is written to the first store and the other stays empty.
TEST_F(SettingManagerTest, CreatingAnExistingGroupKeepsItsFirstHelper) {
    ISetting* first = manager->CreateSetting("Game", helper);
    auto other = std::make_shared<MemoryHelper>();
    EXPECT_EQ(manager->CreateSetting("Game", other), first);
    manager->SetInt("Game", "level", 4);
    EXPECT_EQ(helper->store.At("Game.level"), "4");
    EXPECT_EQ(other->store.Count(), 0);
}

TEST_F(SettingManagerTest, GroupsAreListedInCreationOrder) {
    ISetting* game = manager->CreateSetting("Game", helper);
    ISetting* audio = manager->CreateSetting("Audio", helper);
    EXPECT_EQ(manager->GetSetting("Audio"), audio);
    EXPECT_EQ(manager->GetSetting("Video"), nullptr);
    EXPECT_THAT(manager->GetAllSettings(), ElementsAre(game, audio));

    manager->LoadAll();
    manager->SaveAll();
    // Both groups share this helper and each forwards the call, so two groups give two loads and
    // then two saves.
    EXPECT_THAT(helper->calls, ElementsAre("load", "load", "save", "save"));
}

TEST_F(SettingManagerTest, OperationsReachTheNamedGroup) {
    manager->CreateSetting("Game", helper);
    manager->SetBool("Game", "tutorial", true);
    manager->SetFloat("Game", "speed", 1.5f);
    manager->SetString("Game", "name", "Ada");
    EXPECT_TRUE(manager->GetBool("Game", "tutorial", false));
    EXPECT_EQ(manager->GetFloat("Game", "speed", 0), 1.5f);
    EXPECT_EQ(manager->GetString("Game", "name", ""), "Ada");
    // Numbers are kept as text: 1.5f is stored as "1.5" and parsed again when read.
    EXPECT_EQ(helper->store.At("Game.speed"), "1.5");
    EXPECT_TRUE(manager->HasSetting("Game", "name"));
    EXPECT_TRUE(manager->Load("Game"));
    EXPECT_TRUE(manager->Save("Game"));
    EXPECT_TRUE(manager->RemoveSetting("Game", "name"));
    EXPECT_FALSE(manager->HasSetting("Game", "name"));

    // At this point the store holds Game.tutorial, Game.speed and this foreign key. Clearing the
    // group takes the first two and leaves a count of 1.
    helper->store.Set("Other.key", "kept");
    manager->RemoveAllSettings("Game");
    EXPECT_THAT(helper->store.Count(), 1);
    EXPECT_TRUE(helper->store.ContainsKey("Other.key"));
}

// Setters drop the value, getters return the caller's default, and the remaining calls return
// false. Nothing is stored and the helper is not asked to load or save, so a misspelt group name
// shows up only through these results.
TEST_F(SettingManagerTest, AnUnknownGroupIsSilent) {
    manager->CreateSetting("Game", helper);
    manager->SetInt("Nope", "a", 1);
    manager->SetBool("Nope", "a", true);
    manager->SetFloat("Nope", "a", 1);
    manager->SetString("Nope", "a", "x");
    manager->SetObject("Nope", "a", std::any(1));
    manager->RemoveAllSettings("Nope");
    EXPECT_EQ(helper->store.Count(), 0);
    EXPECT_EQ(manager->GetInt("Nope", "a", 5), 5);
    EXPECT_TRUE(manager->GetBool("Nope", "a", true));
    EXPECT_EQ(manager->GetFloat("Nope", "a", 0.25f), 0.25f);
    EXPECT_EQ(manager->GetString("Nope", "a", "d"), "d");
    EXPECT_EQ(manager->GetObject<int>("Nope", "a", 9), 9);
    // The default is an empty std::any, and it comes back just as empty.
    EXPECT_FALSE(manager->GetObject("Nope", TypeOf<int>(), "a", std::any()).has_value());
    EXPECT_FALSE(manager->Load("Nope"));
    EXPECT_FALSE(manager->Save("Nope"));
    EXPECT_FALSE(manager->HasSetting("Nope", "a"));
    EXPECT_FALSE(manager->RemoveSetting("Nope", "a"));
    EXPECT_THAT(helper->calls, IsEmpty());
}

// Clearing everything covers each group but not the whole store: of three entries, Game.a and
// Audio.b go, and the key without a group prefix stays.
TEST_F(SettingManagerTest, RemovingAllSettingsLeavesForeignKeys) {
    manager->CreateSetting("Game", helper);
    manager->CreateSetting("Audio", helper);
    manager->SetInt("Game", "a", 1);
    manager->SetInt("Audio", "b", 2);
    helper->store.Set("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN", "1");
    manager->RemoveAllSettings();
    EXPECT_EQ(helper->store.Count(), 1);
    EXPECT_TRUE(helper->store.ContainsKey("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN"));
}

// The flags outlive the fixture, so their names carry the test's name to keep them apart from
// other tests in the same process. A flag that was never set reads as false.
TEST_F(SettingManagerTest, RuntimeFlagsLiveInMemoryForTheProcess) {
    EXPECT_FALSE(manager->GetLocalRuntimeFlag("SettingManagerTest.never"));
    manager->SetLocalRuntimeFlag("SettingManagerTest.flag", true);
    EXPECT_TRUE(manager->GetLocalRuntimeFlag("SettingManagerTest.flag"));
    manager->SetLocalRuntimeFlag("SettingManagerTest.flag", false);
    EXPECT_FALSE(manager->GetLocalRuntimeFlag("SettingManagerTest.flag"));
    manager->SetLocalRuntimeFlag("SettingManagerTest.flag", true);

    FrameworkManager::Shutdown();
    // The manager is created anew after the shutdown. The flag is still set, while the list of
    // groups starts empty.
    manager = FrameworkManager::CreateManager<ISettingManager>();
    EXPECT_TRUE(manager->GetLocalRuntimeFlag("SettingManagerTest.flag")) << "a framework restart keeps them";
    EXPECT_EQ(manager->GetSetting("Game"), nullptr);
}

TEST(SettingConstTest, NamesThePerRoleFlag) {
    EXPECT_EQ(SettingConst::EVERY_START_UP_FIRST_ENTER_NORMAL, "EVERY_START_UP_FIRST_ENTER_NORMAL");
    EXPECT_EQ(SettingConst::EVERY_START_UP_FIRST_ENTER_NORMAL_WITH_UID(42), "EVERY_START_UP_FIRST_ENTER_NORMAL_42");
    // This value does not fit in 32 bits, so the parameter has to be a 64-bit type, and the minus
    // sign is kept in the key.
    EXPECT_EQ(SettingConst::EVERY_START_UP_FIRST_ENTER_NORMAL_WITH_UID(-9000000000),
              "EVERY_START_UP_FIRST_ENTER_NORMAL_-9000000000");
}

}  // namespace Framework::Setting::ManagerTest
