#pragma once

#include <vector>

namespace EngineFramework {

// What a UI object needs of the item lists it made.
class IUIList {
public:
    virtual ~IUIList() = default;
    // Empties the list of its items; the list stays usable.
    virtual void CleanAll() = 0;
    // Frees the list and its items.
    virtual void Release() = 0;
};

// An item list: one item of type T (a part with data D) per element.
template <class T, class D>
class IUIListT : public IUIList {
public:
    virtual void AddItem(D data) = 0;
    virtual void AddItems(const std::vector<D>& datas) = 0;
    virtual void Refill(const std::vector<D>& datas) = 0;
    virtual void Refresh() = 0;
    // The item of element `index`, or none past the end; raises
    // ArgumentOutOfRangeException for a negative index.
    virtual T* GetItem(int index) const = 0;
    virtual int GetItemCount() const = 0;

    int ItemCount() const { return GetItemCount(); }
    virtual int DataCount() const = 0;
};

}  // namespace EngineFramework
