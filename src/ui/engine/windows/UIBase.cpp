/*
 * Runs the life of a UI object and records what it acquires: child parts, event handlers,
 * routines, timers, asset and object loads, and lists. Init binds it to a scene object, closed and
 * hidden; Open and Close then switch it on and off as often as needed, and Release frees what was
 * gathered. The opened flag decides much: handlers reach the event manager while it is set, and
 * routines and timers are refused without it. Loads run independently of that flag, and a
 * completion counts only if its id is still recorded.
 */
#include "ui/engine/windows/UIBase.h"

#include "engine/instantiate/AssetManagerExtension.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/TimeSpan.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"

#include <algorithm>

namespace EngineFramework {

using Framework::FrameworkManager;

namespace {

template <class T>
void AddOnce(std::vector<Engine::WeakRef<T>>& list, T* item) {
    const Engine::WeakRef<T> ref(item);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

}  // namespace

const UIBase::Enumerable::Inner& UIBase::Enumerable::Empty() {
    static const Inner empty;
    return empty;
}

// What a pending asset load calls back through: it reaches the object only
// while the object lives and still records the load.
struct UIBase::AssetLoad {
    Engine::WeakRef<UIBase> owner;
    int loadId;
    AssetCallback callback;
    Framework::Asset::AssetHandle* handle;

    void OnCompleted(Framework::Asset::AssetHandle* handle) {
        // The record may go with this call; keep what it needs.
        Engine::WeakRef<UIBase> target = owner;
        const int id = loadId;
        AssetCallback done = std::move(callback);
        // Destroys this record, so below it nothing but the locals may be used. Erasing before the
        // owner is called also means that a callback which releases the owner finds no record left
        // to drop.
        Pending().erase(this);
        if (UIBase* live = target.Get()) live->OnAssetLoaded(id, handle, done);
    }

    // Forgets the pending load of `handle`, which its owner frees.
    static void Drop(Framework::Asset::AssetHandle* released) {
        auto& pending = Pending();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->second->handle != released) continue;
            // The delegate points at the record, so it has to leave the handle before the record
            // is erased.
            released->RemoveCompleted(Framework::MakeDelegate<&AssetLoad::OnCompleted>(it->second.get()));
            pending.erase(it);
            return;
        }
    }

    static std::map<const AssetLoad*, std::unique_ptr<AssetLoad>>& Pending() {
        static std::map<const AssetLoad*, std::unique_ptr<AssetLoad>> pending;
        return pending;
    }
};

// A UI object destroyed without a release leaves nothing that could call
// back into it.
UIBase::~UIBase() {
    if (mAssetHandles) {
        for (Framework::Asset::AssetHandle* handle : mAssetHandles->Values()) {
            AssetLoad::Drop(handle);
            handle->Release();
        }
    }
    if (mSceneObjectLoadingHandles) {
        for (const auto& handle : mSceneObjectLoadingHandles->Values()) handle->Delete();
    }
}

// Shows or hides the object alone: the opened flag, subscriptions, routines and timers stay as
// they are.
void UIBase::SetActive(bool active) {
    if (Engine::SceneObject* object = mSceneObject.Get()) object->SetActive(active);
}

// The support check guards this entry point alone; the search calls DoFindDynamicGuideUIElement on
// the children directly, without asking them.
std::shared_ptr<Framework::UI::IUINodeBase> UIBase::FindDynamicGuideUIElement(const Framework::Type& type,
                                                                              std::string_view ctrlName,
                                                                              int ctrlIndex, std::any userData) {
    if (!SupportDynamicGuideUIElement()) return nullptr;
    return DoFindDynamicGuideUIElement(type, ctrlName, ctrlIndex, std::move(userData));
}

bool UIBase::ImplObjectAlive() const {
    const Engine::SceneObject* object = mSceneObject.Get();
    return object != nullptr && !object->IsDestroyed();
}

