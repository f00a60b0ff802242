/*
 * Checks the meshes and pointer behaviour of the UI graphics: outline copies, a tutorial mask with
 * a hole, and pictures that cover their rectangle. Most tests set up a component on a fixture
 * rectangle, call Rebuild to write into a VertexHelper, and compare positions, colours, texture
 * coordinates and indices with values worked out by hand. The mask tests also drive a manual clock
 * through frames, because its drawn hole shrinks over time while its pointer hole takes effect at
 * once. Component types must be registered before a test adds them, which the fixture's set-up
 * does.
 */
#include "ui/engine/graphics/OutlineComponent.h"
#include "ui/engine/graphics/TutorialMask.h"
#include "ui/engine/graphics/UIFillFitImage.h"
#include "ui/engine/graphics/UIFillFitTextureImage.h"

#include "framework/utility/Assembly.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/events/EventSystem.h"
#include "platform/ui/graphics/VertexHelper.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Engine::UI::VertexHelper;

class MeshWidgetsTest : public Engine::UI::Testing::UILayerFixture {
protected:
    // The base fixture comes first, then the registration, so that both are in place before a test
    // body adds a component. TutorialMaskTest calls this before it builds its own objects for the
    // same reason.
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
    }
    // A 100 x 100 image centred on its pivot, drawn as one quad.
    Engine::UI::Image& Square() {
        // With the pivot at the centre, the quad's corners lie at -50 and 50 on both axes, which
        // the expected positions in the outline tests rely on.
        Engine::UI::RectTransform& rect = Rect("square", nullptr);
        rect.SetSizeDelta({100, 100});
        return rect.GetSceneObject().AddComponent<Engine::UI::Image>();
    }
    // The clock moves before the frame runs, so the frame already sees the new time. A test can
    // thus stop an animation at a chosen moment without waiting.
    static void Step(Framework::ManualClock& clock, std::chrono::microseconds time) {
        clock.Advance(time);
        Engine::RunFrame();
    }
};

// Values below a setting's limit are raised to it rather than refused: a circle count of 0 becomes
// 1, a first sample of 1 becomes 2, and an increment of -3 becomes 1.
TEST_F(MeshWidgetsTest, OutlineSettingsHaveLowerBounds) {
    Engine::UI::Image& image = Square();
    auto& outline = image.GetSceneObject().AddComponent<OutlineComponent>();
    VertexHelper vh;
    // The image is built once before the setter runs, so the dirty check below is made on an image
    // that already has a mesh, not on a new one.
    image.Rebuild(vh);
    outline.SetCircleCount(0);
    EXPECT_TRUE(image.VerticesDirty());
    outline.SetFirstSample(1);
    outline.SetSampleIncrement(-3);
    EXPECT_EQ(outline.CircleCount(), 1);
    EXPECT_EQ(outline.FirstSample(), 2);
    EXPECT_EQ(outline.SampleIncrement(), 1);
}

