/*
 * Gives a piece of UI an open and close lifetime and ties the things it starts to that lifetime.
 * The base class declares the shared operations and holds the bookkeeping, while two branches, one
 * rooted directly in it and one for parts that have a logic parent, add typed open data. A typed
 * open stores the data, raises the open flag and then runs OpenCore, so the OnOpen hook can
 * already read Data(). Children are addressed by int id: the add templates find the part on a
 * scene object and pass it to AddPart, and the open templates look it up again and cast it to the
 * type that takes the data. Asset results arrive through callbacks, and the batch load gathers
 * them in shared state until the last one is in.
 */
#pragma once

#include "engine/instantiate/ILoadSceneObjectHandle.h"
#include "framework/asset/AssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Delegate.h"
#include "framework/base/Object.h"
#include "framework/base/Routine.h"
#include "framework/base/Type.h"
#include "framework/collections/maps/DoubleMap.h"
#include "framework/event/IEventManager.h"
#include "framework/timer/ITimerManager.h"
#include "framework/timer/TimerGroup.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/routine/RoutineHandle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/IUIBase.h"
#include "ui/IUIManager.h"
#include "ui/engine/lists/IUIList.h"
#include "ui/engine/input/PointerEventListener.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::UI {
class LoopScrollView;
}

namespace EngineFramework {

// Declared ahead because UIBase stores and returns UIPart pointers, while UIPart itself derives
// from UIBase. Templates that need the full class are therefore defined after it, further down.
class UIPart;
template <class T, class D>
class UIList;
template <class T, class D>
class UIFixedList;
template <class T, class D>
class UILoopList;

// The engine side of every UI object: bound to one scene object, it opens
// and closes that object and owns what it starts while it lives (child
// parts, routines, timers, subscriptions, loads, copies, lists and input
// callbacks). Closing stops what must not outlive an open object; releasing
// frees everything. Main thread only.
class UIBase : public Engine::Behaviour, public virtual Framework::UI::IUIBase {
public:
    using EventHandler = Framework::Event::EventHandler;
    using ButtonCallback = Framework::Delegate<void()>;
    using PointerCallback = PointerEventListener::Callback::Handler;
    using AssetCallback = std::function<void(std::shared_ptr<Framework::Object>)>;
    using SceneObjectCallback = std::function<void(Engine::SceneObject*)>;
    using SceneObjectsCallback = std::function<void(std::vector<Engine::SceneObject*>)>;

    // A walk over the child parts in id order; copies nothing, allocates
    // nothing.
    class Enumerable {
    public:
        struct IdUIPartPair {
            int Id;
            UIPart* Part;
        };
        // Wraps the map's own iterator and so follows std::map's rules: adding a child during a
        // walk is harmless to it, but erasing the child it stands on invalidates it before the
        // next step.
        class Iterator {
        public:
            using Inner = std::map<int, UIPart*>::const_iterator;
            explicit Iterator(Inner inner) : mInner(inner) {}
            // Builds the pair by value on each call, so changing the returned pair does not touch
            // the map.
            IdUIPartPair operator*() const { return {mInner->first, mInner->second}; }
            Iterator& operator++() {
                ++mInner;
                return *this;
            }
            // Compares the wrapped map iterators. C++20 derives != from this, which is what a
            // range-based for needs to find its end.
            friend bool operator==(const Iterator&, const Iterator&) = default;

        private:
            Inner mInner;
        };
        // Accepts null, which stands for an object that has no child map. Only the pointer is
        // kept, so the map must outlive the walk.
        explicit Enumerable(const std::map<int, UIPart*>* children) : mChildren(children) {}
        Iterator begin() const { return Iterator(Map().begin()); }
        Iterator end() const { return Iterator(Map().end()); }

    private:
        using Inner = std::map<int, UIPart*>;
        // Both begin() and end() come through here, so without a child map both must be taken from
        // one and the same empty map; iterators of two different maps may not be compared.
        const Inner& Map() const { return mChildren ? *mChildren : Empty(); }
        static const Inner& Empty();
        const Inner* mChildren;
    };

    ~UIBase() override;

    // Cannot be overridden.
    int Id() const final { return mId; }
    void SetActive(bool active) final;
    std::shared_ptr<Framework::UI::IUINodeBase> FindDynamicGuideUIElement(const Framework::Type& type,
                                                                          std::string_view ctrlName, int ctrlIndex,
                                                                          std::any userData) final;
    bool ImplObjectAlive() const final;
    using IUIBase::FindDynamicGuideUIElement;

