/*
 * Checks which target objects are active after a component with groups of targets, each tied to a
 * performance level, has been enabled. The fixture sets up a device that comes out at level 1, and
 * the tests build the groups, enable the component and read each target's own active flag. The
 * feature predicate is static state shared by the whole process, so it is cleared before and after
 * each test. The choice is made on enabling, so the groups have to be in place before the holder
 * is activated.
 */
#include "engine/device/DevicePerformanceLevelActiveSwitch.h"

#include "engine/device/DeviceFixture.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/storage/DevicePreferences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using Engine::SceneObject;
using Switch = Framework::Engine::DevicePerformance::DevicePerformanceLevelActiveSwitch;
using Group = Framework::Engine::DevicePerformance::SceneObjectLevelGroup;

class DevicePerformanceLevelActiveSwitchTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // Android, 4 cores at 1,250 MHz, full graphics, 6,100 MB: score 0.848, level 1.
        Engine::Device::SystemInfo info = TopDevice();
        info.processorCount = 4;
        info.processorFrequencyMhz = 1250;
        info.systemMemoryMb = 6100;
        UseDevice(Engine::RuntimePlatform::Android, info);
        Switch::IsFeatureEnabledImpl() = nullptr;
    }
    // Clears the predicate here too, so that one installed by a test cannot answer for tests
    // outside this fixture.
    void TearDown() override {
        Switch::IsFeatureEnabledImpl() = nullptr;
        DeviceFixture::TearDown();
    }

    // The tests pass a starting state opposite to the one they expect where they can, so a switch
    // that did nothing would fail.
    SceneObject& Target(const std::string& name, bool active) {
        SceneObject& object = SceneObject::Create(name);
        object.SetActive(active);
        return object;
    }

    // Each pointer becomes one entry of the group, and a nullptr becomes an empty entry, the way a
    // scene can leave a slot unfilled.
    static Group GroupOf(int level, std::vector<SceneObject*> targets, std::string feature = {}) {
        Group group;
        group.activeOnLevel = level;
        group.requireFeature = std::move(feature);
        for (SceneObject* target : targets) group.targets.emplace_back(target);
        return group;
    }

    // A switch with these groups, then enabled.
    void Run(std::vector<Group> groups) {
        SceneObject& holder = SceneObject::Create("Switch");
        // The holder is inactive while the component is added and filled. On an active object the
        // component would be enabled inside AddComponent, with no groups to choose from.
        holder.SetActive(false);
        holder.AddComponent<Switch>().controlTargets = std::move(groups);
        holder.SetActive(true);
    }
};

TEST_F(DevicePerformanceLevelActiveSwitchTest, ALevelOneDeviceGetsTheLevelOneGroupAndSharedObjectsStayActive) {
    SceneObject& high = Target("high", true);
    SceneObject& middle = Target("middle", false);
    SceneObject& low = Target("low", true);
    SceneObject& shared = Target("shared", false);
    // At level 1 the second group is chosen and the other two are switched off. The shared object
    // is in both the chosen group and the level 0 group, so switching off the latter must not win,
    // whatever the order. The nullptr must be passed over.
    Run({GroupOf(2, {&high}), GroupOf(1, {&middle, &shared}), GroupOf(0, {&low, &shared, nullptr})});
    EXPECT_FALSE(high.ActiveSelf());
    EXPECT_TRUE(middle.ActiveSelf());
    EXPECT_FALSE(low.ActiveSelf());
    EXPECT_TRUE(shared.ActiveSelf());
}

