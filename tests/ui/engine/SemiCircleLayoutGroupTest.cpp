/*
 * Checks where the layout group puts its children. Group builds the object switched off, so a test
 * can set the arcs before turning it on; the places are then read back as the children's local
 * positions.
 */
#include "ui/engine/layout/SemiCircleLayoutGroup.h"

#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

class SemiCircleLayoutGroupTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
    }

    // A group over `count` children, the last `inactive` of them switched off.
    SemiCircleLayoutGroup& Group(int count, int inactive = 0) {
        auto& object = Engine::SceneObject::Create("group");
        object.SetActive(false);
        for (int i = 0; i < count; ++i) {
            auto& child = Engine::SceneObject::Create("child" + std::to_string(i));
            child.GetTransform().SetParent(&object.GetTransform(), false);
            // No expected arc position equals 7, 7, so it marks a child the layout left alone.
            child.GetTransform().SetLocalPosition({7, 7, 7});
            if (i >= count - inactive) child.SetActive(false);
        }
        return object.AddComponent<SemiCircleLayoutGroup>();
    }
    static Engine::Vector3 At(const SemiCircleLayoutGroup& group, int i) {
        return group.GetSceneObject().GetTransform().GetChild(i).LocalPosition();
    }
};

TEST_F(SemiCircleLayoutGroupTest, ChildrenRunAlongTheArcForTheirNumber) {
    struct Case {
        int children;
        int inactive;
        std::vector<float> arcs;
        bool clockwise;
        std::vector<Engine::Vector2> expected;
    };
    // The arc is the entry at index active children less one, centred on the half circle, with
    // radius 100. Two active children take 90: the first stands at (180 - 90) / 2 = 45 degrees
    // from the left, so x = -100 cos 45 = -70.7107, and the second at 135. A lone child stands at
    // the start of its arc, (180 - 60) / 2 = 60 degrees, not in the middle. Clockwise flips the
    // sign of y.
    const std::vector<Case> cases = {
        {1, 0, {60}, false, {{-50, -86.6025f}}},
        {3, 0, {0, 0, 180}, false, {{-100, 0}, {0, -100}, {100, 0}}},
        {3, 0, {0, 0, 180}, true, {{-100, 0}, {0, 100}, {100, 0}}},
        // An inactive child takes no place and is not moved.
        {3, 1, {0, 90}, false, {{-70.7107f, -70.7107f}, {70.7107f, -70.7107f}, {7, 7}}},
        // Too short an array: nothing moves.
        {2, 0, {60}, false, {{7, 7}, {7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + " children, clockwise " + std::to_string(c.clockwise));
        SemiCircleLayoutGroup& group = Group(c.children, c.inactive);
        group.SetArcDegrees(c.arcs);
        group.SetClockwise(c.clockwise);
        group.GetSceneObject().SetActive(true);
        for (int i = 0; i < c.children; ++i) {
            EXPECT_NEAR(At(group, i).x, c.expected[i].x, 1e-3) << i;
            EXPECT_NEAR(At(group, i).y, c.expected[i].y, 1e-3) << i;
        }
    }
}

TEST_F(SemiCircleLayoutGroupTest, MovedChildrenSnapBackAfterTheFrame) {
    SemiCircleLayoutGroup& group = Group(1);
    group.SetArcDegrees({60});
    group.SetCenterOffset({10, 20});
    group.GetSceneObject().SetActive(true);
    Engine::Transform& child = group.GetSceneObject().GetTransform().GetChild(0);
    child.SetLocalPosition({0, 0, 0});
    Frames(1);
    // The place on the arc plus the offset: -50 + 10 = -40 and, for y, -86.6025 + 20 = -66.6025.
    EXPECT_NEAR(child.LocalPosition().x, -40, 1e-3);
    EXPECT_NEAR(child.LocalPosition().y, -66.6025, 1e-3);
}

}  // namespace
}  // namespace EngineFramework
