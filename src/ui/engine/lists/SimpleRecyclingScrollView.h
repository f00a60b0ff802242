#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/controls/ScrollView.h"

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace EngineFramework {

class ScrollViewWidget;

// Placement of a column inside the content's height (horizontal views).
enum class HorizontalAlignment : std::int32_t { Center = 0, Top = 1, Bottom = 2 };
// Placement of a row inside the content's width (vertical views).
enum class VerticalAlignment : std::int32_t { Center = 0, Left = 1, Right = 2 };

// The elements a recycling view shows: a count and an indexer.
class IRecyclingDataList {
public:
    virtual ~IRecyclingDataList() = default;
    virtual int Count() const = 0;
    virtual std::any At(int index) const = 0;
};

template <class D>
class RecyclingDataList final : public IRecyclingDataList {
public:
    explicit RecyclingDataList(std::shared_ptr<const std::vector<D>> datas) : mDatas(std::move(datas)) {}
    int Count() const override { return static_cast<int>(mDatas->size()); }
    std::any At(int index) const override { return (*mDatas)[index]; }

private:
    std::shared_ptr<const std::vector<D>> mDatas;
};

// A scroll view that shows an arbitrarily long list with a fixed pool of
// item objects laid out in lines (rows when it scrolls vertically, columns
// when horizontally): a line that scrolls out on one side moves to the
// other and is bound to the line that scrolls in. Items carry a
// ScrollViewWidget, which the view binds by its Refresh.
class SimpleRecyclingScrollView final : public Engine::UI::ScrollView {
public:
    // The first call also sets the view up (once, even when it fails).
    void SetDatas(std::shared_ptr<const IRecyclingDataList> datas, bool resetPosition);
    template <class D>
    void SetDatas(std::shared_ptr<const std::vector<D>> datas, bool resetPosition) {
        SetDatas(datas ? std::make_shared<RecyclingDataList<D>>(std::move(datas)) : nullptr, resetPosition);
    }
    // Scrolls so that data line `index` is at the viewport's start; not
    // clamped, elements past the end are hidden.
    void ResetToIndex(int index);

    // Authored.
    void SetHorizontalAlignment(HorizontalAlignment value) noexcept { mHorizontalAlignment = value; }
    void SetVerticalAlignment(VerticalAlignment value) noexcept { mVerticalAlignment = value; }
    void SetAutoLayout(bool value) noexcept { mAutoLayout = value; }
    void SetLayoutCount(int value) noexcept { mLayoutCount = value; }
    // Left, bottom, right, top.
    void SetPadding(float left, float bottom, float right, float top) noexcept { mPadding = {left, bottom, right, top}; }
    void SetItemSize(const Engine::Vector2& value) noexcept { mItemSize = value; }
    void SetSpacing(const Engine::Vector2& value) noexcept { mSpacing = value; }
    void SetItemTemplate(Engine::SceneObject* value) { mItemTemplate = value; }

    // Run-time state.
    int CurrentLine() const noexcept { return mCurrentRawOrCol; }
    int LineCount() const noexcept { return mMaxRowOrCol; }
    int PoolSize() const noexcept { return mTotalItemCount; }
    int ItemsPerLine() const noexcept { return mRealLayoutCount; }
    // The anchored position of element k's item.
    Engine::Vector2 PositionOf(int k) const;

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float Left() const noexcept { return mPadding[0]; }
    float Bottom() const noexcept { return mPadding[1]; }
    float Right() const noexcept { return mPadding[2]; }
    float Top() const noexcept { return mPadding[3]; }
    int ChildCount() const;
    void Init();
    int ComputeLayoutCount() const;
    void MakePool();
    void Anchor(Engine::UI::RectTransform* rect) const;
    void UpdateContentSize();
    void BindFromStart();
    void BindFrom(int firstElement);
    void Bind(int childIndex, int element);
    void OnScroll(Engine::Vector2 value);
    // `rebinds`: the count of rebinds the scroll pass started from.
    void MoveFirstLineToEnd(unsigned rebinds);
    void MoveLastLineToFront(unsigned rebinds);

    HorizontalAlignment mHorizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment mVerticalAlignment = VerticalAlignment::Center;
    bool mAutoLayout = false;
    int mLayoutCount = 1;
    std::array<float, 4> mPadding{};
    Engine::Vector2 mItemSize{100, 100};
    Engine::Vector2 mSpacing;
    Engine::WeakRef<Engine::SceneObject> mItemTemplate;

    int mCurrentRawOrCol = 0;
    int mMaxCount = 0;
    int mMaxRowOrCol = 0;
    float mViewportWidth = 0;
    float mViewportHeight = 0;
    int mTotalItemCount = 0;
    int mRealLayoutCount = 0;
    Engine::Vector3 mContentStartPos;
    bool mInited = false;
    std::shared_ptr<const IRecyclingDataList> mDatas;
    // Counts SetDatas and ResetToIndex, so a scroll pass sees that an item's
    // refresh rebound the pool.
    unsigned mRebinds = 0;
};

}  // namespace EngineFramework
