/*
 * Binds data elements to UI items on scene objects that already exist, without creating or
 * destroying any. An add checks the new total against the slot count, stores the data, then shows
 * each new element: the slot's item is looked up, or initialised on first use, then activated and
 * opened with the element. _datas and _items grow and empty together, so one index serves both.
 * The two factories register the list with its UIBase, whose Close empties it and whose Release
 * releases it.
 */
#pragma once

#include "platform/engine/services/Console.h"
#include "ui/engine/lists/IUIList.h"
#include "ui/engine/lists/UIListItems.h"

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {

// A list over a fixed set of authored slots: element i shows in slot i, and
// elements beyond the slots are refused.
template <class T, class D>
class UIFixedList final : public IUIListT<T, D> {
public:
    // Every child of `parent`, in order, is a slot.
    UIFixedList(UIBase* owner, Engine::SceneObject& parent) : _logicParent(owner) {
        const Engine::Transform& transform = parent.GetTransform();
        for (std::size_t i = 0; i < transform.ChildCount(); ++i) AddSlot(transform.GetChild(i));
        _rectCount = static_cast<int>(_rectList.size());
    }
    // Null entries are dropped rather than kept as gaps, so later slots move up: from A, null, B
    // the list has two slots and element 1 shows in B.
    UIFixedList(UIBase* owner, const std::vector<Engine::Transform*>& slots) : _logicParent(owner) {
        for (Engine::Transform* slot : slots) {
            if (slot != nullptr) AddSlot(*slot);
        }
        _rectCount = static_cast<int>(_rectList.size());
    }

    void AddItem(D data) override {
        const int count = static_cast<int>(_datas.size()) + 1;
        if (Refuses(count)) return;
        _datas.push_back(std::move(data));
        Show(_datas.size() - 1);
    }

    void AddItems(const std::vector<D>& datas) override {
        if (Refuses(static_cast<int>(_datas.size() + datas.size()))) return;
        Append(datas);
    }

    // The old content goes before the size check, so a refused refill leaves the list empty, not
    // with its former elements.
    void Refill(const std::vector<D>& datas) override {
        CleanAll();
        if (Refuses(static_cast<int>(datas.size()))) return;
        Append(datas);
    }

    void Refresh() override { ListItems::Reopen(_items, _datas); }

    void CleanAll() override {
        for (const auto& ref : _items) {
            if (T* item = ref.Get()) {
                item->Close();
                item->GetSceneObject().SetActive(false);
            }
        }
        _items.clear();
        _datas.clear();
    }

    // Items are released but the slots stay, since the list did not create them. With the map
    // empty, a later add initialises the items anew.
    void Release() override {
        CleanAll();
        for (const auto& [id, entry] : _item2objectMap.Entries()) {
            if (T* item = entry.item.Get()) item->Release();
        }
        _item2objectMap.Clear();
    }

    T* GetItem(int index) const override { return ListItems::At(_items, index); }
    int GetItemCount() const override { return static_cast<int>(_items.size()); }
    int DataCount() const override { return static_cast<int>(_datas.size()); }
    int SlotCount() const noexcept { return _rectCount; }

private:
    void AddSlot(Engine::Transform& slot) {
        slot.GetSceneObject().SetActive(false);
        _rectList.emplace_back(slot);
    }

    // Takes the total the list would have, not the number being added: with 5 slots and 3
    // elements, adding 2 gives 5 and passes, adding 3 gives 6 and is refused whole.
    bool Refuses(int count) const {
        if (count <= _rectCount) return false;
        Engine::Console::LogError("the data count " + std::to_string(count) + " is large than list child count");
        return true;
    }

    void Append(const std::vector<D>& datas) {
        const std::size_t first = _datas.size();
        _datas.insert(_datas.end(), datas.begin(), datas.end());
        for (std::size_t i = first; i < _datas.size(); ++i) Show(i);
    }

    // Needs _datas[index] to be stored already, and calls in index order, because the item is
    // appended to _items.
    void Show(std::size_t index) {
        Engine::Transform* slot = _rectList[index].Get();
        T* item = nullptr;
        if (slot != nullptr) {
            item = _item2objectMap.Find(*slot);
            if (item == nullptr) {
                item = &ListItems::ItemOf<T>(slot->GetSceneObject());
                item->Init(_logicParent.Get(), slot->GetSceneObject());
                _item2objectMap.Add(*slot, *item);
            }
        }
        // Appended even when the slot's object has gone, as an empty reference; skipping it would
        // shift later items away from their data.
        _items.emplace_back(item);
        if (item == nullptr) return;
        item->GetSceneObject().SetActive(true);
        item->Open(_datas[index]);
    }

    int _rectCount = 0;
    Engine::WeakRef<UIBase> _logicParent;
    ListItems::ItemMap<T> _item2objectMap;
    std::vector<Engine::WeakRef<Engine::Transform>> _rectList;
    std::vector<D> _datas;
    std::vector<Engine::WeakRef<T>> _items;
};

template <class T, class D>
std::shared_ptr<UIFixedList<T, D>> UIBase::CreateUIFixedList(Engine::SceneObject* content) {
    if (content == nullptr) {
        Engine::Console::LogError("Content is null, cannot create UIFixedList.");
        return nullptr;
    }
    auto list = std::make_shared<UIFixedList<T, D>>(this, *content);
    AddUIList(list);
    return list;
}

template <class T, class D>
std::shared_ptr<UIFixedList<T, D>> UIBase::CreateUIFixedList(const std::vector<Engine::Transform*>* rectList) {
    if (rectList == nullptr) {
        Engine::Console::LogError("RectList is null, cannot create UIFixedList.");
        return nullptr;
    }
    auto list = std::make_shared<UIFixedList<T, D>>(this, *rectList);
    AddUIList(list);
    return list;
}

}  // namespace EngineFramework