// The flag changes even when the scene object has gone, so Close can still do its work after the
// object was destroyed.
void UIBase::SetIsOpened(bool value) {
    mIsOpened = value;
    if (ImplObjectAlive()) mSceneObject->SetActive(value);
}

void UIBase::Init(int id, Engine::SceneObject& object) {
    mSceneObject = &object;
    mId = id;
    mTransform = object.GetComponent<Engine::UI::RectTransform>();
    mIsOpened = false;
    object.SetActive(false);
}

void UIBase::Init() {
    OnInit();
    OnRegist();
}

// The flag is set before OpenCore so that OnOpen can already subscribe, start routines and create
// timers; with the flag unset those calls would be held back or refused.
void UIBase::Open() {
    if (IsOpened()) return;
    SetIsOpened(true);
    OpenCore();
}

// Recorded handlers are passed on before OnOpen runs. The other way round, a handler that OnOpen
// subscribes would go to the event manager at once and then a second time in this loop.
void UIBase::OpenCore() {
    if (mEvents) {
        Framework::Event::IEventManager* events = EventManager();
        for (const auto& [id, handlers] : *mEvents) {
            for (const EventHandler& handler : handlers) events->Subscribe(id, handler);
        }
    }
    OnOpen();
}

// The flag goes down first, so OnClose and whatever runs on the way can start no new routine or
// timer on this object. Calling it on a closed object does nothing.
void UIBase::Close() {
    if (!IsOpened()) return;
    SetIsOpened(false);
    if (mChildUIs) {
        // Children stay recorded, and OpenCore does not open them again; OpenChild does.
        for (const auto& [id, part] : *mChildUIs) {
            if (part != nullptr) part->Close();
        }
    }
    if (mRoutines) {
        for (const Engine::RoutineHandle& handle : mRoutines->Values()) StopRoutine(handle);
        mRoutines->Clear();
    }
    if (mTimerIds) {
        Framework::ITimerManager* timers = TimerManager();
        for (int timerId : *mTimerIds) timers->RemoveTimer(timerId);
        mTimerIds->clear();
    }
    // The record in mEvents is kept, unlike those of routines and timers, so that the next Open
    // subscribes the same handlers again.
    if (mEvents) {
        Framework::Event::IEventManager* events = EventManager();
        for (const auto& [id, handlers] : *mEvents) {
            for (const EventHandler& handler : handlers) events->Unsubscribe(id, handler);
        }
    }
    // Lists are emptied but stay registered for reuse, and OnClose finds them already emptied.
    if (mUILists) {
        for (const auto& list : *mUILists) list->CleanAll();
    }
    OnClose();
}

