// Press and release through the UI layer's event system over 1,000
// graphics, beside the least work a hit test can do: a flat loop over the
// same 1,000 screen rectangles.
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/events/EventSystem.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/events/PointerRaycaster.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/UILayerTypes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Engine;
using namespace Engine::UI;

constexpr int kColumns = 40;
constexpr int kRows = 25;
// 1080 / 40 gives 27 and 2400 / 25 gives 96, so the 1,000 cells tile the screen without gaps.
constexpr float kWidth = 1080.0f / kColumns;
constexpr float kHeight = 2400.0f / kRows;

struct Scene {
    EventSystem* events = nullptr;
    int clicks = 0;

    Scene() {
        // Registration comes before the first component of these types is added.
        RegisterUILayerTypes();
        Screen::SetResolution(1080, 2400, true);
        events = &SceneObject::Create("events").AddComponent<EventSystem>();
        SceneObject& root = SceneObject::Create("canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
        root.AddComponent<PointerRaycaster>();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                SceneObject& cell = SceneObject::Create("cell");
                cell.GetTransform().SetParent(&root.GetTransform(), false);
                RectTransform& rect = cell.AddComponent<RectTransform>();
                // With anchors and pivot all at zero, the anchored position and size delta serve
                // directly as the cell's corner and size, the same numbers the flat loop uses.
                rect.SetAnchorMin({0, 0});
                rect.SetAnchorMax({0, 0});
                rect.SetPivot({0, 0});
                rect.SetSizeDelta({kWidth, kHeight});
                rect.SetAnchoredPosition({column * kWidth, row * kHeight});
                cell.AddComponent<Image>();
                // The handler captures this, so the Scene must stay at one address for as long as
                // the buttons exist.
                cell.AddComponent<Button>().OnClick().Add([this] { ++clicks; });
            }
        }
    }
};

void BM_PressAndRelease1000Graphics(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static builds the 1,000 cells once, and clicks keeps adding up across calls.
    static Scene scene;
    const Vector2 point{540, 1210};
    for (auto _ : state) {
        scene.events->PointerDown(point);
        scene.events->PointerUp(point);
    }
    benchmark::DoNotOptimize(scene.clicks);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PressAndRelease1000Graphics);

// Reference: two hit tests (press and release) over 1,000 flat rectangles.
void BM_FlatHitTest1000Rectangles(benchmark::State& state) {
    std::vector<Rect> rects;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) rects.push_back({column * kWidth, row * kHeight, kWidth, kHeight});
    }
    const Vector2 point{540, 1210};
    for (auto _ : state) {
        // One pass stands for the press and one for the release, so an iteration matches one
        // PointerDown and PointerUp pair.
        for (int pass = 0; pass < 2; ++pass) {
            int front = -1;
            for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
                const Rect& r = rects[static_cast<std::size_t>(i)];
                // There is no early exit: a later match replaces an earlier one, so the last
                // rectangle in order wins and every pass costs the full 1,000 tests. Both edges
                // count as inside. Here x 540 is the shared edge of columns 19 and 20, and y 1210
                // lies in row 12 (1152 to 1248), so 499 matches first and front ends at 12 * 40 +
                // 20 = 500.
                if (point.x >= r.x && point.x <= r.XMax() && point.y >= r.y && point.y <= r.YMax()) front = i;
            }
            // Makes the result of each pass observable, so the compiler cannot drop the scan.
            benchmark::DoNotOptimize(front);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatHitTest1000Rectangles);

}  // namespace

BENCHMARK_MAIN();