    Engine::SceneObject* SceneObject() const { return mSceneObject.Get(); }
    Engine::UI::RectTransform* Transform() const { return mTransform.Get(); }

    // The overridable operations, in their slot order.
    bool IsOpened() const override { return mIsOpened; }

protected:
    // The typed opens call this after storing their data and before OpenCore, so an override that
    // runs on opening can already read the new data.
    virtual void SetIsOpened(bool value);
    virtual void OnInit() {}
    virtual void OnRelease() {}
    virtual void OnRegist() {}
    // Pure, so a concrete class has to supply it. The std::any variants below implement it by
    // forwarding to an overload that receives the data.
    virtual void OnOpen() = 0;
    virtual void OnClose() {}

public:
    virtual void Init(int id, Engine::SceneObject& object);
    void Init() override;
    void Release() override;
    void Open() override;
    void Close() override;

protected:
    virtual bool SupportDynamicGuideUIElement() const { return true; }
    virtual std::shared_ptr<Framework::UI::IUINodeBase> DoFindDynamicGuideUIElement(const Framework::Type& type,
                                                                                     std::string_view ctrlName,
                                                                                     int ctrlIndex,
                                                                                     std::any userData);

public:
    // Children.
    int AddChild(const Framework::Type& type, Engine::SceneObject* object);
    // Returns -1 when the object is null or carries no T. Otherwise the part goes to AddPart with
    // an empty open function, since there is no data to hand over.
    template <class T>
        requires std::is_base_of_v<UIPart, T>
    int AddChild(Engine::SceneObject* object) {
        T* part = object ? object->GetComponent<T>() : nullptr;
        return part ? AddPart(*part, nullptr) : -1;
    }
    template <class T, class D>
        requires std::is_base_of_v<UIPart, T>
    int AddChild(Engine::SceneObject* object, D data);
    // Makes sure childId names a child of type T. Returns false when the existing child was kept,
    // true when the add path was taken.
    template <class T>
    bool TryAddChild(int& childId, Engine::SceneObject* object);
    template <class T, class D>
    bool TryAddChild(int& childId, Engine::SceneObject* object, D data);
    UIPart* GetChild(int id) const;
    void RemoveChild(int id);
    void OpenChild(int id);
    template <class D>
    void OpenChild(int id, D data);
    void CloseChild(int id);
    // The result points at the live child map and takes no snapshot, so it should be used at once
    // and not stored.
    Enumerable GetChildrenEnumerable() const { return Enumerable(mChildUIs.get()); }

    // Framework events, subscribed while this object is open.
    void Subscribe(int id, EventHandler handler);
    void Unsubscribe(int id, EventHandler handler);