// Stopping routines and timers is the work of Close and not repeated here, so an open object is to
// be closed first, as RemoveChild does.
void UIBase::Release() {
    // Each entry leaves its collection before it is freed, so a release that
    // throws half-way frees nothing twice when it runs again.
    if (mChildUIs) {
        // Starts from the first entry in each round instead of holding an iterator, because
        // releasing a part may change the map.
        while (!mChildUIs->empty()) {
            UIPart* part = mChildUIs->begin()->second;
            mChildUIs->erase(mChildUIs->begin());
            if (part != nullptr) part->Release();
        }
    }
    if (mEvents) {
        // Only what the event manager still holds: a closed object holds
        // none of its subscriptions there.
        if (IsOpened()) {
            Framework::Event::IEventManager* events = EventManager();
            for (const auto& [id, handlers] : *mEvents) {
                for (const EventHandler& handler : handlers) events->Unsubscribe(id, handler);
            }
        }
        mEvents->clear();
    }
    if (mButtons) {
        for (const auto& button : *mButtons) {
            if (Engine::UI::Button* live = button.Get()) live->OnClick().Clear();
        }
        mButtons->clear();
    }
    if (mPointerEventListeners) {
        for (const auto& listener : *mPointerEventListeners) {
            if (PointerEventListener* live = listener.Get()) live->ClearAllEvents();
        }
        mPointerEventListeners->clear();
    }
    if (mSceneObjectLoadingHandles) {
        for (const auto& handle : mSceneObjectLoadingHandles->Values()) {
            mSceneObjectLoadingHandles->RemoveByValue(handle);
            handle->Delete();
        }
    }
    if (mLoadedSceneObject) {
        while (!mLoadedSceneObject->empty()) {
            Engine::SceneObject* object = mLoadedSceneObject->back().Get();
            mLoadedSceneObject->pop_back();
            Engine::Destroy(object);
        }
    }
    if (mAssetHandles) {
        for (Framework::Asset::AssetHandle* handle : mAssetHandles->Values()) {
            mAssetHandles->RemoveByValue(handle);
            AssetLoad::Drop(handle);
            handle->Release();
        }
    }
    if (mUILists) {
        while (!mUILists->empty()) {
            std::shared_ptr<IUIList> list = std::move(mUILists->back());
            mUILists->pop_back();
            list->Release();
        }
    }
    // The hook runs after the collections above are emptied but before mSceneObject and mTransform
    // are cleared, so it can still use both.
    OnRelease();
    mSceneObject = nullptr;
    mTransform = nullptr;
}

// Asks the children in ascending id order and returns the first hit; by default each child
// searches its own children in turn. userData is copied per child, as a move would leave later
// ones without it.
std::shared_ptr<Framework::UI::IUINodeBase> UIBase::DoFindDynamicGuideUIElement(const Framework::Type& type,
                                                                                std::string_view ctrlName,
                                                                                int ctrlIndex, std::any userData) {
    if (!mChildUIs) return nullptr;
    for (const auto& [id, part] : *mChildUIs) {
        if (part == nullptr) continue;
        if (auto found = part->DoFindDynamicGuideUIElement(type, ctrlName, ctrlIndex, userData)) return found;
    }
    return nullptr;
}

// Gives -1 for a null object, a type that is not a UIPart, or an object without that component;
// the component is not added.
int UIBase::AddChild(const Framework::Type& type, Engine::SceneObject* object) {
    if (object == nullptr || !Framework::TypeOf<UIPart>().IsAssignableFrom(type)) return -1;
    auto* part = dynamic_cast<UIPart*>(object->GetComponent(type));
    return part ? AddPart(*part, nullptr) : -1;
}

// The part is recorded before it opens, so GetChild already finds it while its opening code runs.
// Under a closed parent it stays closed and `open` is not kept; OpenChild later uses the plain
// Open.
int UIBase::AddPart(UIPart& part, const std::function<void(UIPart&)>& open) {
    const int id = NextSequenceId();
    part.Init(this, id, part.GetSceneObject());
    if (!mChildUIs) mChildUIs = std::make_unique<std::map<int, UIPart*>>();
    (*mChildUIs)[id] = &part;
    if (IsOpened()) {
        if (open) {
            open(part);
        } else {
            part.Open();
        }
    }
    return id;
}

UIPart* UIBase::GetChild(int id) const {
    if (id <= 0 || !mChildUIs) return nullptr;
    auto it = mChildUIs->find(id);
    return it == mChildUIs->end() ? nullptr : it->second;
}

void UIBase::RemoveChild(int id) {
    if (id <= 0 || !mChildUIs) return;
    auto it = mChildUIs->find(id);
    if (it == mChildUIs->end()) return;
    UIPart* part = it->second;
    // Erased before Close and Release, so a call for the same id made by either finds nothing.
    mChildUIs->erase(it);
    if (part != nullptr) {
        part->Close();
        part->Release();
    }
}

// An open part is closed first, because Open returns at once on it; the call thus restarts the
// part. Nothing happens while this object is closed.
void UIBase::OpenChild(int id) {
    if (!IsOpened() || id <= 0) return;
    UIPart* part = GetChild(id);
    if (part == nullptr) return;
    if (part->IsOpened()) part->Close();
    part->Open();
}

