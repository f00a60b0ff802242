/*
 * Checks how anchors, pivot, size delta and anchored position turn into a rectangle and a local
 * position, using numbers worked by hand. Most tests hang children under a 400 x 300 root, set the
 * layout values and read the results straight back, with no layout pass between. Rectangles are
 * measured from the object's own pivot, local positions from the parent's pivot. The scaler test
 * instead creates root canvases and derives their size from the screen, and the last test covers
 * sibling order.
 */
#include "platform/ui/layout/RectTransform.h"

#include "platform/ui/UILayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Engine::UI::Testing {
namespace {

void ExpectRect(const Engine::Rect& actual, const Engine::Rect& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

void ExpectVector(const Vector2& actual, const Vector2& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

void ExpectLocal(const Transform& transform, const Vector2& expected) {
    EXPECT_FLOAT_EQ(transform.LocalPosition().x, expected.x);
    EXPECT_FLOAT_EQ(transform.LocalPosition().y, expected.y);
}

class RectLayoutTest : public UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        root = &Rect("root", nullptr);
        root->SetSizeDelta({400, 300});  // rect (-200, -150, 400, 300)
    }
    RectTransform* root = nullptr;
};

// Worked by hand in a parent of 400 x 300 centred on its pivot.
TEST_F(RectLayoutTest, AnchorsPivotsAndSizesPlaceTheRectangle) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Engine::Rect rect;
        Vector2 local;
    };
    // Local position is the anchor point in the root plus the anchored position. Lower left:
    // (-200, -150) + (5, 5) = (-195, -145). Size is the anchored span plus the size delta. Stretch
    // both: 400 - 20 = 380 by 300 - 40 = 260. The top bar spans the full width but no height, so
    // it is 400 by 0 + 60, and hangs from y = 150 - 10 = 140 with its pivot on the upper edge.
    const Case cases[] = {
        {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {-50, -25, 100, 50}, {10, 20}},
        {"lower left point", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {5, 5}, {0, 0, 100, 50}, {-195, -145}},
        {"right pivot", {1, 0}, {1, 0}, {1, 0}, {80, 40}, {-10, 10}, {-80, 0, 80, 40}, {190, -140}},
        {"stretch both", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {-190, -130, 380, 260}, {0, 0}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 60}, {0, -10}, {-200, -60, 400, 60}, {0, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& child = Rect(c.name, &root->GetTransform());
        child.SetAnchorMin(c.anchorMin);
        child.SetAnchorMax(c.anchorMax);
        child.SetPivot(c.pivot);
        child.SetSizeDelta(c.sizeDelta);
        child.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(child.Rect(), c.rect);
        ExpectLocal(child.GetTransform(), c.local);
        // Read back from the local position, so this checks the conversion in the other direction.
        ExpectVector(child.AnchoredPosition(), c.anchoredPosition);
    }
}

TEST_F(RectLayoutTest, OffsetsAreTheCornersFromTheAnchors) {
    RectTransform& child = Stretch("child", root->GetTransform());
    child.SetSizeDelta({-20, -40});
    // With a centred pivot the size delta splits evenly: 20 less width is 10 from either side, 40
    // less height is 20.
    ExpectVector(child.OffsetMin(), {10, 20});
    ExpectVector(child.OffsetMax(), {-10, -20});
    child.SetOffsetMin({10, 20});
    // Size delta is max minus min: -30 - 10 = -40 and -40 - 20 = -60. The anchored position is the
    // point between the offsets: (10 - 30) / 2 = -10 and (20 - 40) / 2 = -10.
    child.SetOffsetMax({-30, -40});
    ExpectVector(child.SizeDelta(), {-40, -60});
    ExpectVector(child.AnchoredPosition(), {-10, -10});
    ExpectRect(child.Rect(), {-180, -120, 360, 240});
    ExpectLocal(child.GetTransform(), {-10, -10});
}

