#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/controls/ScrollView.h"

#include <map>

namespace Engine::UI {

// Hands the loop view a cell object for a data index and takes it back when
// the index leaves the visible range.
class ILoopCellSource {
public:
    virtual ~ILoopCellSource() = default;
    virtual SceneObject* GetCell(int index) = 0;
    virtual void ReturnCell(Transform& cell) = 0;
};

// Binds a cell the loop view obtained to its data index.
class ILoopDataSource {
public:
    virtual ~ILoopDataSource() = default;
    virtual void ProvideData(Transform& cell, int index) = 0;
};

// The virtualised loop scroll view: one axis (vertical while its vertical
// switch is on, else horizontal), cells of one size laid out from the
// content's start, and a cell only for each data index inside the viewport.
// Scrolling gives back the cells that leave the range and obtains and binds
// those that enter it, in its late update.
class LoopScrollView final : public ScrollViewBase {
public:
    void SetCellSource(ILoopCellSource* source) noexcept { mCellSource = source; }
    ILoopCellSource* CellSource() const noexcept { return mCellSource; }
    void SetDataSource(ILoopDataSource* source) noexcept { mDataSource = source; }
    ILoopDataSource* DataSource() const noexcept { return mDataSource; }

    float CellSize() const noexcept { return mCellSize; }
    void SetCellSize(float value) noexcept { mCellSize = value; }
    float Spacing() const noexcept { return mSpacing; }
    void SetSpacing(float value) noexcept { mSpacing = value; }

    int TotalCount() const noexcept { return mTotalCount; }
    // Takes effect at the next refresh or refill.
    void SetTotalCount(int count) noexcept { mTotalCount = count < 0 ? 0 : count; }

    // Every cell is given back; no elements remain and the content is at
    // its start.
    void ClearCells();
    // Cells past the count are given back, the others bound again to their
    // index, and the range filled.
    void RefreshCells();
    // Every cell is given back, the content put at `startItem` plus
    // `contentOffset` (kept within the content when `fillViewRect`, so the
    // viewport is filled) and the range filled.
    void RefillCells(int startItem = 0, float contentOffset = 0, bool fillViewRect = false);
    // Moves the content until the cell of `index` is at the viewport's
    // start (or the content's end is reached), `speed` units a second; at
    // once for a speed of 0 or less.
    void ScrollToCell(int index, float speed);
    bool IsScrolling() const noexcept { return mScrolling; }

    int VisibleCellCount() const noexcept { return static_cast<int>(mCells.size()); }
    // The cell showing that index, or none.
    Transform* CellOf(int index) const;
    // How far the content is scrolled from its start along the axis.
    float ScrollOffset() const;

    void OnBeginDrag(PointerEventData& eventData) override;

    static void Register();

protected:
    void LateUpdate() override;

private:
    float Pitch() const noexcept { return mCellSize + mSpacing; }
    float ViewportLength() const;
    float MaxOffset() const;
    void SetScrollOffset(float offset);
    void UpdateContentSize();
    void ReturnAll();
    void ReturnCell(std::map<int, WeakRef<Transform>>::iterator it);
    void UpdateCells();
    void Place(Transform& cell, int index) const;

    ILoopCellSource* mCellSource = nullptr;
    ILoopDataSource* mDataSource = nullptr;
    float mCellSize = 100;
    float mSpacing = 0;
    int mTotalCount = 0;
    std::map<int, WeakRef<Transform>> mCells;
    bool mScrolling = false;
    float mScrollTarget = 0;
    float mScrollSpeed = 0;
};

}  // namespace Engine::UI