void UIBase::CloseChild(int id) {
    if (UIPart* part = GetChild(id)) part->Close();
}

// The record is the lasting part: subscribed while closed, a handler waits in mEvents and OpenCore
// passes it on; while open it goes to the event manager right away. A second call with the same id
// and handler is ignored.
void UIBase::Subscribe(int id, EventHandler handler) {
    if (!mEvents) mEvents = std::make_unique<std::map<int, std::vector<EventHandler>>>();
    auto& handlers = (*mEvents)[id];
    if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end()) return;
    handlers.push_back(handler);
    if (IsOpened()) EventManager()->Subscribe(id, handler);
}

void UIBase::Unsubscribe(int id, EventHandler handler) {
    if (!mEvents) return;
    auto it = mEvents->find(id);
    if (it == mEvents->end()) return;
    auto found = std::find(it->second.begin(), it->second.end(), handler);
    if (found == it->second.end()) return;
    it->second.erase(found);
    if (IsOpened()) EventManager()->Unsubscribe(id, handler);
}

void UIBase::RegisterButtonClickEvent(Engine::SceneObject* object, ButtonCallback callback) {
    if (object == nullptr) return;
    Engine::UI::Button* button = object->GetComponent<Engine::UI::Button>();
    if (button == nullptr) button = &object->AddComponent<Engine::UI::Button>();
    RegisterButtonClickEvent(button, callback);
}

void UIBase::RegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback) {
    if (button == nullptr) return;
    // Replaces instead of adding: after registering A and then B a click runs B. Callbacks that
    // others put on the button go as well.
    button->OnClick().Clear();
    button->OnClick().Add(callback);
    if (!mButtons) mButtons = std::make_unique<std::vector<Engine::WeakRef<Engine::UI::Button>>>();
    AddOnce(*mButtons, button);
}

void UIBase::UnRegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback) {
    if (button != nullptr) button->OnClick().Remove(callback);
}

// `slot` is a member function that picks one event of the listener, so one body serves click,
// down, up, enter and exit. Registering clears that event alone; callbacks for the listener's
// other events stay.
template <class Slot>
void UIBase::RegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback) {
    if (object == nullptr) return;
    PointerEventListener& listener = PointerEventListener::Get(*object);
    PointerEventListener::Callback& event = (listener.*slot)();
    event.Clear();
    event.Add(callback);
    if (!mPointerEventListeners) {
        mPointerEventListeners = std::make_unique<std::vector<Engine::WeakRef<PointerEventListener>>>();
    }
    AddOnce(*mPointerEventListeners, &listener);
}

template <class Slot>
void UIBase::UnRegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback) {
    if (object == nullptr) return;
    (PointerEventListener::Get(*object).*slot)().Remove(callback);
}

void UIBase::RegisterClickEvent(Engine::UI::Graphic* graphic, PointerCallback callback) {
    if (graphic == nullptr || graphic->IsDestroyed()) return;
    RegisterClickEvent(&graphic->GetSceneObject(), callback);
}
void UIBase::RegisterClickEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnClick, callback);
}
void UIBase::UnRegisterClickEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnClick, callback);
}
void UIBase::RegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnDown, callback);
}
void UIBase::UnRegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnDown, callback);
}
void UIBase::RegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnUp, callback);
}
void UIBase::UnRegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnUp, callback);
}
void UIBase::RegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnEnter, callback);
}
void UIBase::UnRegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnEnter, callback);
}
void UIBase::RegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnExit, callback);
}
void UIBase::UnRegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnExit, callback);
}

