/*
 * Checks the static list of quality levels and the chosen index in it. Setting a level accepts
 * only an index within the list and remembers whether expensive changes were asked for;
 * configuring swaps the list and the current index together. A refused call leaves the earlier
 * state as it was.
 */
#include "platform/engine/services/display/QualitySettings.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

class QualitySettingsTest : public ::testing::Test {
protected:
    // Brings back the default list of four levels, which other tests may have replaced.
    void SetUp() override { QualitySettings::Reset(); }
    void TearDown() override { QualitySettings::Reset(); }
};

TEST_F(QualitySettingsTest, SetsALevelAndRecordsWhetherExpensiveChangesWereApplied) {
    ASSERT_EQ(QualitySettings::LevelCount(), 4);

    QualitySettings::SetQualityLevel(2, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(QualitySettings::ExpensiveChangesApplied());

    QualitySettings::SetQualityLevel(3, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_FALSE(QualitySettings::ExpensiveChangesApplied());
}

TEST_F(QualitySettingsTest, RejectsLevelsOutsideTheList) {
    QualitySettings::SetQualityLevel(1);
    // Valid indexes run from 0 to 3, so -1 and 4 are the nearest ones outside.
    for (int index : {-1, 4, 100}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(QualitySettings::SetQualityLevel(index), Framework::ArgumentOutOfRangeException);
    }
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(QualitySettingsTest, ConfigureReplacesTheLevels) {
    QualitySettings::Configure({"Fast", "Fancy"}, 1);
    EXPECT_EQ(QualitySettings::Names(), (std::vector<std::string>{"Fast", "Fancy"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    // Index 2 was valid among the four default levels but is one past the end of the new list.
    EXPECT_THROW(QualitySettings::SetQualityLevel(2), Framework::ArgumentOutOfRangeException);

    // One name allows only index 0. The check comes before the change, so the two earlier levels
    // stay.
    EXPECT_THROW(QualitySettings::Configure({"Only"}, 1), Framework::ArgumentOutOfRangeException);
    EXPECT_EQ(QualitySettings::LevelCount(), 2);

    // A build may ship without levels; nothing can then be set.
    QualitySettings::Configure({}, 0);
    EXPECT_EQ(QualitySettings::LevelCount(), 0);
    // Configure takes index 0 with an empty list, yet setting level 0 afterwards fails, as no
    // level has that index.
    EXPECT_THROW(QualitySettings::SetQualityLevel(0), Framework::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace Engine
