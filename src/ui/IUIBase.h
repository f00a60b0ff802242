#pragma once

#include "framework/base/Type.h"
#include "ui/IUINode.h"

#include <any>
#include <memory>
#include <string_view>

namespace Framework::UI {

class IUIWindow;

// What every UI object offers the manager and the script modules.
class IUIBase {
public:
    virtual ~IUIBase() = default;

    // A window's request id; -1 when closed.
    virtual int Id() const = 0;
    virtual bool IsOpened() const = 0;
    virtual void Init() = 0;
    // Frees everything the object owns; the window pool calls it when it
    // frees a window.
    virtual void Release() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetActive(bool active) = 0;
    virtual std::shared_ptr<IUINodeBase> FindDynamicGuideUIElement(const Type& type, std::string_view ctrlName,
                                                                   int ctrlIndex, std::any userData) = 0;
    // Whether the bound scene object still exists.
    virtual bool ImplObjectAlive() const = 0;

    template <class T>
    std::shared_ptr<IUINode<T>> FindDynamicGuideUIElement(std::string_view ctrlName, int ctrlIndex,
                                                          std::any userData) {
        return std::dynamic_pointer_cast<IUINode<T>>(
            FindDynamicGuideUIElement(TypeOf<T>(), ctrlName, ctrlIndex, std::move(userData)));
    }
};

// The object model implements each of these once, below all of them, so
// they are virtual bases. IUIBase<T> of the object model; the name carries
// a T because C++ cannot have a class and a class template of one name.
template <class T>
class IUIBaseT : public virtual IUIBase {
public:
    virtual const T& Data() const = 0;
};

class IUIBaseObj : public virtual IUIBaseT<std::any> {};

class IUIPart : public virtual IUIBase {
public:
    virtual IUIBase* LogicParent() const = 0;
};

// IUIPart<T>, named like IUIBaseT.
template <class T>
class IUIPartT : public virtual IUIBase {
public:
    virtual const T& Data() const = 0;
    virtual void Open(T d) = 0;
    using IUIBase::Open;
};

class IUIWidget : public virtual IUIPartT<std::any> {
public:
    virtual IUIWindow* Window() const = 0;
};

}  // namespace Framework::UI