// A routine that ended in its first step is not recorded, and its id then finds nothing in StopCo.
// One that ends later stays recorded until StopCo or Close.
void UIBase::RecordRoutine(int id, const Engine::RoutineHandle& handle) {
    if (!handle || !handle.IsRunning()) return;
    if (!mRoutines) mRoutines = std::make_unique<Framework::DoubleMap<int, Engine::RoutineHandle>>();
    mRoutines->Set(id, handle);
}

// Refused while closed: Close stops the recorded routines but returns early on a closed object, so
// a routine started then would run on.
int UIBase::StartCo(std::unique_ptr<Framework::IRoutine> routine) {
    if (!IsOpened()) {
        Engine::Console::LogWarning("UI is not opened, cannot start routine.");
        return -1;
    }
    // The id is taken before the first step, which may start more routines.
    const int id = NextSequenceId();
    RecordRoutine(id, StartRoutine(std::move(routine)));
    return id;
}

int UIBase::StartCo(Engine::Routine routine) {
    if (!IsOpened()) {
        Engine::Console::LogWarning("UI is not opened, cannot start routine.");
        return -1;
    }
    const int id = NextSequenceId();
    RecordRoutine(id, StartRoutine(std::move(routine)));
    return id;
}

// Restarts under one variable: the routine in coId is stopped first, and on a closed object coId
// ends up -1. coId must hold an earlier result or a negative value.
void UIBase::StartCo(int& coId, std::unique_ptr<Framework::IRoutine> routine) {
    StopCo(coId);
    coId = StartCo(std::move(routine));
}

void UIBase::StartCo(int& coId, Engine::Routine routine) {
    StopCo(coId);
    coId = StartCo(std::move(routine));
}

void UIBase::StopCo(int coId) {
    if (coId < 0 || !mRoutines || !mRoutines->HasKey(coId)) return;
    Engine::RoutineHandle handle = mRoutines->GetByKey(coId);
    mRoutines->RemoveByKey(coId);
    StopRoutine(handle);
}

int UIBase::CreateTimer(float delay, Framework::TimerCallback callback) {
    return CreateTimer(1, 0, delay, Framework::TimerGroup::Update, std::move(callback));
}

int UIBase::CreateTimer(int times, float interval, float delay, Framework::TimerCallback callback) {
    return CreateTimer(times, interval, delay, Framework::TimerGroup::Update, std::move(callback));
}

// The other overloads end here, so the opened check and the record in mTimerIds hold for them all.
// An id stays recorded until RemoveTimer or Close, even when its timer has run out.
int UIBase::CreateTimer(int times, float interval, float delay, Framework::TimerGroup group,
                        Framework::TimerCallback callback) {
    if (!IsOpened()) {
        Engine::Console::LogWarning("UI is not opened, cannot create timer.");
        return -1;
    }
    const int timerId =
        TimerManager()->CreateTimer(std::move(callback), Framework::TimeSpan::Create(times, interval, delay, group));
    if (!mTimerIds) mTimerIds = std::make_unique<std::vector<int>>();
    mTimerIds->push_back(timerId);
    return timerId;
}

// Replaces the timer held in timerId, so repeated calls leave at most one running. A negative
// value means there is none yet.
void UIBase::CreateTimer(int& timerId, float delay, Framework::TimerCallback callback) {
    RemoveTimer(timerId);
    timerId = CreateTimer(delay, std::move(callback));
}

void UIBase::CreateTimer(int& timerId, int times, float interval, float delay, Framework::TimerCallback callback) {
    RemoveTimer(timerId);
    timerId = CreateTimer(times, interval, delay, std::move(callback));
}

void UIBase::CreateTimer(int& timerId, int times, float interval, float delay, Framework::TimerGroup group,
                         Framework::TimerCallback callback) {
    RemoveTimer(timerId);
    timerId = CreateTimer(times, interval, delay, group, std::move(callback));
}