// The outline modifies the mesh that the image has just written, so one Rebuild gives both. The
// copies come first in the vertex list and the image's own shape last, which makes the shape draw
// over them.
TEST_F(MeshWidgetsTest, OutlineRingsCopyTheMeshInPlace) {
    Engine::UI::Image& image = Square();
    image.SetColor({1, 1, 1, 0.5f});
    auto& outline = image.GetSceneObject().AddComponent<OutlineComponent>();
    VertexHelper vh;
    // 4 rings of 3, 5, 7 and 9 samples, plus the shape twice.
    image.Rebuild(vh);
    // The sample counts add up to 3 + 5 + 7 + 9 = 24, and the two shapes make 26 copies. Each copy
    // has six vertices, as the quad is split into two triangles that share no vertices, so there
    // are 156 vertices and as many indices.
    EXPECT_EQ(vh.CurrentVertCount(), 26 * 6);
    EXPECT_EQ(vh.CurrentIndexCount(), 26 * 6);

    // One ring of two samples at 90 and 270 degrees.
    outline.SetCircleCount(1);
    // The copies are now two samples and two shapes, 4 * 6 = 24 vertices. The distance of 4 on x
    // does not show in the result, because the cosine of 90 and 270 degrees is zero; only the 2 on
    // y moves the copies.
    outline.SetFirstSample(2);
    outline.SetEffectDistance({4, 2});
    outline.SetEffectColor({1, 0, 0, 1});
    image.Rebuild(vh);
    ASSERT_EQ(vh.CurrentVertCount(), 24);
    const Engine::Vector3 corner{-50, -50, 0};
    // The index is the first vertex of a copy, so it goes up in steps of six: 0 and 6 are the ring
    // samples, 12 and 18 the two shapes.
    struct Expected {
        int index;
        Engine::Vector3 position;
        Engine::Color color;
    };
    // The effect's alpha is multiplied by the image's own, 1 * 0.5 = 0.5, so a faded image gets an
    // equally faded outline. The shape at index 12 keeps the image's colour with half its alpha,
    // 0.25.
    const Engine::Color red{1, 0, 0, 0.5f};
    const Engine::Color own{1, 1, 1, 0.5f};
    for (const Expected& e : std::vector<Expected>{{0, {-50, -48, 0}, red},
                                                   {6, {-50, -52, 0}, red},
                                                   {12, corner, {1, 1, 1, 0.25f}},
                                                   {18, corner, own}}) {
        SCOPED_TRACE(e.index);
        const Engine::UI::UIVertex& v = vh.Vertices()[e.index];
        EXPECT_NEAR(v.position.x, e.position.x, 1e-4);
        EXPECT_NEAR(v.position.y, e.position.y, 1e-4);
        EXPECT_EQ(v.color, e.color);
    }
}

// The mask is as large as the 1080 x 2400 screen, so its local origin is the screen point (540,
// 1200). Targets and pointers are given in screen pixels, while CurrentRect and the vertices are
// local.
class TutorialMaskTest : public MeshWidgetsTest {
protected:
    void SetUp() override {
        MeshWidgetsTest::SetUp();
        canvas = &OverlayCanvas("canvas");
        Engine::UI::RectTransform& rect = Rect("mask", &canvas->GetSceneObject().GetTransform());
        rect.SetSizeDelta({1080, 2400});
        // The object stays inactive here so that each test can choose the animation setting before
        // the mask is first enabled.
        rect.GetSceneObject().SetActive(false);
        mask = &rect.GetSceneObject().AddComponent<TutorialMask>();
    }
    Engine::UI::Canvas* canvas = nullptr;
    TutorialMask* mask = nullptr;
};