// The transform's local position is the one truth; a resize above keeps
// every anchored position below, nested ones included.
TEST_F(RectLayoutTest, AParentResizeKeepsTheChildrensAnchoredPositions) {
    RectTransform& stretched = Stretch("stretched", root->GetTransform());
    stretched.SetSizeDelta({-20, -40});
    RectTransform& corner = Rect("corner", &stretched.GetTransform());
    corner.SetAnchorMin({1, 1});
    corner.SetAnchorMax({1, 1});
    corner.SetPivot({1, 1});
    corner.SetSizeDelta({50, 50});
    corner.SetAnchoredPosition({0, 0});
    // The upper right corner of the stretched rectangle, which is 380 x 260 around its pivot.
    ExpectLocal(corner.GetTransform(), {190, 130});
    RectTransform& pinned = Rect("pinned", &root->GetTransform());
    pinned.SetAnchorMin({0, 0});
    pinned.SetAnchorMax({0, 0});
    pinned.SetAnchoredPosition({5, 5});

    // Only the root is written; the rest must follow. The stretched child becomes 600 - 20 by 500
    // - 40, its corner moves to (290, 230), and the pinned child to (-300 + 5, -250 + 5).
    root->SetSizeDelta({600, 500});
    ExpectRect(stretched.Rect(), {-290, -230, 580, 460});
    ExpectVector(corner.AnchoredPosition(), {0, 0});
    ExpectLocal(corner.GetTransform(), {290, 230});
    ExpectVector(pinned.AnchoredPosition(), {5, 5});
    ExpectLocal(pinned.GetTransform(), {-295, -245});

    // Writing the local position moves the anchored position with it.
    pinned.GetTransform().SetLocalPosition({-290, -240, 0});
    // Measured from the root's lower left corner at (-300, -250): -290 + 300 = 10 and -240 + 250 =
    // 10.
    ExpectVector(pinned.AnchoredPosition(), {10, 10});
}

// 1080 x 2400 against a 720 x 1280 reference: width, height, and halfway in
// log space (scale sqrt(1.5 x 1.875)).
TEST_F(RectLayoutTest, ScalerGivesTheRootCanvasItsScaleAndRectangle) {
    struct Case {
        ScaleMode mode;
        float match;
        float constant;
        float width, height;
    };
    // By width the scale is 1080 / 720 = 1.5, giving 720 x 1600; by height 2400 / 1280 = 1.875,
    // giving 576 x 1280. Constant pixel size uses the factor alone, 2 here, and takes no account
    // of the reference resolution.
    const Case cases[] = {
        {ScaleMode::ScaleWithScreenSize, 0, 1, 720, 1600},
        {ScaleMode::ScaleWithScreenSize, 1, 1, 576, 1280},
        {ScaleMode::ScaleWithScreenSize, 0.5f, 1, 1080 / std::sqrt(2.8125f), 2400 / std::sqrt(2.8125f)},
        {ScaleMode::ConstantPixelSize, 0, 2, 540, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        SceneObject& object = SceneObject::Create("canvas");
        Canvas& canvas = object.AddComponent<Canvas>();
        CanvasScaler& scaler = object.AddComponent<CanvasScaler>();
        scaler.SetReferenceResolution({720, 1280});
        scaler.SetMatchWidthOrHeight(c.match);
        scaler.SetScaleFactor(c.constant);
        scaler.SetUIScaleMode(c.mode);
        const Engine::Rect rect = object.GetComponent<RectTransform>()->Rect();
        EXPECT_NEAR(rect.width, c.width, 0.01);
        EXPECT_NEAR(rect.height, c.height, 0.01);
        // Whatever the mode, the scaled width must fill the screen's 1080 pixels.
        EXPECT_NEAR(canvas.ScaleFactor() * rect.width, 1080, 0.01);
        // The root canvas is placed at the middle of the screen.
        EXPECT_FLOAT_EQ(object.GetTransform().Position().x, 540);
        EXPECT_FLOAT_EQ(object.GetTransform().Position().y, 1200);
    }
    // Gives the halfway case in plain figures: the scale is about 1.677, so the canvas is roughly
    // 644 x 1431.
    EXPECT_NEAR(1080 / std::sqrt(2.8125f), 644, 0.5);
    EXPECT_NEAR(2400 / std::sqrt(2.8125f), 1431, 0.5);
}

TEST_F(RectLayoutTest, SiblingIndexMovesWithinTheParentAndAmongRoots) {
    Transform& parent = root->GetTransform();
    Transform& a = Rect("a", &parent).GetTransform();
    Transform& b = Rect("b", &parent).GetTransform();
    Transform& c = Rect("c", &parent).GetTransform();
    EXPECT_EQ(c.GetSiblingIndex(), 2);
    // The order goes from a, b, c to c, a, b: the siblings in front of the moved one shift back by
    // one.
    c.SetAsFirstSibling();
    EXPECT_EQ(&parent.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(&parent.GetChild(2), &a);
    // An index past the end is clamped to the last place: c, b, a becomes c, a, b.
    b.SetSiblingIndex(99);
    EXPECT_EQ(b.GetSiblingIndex(), 2);
    Transform& other = SceneObject::Create("other root").GetTransform();
    const int index = other.GetSiblingIndex();
    // Objects without a parent are ordered among themselves, a newer one after an older one, and
    // can be moved in the same way.
    EXPECT_GT(index, parent.GetSiblingIndex());
    other.SetAsFirstSibling();
    EXPECT_EQ(other.GetSiblingIndex(), 0);
    EXPECT_EQ(parent.GetSiblingIndex(), 1);
}

}  // namespace
}  // namespace Engine::UI::Testing