// Ids that are not recorded here are not passed on, so a foreign id cannot remove another owner's
// timer.
void UIBase::RemoveTimer(int timerId) {
    if (timerId < 0 || !mTimerIds) return;
    auto it = std::find(mTimerIds->begin(), mTimerIds->end(), timerId);
    if (it == mTimerIds->end()) return;
    mTimerIds->erase(it);
    TimerManager()->RemoveTimer(timerId);
}

// Works on a closed object too. The handle and the pending record are both stored before
// AddCompleted, so that a completion arriving at once would find them.
int UIBase::LoadAsset(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                      AssetCallback callback) {
    const int loadId = NextSequenceId();
    Framework::Asset::AssetHandle* handle = AssetManager()->LoadAssetAsync(type, packageName, assetName, {});
    if (!mAssetHandles) mAssetHandles = std::make_unique<Framework::DoubleMap<int, Framework::Asset::AssetHandle*>>();
    mAssetHandles->Set(loadId, handle);
    auto load = std::make_unique<AssetLoad>(AssetLoad{this, loadId, std::move(callback), handle});
    AssetLoad* raw = load.get();
    AssetLoad::Pending().emplace(raw, std::move(load));
    handle->AddCompleted(Framework::MakeDelegate<&AssetLoad::OnCompleted>(raw));
    return loadId;
}

// A completion whose id is gone or belongs to another handle is ignored, callback included. On
// success the handle stays recorded until Release; without an object it is released now and the
// callback gets null.
void UIBase::OnAssetLoaded(int loadId, Framework::Asset::AssetHandle* handle, const AssetCallback& callback) {
    if (!mAssetHandles || !mAssetHandles->HasKey(loadId) || mAssetHandles->GetByKey(loadId) != handle) return;
    std::shared_ptr<Framework::Object> object = handle->GetObject().As<Framework::Object>();
    if (!object) {
        mAssetHandles->RemoveByKey(loadId);
        handle->Release();
    }
    // Comes last because the callback may release or destroy this object.
    if (callback) callback(std::move(object));
}

int UIBase::LoadSceneObject(std::string_view assetName, Engine::Transform* parent, SceneObjectCallback callback) {
    const std::string packageName = AssetManager()->GetPackageName(assetName);
    // Without a package for the name the callback runs with null before this call returns -1, so a
    // caller must not count on having the id first.
    if (packageName.empty()) {
        if (callback) callback(nullptr);
        return -1;
    }
    return LoadSceneObject(packageName, assetName, parent, std::move(callback));
}

int UIBase::LoadSceneObject(std::string_view packageName, std::string_view assetName, Engine::Transform* parent,
                            SceneObjectCallback callback) {
    const int loadId = NextSequenceId();
    ILoadSceneObjectHandle* handle = AssetManagerExtension::InstantiateAsync(AssetManager(), packageName, assetName, parent);
    if (!mSceneObjectLoadingHandles) {
        mSceneObjectLoadingHandles = std::make_unique<Framework::DoubleMap<int, ILoadSceneObjectHandle*>>();
    }
    mSceneObjectLoadingHandles->Set(loadId, handle);
    handle->AddCompleted(ILoadSceneObjectHandle::CompletedFunction(
        [owner = Engine::WeakRef<UIBase>(this), loadId, callback = std::move(callback)](ILoadSceneObjectHandle* done) {
            if (UIBase* live = owner.Get()) live->OnSceneObjectLoaded(loadId, done, callback);
        }));
    return loadId;
}

void UIBase::OnSceneObjectLoaded(int loadId, ILoadSceneObjectHandle* handle, const SceneObjectCallback& callback) {
    if (!mSceneObjectLoadingHandles || !mSceneObjectLoadingHandles->HasKey(loadId) ||
        mSceneObjectLoadingHandles->GetByKey(loadId) != handle) {
        return;
    }
    mSceneObjectLoadingHandles->RemoveByKey(loadId);
    // The copy stays tracked; the request is done with.
    Engine::SceneObject* object = handle->SceneObject();
    handle->Release();
    if (object != nullptr) {
        // Handed over inactive, so it is up to the callback to show it.
        object->SetActive(false);
        if (!mLoadedSceneObject) mLoadedSceneObject = std::make_unique<std::vector<Engine::WeakRef<Engine::SceneObject>>>();
        mLoadedSceneObject->push_back(object);
    }
    if (callback) callback(object);
}

