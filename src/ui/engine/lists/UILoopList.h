/*
 * Feeds a LoopScrollView with cells and data and tracks which item currently shows which element.
 * Public calls change _datas and tell the view its total count or ask it to refresh, refill,
 * scroll or clear; the view works back through GetCell, ProvideData and ReturnCell. GetCell reuses
 * a pooled cell or copies the template, ProvideData opens the cell's item with an element, and
 * ReturnCell closes it and pools the cell. _index2Item and _item2Index hold those bindings in both
 * directions. Cells are parked under the view's own object and shown under the content.
 */
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/controls/LoopScrollView.h"
#include "ui/engine/lists/IUIList.h"
#include "ui/engine/lists/UIListItems.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <map>
#include <vector>

namespace EngineFramework {

// The items of a loop scroll view: the view decides which elements have a
// visible cell; this list hands it cell objects, takes them back and binds
// them to their elements.
template <class T, class D>
class UILoopList final : public IUIListT<T, D>,
                         private Engine::UI::ILoopCellSource,
                         private Engine::UI::ILoopDataSource {
public:
    // The view gets a plain pointer to this list in both roles, which is why copying is deleted
    // and the destructor takes the pointers back.
    UILoopList(UIBase* owner, Engine::UI::LoopScrollView& view, Engine::SceneObject& content,
               Engine::SceneObject& cellTemplate)
        : _logicParent(owner),
          _loopScroll(view),
          _template(cellTemplate),
          _content(content.GetTransform()),
          _root(view.GetSceneObject().GetTransform()) {
        view.SetCellSource(this);
        view.SetDataSource(this);
    }
    ~UILoopList() override {
        // The view must not call a list that has gone.
        if (Engine::UI::LoopScrollView* view = _loopScroll.Get()) {
            // Another list may have taken the view over since; its registration must stay.
            if (view->CellSource() == this) view->SetCellSource(nullptr);
            if (view->DataSource() == this) view->SetDataSource(nullptr);
        }
    }
    UILoopList(const UILoopList&) = delete;
    UILoopList& operator=(const UILoopList&) = delete;

    void AddItem(D data) override {
        _datas.push_back(std::move(data));
        Changed();
    }
    void AddItems(const std::vector<D>& datas) override {
        _datas.insert(_datas.end(), datas.begin(), datas.end());
        Changed();
    }

    void Refill(const std::vector<D>& datas) override { Refill(datas, 0, 0, true); }
    // The count is set before the refill so the view works with the new data, and the start is
    // clamped against that data as well. Without a view the data is still stored.
    void Refill(const std::vector<D>& datas, int startIndex, float offset, bool forceFillContent) {
        CleanAll();
        _datas.insert(_datas.end(), datas.begin(), datas.end());
        Engine::UI::LoopScrollView* view = _loopScroll.Get();
        if (view == nullptr) return;
        view->SetTotalCount(DataCount());
        view->RefillCells(Clamp(startIndex), offset, forceFillContent);
    }

    void Refresh() override {
        if (Engine::UI::LoopScrollView* view = _loopScroll.Get()) view->RefreshCells();
    }

    // With 5 elements an index of 7 scrolls to 4 and -2 to 0; an empty list passes 0.
    void ScrollTo(int index, float speed) {
        if (Engine::UI::LoopScrollView* view = _loopScroll.Get()) view->ScrollToCell(Clamp(index), speed);
    }

    void CleanAll() override {
        if (Engine::UI::LoopScrollView* view = _loopScroll.Get()) view->ClearCells();
        _datas.clear();
    }

    // CleanAll has to come first: the objects destroyed below are those in the pool, and a cell
    // gets there through ReturnCell alone.
    void Release() override {
        CleanAll();
        for (const auto& [id, entry] : _itemMap.Entries()) {
            if (T* item = entry.item.Get()) item->Release();
        }
        _itemMap.Clear();
        for (const auto& ref : _itemPool) {
            if (Engine::Transform* rect = ref.Get()) Engine::Destroy(&rect->GetSceneObject());
        }
        _itemPool.clear();
        _index2Item.clear();
        _item2Index.clear();
    }

    // A negative index throws; one whose element has no bound cell gives null, so callers must
    // expect null for elements that are out of view.
    T* GetItem(int index) const override {
        ListItems::CheckIndex(index);
        auto it = _index2Item.find(index);
        return it == _index2Item.end() ? nullptr : it->second;
    }
    // Counts the bound elements, not the data: with 100 elements and 8 bound cells this gives 8
    // and DataCount 100.
    int GetItemCount() const override { return static_cast<int>(_index2Item.size()); }
    int DataCount() const override { return static_cast<int>(_datas.size()); }

private:
    // Into 0 .. count - 1; 0 when there are no elements.
    int Clamp(int index) const { return std::clamp(index, 0, std::max(0, DataCount() - 1)); }

    void Changed() {
        Engine::UI::LoopScrollView* view = _loopScroll.Get();
        if (view == nullptr) return;
        view->SetTotalCount(DataCount());
        view->RefreshCells();
    }

    // The index does not matter here: any cell will do, as ProvideData does the binding. Null goes
    // back when a new copy is needed but the template or the view's object has gone.
    Engine::SceneObject* GetCell(int /*index*/) override {
        Engine::Transform* rect = nullptr;
        while (rect == nullptr && !_itemPool.empty()) {
            rect = _itemPool.front().Get();
            _itemPool.pop_front();
        }
        if (rect == nullptr) {
            Engine::SceneObject* cellTemplate = _template.Get();
            Engine::Transform* root = _root.Get();
            if (cellTemplate == nullptr || root == nullptr) return nullptr;
            Engine::SceneObject& copy = Engine::Instantiate(*cellTemplate, root);
            T& item = ListItems::ItemOf<T>(copy);
            item.Init(_logicParent.Get(), copy);
            rect = &copy.GetTransform();
            _itemMap.Add(*rect, item);
        }
        if (Engine::Transform* content = _content.Get()) rect->SetParent(content, false);
        rect->SetLocalScale(Engine::Vector3::One());
        rect->GetSceneObject().SetActive(true);
        return &rect->GetSceneObject();
    }

    void ReturnCell(Engine::Transform& cell) override {
        // Cells this list did not make are left alone. The test is for the entry, not the item, so
        // a cell whose item has gone is still pooled.
        if (!_itemMap.Contains(cell)) return;
        T* item = _itemMap.Find(cell);
        if (item != nullptr) {
            item->Close();
            Unbind(*item);
        }
        cell.GetSceneObject().SetActive(false);
        if (Engine::Transform* root = _root.Get()) cell.SetParent(root, false);
        _itemPool.emplace_back(cell);
    }

    void ProvideData(Engine::Transform& cell, int index) override {
        T* item = _itemMap.Find(cell);
        if (item == nullptr || index < 0 || index >= DataCount()) return;
        // A cell bound again shows its new element: close it first, and
        // forget the element it showed.
        if (item->IsOpened()) item->Close();
        Unbind(*item);
        // Both maps are filled before Open so that GetItem finds the item while it opens.
        _index2Item[index] = item;
        _item2Index[item] = index;
        item->Open(_datas[index]);
    }

    void Unbind(T& item) {
        auto it = _item2Index.find(&item);
        if (it == _item2Index.end()) return;
        auto bound = _index2Item.find(it->second);
        // The index may have been given to another item already: if A showed 3 and B is then bound
        // to 3, unbinding A must leave B's entry in place.
        if (bound != _index2Item.end() && bound->second == &item) _index2Item.erase(bound);
        _item2Index.erase(it);
    }

    Engine::WeakRef<UIBase> _logicParent;
    Engine::WeakRef<Engine::UI::LoopScrollView> _loopScroll;
    Engine::WeakRef<Engine::SceneObject> _template;
    Engine::WeakRef<Engine::Transform> _content;
    Engine::WeakRef<Engine::Transform> _root;
    ListItems::ItemMap<T> _itemMap;
    std::deque<Engine::WeakRef<Engine::Transform>> _itemPool;
    std::vector<D> _datas;
    std::map<int, T*> _index2Item;
    std::map<T*, int> _item2Index;
};

template <class T, class D>
std::shared_ptr<UILoopList<T, D>> UIBase::CreateUILoopList(Engine::UI::LoopScrollView* loopScroll,
                                                           Engine::SceneObject* content,
                                                           Engine::SceneObject* itemTemplate) {
    if (loopScroll == nullptr || content == nullptr || itemTemplate == nullptr) {
        Engine::Console::LogError("LoopScroll or Content or Template is null, cannot create UILoopList.");
        return nullptr;
    }
    auto list = std::make_shared<UILoopList<T, D>>(this, *loopScroll, *content, *itemTemplate);
    AddUIList(list);
    return list;
}

}  // namespace EngineFramework
