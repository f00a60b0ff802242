/*
 * Checks a component that raises the quality level while it is enabled and puts the earlier level
 * back when disabled. The level list is configured before the component is added, because adding
 * it to an active object enables it at once.
 */
#include "engine/device/TimelineRenderQualityChange.h"

#include "engine/device/DeviceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using Engine::QualitySettings;
using Framework::Engine::TimelineRenderQualityChange;

class TimelineRenderQualityChangeTest : public DeviceFixture {};

TEST_F(TimelineRenderQualityChangeTest, RaisesTheLevelWhileEnabledAndRestoresTheEarlierOne) {
    struct Case {
        std::vector<std::string> levels;
        int before, raised;
    };
    // With five levels 1 rises to 3, with two levels 0 stops at the last index, 1, and the last of
    // four levels stays at 3.
    for (const Case& c : {Case{{"a", "b", "c", "d", "e"}, 1, 3}, Case{{"a", "b"}, 0, 1}, Case{{"a", "b", "c", "d"}, 3, 3}}) {
        SCOPED_TRACE(c.levels.size());
        QualitySettings::Configure(c.levels, c.before);
        auto& object = Engine::SceneObject::Create("Timeline");
        auto& change = object.AddComponent<TimelineRenderQualityChange>();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.raised);
        EXPECT_TRUE(QualitySettings::ExpensiveChangesApplied());
        change.SetEnabled(false);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.before);
        // The object goes during the following frame, so the next case starts without it.
        Engine::Destroy(&object);
        Frames(1);
    }
    EXPECT_TRUE(console.empty());
}

TEST_F(TimelineRenderQualityChangeTest, WithoutQualityLevelsNothingChanges) {
    // An empty list has no valid index to raise to or restore, so the level must stay 0 both ways.
    QualitySettings::Configure({}, 0);
    auto& object = Engine::SceneObject::Create("Timeline");
    auto& change = object.AddComponent<TimelineRenderQualityChange>();
    EXPECT_EQ(QualitySettings::LevelCount(), 0);
    EXPECT_NO_THROW(change.SetEnabled(false));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(console.empty());
}

}  // namespace
}  // namespace EngineHostTest