    // Input callbacks: each register replaces the slot's callbacks, each
    // unregister removes one.
    void RegisterButtonClickEvent(Engine::SceneObject* object, ButtonCallback callback);
    void RegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback);
    void UnRegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback);
    void RegisterClickEvent(Engine::UI::Graphic* graphic, PointerCallback callback);
    void RegisterClickEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterClickEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback);

    // Routines, run on this object while it is open.
    int StartCo(std::unique_ptr<Framework::IRoutine> routine);
    int StartCo(Engine::Routine routine);
    void StartCo(int& coId, std::unique_ptr<Framework::IRoutine> routine);
    void StartCo(int& coId, Engine::Routine routine);
    void StopCo(int coId);

    // Timers in milliseconds of scaled time.
    int CreateTimer(float delay, Framework::TimerCallback callback);
    int CreateTimer(int times, float interval, float delay, Framework::TimerCallback callback);
    int CreateTimer(int times, float interval, float delay, Framework::TimerGroup group,
                    Framework::TimerCallback callback);
    void CreateTimer(int& timerId, float delay, Framework::TimerCallback callback);
    void CreateTimer(int& timerId, int times, float interval, float delay, Framework::TimerCallback callback);
    void CreateTimer(int& timerId, int times, float interval, float delay, Framework::TimerGroup group,
                     Framework::TimerCallback callback);
    void RemoveTimer(int timerId);

    // Loads, kept until Release.
    int LoadAsset(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                  AssetCallback callback);
    // Adapts a typed callback to the untyped load. The cast yields null when the loaded object is
    // not a T, so the callback has to handle null for a wrong type as well as for a failed load.
    template <class T>
    int LoadAsset(std::string_view packageName, std::string_view assetName,
                  std::function<void(std::shared_ptr<T>)> callback) {
        return LoadAsset(Framework::TypeOf<T>(), packageName, assetName,
                         [callback = std::move(callback)](std::shared_ptr<Framework::Object> object) {
                             if (callback) callback(std::dynamic_pointer_cast<T>(std::move(object)));
                         });
    }
    // Calls back once every load ended, with the results in input order
    // (none for a failed load); at once for no names.
    template <class T>
    void LoadAssets(std::string_view packageName, const std::vector<std::string>& names,
                    std::function<void(std::vector<std::shared_ptr<T>>)> callback);
    int LoadSceneObject(std::string_view assetName, Engine::Transform* parent, SceneObjectCallback callback);
    int LoadSceneObject(std::string_view packageName, std::string_view assetName, Engine::Transform* parent,
                        SceneObjectCallback callback);
    // Calls back once every load ended, in input order; at once for no names.
    void LoadSceneObjects(std::string_view packageName, const std::vector<std::string>& names,
                          Engine::Transform* parent, SceneObjectsCallback callback);
    void InstantiateTemplate(const Engine::SceneObject* sceneTemplate, Engine::Transform* parent);

    // Item lists owned by this object (each defined with its list's header):
    // none, with an error on the console, when an input is missing.
    template <class T, class D>
    std::shared_ptr<UIList<T, D>> CreateUIList(Engine::SceneObject* content, Engine::SceneObject* itemTemplate);
    template <class T, class D>
    std::shared_ptr<UIFixedList<T, D>> CreateUIFixedList(Engine::SceneObject* content);
    template <class T, class D>
    std::shared_ptr<UIFixedList<T, D>> CreateUIFixedList(const std::vector<Engine::Transform*>* rectList);
    template <class T, class D>
    std::shared_ptr<UILoopList<T, D>> CreateUILoopList(Engine::UI::LoopScrollView* loopScroll,
                                                       Engine::SceneObject* content,
                                                       Engine::SceneObject* itemTemplate);

    // Runs the untyped search with T's type and casts the result, so the caller gets null both
    // when nothing is found and when the node found is not an IUINode<T>.
    template <class T>
    std::shared_ptr<Framework::UI::IUINode<T>> FindDynamicGuideUIElement(std::string_view ctrlName, int ctrlIndex,
                                                                         std::any userData) {
        return std::dynamic_pointer_cast<Framework::UI::IUINode<T>>(
            FindDynamicGuideUIElement(Framework::TypeOf<T>(), ctrlName, ctrlIndex, std::move(userData)));
    }

protected:
    UIBase() = default;

    void SetId(int id) noexcept { mId = id; }
    // Item lists made for this object, emptied at Close and freed at
    // Release.
    void AddUIList(std::shared_ptr<IUIList> list);

    static Framework::Event::IEventManager* EventManager();
    static Framework::Asset::IAssetManager* AssetManager();
    static Framework::ITimerManager* TimerManager();
    static Framework::UI::IUIManager* UIManager();

    // The opening steps after the open flag (subscriptions, OnOpen), shared
    // with the typed opens.
    void OpenCore();

private:
    struct AssetLoad;

    // Increments before returning, so the first id is 1 and neither 0 nor -1 is handed out in
    // normal counting. The counter belongs to this object, so two objects can hand out equal
    // numbers.
    int NextSequenceId() { return ++mSequenceId; }
    // The open function may refer to locals of the caller: AddChild with data captures its
    // argument by reference. It must run before AddPart returns and must not be stored.
    int AddPart(UIPart& part, const std::function<void(UIPart&)>& open);
    void RecordRoutine(int id, const Engine::RoutineHandle& handle);
    void OnAssetLoaded(int loadId, Framework::Asset::AssetHandle* handle, const AssetCallback& callback);
    void OnSceneObjectLoaded(int loadId, ILoadSceneObjectHandle* handle, const SceneObjectCallback& callback);
    template <class Slot>
    void RegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback);
    template <class Slot>
    void UnRegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback);

    // Reads -1 until an id is set.
    int mId = -1;
    Engine::WeakRef<Engine::SceneObject> mSceneObject;
    Engine::WeakRef<Engine::UI::RectTransform> mTransform;
    bool mIsOpened = false;
    int mSequenceId = 0;
    // This and the containers below start out null, so code that uses one has to check for it or
    // create it first.
    std::unique_ptr<std::vector<Engine::WeakRef<Engine::UI::Button>>> mButtons;
    std::unique_ptr<std::vector<Engine::WeakRef<PointerEventListener>>> mPointerEventListeners;
    std::unique_ptr<std::map<int, std::vector<EventHandler>>> mEvents;
    // Sorted by id, which gives the child walk its order. The pointers are raw, so erasing an
    // entry or dropping the map destroys no part by itself.
    std::unique_ptr<std::map<int, UIPart*>> mChildUIs;
    std::unique_ptr<Framework::DoubleMap<int, Engine::RoutineHandle>> mRoutines;
    std::unique_ptr<Framework::DoubleMap<int, ILoadSceneObjectHandle*>> mSceneObjectLoadingHandles;
    std::unique_ptr<Framework::DoubleMap<int, Framework::Asset::AssetHandle*>> mAssetHandles;
    std::unique_ptr<std::vector<Engine::WeakRef<Engine::SceneObject>>> mLoadedSceneObject;
    std::unique_ptr<std::vector<int>> mTimerIds;
    std::unique_ptr<std::vector<std::shared_ptr<IUIList>>> mUILists;
};

