/*
 * Shows a long list through the few cells that overlap the viewport. UpdateCells takes cells from
 * the cell source, places them by index, has the data source fill them, and gives them back once
 * they are out of range; mCells maps each item index to its cell. The scroll offset is not stored
 * but read from the content's anchored position, so drags and programmed scrolling act on the same
 * value. LateUpdate advances a running scroll, then brings the cells in line.
 */
#include "platform/ui/controls/LoopScrollView.h"

#include "platform/engine/Time.h"
#include "platform/ui/layout/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::UI {

float LoopScrollView::ViewportLength() const {
    const RectTransform* viewport = Viewport();
    if (viewport == nullptr) viewport = GetSceneObject().GetComponent<RectTransform>();
    if (viewport == nullptr) return 0;
    const Engine::Rect rect = viewport->Rect();
    return mVertical ? rect.height : rect.width;
}

float LoopScrollView::MaxOffset() const {
    // No spacing follows the last cell, so one is taken off: 10 items at a pitch of 110 with
    // spacing 10 are 1090 long, and a viewport of 300 leaves a maximum offset of 790.
    const float length = mTotalCount * Pitch() - mSpacing;
    return std::max(0.0f, length - ViewportLength());
}

float LoopScrollView::ScrollOffset() const {
    const RectTransform* content = Content();
    if (content == nullptr) return 0;
    const Vector2 position = content->AnchoredPosition();
    // The offset grows as the content moves up or left, hence the minus for x.
    return mVertical ? position.y : -position.x;
}

void LoopScrollView::SetScrollOffset(float offset) {
    RectTransform* content = Content();
    if (content == nullptr) return;
    Vector2 position = content->AnchoredPosition();
    if (mVertical) {
        position.y = offset;
    } else {
        position.x = -offset;
    }
    content->SetAnchoredPosition(position);
}

void LoopScrollView::UpdateContentSize() {
    RectTransform* content = Content();
    if (content == nullptr) return;
    // Without the test an empty list would get a length of minus one spacing.
    const float length = mTotalCount > 0 ? mTotalCount * Pitch() - mSpacing : 0;
    Vector2 size = content->SizeDelta();
    if (mVertical) {
        size.y = length;
    } else {
        size.x = length;
    }
    content->SetSizeDelta(size);
}

Transform* LoopScrollView::CellOf(int index) const {
    auto it = mCells.find(index);
    return it == mCells.end() ? nullptr : it->second.Get();
}

void LoopScrollView::Place(Transform& cell, int index) const {
    RectTransform* rect = RectTransform::Of(cell);
    if (rect == nullptr) return;
    // Pinned to the top or left edge, so positions count from the content's start: vertically,
    // item 3 at pitch 110 lies at y = -330.
    const Vector2 anchor = mVertical ? Vector2{0.5f, 1} : Vector2{0, 0.5f};
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
    rect->SetPivot(anchor);
    const float along = index * Pitch();
    rect->SetAnchoredPosition(mVertical ? Vector2{0, -along} : Vector2{along, 0});
}

void LoopScrollView::ReturnCell(std::map<int, WeakRef<Transform>>::iterator it) {
    Transform* cell = it->second.Get();
    // Erased before the source is called, so the source never meets an entry for a cell it is
    // getting back. The iterator is dead from here on.
    mCells.erase(it);
    if (cell != nullptr && mCellSource != nullptr) mCellSource->ReturnCell(*cell);
}

void LoopScrollView::ReturnAll() {
    while (!mCells.empty()) ReturnCell(mCells.begin());
}

