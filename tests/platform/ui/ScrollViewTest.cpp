/*
 * Checks when a scroll view reports that its content has moved. The fixture stores each reported
 * value in a vector while the tests move the content and step frames, so the vector shows both how
 * often the listener ran and what it was given.
 */
#include "platform/ui/controls/ScrollView.h"

#include "platform/ui/UILayerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace Engine::UI::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ScrollViewTest : public UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RectTransform& rect = Rect("view", nullptr);
        view = &rect.GetSceneObject().AddComponent<ScrollView>();
        content = &Rect("content", &rect.GetTransform());
        view->SetContent(content);
        view->SetViewport(&rect);
        view->OnValueChanged().Add([this](Vector2 value) { told.push_back(value); });
    }

    ScrollView* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> told;
};

TEST_F(ScrollViewTest, ContentMovesAreToldOnceAFrame) {
    Frames(1);
    EXPECT_THAT(told, IsEmpty());
    content->SetAnchoredPosition({0, 10});
    content->SetAnchoredPosition({0, 20});
    Frames(1);
    EXPECT_THAT(told, ElementsAre(Vector2{0, 20}));
    Frames(1);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(ScrollViewTest, MovesWhileSwitchedOffAreNotTold) {
    view->SetEnabled(false);
    content->SetAnchoredPosition({0, 30});
    Frames(1);
    // The frame that passed while disabled must leave no move waiting: after re-enabling, (0, 30)
    // has to count as the starting point, or the next frame would report it.
    view->SetEnabled(true);
    Frames(1);
    EXPECT_THAT(told, IsEmpty());
    content->SetAnchoredPosition({5, 30});
    Frames(1);
    EXPECT_THAT(told, ElementsAre(Vector2{5, 30}));
}

}  // namespace
}  // namespace Engine::UI::Testing