// UIBase<T>: open data of type T, reset when the object closes.
template <class T>
class UIBaseT : public UIBase, public virtual Framework::UI::IUIBaseT<T> {
public:
    // Returns a reference to the member, so its content changes under the holder on the next open,
    // SetData or close. Copy it if it must survive a close.
    const T& Data() const override { return mData; }
    using UIBase::Open;
    // The data goes in before the flag and the hooks, because OnOpen reads it through Data(). On
    // an object that is already open the call returns at once and the new data is dropped; close
    // it first to pass other data.
    void Open(T userData) {
        if (IsOpened()) return;
        mData = std::move(userData);
        SetIsOpened(true);
        OpenCore();
    }
    // The data is reset before the base close runs, so code called from there already sees T{}.
    // For example, an int opened with 5 reads 0 by then. When the object is not open, a value
    // placed by SetData is left alone, but the base close is still called.
    void Close() override {
        if (IsOpened()) mData = T{};
        UIBase::Close();
    }

protected:
    // Replaces the stored value only; it neither opens the object nor calls OnOpen.
    void SetData(T data) { mData = std::move(data); }

private:
    T mData{};
};

// Fixes the data type to std::any, so one class can be opened with differing types and the hook
// unpacks the value itself.
class UIBaseObj : public UIBaseT<std::any>, public virtual Framework::UI::IUIBaseObj {
protected:
    // The hook for subclasses that want the open data. The any can be empty, for instance on an
    // open without data after a close, so test it before casting.
    virtual void OnOpen(const std::any& /*userData*/) {}
    // Not final: the window seals it with its open block around the hook.
    void OnOpen() override { OnOpen(Data()); }
};

// A part owned by a window or another part.
class UIPart : public UIBase, public virtual Framework::UI::IUIPart {
public:
    // Gives the parent as the engine-side class, where LogicParent() gives the same object as the
    // interface.
    UIBase* LogicParentBase() const { return mLogicParent.Get(); }
    Framework::UI::IUIBase* LogicParent() const override { return mLogicParent.Get(); }
    // Declaring Init here would hide the base overloads, which is why the using line below brings
    // them back.
    virtual void Init(UIBase* parent, int id, Engine::SceneObject& object);
    virtual void Init(UIBase* parent, Engine::SceneObject& object);
    using UIBase::Init;
    void Release() override;

private:
    // Held weakly, so a part does not own its parent and the two form no ownership cycle.
    Engine::WeakRef<UIBase> mLogicParent;
};

// UIPart<T>: open data of type T, kept after the part closes.
template <class T>
class UIPartT : public UIPart, public virtual Framework::UI::IUIPartT<T> {
public:
    const T& Data() const override { return mData; }
    using UIPart::Open;
    // Same order as the typed open above: data, flag, then OpenCore. There is no matching Close
    // override here, so the last value stays readable after closing, and a later open without data
    // finds it still in Data().
    void Open(T d) override {
        if (IsOpened()) return;
        mData = std::move(d);
        SetIsOpened(true);
        OpenCore();
    }

protected:
    void SetData(T data) { mData = std::move(data); }

private:
    T mData{};
};

// The std::any counterpart for parts. To match this class, typed child calls must use std::any
// itself as D.
class UIPartObj : public UIPartT<std::any> {
protected:
    virtual void OnOpen(const std::any& /*userData*/) {}
    // Sealed, so subclasses can override only the overload that receives the data.
    void OnOpen() final { OnOpen(Data()); }
};

// Adds the part and opens it with data in one call. Returns -1, with the data unused, when the
// object is null or has no T.
template <class T, class D>
    requires std::is_base_of_v<UIPart, T>