void LoopScrollView::UpdateCells() {
    if (mTotalCount <= 0 || Pitch() <= 0) {
        ReturnAll();
        return;
    }
    const float offset = ScrollOffset();
    const float length = ViewportLength();
    // At pitch 100, offset 250 and length 300, first is floor(2.5) = 2 and last is ceil(5.5) - 1 =
    // 5. At offset 200, last is 4, as cell 5 would only touch the edge. The clamps keep both
    // within the items when the content is dragged past an end.
    const int first = std::clamp(static_cast<int>(std::floor(offset / Pitch())), 0, mTotalCount - 1);
    // The last index whose cell starts before the viewport's end.
    const int last = std::clamp(static_cast<int>(std::ceil((offset + length) / Pitch())) - 1, first, mTotalCount - 1);
    for (auto it = mCells.begin(); it != mCells.end();) {
        // Taken beforehand, because ReturnCell erases the current entry.
        auto next = std::next(it);
        if (it->first < first || it->first > last || !it->second) ReturnCell(it);
        it = next;
    }
    if (mCellSource == nullptr) return;
    for (int index = first; index <= last; ++index) {
        if (mCells.contains(index)) continue;
        SceneObject* object = mCellSource->GetCell(index);
        // The index stays without a cell and is asked for again at the next update.
        if (object == nullptr) continue;
        Transform& cell = object->GetTransform();
        mCells.emplace(index, WeakRef<Transform>(cell));
        Place(cell, index);
        if (mDataSource != nullptr) mDataSource->ProvideData(cell, index);
    }
}

void LoopScrollView::ClearCells() {
    mScrolling = false;
    ReturnAll();
    // Must precede UpdateContentSize, which derives the length from the count.
    mTotalCount = 0;
    UpdateContentSize();
    SetScrollOffset(0);
}

void LoopScrollView::RefreshCells() {
    UpdateContentSize();
    // A refresh may give cells back through the source, which can change
    // the map: bind from a copy of the indexes.
    std::vector<int> indexes;
    for (auto it = mCells.begin(); it != mCells.end();) {
        auto next = std::next(it);
        if (it->first >= mTotalCount || !it->second) {
            ReturnCell(it);
        } else {
            indexes.push_back(it->first);
        }
        it = next;
    }
    for (int index : indexes) {
        Transform* cell = CellOf(index);
        if (cell != nullptr && mDataSource != nullptr) mDataSource->ProvideData(*cell, index);
    }
    UpdateCells();
}

void LoopScrollView::RefillCells(int startItem, float contentOffset, bool fillViewRect) {
    mScrolling = false;
    ReturnAll();
    UpdateContentSize();
    // Item 5 at pitch 110 with a contentOffset of 20 gives 570. The cap below keeps the last items
    // from leaving a gap at the viewport's end.
    float offset = mTotalCount > 0 ? std::max(0, startItem) * Pitch() + contentOffset : 0;
    if (fillViewRect) offset = std::min(offset, MaxOffset());
    SetScrollOffset(std::max(0.0f, offset));
    UpdateCells();
}

void LoopScrollView::ScrollToCell(int index, float speed) {
    if (index < 0 || index >= mTotalCount) return;
    const float target = std::clamp(index * Pitch(), 0.0f, MaxOffset());
    if (speed <= 0) {
        mScrolling = false;
        SetScrollOffset(target);
        UpdateCells();
        return;
    }
    // Only records the goal; LateUpdate does the moving.
    mScrolling = true;
    mScrollTarget = target;
    mScrollSpeed = speed;
}

void LoopScrollView::OnBeginDrag(PointerEventData& eventData) {
    // A drag takes over from a running scroll, which would otherwise pull against the pointer.
    mScrolling = false;
    ScrollViewBase::OnBeginDrag(eventData);
}

void LoopScrollView::LateUpdate() {
    if (mScrolling) {
        const float offset = ScrollOffset();
        const float step = mScrollSpeed * Time::DeltaTime();
        // Within one step of the target it lands exactly, so it cannot overshoot and swing back
        // and forth.
        if (std::abs(mScrollTarget - offset) <= step) {
            SetScrollOffset(mScrollTarget);
            mScrolling = false;
        } else {
            SetScrollOffset(offset + (mScrollTarget > offset ? step : -step));
        }
    }
    // Runs without a programmed scroll too, since a drag moves the content directly.
    UpdateCells();
    ScrollViewBase::LateUpdate();
}

}  // namespace Engine::UI
