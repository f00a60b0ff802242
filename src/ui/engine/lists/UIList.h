/*
 * Shows a growing set of data elements by copying a template object under a content object. Adding
 * stores the data first, then takes a copy for each new element, places it among its siblings,
 * activates it and opens its item. CleanAll closes the items and parks their copies in _rectPool,
 * while _rect2objectMap still knows the item of each copy, so a reused copy is not initialised
 * again. Release is what destroys the copies.
 */
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"
#include "ui/engine/lists/IUIList.h"
#include "ui/engine/lists/UIListItems.h"

#include <deque>
#include <memory>
#include <vector>

namespace EngineFramework {

// A growing list under a content object: each item is a copy of a template;
// copies no longer shown are parked and reused with their item.
template <class T, class D>
class UIList final : public IUIListT<T, D> {
public:
    // The template is hidden here and serves as the source of copies; it has to outlive the adds
    // that need a new one.
    UIList(UIBase* owner, Engine::SceneObject& content, Engine::SceneObject& itemTemplate)
        : _logicParent(owner), _content(content.GetTransform()), _template(itemTemplate) {
        itemTemplate.SetActive(false);
    }

    void AddItem(D data) override {
        _datas.push_back(std::move(data));
        Show(_datas.size() - 1);
    }

    void AddItems(const std::vector<D>& datas) override {
        const std::size_t first = _datas.size();
        _datas.insert(_datas.end(), datas.begin(), datas.end());
        for (std::size_t i = first; i < _datas.size(); ++i) Show(i);
    }

    void Refill(const std::vector<D>& datas) override {
        CleanAll();
        AddItems(datas);
    }

    void Refresh() override { ListItems::Reopen(_items, _datas); }

    // Parks at the back while TakeItem takes from the front, so if the pool was empty, a refill
    // after showing A, B, C gives element 0 the copy A again.
    void CleanAll() override {
        for (const auto& ref : _items) {
            T* item = ref.Get();
            if (item == nullptr) continue;
            item->Close();
            item->GetSceneObject().SetActive(false);
            _rectPool.push_back(&item->GetSceneObject().GetTransform());
        }
        _items.clear();
        _datas.clear();
    }

    void Release() override {
        CleanAll();
        // Goes over the map, not the pool, because an entry holds the copy and its item apart: a
        // copy whose item has gone is still destroyed.
        for (const auto& [id, entry] : _rect2objectMap.Entries()) {
            if (T* item = entry.item.Get()) item->Release();
            if (Engine::Transform* rect = entry.rect.Get()) Engine::Destroy(&rect->GetSceneObject());
        }
        _rect2objectMap.Clear();
        _rectPool.clear();
    }

    T* GetItem(int index) const override { return ListItems::At(_items, index); }
    int GetItemCount() const override { return static_cast<int>(_items.size()); }
    int DataCount() const override { return static_cast<int>(_datas.size()); }

private:
    // A parked copy first, else a new copy of the template.
    T* TakeItem() {
        Engine::Transform* rect = nullptr;
        // Parked copies may have been destroyed from outside meanwhile; their references give null
        // and are dropped here.
        while (rect == nullptr && !_rectPool.empty()) {
            rect = _rectPool.front().Get();
            _rectPool.pop_front();
        }
        if (rect == nullptr) {
            Engine::Transform* content = _content.Get();
            Engine::SceneObject* itemTemplate = _template.Get();
            if (content == nullptr || itemTemplate == nullptr) return nullptr;
            rect = &Engine::Instantiate(*itemTemplate, content).GetTransform();
            rect->SetLocalScale(Engine::Vector3::One());
        }
        // A miss means a new copy or one whose item component has gone; both get an item
        // initialised and recorded.
        if (T* item = _rect2objectMap.Find(*rect)) return item;
        T& item = ListItems::ItemOf<T>(rect->GetSceneObject());
        item.Init(_logicParent.Get(), rect->GetSceneObject());
        _rect2objectMap.Add(*rect, item);
        return &item;
    }

    void Show(std::size_t index) {
        T* item = TakeItem();
        _items.emplace_back(item);
        if (item == nullptr) return;
        // Parked copies stay children of the content, so the index puts the shown item in front of
        // them and in data order.
        item->GetSceneObject().GetTransform().SetSiblingIndex(static_cast<int>(index));
        item->GetSceneObject().SetActive(true);
        item->Open(_datas[index]);
    }

    Engine::WeakRef<UIBase> _logicParent;
    Engine::WeakRef<Engine::Transform> _content;
    Engine::WeakRef<Engine::SceneObject> _template;
    ListItems::ItemMap<T> _rect2objectMap;
    std::vector<D> _datas;
    std::vector<Engine::WeakRef<T>> _items;
    std::deque<Engine::WeakRef<Engine::Transform>> _rectPool;
};

template <class T, class D>
std::shared_ptr<UIList<T, D>> UIBase::CreateUIList(Engine::SceneObject* content, Engine::SceneObject* itemTemplate) {
    if (content == nullptr || itemTemplate == nullptr) {
        Engine::Console::LogError("Content or Template is null, cannot create UIList.");
        return nullptr;
    }
    auto list = std::make_shared<UIList<T, D>>(this, *content, *itemTemplate);
    AddUIList(list);
    return list;
}

}  // namespace EngineFramework