// When the feature of the level 1 group is refused, the choice falls to the level 0 group. A
// missing predicate counts as a refusal.
TEST_F(DevicePerformanceLevelActiveSwitchTest, ARequiredFeatureNeedsAPredicateThatAnswersTrue) {
    struct Case {
        const char* name;
        Switch::FeaturePredicate predicate;
        bool featureGroupActive;
    };
    const Case cases[] = {
        {"no predicate", nullptr, false},
        {"answers false", [](std::string_view) { return false; }, false},
        {"answers true", [](std::string_view name) { return name == "rich_water"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Switch::IsFeatureEnabledImpl() = c.predicate;
        // Each case makes new objects under the same names. They are checked through these
        // references, so those left by earlier cases do not interfere.
        SceneObject& feature = Target("feature", false);
        SceneObject& fallback = Target("fallback", false);
        SceneObject& blank = Target("blank", false);
        Run({GroupOf(1, {&feature}, "rich_water"), GroupOf(0, {&fallback}), GroupOf(0, {&blank}, " \t")});
        EXPECT_EQ(feature.ActiveSelf(), c.featureGroupActive);
        EXPECT_EQ(fallback.ActiveSelf(), !c.featureGroupActive);
        // A feature name of nothing but white space does not count as met, and the group stays off
        // even when its level 0 neighbour is chosen.
        EXPECT_FALSE(blank.ActiveSelf());
    }
}

TEST_F(DevicePerformanceLevelActiveSwitchTest, EveryEnableChoosesAgainForTheLevelThen) {
    SceneObject& high = Target("high", false);
    SceneObject& low = Target("low", false);
    SceneObject& holder = SceneObject::Create("Switch");
    holder.SetActive(false);
    // No group matches level 1 exactly: 2 is above the device's level, so the group for 0 is
    // taken.
    holder.AddComponent<Switch>().controlTargets = {GroupOf(2, {&high}), GroupOf(0, {&low})};
    holder.SetActive(true);
    EXPECT_TRUE(low.ActiveSelf());

    // The stored override lifts the level from 1 to 2. Toggling the holder makes the component
    // choose again, which must also switch off the group it had activated before.
    Engine::DevicePreferences::SetInt("OVERRIDE_QUALITY_LEVEL_FLAG", 2);
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_TRUE(high.ActiveSelf());
    EXPECT_FALSE(low.ActiveSelf());
}

TEST_F(DevicePerformanceLevelActiveSwitchTest, TheGroupsAreAuthoredInTheScene) {
    // The two targets start in the reverse of their final states. The second group leaves out both
    // feature fields, so loading must cope with fields that are absent.
    const std::string scene = R"({"objects": [
        {"id": 1, "name": "rich", "active": false},
        {"id": 2, "name": "plain", "active": true},
        {"id": 3, "name": "Switch", "components": [
            {"type": "Framework.Engine.DevicePerformance.DevicePerformanceLevelActiveSwitch",
             "fields": {"controlTargets": [
                {"activeOnLevel": 1, "requireFeature": "", "noFeatureCheckOnDebug": true, "targets": [{"ref": 1}]},
                {"activeOnLevel": 0, "targets": [{"ref": 2}, null]}]}}]}]})";
    Engine::Scenes::AddSource([&](std::string_view name) -> std::optional<std::string> {
        return name == "Levels" ? std::optional<std::string>(scene) : std::nullopt;
    });
    Engine::Scenes::LoadScene("Levels");
    // The loaded objects can be looked up once a frame has run.
    Frames(1);
    const auto* component = SceneObject::Find("Switch")->GetComponent<Switch>();
    ASSERT_EQ(component->controlTargets.size(), 2u);
    const Group& rich = component->controlTargets[0];
    const Group& plain = component->controlTargets[1];
    EXPECT_EQ(rich.activeOnLevel, 1);
    EXPECT_TRUE(rich.noFeatureCheckOnDebug);
    ASSERT_EQ(plain.targets.size(), 2u);
    // A null in the list keeps its place as an empty entry, which is why the size above is 2.
    EXPECT_FALSE(plain.targets[1]);
    ASSERT_TRUE(rich.targets[0] && plain.targets[0]);
    EXPECT_EQ(rich.targets[0]->Name(), "rich");
    // Level 1: the first group is chosen.
    EXPECT_TRUE(rich.targets[0]->ActiveSelf());
    EXPECT_FALSE(plain.targets[0]->ActiveSelf());
}

}  // namespace
}  // namespace EngineHostTest