TEST_F(TutorialMaskTest, TheHoleIsAFrameOfEightVertices) {
    // Without a target there is no hole, and the mask is an ordinary quad of four vertices.
    mask->GetSceneObject().SetActive(true);
    VertexHelper vh;
    mask->Rebuild(vh);
    EXPECT_EQ(vh.CurrentVertCount(), 4);
    // 200 x 100 centred 100 units right of the screen's centre.
    mask->SetHeightLightField(640, 1200, 200, 100);
    mask->Rebuild(vh);
    ASSERT_EQ(vh.CurrentVertCount(), 8);
    // The outer corners come first, clockwise from the top left, then the hole's corners in the
    // same order. Screen x 640 is local 100, so a width of 200 spans 0 to 200, and the height of
    // 100 spans -50 to 50.
    const std::vector<Engine::Vector2> expected = {{-540, 1200}, {540, 1200}, {540, -1200}, {-540, -1200},
                                                   {0, 50},      {200, 50},   {200, -50},   {0, -50}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(vh.Vertices()[i].position.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(vh.Vertices()[i].position.y, expected[i].y, 1e-3) << i;
    }
    // Each side of the frame is two triangles between an outer edge and the matching inner edge,
    // eight triangles in all. No triangle covers 4, 5, 6, 7, which leaves the hole open.
    EXPECT_EQ(vh.Indices(), (std::vector<int>{0, 5, 4, 0, 1, 5, 1, 6, 5, 1, 2, 6, 2, 7, 6, 2, 3, 7, 3, 4, 7, 3, 0, 4}));
}

// The hole starts as the mask's whole rectangle and closes in on the target, each edge moving in
// proportion to the time gone.
TEST_F(TutorialMaskTest, TheHoleShrinksOntoItsTargetIn1Over15Seconds) {
    mask->SetPlayAnim(true);
    mask->GetSceneObject().SetActive(true);
    Frames(1);
    mask->SetHeightLightField(640, 1200, 200, 100);
    EXPECT_FLOAT_EQ(mask->CurrentRect().width, 1080);
    Step(clock, std::chrono::microseconds(1'000'000 / 30));
    // One thirtieth of a second is half the time, so each edge is half way: the left from -540 to
    // 0 is at -270, the right from 540 to 200 is at 370.
    EXPECT_NEAR(mask->CurrentRect().x, -270, 0.5);
    EXPECT_NEAR(mask->CurrentRect().XMax(), 370, 0.5);
    // 1'000'000 / 30 is cut to 33333, and two such steps give 66666 microseconds, just short of
    // 1/15 second. The extra microsecond takes the clock past the end.
    Step(clock, std::chrono::microseconds(1'000'000 / 30 + 1));
    EXPECT_NEAR(mask->CurrentRect().x, 0, 1e-3);
    EXPECT_NEAR(mask->CurrentRect().y, -50, 1e-3);
    EXPECT_NEAR(mask->CurrentRect().XMax(), 200, 1e-3);
    EXPECT_NEAR(mask->CurrentRect().YMax(), 50, 1e-3);
}

// What the raycaster asks: the target's rectangle lets the pointer through
// even while the drawn hole is still wider.
TEST_F(TutorialMaskTest, ThePointerPassesOnlyThroughTheTarget) {
    mask->SetPlayAnim(true);
    mask->GetSceneObject().SetActive(true);
    // Raycast returns true where the mask catches the pointer. Before a target is set, that
    // includes the middle of the screen.
    EXPECT_TRUE(mask->Raycast({640, 1200}, nullptr));
    mask->SetHeightLightField(640, 1200, 200, 100);
    EXPECT_GT(mask->CurrentRect().width, 200);
    // The target covers 540 to 740 by 1150 to 1250 in screen pixels. Both of these points are
    // inside it, the second one close to its lower left corner.
    EXPECT_FALSE(mask->Raycast({640, 1200}, nullptr));
    EXPECT_FALSE(mask->Raycast({545, 1160}, nullptr));
    // These points are 10 pixels outside the target, one to the left and one above. They lie
    // within the hole as drawn, which still fills the mask, and are caught all the same.
    EXPECT_TRUE(mask->Raycast({530, 1200}, nullptr));
    EXPECT_TRUE(mask->Raycast({640, 1260}, nullptr));
    mask->SetRaycastTarget(false);
    // With the raycast target switched off, even a point far outside the target is no longer
    // caught.
    EXPECT_FALSE(mask->IsRaycastLocationValid({10, 10}, nullptr));
}

class ClickCounter : public Engine::UI::UIBehaviour, public Engine::UI::IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(Engine::UI::PointerEventData&) override { ++clicks; }
};

// Through the real event system: the mask, drawn over two buttons, lets a
// click reach the one in its target hole while the hole still shrinks.
TEST_F(TutorialMaskTest, AClickPassesThroughTheHoleToTheControlBelowOnly) {
    // The static's initialiser runs once per process, so the type is not registered a second time
    // if the test is repeated.
    static const bool registered = [] {
        Framework::RegisterType<ClickCounter, Engine::UI::UIBehaviour>("MeshWidgetsTest.ClickCounter");
        return true;
    }();
    (void)registered;
    auto& events = Engine::SceneObject::Create("events").AddComponent<Engine::UI::EventSystem>();
    Engine::Transform& root = canvas->GetTransform();
    auto& inside = Box("inside", root, 600, 1170, 60, 60).GetSceneObject().AddComponent<ClickCounter>();
    auto& outside = Box("outside", root, 100, 100, 100, 100).GetSceneObject().AddComponent<ClickCounter>();
    // The mask was created before the two boxes. It has to become the last sibling to lie over
    // them; otherwise they would get the clicks first.
    mask->GetTransform().SetAsLastSibling();
    mask->SetPlayAnim(true);
    mask->GetSceneObject().SetActive(true);
    const auto click = [&](Engine::Vector2 at) {
        events.PointerDown(at);
        events.PointerUp(at);
    };
    // No hole yet: everything is caught.
    click({630, 1200});
    click({150, 150});
    EXPECT_EQ(inside.clicks + outside.clicks, 0);
    mask->SetHeightLightField(640, 1200, 200, 100);
    // A sixtieth of a second is a quarter of the animation. The check that follows confirms that
    // the hole is still wider than its target, so the click below is tested during the movement.
    Step(clock, std::chrono::microseconds(1'000'000 / 60));
    ASSERT_GT(mask->CurrentRect().width, 200);
    click({630, 1200});
    click({150, 150});
    EXPECT_EQ(inside.clicks, 1);
    EXPECT_EQ(outside.clicks, 0);
}

