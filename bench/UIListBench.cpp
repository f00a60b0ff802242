// One recycling notification of a vertical view over 100,000 elements (a
// line of three items moves and is bound again), beside binding the whole
// 33-item pool once; the allocations counted per notification should be 0.
#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/engine/lists/ScrollViewWidget.h"
#include "ui/engine/lists/SimpleRecyclingScrollView.h"
#include "ui/engine/UIEngineTypes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation; out of line so that an inlined free never pairs
// with the library's new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks malloc for one, since malloc(0) may return null and that would
    // be taken for a failure and thrown as bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// Both the plain and the sized form must go to free, because the replaced operator new takes its
// memory from malloc.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace EngineFramework;

class Cell : public ScrollViewWidget {
public:
    int data = -1;

protected:
    // The cast throws std::bad_any_cast unless the value holds exactly an int, so the element type
    // of the vector given to SetDatas has to stay int.
    void OnRefresh(const std::any& value) override { data = std::any_cast<int>(value); }
};

struct View {
    SimpleRecyclingScrollView* view = nullptr;
    Engine::UI::RectTransform* content = nullptr;

    // The object stays inactive until viewport, content, layout count and template are all set,
    // and the data comes last, after activation.
    View() {
        RegisterUIEngineTypes();
        // The static makes the type registration run once per process, however many View objects
        // are built.
        static const bool registered = [] {
            Framework::RegisterType<Cell, ScrollViewWidget>("UIListBench.Cell");
            return true;
        }();
        (void)registered;
        Engine::Reset();
        auto& object = Engine::SceneObject::Create("view");
        object.SetActive(false);
        auto& rect = object.AddComponent<Engine::UI::RectTransform>();
        rect.SetSizeDelta({300, 1000});
        view = &object.AddComponent<SimpleRecyclingScrollView>();
        view->SetVertical(true);
        view->SetHorizontal(false);
        view->SetViewport(&rect);
        auto& contentObject = Engine::SceneObject::Create("content");
        contentObject.GetTransform().SetParent(&object.GetTransform(), false);
        content = &contentObject.AddComponent<Engine::UI::RectTransform>();
        view->SetContent(content);
        view->SetLayoutCount(3);
        auto& cell = Engine::SceneObject::CreateTemplate("cell");
        cell.AddComponent<Engine::UI::RectTransform>();
        cell.AddComponent<Cell>();
        view->SetItemTemplate(&cell);
        object.SetActive(true);
        auto datas = std::make_shared<std::vector<int>>(100000);
        // Each element equals its index, 0 to 99,999, so a cell's data tells which element it was
        // last bound to.
        std::iota(datas->begin(), datas->end(), 0);
        view->SetDatas(std::shared_ptr<const std::vector<int>>(datas), true);
    }
};

// Built on first use and shared by both benchmarks, so the scroll position left by one is still
// there when the next starts.
View& TheView() {
    static View view;
    return view;
}

void BM_RecyclingNotification(benchmark::State& state) {
    View& v = TheView();
    v.view->ResetToIndex(0);
    float y = 0;
    long allocations = 0;
    long notifications = 0;
    for (auto _ : state) {
        // Down one line at a time through the first half of the list.
        y += 100;
        // 16,000 lines of three are 48,000 of the 100,000 elements. The jump back to the top binds
        // much more than one line, so it is kept out of the timing.
        if (y > 100 * 16000) {
            state.PauseTiming();
            y = 100;
            v.view->ResetToIndex(0);
            state.ResumeTiming();
        }
        // The extra unit puts the content just past a multiple of 100 instead of exactly on it:
        // 101 on the first pass, 201 on the second.
        v.content->SetAnchoredPosition({0, y + 1});
        // Only the notification lies between the two loads; moving the content is timed but its
        // allocations are not counted.
        const long before = gAllocations.load(std::memory_order_relaxed);
        v.view->OnValueChanged().Invoke(v.content->AnchoredPosition());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++notifications;
    }
    state.counters["allocs_per_notification"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(notifications));
}
BENCHMARK(BM_RecyclingNotification);

// The reference: every pool item bound once.
void BM_BindWholePool(benchmark::State& state) {
    View& v = TheView();
    int line = 0;
    for (auto _ : state) {
        // The index differs from the one before on each pass and stays below 30,000, inside the
        // 33,334 lines that 100,000 elements make at three to a line.
        line = (line + 1) % 30000;
        v.view->ResetToIndex(line);
    }
}
BENCHMARK(BM_BindWholePool);

}  // namespace

BENCHMARK_MAIN();