// Results follow the order of `names`, not of completion: if three loads end as 2, 0, 1, the third
// completion brings count to 3 and the callback gets 0, 1, 2. A failed load counts and leaves
// null. If this object is released before the last load ends, the callback does not come.
void UIBase::LoadSceneObjects(std::string_view packageName, const std::vector<std::string>& names,
                              Engine::Transform* parent, SceneObjectsCallback callback) {
    if (names.empty()) {
        if (callback) callback({});
        return;
    }
    struct Gather {
        // Weak, as an early result may be destroyed while later ones still load; it is then
        // reported as null.
        std::vector<Engine::WeakRef<Engine::SceneObject>> results;
        std::size_t count = 0;
        SceneObjectsCallback callback;
    };
    auto gather = std::make_shared<Gather>();
    // Full size before the first load: if it grew in the loop, a load that completes at once would
    // meet count 1 of 1 and report too early.
    gather->results.resize(names.size());
    gather->callback = std::move(callback);
    for (std::size_t i = 0; i < names.size(); ++i) {
        LoadSceneObject(packageName, names[i], parent, [gather, i](Engine::SceneObject* object) {
            gather->results[i] = object;
            if (++gather->count < gather->results.size() || !gather->callback) return;
            std::vector<Engine::SceneObject*> objects;
            objects.reserve(gather->results.size());
            for (const auto& result : gather->results) objects.push_back(result.Get());
            gather->callback(std::move(objects));
        });
    }
}

void UIBase::InstantiateTemplate(const Engine::SceneObject* sceneTemplate, Engine::Transform* parent) {
    if (sceneTemplate == nullptr) return;
    Engine::SceneObject& copy = Engine::Instantiate(*sceneTemplate, parent);
    if (!mLoadedSceneObject) mLoadedSceneObject = std::make_unique<std::vector<Engine::WeakRef<Engine::SceneObject>>>();
    mLoadedSceneObject->push_back(&copy);
}

// Shares ownership with the creator: Close empties the list, Release releases and drops it, and a
// pointer held elsewhere then leads to an emptied list.
void UIBase::AddUIList(std::shared_ptr<IUIList> list) {
    if (!list) return;
    if (!mUILists) mUILists = std::make_unique<std::vector<std::shared_ptr<IUIList>>>();
    mUILists->push_back(std::move(list));
}

Framework::Event::IEventManager* UIBase::EventManager() {
    return FrameworkManager::GetManager<Framework::Event::IEventManager>();
}
Framework::Asset::IAssetManager* UIBase::AssetManager() {
    return FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
}
Framework::ITimerManager* UIBase::TimerManager() { return FrameworkManager::GetManager<Framework::ITimerManager>(); }
Framework::UI::IUIManager* UIBase::UIManager() { return FrameworkManager::GetManager<Framework::UI::IUIManager>(); }

// The parent is set first and the hooks run last, so OnInit and OnRegist find the parent, id and
// object in place.
void UIPart::Init(UIBase* parent, int id, Engine::SceneObject& object) {
    mLogicParent = parent;
    UIBase::Init(id, object);
    UIBase::Init();
}

// For a part that is not among the parent's recorded children: with id -1 GetChild cannot find it,
// and the parent's Close and Release do not reach it through mChildUIs.
void UIPart::Init(UIBase* parent, Engine::SceneObject& object) { Init(parent, -1, object); }

// The parent is cleared first, so OnRelease runs without one.
void UIPart::Release() {
    mLogicParent = nullptr;
    UIBase::Release();
}

}  // namespace EngineFramework