// The cover rule on the image's own sprite, with its padding or its mesh.
TEST_F(MeshWidgetsTest, FillFitImagesCoverTheirRectangleWithTheSprite) {
    const auto texture = std::make_shared<Engine::Texture2D>("t", 400, 400, Engine::TextureFormat::Alpha8);
    // The rectangle is 100 x 100 throughout. A 200 x 100 sprite must keep scale 1 to cover it and
    // so sticks out sideways, from -100 to 100; with the horizontal axis disabled it is scaled by
    // 100 / 200 to 100 x 50 and fits inside. The tall sprites mirror this on the other axis.
    struct Case {
        float width;
        float height;
        bool disableHorizontal;
        bool disableVertical;
        Engine::Rect drawn;
    };
    const std::vector<Case> cases = {
        {200, 100, false, false, {-100, -50, 200, 100}}, {200, 100, true, false, {-50, -25, 100, 50}},
        {100, 200, false, false, {-50, -100, 100, 200}}, {100, 200, false, true, {-25, -50, 50, 100}},
    };
    // Each call makes a new object, so the switches set for one case do not carry over to the
    // next. The returned reference stays good because the scene object holds the component.
    const auto image = [&](float width, float height) -> UIFillFitImage& {
        Engine::UI::RectTransform& rect = Rect("picture", nullptr);
        rect.SetSizeDelta({100, 100});
        auto& fill = rect.GetSceneObject().AddComponent<UIFillFitImage>();
        fill.SetSprite(std::make_shared<Engine::Sprite>("s", texture, Engine::Rect{100, 0, width, height}));
        fill.SetPreserveAspect(true);
        return fill;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UIFillFitImage& fill = image(c.width, c.height);
        fill.SetDisableHorizontal(c.disableHorizontal);
        fill.SetDisableVertical(c.disableVertical);
        VertexHelper vh;
        fill.Rebuild(vh);
        ASSERT_EQ(vh.CurrentVertCount(), 4);
        const auto& v = vh.Vertices();
        // The quad starts at the lower left and goes clockwise, so vertices 0 and 2 are opposite
        // corners and are enough to fix the rectangle.
        EXPECT_NEAR(v[0].position.x, c.drawn.x, 1e-3);
        EXPECT_NEAR(v[0].position.y, c.drawn.y, 1e-3);
        EXPECT_NEAR(v[2].position.x, c.drawn.XMax(), 1e-3);
        EXPECT_NEAR(v[2].position.y, c.drawn.YMax(), 1e-3);
        // The sprite's place in its texture: u 0.25 .. 0.25 + w / 400, v from the top.
        EXPECT_NEAR(v[1].uv0.x, 0.25f, 1e-6);
        // Vertex 1 is the upper left and vertex 3 the lower right. For the 200 x 100 sprite in the
        // 400 x 400 texture they are (0.25, 1) and (0.75, 0.75).
        EXPECT_NEAR(v[1].uv0.y, 1, 1e-6);
        EXPECT_NEAR(v[3].uv0.x, 0.25f + c.width / 400, 1e-6);
        EXPECT_NEAR(v[3].uv0.y, 1 - c.height / 400, 1e-6);
        EXPECT_EQ(vh.Indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    }

    // Padding insets the quad in proportion; without preserve-aspect the rectangle is kept.
    UIFillFitImage& padded = image(200, 100);
    padded.SetPreserveAspect(false);
    // The padding is left, bottom, right, top in sprite pixels and is taken as a share of the 200
    // x 100 sprite. On a side of 100 that is 20 / 200 = 10 units on the left, 10 at the bottom, 20
    // on the right and 30 at the top, giving -40, -40, 30 and 20.
    padded.ActiveSprite()->SetPadding({20, 10, 40, 30});
    VertexHelper vh;
    padded.Rebuild(vh);
    ASSERT_EQ(vh.CurrentVertCount(), 4);
    EXPECT_EQ(vh.Vertices()[0].position, (Engine::Vector3{-40, -40, 0}));
    EXPECT_EQ(vh.Vertices()[2].position, (Engine::Vector3{30, 20, 0}));

    // The sprite's own mesh, from its pivot at the lower left, scaled to the drawn size.
    UIFillFitImage& meshed = image(200, 100);
    meshed.SetUseSpriteMesh(true);
    meshed.ActiveSprite()->SetPivot({0, 0});
    // The mesh is 2 x 1 units and is stretched over the covering rectangle of 200 x 100, so one
    // unit becomes 100. The tip at (1, 1) lands at -100 + 100 = 0 and -50 + 100 = 50.
    meshed.ActiveSprite()->SetMesh({{0, 0}, {2, 0}, {1, 1}}, {{0, 0}, {1, 0}, {0.5f, 1}}, {0, 1, 2});
    meshed.Rebuild(vh);
    // The same VertexHelper held four vertices from the padded image; a count of three shows that
    // Rebuild replaces the old content and does not add to it.
    ASSERT_EQ(vh.CurrentVertCount(), 3);
    const std::vector<Engine::Vector3> expected = {{-100, -50, 0}, {100, -50, 0}, {0, 50, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(vh.Vertices()[i].position.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(vh.Vertices()[i].position.y, expected[i].y, 1e-3) << i;
    }
    EXPECT_EQ(vh.Vertices()[2].uv0, (Engine::Vector2{0.5f, 1}));
    EXPECT_EQ(vh.Indices(), (std::vector<int>{0, 1, 2}));

    // Not simple, or no sprite: the plain rectangle.
    meshed.SetImageType(Engine::UI::ImageType::Sliced);
    // Preserve-aspect and the sprite mesh are still switched on here, but neither applies to a
    // sliced image, so the corner is back at -50.
    meshed.Rebuild(vh);
    ASSERT_EQ(vh.CurrentVertCount(), 4);
    EXPECT_EQ(vh.Vertices()[0].position, (Engine::Vector3{-50, -50, 0}));
    meshed.SetImageType(Engine::UI::ImageType::Simple);
    meshed.SetSprite(nullptr);
    meshed.Rebuild(vh);
    EXPECT_EQ(vh.CurrentVertCount(), 4);
    EXPECT_EQ(vh.Vertices()[2].position, (Engine::Vector3{50, 50, 0}));
}

// The proportions come from the whole texture, not from the part chosen by the UV rectangle: half
// the width of a 200 x 100 texture is square, yet the quad is still drawn 200 x 100. With both
// axes disabled the rectangle is kept as it is.
TEST_F(MeshWidgetsTest, FillFitTexturesCoverTheirRectangle) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        bool disableHorizontal;
        bool disableVertical;
        Engine::Rect drawn;
    };
    const std::vector<Case> cases = {
        {200, 100, false, false, {-100, -50, 200, 100}}, {200, 100, true, false, {-50, -25, 100, 50}},
        {100, 200, false, false, {-50, -100, 100, 200}}, {100, 200, false, true, {-25, -50, 50, 100}},
        {100, 200, true, true, {-50, -50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Engine::UI::RectTransform& rect = Rect("picture", nullptr);
        rect.SetSizeDelta({100, 100});
        auto& image = rect.GetSceneObject().AddComponent<UIFillFitTextureImage>();
        image.SetTexture(std::make_shared<Engine::Texture2D>("t", c.width, c.height, Engine::TextureFormat::Alpha8));
        image.SetUVRect({0.25f, 0, 0.5f, 1});
        image.SetDisableHorizontal(c.disableHorizontal);
        image.SetDisableVertical(c.disableVertical);
        VertexHelper vh;
        image.Rebuild(vh);
        ASSERT_EQ(vh.CurrentVertCount(), 4);
        const auto& v = vh.Vertices();
        EXPECT_NEAR(v[0].position.x, c.drawn.x, 1e-3);
        EXPECT_NEAR(v[0].position.y, c.drawn.y, 1e-3);
        EXPECT_NEAR(v[2].position.x, c.drawn.XMax(), 1e-3);
        EXPECT_NEAR(v[2].position.y, c.drawn.YMax(), 1e-3);
        EXPECT_EQ(v[1].uv0, (Engine::Vector2{0.25f, 1}));
        EXPECT_EQ(v[3].uv0, (Engine::Vector2{0.75f, 0}));
    }
    // A pivot off centre stays where it was.
    EXPECT_EQ(CoverRect({0, 0, 100, 100}, {0, 0}, {200, 100}, false, false), (Engine::Rect{0, 0, 200, 100}));
    Engine::UI::RectTransform& bare = Rect("bare", nullptr);
    VertexHelper vh;
    // A texture image without a texture draws nothing, unlike the sprite image above, which falls
    // back to a plain rectangle.
    bare.GetSceneObject().AddComponent<UIFillFitTextureImage>().Rebuild(vh);
    EXPECT_EQ(vh.CurrentVertCount(), 0);
}

TEST_F(MeshWidgetsTest, BothFillFitGraphicsTakeTheirAxesFromTheSameAuthoredFields) {
    const auto texture = std::make_shared<Engine::Texture2D>("t", 200, 100, Engine::TextureFormat::Alpha8);
    // The lambdas capture nothing, so they convert to plain function pointers, and both graphics
    // can go through the same loop as a Graphic reference.
    struct Case {
        const char* type;
        Engine::UI::Graphic& (*make)(Engine::SceneObject&, const std::shared_ptr<Engine::Texture2D>&);
    };
    const std::vector<Case> cases = {
        {"EngineFramework.UIFillFitImage",
         [](Engine::SceneObject& object, const std::shared_ptr<Engine::Texture2D>& picture) -> Engine::UI::Graphic& {
             auto& image = object.AddComponent<UIFillFitImage>();
             image.SetSprite(std::make_shared<Engine::Sprite>("s", picture, Engine::Rect{0, 0, 200, 100}));
             image.SetPreserveAspect(true);
             return image;
         }},
        {"EngineFramework.UIFillFitTextureImage",
         [](Engine::SceneObject& object, const std::shared_ptr<Engine::Texture2D>& picture) -> Engine::UI::Graphic& {
             auto& image = object.AddComponent<UIFillFitTextureImage>();
             image.SetTexture(picture);
             return image;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Framework::Type* type = Framework::Utility::Assembly::GetType(c.type);
        // The fields are looked up through the type pointer, so a missing type must end the test
        // here rather than be dereferenced.
        ASSERT_NE(type, nullptr);
        Engine::UI::RectTransform& rect = Rect("picture", nullptr);
        rect.SetSizeDelta({100, 100});
        Engine::UI::Graphic& graphic = c.make(rect.GetSceneObject(), texture);
        EXPECT_EQ(graphic.GetType(), type);
        const Framework::FieldInfo* horizontal = Engine::FindAuthoredField(*type, "disableHorizontal");
        const Framework::FieldInfo* vertical = Engine::FindAuthoredField(*type, "disableVertical");
        ASSERT_NE(horizontal, nullptr);
        ASSERT_NE(vertical, nullptr);
        // The value is written through the field's description, as loaded data would be, and not
        // through the setter. The vertical field is then read to show that the two axes are stored
        // apart.
        horizontal->Set(graphic, true, [](const nlohmann::json&) { return nullptr; });
        EXPECT_EQ(horizontal->Get(graphic), true);
        EXPECT_EQ(vertical->Get(graphic), false);
        // A wide picture with the horizontal axis disabled fits inside.
        VertexHelper vh;
        graphic.Rebuild(vh);
        ASSERT_EQ(vh.CurrentVertCount(), 4);
        // The 200 x 100 picture is scaled by half to 100 x 50, so its height runs from -25 to 25
        // for either graphic.
        EXPECT_NEAR(vh.Vertices()[0].position.y, -25, 1e-3);
        EXPECT_NEAR(vh.Vertices()[2].position.y, 25, 1e-3);
    }
}

}  // namespace
}  // namespace EngineFramework
