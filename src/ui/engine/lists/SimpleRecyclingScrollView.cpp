/*
 * Shows a long data list with a small pool of item objects under the scroll content. SetDatas
 * builds the pool through Init on its first call, sizes the content for all elements and binds the
 * pool to the visible ones. From then on OnScroll moves whole lines (rows or columns) of items
 * from one end to the other and binds them anew. The children stay in line order, with line
 * mCurrentRawOrCol first. Each rebinding of the whole pool raises mRebinds, which tells a scroll
 * pass in progress that its work is out of date.
 */
#include "ui/engine/lists/SimpleRecyclingScrollView.h"

#include "platform/engine/Engine.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/layout/CanvasUpdate.h"
#include "platform/ui/UIJson.h"
#include "ui/engine/lists/ScrollViewWidget.h"

#include <cmath>
#include <string>

namespace EngineFramework {

using Engine::Console;
using Engine::UI::RectTransform;

namespace {

constexpr const char* kLog = "[SimpleRecyclingScrollView]";

void LogError(const std::string& text) { Console::LogError(kLog + text); }

}  // namespace

// Clearing first leaves OnScroll as the one handler, even if others were added before; later code
// may add its own.
void SimpleRecyclingScrollView::Awake() {
    OnValueChanged().Clear();
    OnValueChanged().Add(Framework::MakeDelegate<&SimpleRecyclingScrollView::OnScroll>(this));
}

void SimpleRecyclingScrollView::OnDestroy() {
    mDatas.reset();
    OnValueChanged().Clear();
}

// Counts the children actually present, including those Bind has deactivated.
int SimpleRecyclingScrollView::ChildCount() const {
    const RectTransform* content = Content();
    return content ? static_cast<int>(content->GetSceneObject().GetTransform().ChildCount()) : 0;
}

// Measures the viewport and derives the size of the pool. Exactly one scroll direction must be
// set, since lines are laid out along it.
void SimpleRecyclingScrollView::Init() {
    mInited = true;
    if (Vertical() && Horizontal()) {
        LogError("ScrollView don't allow set vertical and horizontal, please fix.");
        return;
    }
    if (!Vertical() && !Horizontal()) {
        LogError("ScrollView don't allow set vertical and horizontal is equal, please fix.");
        return;
    }
    // Layout is brought up to date first, as the viewport's rect is read just below.
    Engine::UI::ForceUpdateCanvases();
    const RectTransform* viewport = Viewport();
    if (viewport == nullptr) viewport = GetSceneObject().GetComponent<RectTransform>();
    if (viewport != nullptr) {
        mViewportWidth = viewport->Rect().width;
        mViewportHeight = viewport->Rect().height;
    }
    if (mItemSize.x <= 0 || mItemSize.y <= 0 || mViewportWidth <= 0 || mViewportHeight <= 0 || Content() == nullptr) {
        LogError("ItemSize or viewport size error.");
        return;
    }
    mCurrentRawOrCol = 0;
    mMaxCount = 0;
    mRealLayoutCount = ComputeLayoutCount();
    const float length = Vertical() ? mViewportHeight / mItemSize.y : mViewportWidth / mItemSize.x;
    // One line more than fills the viewport, because a partly scrolled view shows a piece of a
    // line at both ends. A viewport of 500 with items of 100 gives 5 + 1 = 6 lines, or 12 items
    // with two per line.
    mTotalItemCount = mRealLayoutCount * (static_cast<int>(std::ceil(length)) + 1);
    MakePool();
    mContentStartPos = Engine::Vector3{};
}

// Gives the number of items side by side in one line. With 500 available, items of 100 and spacing
// 20, the first guess is 5; that needs 580, so the result is 4, which needs 460. Zero means that
// not even one item fits, and SetDatas refuses to bind.
int SimpleRecyclingScrollView::ComputeLayoutCount() const {
    if (!mAutoLayout) return mLayoutCount;
    const bool vertical = Vertical();
    const float cross = vertical ? mViewportWidth - Left() - Right() : mViewportHeight - Bottom() - Top();
    const float item = vertical ? mItemSize.x : mItemSize.y;
    const float spacing = vertical ? mSpacing.x : mSpacing.y;
    int count = static_cast<int>(std::floor(cross / item));
    // Fewer until a whole line, spacing included, fits.
    while (count > 0 && count * (item + spacing) - spacing > cross) --count;
    return count;
}

// Pins pivot and anchors to the edge where scrolling starts, top centre or left middle. PositionOf
// and OnScroll measure from that point, so items and content must both be anchored this way.
void SimpleRecyclingScrollView::Anchor(RectTransform* rect) const {
    if (rect == nullptr) return;
    const Engine::Vector2 anchor = Vertical() ? Engine::Vector2{0.5f, 1} : Engine::Vector2{0, 0.5f};
    rect->SetPivot(anchor);
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
}

void SimpleRecyclingScrollView::MakePool() {
    Engine::Transform& content = Content()->GetSceneObject().GetTransform();
    int count = ChildCount();
    // Surplus children go now, so the pool is what remains.
    while (count > mTotalItemCount) {
        Engine::Transform& child = content.GetChild(static_cast<std::size_t>(count - 1));
        if (auto* widget = child.GetSceneObject().GetComponent<ScrollViewWidget>()) widget->Release();
        // Detaching takes the child out of ChildCount at once, whenever Destroy takes effect.
        child.SetParent(nullptr, false);
        Engine::Destroy(&child.GetSceneObject());
        --count;
    }
    for (int i = 0; i < count; ++i) Anchor(RectTransform::Of(content.GetChild(static_cast<std::size_t>(i))));
    Engine::SceneObject* itemTemplate = mItemTemplate.Get();
    while (itemTemplate != nullptr && ChildCount() < mTotalItemCount) {
        Engine::SceneObject& copy = Engine::Instantiate(*itemTemplate, &content);
        Engine::Transform& transform = copy.GetTransform();
        transform.SetLocalScale(Engine::Vector3::One());
        transform.SetLocalRotation(Engine::Quaternion::Identity());
        transform.SetLocalPosition(Engine::Vector3{});
        auto* widget = copy.GetComponent<ScrollViewWidget>();
        if (widget == nullptr) {
            LogError("CreateItem error don't find 'ScrollViewWidget' component in widget.");
            // The copy is already a child of the content and counts towards the total, so the loop
            // still ends.
            continue;
        }
        Anchor(RectTransform::Of(transform));
        widget->Init();
    }
    // The real number is taken over, as there may be fewer children than planned when no template
    // is set.
    mTotalItemCount = ChildCount();
}

// Replaces the data and rebinds the pool, keeping the scroll position if that is still possible. A
// null list is ignored and leaves the current one in place.
void SimpleRecyclingScrollView::SetDatas(std::shared_ptr<const IRecyclingDataList> datas, bool resetPosition) {
    if (!datas) return;
    SetEnabled(false);
    const bool wasInited = mInited;
    if (!mInited) Init();
    if (mRealLayoutCount <= 0) {
        LogError("mRealLayoutCount count is zero.");
        return;
    }
    // Raised before any item is bound, so that an OnScroll pass whose item refresh led here stops.
    ++mRebinds;
    mDatas = std::move(datas);
    mMaxCount = mDatas->Count();
    // Rounds up to whole lines: 10 elements with 3 per line give (10 + 2) / 3 = 4.
    mMaxRowOrCol = (mMaxCount + mRealLayoutCount - 1) / mRealLayoutCount;
    UpdateContentSize();
    // Starts over on first use, on request, or when the new list is too short to reach the current
    // first line.
    if (!wasInited || resetPosition || mCurrentRawOrCol >= mMaxRowOrCol) {
        Content()->SetAnchoredPosition({0, 0});
        mCurrentRawOrCol = 0;
        BindFromStart();
    } else if (mTotalItemCount >= mMaxCount) {
        // Nothing recycles any more, so no scroll would bring the first
        // elements back: every element gets its item now.
        mCurrentRawOrCol = 0;
        BindFromStart();
    } else {
        // Kept in place: the visible items show the new elements.
        BindFrom(mCurrentRawOrCol * mRealLayoutCount);
    }
    SetEnabled(true);
}

// Spacing lies only between lines: 4 lines of 100 with spacing 10 and padding of 5 at both ends
// make 10 + 400 + 30 = 440. Since Anchor puts both anchors on one point, the size delta is the
// size itself.
void SimpleRecyclingScrollView::UpdateContentSize() {
    RectTransform* content = Content();
    if (content == nullptr) return;
    Anchor(content);
    const int lines = mMaxRowOrCol;
    if (Vertical()) {
        const float spacing = lines > 0 ? (lines - 1) * mSpacing.y : 0;
        content->SetSizeDelta({mViewportWidth, Top() + Bottom() + lines * mItemSize.y + spacing});
    } else {
        const float spacing = lines > 0 ? (lines - 1) * mSpacing.x : 0;
        content->SetSizeDelta({Left() + Right() + lines * mItemSize.x + spacing, mViewportHeight});
    }
}

// Refuses to bind when children were added or removed since the pool was made, as the recycling
// arithmetic relies on that number.
void SimpleRecyclingScrollView::BindFromStart() {
    if (mTotalItemCount != ChildCount()) {
        LogError("ResetItemPosition failed, total item count = " + std::to_string(mTotalItemCount) +
                 " content child count is " + std::to_string(ChildCount()) + ".");
        return;
    }
    BindFrom(0);
}

void SimpleRecyclingScrollView::BindFrom(int firstElement) {
    const int count = std::min(mTotalItemCount, ChildCount());
    for (int i = 0; i < count; ++i) Bind(i, firstElement + i);
}

Engine::Vector2 SimpleRecyclingScrollView::PositionOf(int k) const {
    const int L = mRealLayoutCount > 0 ? mRealLayoutCount : 1;
    const int r = k / L;
    const int c = k % L;
    const float w = mItemSize.x;
    const float h = mItemSize.y;
    const float sx = mSpacing.x;
    const float sy = mSpacing.y;
    const RectTransform* content = Content();
    const Engine::Rect rect = content ? content->Rect() : Engine::Rect{};
    if (Vertical()) {
        const float rowWidth = (w + sx) * L - sx;
        float x = 0;
        switch (mVerticalAlignment) {
            // Here x is the centre of the first item, measured from the middle of the content.
            // Three items of 100 with spacing 10 make a row of 320, so x = 50 - 160 = -110 and the
            // items sit at -110, 0 and 110.
            case VerticalAlignment::Center: x = w / 2 - rowWidth / 2; break;
            case VerticalAlignment::Left: x = -rect.width / 2 + Left() + w / 2; break;
            case VerticalAlignment::Right: x = rect.width / 2 - Right() - rowWidth + w / 2; break;
        }
        return {x + (w + sx) * c, -Top() - (h + sy) * r};
    }
    // The same with the axes swapped; y falls from place to place because the first item of a
    // column is on top.
    const float columnHeight = (h + sy) * L - sy;
    float y = 0;
    switch (mHorizontalAlignment) {
        case HorizontalAlignment::Center: y = columnHeight / 2 - h / 2; break;
        case HorizontalAlignment::Top: y = rect.height / 2 - Top() - h / 2; break;
        case HorizontalAlignment::Bottom: y = -rect.height / 2 + Bottom() + columnHeight - h / 2; break;
    }
    return {Left() + (w + sx) * r, y - (h + sy) * c};
}

// Makes one child show one element. An element past the end of the data hides the child, which
// keeps its place in the order and is shown again once it gets a valid element.
void SimpleRecyclingScrollView::Bind(int childIndex, int element) {
    Engine::Transform& child = Content()->GetSceneObject().GetTransform().GetChild(static_cast<std::size_t>(childIndex));
    Engine::SceneObject& object = child.GetSceneObject();
    const int count = mDatas ? mDatas->Count() : 0;
    if (element >= count) {
        object.SetActive(false);
        return;
    }
    object.SetActive(true);
    RectTransform* rect = RectTransform::Of(child);
    if (rect == nullptr) {
        LogError("ShowItem error transform is null, index = " + std::to_string(childIndex) +
                 ", realIndex = " + std::to_string(element));
        return;
    }
    rect->SetAnchoredPosition(PositionOf(element));
    auto* widget = object.GetComponent<ScrollViewWidget>();
    if (widget == nullptr) {
        LogError("ShowItem error don't find 'ScrollViewWidget' component in widget, index = " +
                 std::to_string(childIndex) + ", realIndex = " + std::to_string(element));
        return;
    }
    // Comes last because it runs the item's own code, which may call SetDatas or ResetToIndex and
    // rebind this very child.
    widget->Refresh(mDatas->At(element));
}

void SimpleRecyclingScrollView::OnScroll(Engine::Vector2 /*value*/) {
    // When the pool has an item for every element, nothing needs recycling.
    if (!mDatas || mTotalItemCount >= mMaxCount || Content() == nullptr) return;
    const bool vertical = Vertical();
    const float pitch = vertical ? mItemSize.y + mSpacing.y : mItemSize.x + mSpacing.x;
    const float start = vertical ? Top() : Left();
    const Engine::Vector2 position = Content()->AnchoredPosition();
    // How far the content has scrolled from its start, in both directions.
    const float offset = vertical ? position.y : -position.x;
    // An item's refresh may set new data or move the view; that rebinds the
    // pool for the new position, so the pass stops at once.
    const unsigned rebinds = mRebinds;
    while (mRebinds == rebinds && offset > start + pitch * (mCurrentRawOrCol + 1) &&
           mCurrentRawOrCol < mMaxRowOrCol) {
        MoveFirstLineToEnd(rebinds);
    }
    while (mRebinds == rebinds && mCurrentRawOrCol > 0 && offset < start + pitch * mCurrentRawOrCol) {
        MoveLastLineToFront(rebinds);
    }
}

void SimpleRecyclingScrollView::MoveFirstLineToEnd(unsigned rebinds) {
    if (mCurrentRawOrCol >= mMaxRowOrCol) {
        mCurrentRawOrCol = mMaxRowOrCol - 1;
        return;
    }
    Engine::Transform& content = Content()->GetSceneObject().GetTransform();
    for (int i = 0; i < mRealLayoutCount; ++i) {
        content.GetChild(0).SetAsLastSibling();
        Bind(ChildCount() - 1, mCurrentRawOrCol * mRealLayoutCount + mTotalItemCount + i);
        // The rebinding has already set the first line, so it must not be advanced here.
        if (mRebinds != rebinds) return;
    }
    ++mCurrentRawOrCol;
}

// Each child goes in front of the one moved before it, so the children of a line end up in reverse
// order. Their positions do not suffer, because Bind places a child by its element and not by its
// child index.
void SimpleRecyclingScrollView::MoveLastLineToFront(unsigned rebinds) {
    if (mCurrentRawOrCol <= 0) {
        mCurrentRawOrCol = 0;
        return;
    }
    Engine::Transform& content = Content()->GetSceneObject().GetTransform();
    for (int i = 0; i < mRealLayoutCount; ++i) {
        content.GetChild(content.ChildCount() - 1).SetAsFirstSibling();
        Bind(0, (mCurrentRawOrCol - 1) * mRealLayoutCount + i);
        if (mRebinds != rebinds) return;
    }
    --mCurrentRawOrCol;
}

// The index counts lines, not elements: with 3 per line, index 2 starts at element 6. It must name
// an existing line.
void SimpleRecyclingScrollView::ResetToIndex(int index) {
    RectTransform* content = Content();
    if (content == nullptr) return;
    SetEnabled(false);
    Engine::Vector2 position = content->AnchoredPosition();
    if (Vertical()) {
        // This is exactly the offset at which OnScroll leaves line index in front: padding 5,
        // pitch 110 and index 2 give 225, which triggers neither of its loops.
        position.y = Top() + (mItemSize.y + mSpacing.y) * index;
    } else {
        position.x = -(Left() + (mItemSize.x + mSpacing.x) * index);
    }
    content->SetAnchoredPosition(position);
    // Stops an OnScroll pass whose item refresh called this, since the pool is bound to another
    // place now.
    ++mRebinds;
    mCurrentRawOrCol = index;
    BindFrom(index * mRealLayoutCount);
    SetEnabled(true);
}

// The registered names are plain strings and do not follow when a member is renamed.
void SimpleRecyclingScrollView::Register() {
    Framework::RegisterType<SimpleRecyclingScrollView, Engine::UI::ScrollView>(
        "EngineFramework.SimpleRecyclingScrollView")
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mHorizontalAlignment>("mHorizontalAlignment"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mVerticalAlignment>("mVerticalAlignment"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mAutoLayout>("mAutoLayout"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mLayoutCount>("mLayoutCount"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mPadding>("mPadding"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mItemSize>("mItemSize"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mSpacing>("mSpacing"))
        .AddField(Engine::Field<&SimpleRecyclingScrollView::mItemTemplate>("mItemTemplate"));
}

}  // namespace EngineFramework
