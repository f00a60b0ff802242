/*
 * Asks an EventSystem what lies under a screen point and checks the names it returns, front first.
 * Graphics are placed on an overlay canvas, then sibling order, sorting order, canvas groups,
 * filters or cameras are changed, and Hits is called again on the same scene. To be hit, a graphic
 * must contain the point, be an active target, sit under a canvas with a raycaster, and pass the
 * groups and filters met on the walk up its parents. Hits keeps no state, so it may be called at
 * any moment.
 */
#include "platform/ui/events/EventSystem.h"

#include "platform/engine/object/Camera.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/events/RaycastFilter.h"
#include "platform/ui/UILayerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Engine::UI::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Refuses whatever the point, so an object with it, and what lies below it in the hierarchy,
// cannot be hit.
class RefusingFilter : public Behaviour, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(const Vector2&, Engine::Camera*) override { return false; }
};

class HitTestTest : public UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<RefusingFilter, Behaviour>("Engine.UI.Testing.RefusingFilter");
            return true;
        }();
        (void)registered;
        events = &SceneObject::Create("events").AddComponent<EventSystem>();
        canvas = &OverlayCanvas("canvas");
    }

    // The names of what lies under the point, front first.
    std::vector<std::string> Hits(Vector2 point = {150, 150}) {
        // RaycastAll already returns the hits sorted; the names keep that order.
        std::vector<std::string> names;
        for (const RaycastResult& hit : events->RaycastAll(point)) names.push_back(hit.GameObject()->Name());
        return names;
    }
    Transform& Root() { return canvas->GetTransform(); }

    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(HitTestTest, LaterInTheHierarchyIsInFrontAndSiblingIndexReorders) {
    // Box a covers 100 to 200 and b covers 120 to 220 on both axes, so the default point (150,
    // 150) is in both and (110, 110) only in a.
    Image& a = Box("a", Root(), 100, 100, 100, 100);
    Box("b", Root(), 120, 120, 100, 100);
    Box("elsewhere", Root(), 500, 500, 10, 10);
    EXPECT_THAT(Hits(), ElementsAre("b", "a"));
    EXPECT_THAT(Hits({110, 110}), ElementsAre("a"));
    EXPECT_THAT(Hits({100, 100}), ElementsAre("a"));  // edges count
    EXPECT_THAT(Hits({99, 150}), IsEmpty());
    a.GetTransform().SetAsLastSibling();
    EXPECT_THAT(Hits(), ElementsAre("a", "b"));
}

TEST_F(HitTestTest, InactiveAndNonTargetGraphicsAreNotHit) {
    Image& a = Box("a", Root(), 100, 100, 100, 100);
    Image& b = Box("b", Root(), 100, 100, 100, 100);
    Label& c = Box<Label>("c", Root(), 100, 100, 100, 100);
    // The label comes last and would be in front; with its target flag off it is left out and does
    // not hide the boxes behind it.
    c.SetRaycastTarget(false);
    EXPECT_THAT(Hits(), ElementsAre("b", "a"));
    b.GetSceneObject().SetActive(false);
    EXPECT_THAT(Hits(), ElementsAre("a"));
    // Disabling just the graphic has the same effect as deactivating the whole object above.
    a.SetEnabled(false);
    EXPECT_THAT(Hits(), IsEmpty());
}

// Sorting order beats draw order: a nested canvas overriding sorting
// with a higher order is in front although drawn first; one that does not
// override keeps its parent's order and its place in the hierarchy.
TEST_F(HitTestTest, SortingOrderOverDrawOrderAndNestedCanvases) {
    RectTransform& high = Stretch("high", Root());
    Canvas& highCanvas = high.GetSceneObject().AddComponent<Canvas>();
    highCanvas.SetOverrideSorting(true);
    highCanvas.SetSortingOrder(5);
    high.GetSceneObject().AddComponent<PointerRaycaster>();
    Box("in high", high.GetTransform(), 100, 100, 100, 100);
    RectTransform& plain = Stretch("plain", Root());
    plain.GetSceneObject().AddComponent<Canvas>().SetSortingOrder(9);  // not overriding: ignored
    plain.GetSceneObject().AddComponent<PointerRaycaster>();
    Box("in plain", plain.GetTransform(), 100, 100, 100, 100);
    Box("top of root", Root(), 100, 100, 100, 100);
    // Last in the hierarchy, so it would be in front at its order. Its canvas has no raycaster,
    // and the root's raycaster does not answer for graphics of a nested canvas, so "in deaf" is
    // missing from the hits.
    RectTransform& deaf = Stretch("no raycaster", Root());
    deaf.GetSceneObject().AddComponent<Canvas>();
    Box("in deaf", deaf.GetTransform(), 100, 100, 100, 100);
    // Order 5 comes first. The other two share order 0, where the later in the hierarchy wins, so
    // "top of root" is before "in plain".
    EXPECT_THAT(Hits(), ElementsAre("in high", "top of root", "in plain"));
    EXPECT_EQ(highCanvas.SortingOrder(), 5);
    // Reads the parent's order of 0, not the 9 that was set on it.
    EXPECT_EQ(plain.GetSceneObject().GetComponent<Canvas>()->SortingOrder(), 0);

    // Order 1 lands between 5 and 0: an overriding nested canvas is ranked against other root
    // canvases too, not merely within its own root.
    Canvas& above = OverlayCanvas("above", 1);
    Box("in above", above.GetTransform(), 100, 100, 100, 100);
    EXPECT_THAT(Hits(), ElementsAre("in high", "in above", "top of root", "in plain"));
}