int UIBase::AddChild(Engine::SceneObject* object, D data) {
    T* part = object ? object->GetComponent<T>() : nullptr;
    if (part == nullptr) return -1;
    // Captures data by reference and moves it out, which is valid only because the call happens
    // while this function's argument is still alive, and which allows one run at most.
    return AddPart(*part, [&data](UIPart& added) {
        // The match is on the exact data type, without conversions. With D = int, a part built on
        // UIPartT<std::any> fails the cast and is opened below without the value.
        if (auto* typed = dynamic_cast<UIPartT<D>*>(&added)) {
            typed->Open(std::move(data));
        } else {
            added.Open();
        }
    });
}

// With childId 3 naming a T, child 3 is opened, false is returned and object is not looked at. If
// child 3 is of another type it is removed and a T from object takes its place under the id
// AddChild returns.
template <class T>
bool UIBase::TryAddChild(int& childId, Engine::SceneObject* object) {
    if (UIPart* child = GetChild(childId)) {
        // A class derived from T passes this test too, so such a child is kept.
        if (dynamic_cast<T*>(child) != nullptr) {
            OpenChild(childId);
            return false;
        }
        // Must happen before childId is overwritten below, as the caller's only record of the old
        // child would otherwise be lost.
        RemoveChild(childId);
    }
    // Becomes -1 when object has no T, and the function still returns true. Callers that need the
    // child should check the id, not just the result.
    childId = AddChild<T>(object);
    return true;
}

template <class T, class D>
bool UIBase::TryAddChild(int& childId, Engine::SceneObject* object, D data) {
    if (UIPart* child = GetChild(childId)) {
        if (dynamic_cast<T*>(child) != nullptr) {
            // Goes through the typed OpenChild, so a child that is already open is closed and
            // reopened with the new data. False tells only that the child was kept, not that it
            // took the data.
            OpenChild<D>(childId, std::move(data));
            return false;
        }
        RemoveChild(childId);
    }
    childId = AddChild<T, D>(object, std::move(data));
    return true;
}

// Does nothing unless this object is open and the child takes exactly D. Unlike AddChild with
// data, there is no fallback to an open without data.
template <class D>
void UIBase::OpenChild(int id, D data) {
    // The id test also turns away the -1 of a failed AddChild, so its result can be passed on
    // unchecked.
    if (!IsOpened() || id <= 0) return;
    // A dynamic_cast of null gives null, so a missing child and a child with another data type
    // both end at the next check.
    auto* typed = dynamic_cast<UIPartT<D>*>(GetChild(id));
    if (typed == nullptr) return;
    // A typed open returns early on an open part, so without this close the new data would be
    // lost. A part open with 5 and called with 7 is closed, then opened with Data() equal to 7.
    if (typed->IsOpened()) typed->Close();
    typed->Open(std::move(data));
}

template <class T>
void UIBase::LoadAssets(std::string_view packageName, const std::vector<std::string>& names,
                        std::function<void(std::vector<std::shared_ptr<T>>)> callback) {
    // With no names no load would start and nothing would ever reach the final count, so the
    // callback is made here with an empty vector.
    if (names.empty()) {
        if (callback) callback({});
        return;
    }
    // State shared by all loads of one batch. Each load's callback holds a shared_ptr to it, so it
    // outlives this function and goes away with the last of them.
    struct Gather {
        std::vector<std::shared_ptr<T>> results;
        std::size_t count = 0;
        std::function<void(std::vector<std::shared_ptr<T>>)> callback;
    };
    auto gather = std::make_shared<Gather>();
    // Sized before the first load starts: each result needs its slot, and the size is also the
    // target count. Growing it inside the loop would let a load that ends at once complete the
    // batch too early.
    gather->results.resize(names.size());
    // Set before the loop as well, so it is in place even if a load calls back during LoadAsset.
    gather->callback = std::move(callback);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Captures the index by value, so a result lands at its name's position whatever order the
        // loads end in.
        LoadAsset<T>(packageName, names[i], [gather, i](std::shared_ptr<T> object) {
            gather->results[i] = std::move(object);
            // Counts finished loads rather than non-null results, so a null still moves the batch
            // on. With three names ending in the order 2, 0, 1, the count goes 1, 2, 3 and the
            // callback runs on the third. This relies on each load calling back exactly once, and
            // on one thread, as the counter is a plain integer.
            if (++gather->count == gather->results.size() && gather->callback) {
                // Moves the results out, which is fine because this is the last use of them.
                gather->callback(std::move(gather->results));
            }
        });
    }
}

}  // namespace EngineFramework