TEST_F(HitTestTest, CanvasGroupsAndFiltersOnTheWayUp) {
    // Sits outside both groups and so is hit in every case, which shows that a missing target is
    // due to the groups and not to the point.
    Box("under", Root(), 100, 100, 100, 100);
    RectTransform& outer = Stretch("outer", Root());
    RectTransform& inner = Stretch("inner", outer.GetTransform());
    Box("target", inner.GetTransform(), 100, 100, 100, 100);
    CanvasGroup& outerGroup = outer.GetSceneObject().AddComponent<CanvasGroup>();
    CanvasGroup& innerGroup = inner.GetSceneObject().AddComponent<CanvasGroup>();
    struct Case {
        const char* name;
        bool outerBlocks, outerEnabled, innerBlocks, innerIgnoresParents;
        bool targetHit;
    };
    // A group that does not block takes the target out of the hits, unless it is disabled or a
    // group nearer to the target ignores its parents. Ignoring helps against the outer group only:
    // in the fourth case the inner group's own refusal still counts.
    const Case cases[] = {
        {"all blocking", true, true, true, false, true},
        {"outer lets rays through", false, true, true, false, false},
        {"inner ignores the outer", false, true, true, true, true},
        {"inner itself lets through", true, true, false, true, false},
        {"outer disabled", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outerGroup.SetBlocksRaycasts(c.outerBlocks);
        outerGroup.SetEnabled(c.outerEnabled);
        innerGroup.SetBlocksRaycasts(c.innerBlocks);
        innerGroup.SetIgnoreParentGroups(c.innerIgnoresParents);
        if (c.targetHit) EXPECT_THAT(Hits(), ElementsAre("target", "under"));
        else EXPECT_THAT(Hits(), ElementsAre("under"));
    }
    // Back to the first case, where the target is hit, so that the filter alone can account for
    // the result below.
    innerGroup.SetBlocksRaycasts(true);
    outerGroup.SetBlocksRaycasts(true);
    outerGroup.SetEnabled(true);
    innerGroup.SetIgnoreParentGroups(false);
    // The filter sits on the target's parent, not on the target: filters are asked on the walk up,
    // like groups.
    inner.GetSceneObject().AddComponent<RefusingFilter>();
    EXPECT_THAT(Hits(), ElementsAre("under"));
}

// The walk up stops at a canvas that overrides sorting: groups above it
// do not count for its graphics.
TEST_F(HitTestTest, TheWalkStopsAtACanvasOverridingSorting) {
    RectTransform& blocked = Stretch("blocked", Root());
    blocked.GetSceneObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    RectTransform& own = Stretch("own", blocked.GetTransform());
    Canvas& ownCanvas = own.GetSceneObject().AddComponent<Canvas>();
    own.GetSceneObject().AddComponent<PointerRaycaster>();
    Box("inside", own.GetTransform(), 100, 100, 100, 100);
    // The nested canvas does not override sorting yet, so the walk passes through it and meets the
    // group that lets rays through.
    EXPECT_THAT(Hits(), IsEmpty());
    ownCanvas.SetOverrideSorting(true);
    EXPECT_THAT(Hits(), ElementsAre("inside"));
}

// A canvas drawn by an orthographic camera: screen points reach it through
// the camera; overlay canvases stay in front of it, and among camera
// canvases the deeper camera is in front.
TEST_F(HitTestTest, CameraCanvasesBehindOverlaysAndByCameraDepth) {
    // Builds a canvas drawn by its own camera. Both get order 50, above the overlay's, to show
    // that sorting order does not lift a camera canvas over an overlay. The equal orders also
    // leave camera depth to decide between the two.
    auto cameraCanvas = [&](const std::string& name, float depth, Vector3 position) -> Canvas& {
        Engine::Camera& camera = SceneObject::Create(name + " camera").AddComponent<Engine::Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(12);
        camera.SetDepth(depth);
        camera.GetTransform().SetPosition(position);
        Canvas& drawn = OverlayCanvas(name, 50);
        drawn.SetRenderMode(RenderMode::ScreenSpaceCamera);
        drawn.SetWorldCamera(&camera);
        drawn.SetPlaneDistance(10);
        return drawn;
    };
    Canvas& near = cameraCanvas("near", 2, {1000, 0, 0});
    Canvas& far = cameraCanvas("far", 1, {-1000, 0, 0});
    Box("on near", near.GetTransform(), 100, 100, 100, 100);
    Box("on far", far.GetTransform(), 140, 140, 100, 100);
    Box("overlay", Root(), 100, 100, 30, 30);
    // At 150 the overlay box, 100 to 130, is missed. The other boxes, 100 to 200 and 140 to 240,
    // both contain the point, and depth 2 goes before depth 1.
    EXPECT_THAT(Hits(), ElementsAre("on near", "on far"));
    EXPECT_THAT(Hits({120, 120}), ElementsAre("overlay", "on near"));
    EXPECT_THAT(Hits({220, 220}), ElementsAre("on far"));
    // The canvas sits on the camera's plane, filling its view.
    EXPECT_FLOAT_EQ(near.GetTransform().Position().z, 10);
    // An orthographic size of 12 is half the view's height, so the canvas's 2400 units must span
    // 24 in the world: a scale of 0.01.
    EXPECT_NEAR(near.GetTransform().LossyScale().y * 2400, 24, 1e-4);
}

}  // namespace
}  // namespace Engine::UI::Testing
