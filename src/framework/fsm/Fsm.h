/*
 * Keeps a table of states keyed by their dynamic type and moves a current pointer among them,
 * calling Init, Enter, Exit and Destroy on the states at the matching steps. Create stores and
 * initialises the states, Start makes one current, and ChangeState moves on from there. Hook calls
 * run inside a HookScope, and removed states wait in mRetired until no scope is open, so a state
 * is not deleted under its own running hook. Clear exits and destroys the states, then gives the
 * named records back, leaving the object ready for reuse.
 */
#pragma once

#include "framework/reference/ReferencePool.h"
#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/fsm/FsmBase.h"
#include "framework/fsm/FsmState.h"
#include "framework/fsm/FsmTypeNames.h"
#include "framework/fsm/IFsm.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace Framework::Fsm {

// A pooled state machine of an owner of type T: one state per concrete state
// type, a current and a previous state, and named records from the
// reference pool. It owns its states. A removed state lives on while a hook
// runs (a flow removing itself in its own OnExit) and while it is still the
// previous state.
template <class T>
class Fsm final : public FsmBase, public IFsm<T>, public IReference {
public:
    using States = std::vector<std::unique_ptr<FsmState<T>>>;

    Fsm() = default;

    // A machine taken from the reference pool, its states added and
    // initialised in order, none of them current yet.
    static Fsm* Create(std::string name, T* owner, States states) {
        if (owner == nullptr) throw FrameworkException("FSM owner is invalid.");
        if (states.empty()) throw FrameworkException("FSM states is invalid.");
        Fsm* fsm = ReferencePool::Acquire<Fsm>();
        fsm->SetName(std::move(name));
        fsm->mOwner = owner;
        // Set before the states are added, so their Init hooks already see a live machine with its
        // name and owner.
        fsm->mIsDestroyed = false;
        try {
            for (auto& state : states) fsm->AddInitial(std::move(state));
        } catch (...) {
            fsm->Abandon();
            throw;
        }
        return fsm;
    }

    using IFsm<T>::Start;
    using IFsm<T>::HasState;
    using IFsm<T>::GetState;
    using IFsm<T>::AddState;
    using IFsm<T>::RemoveState;
    using IFsm<T>::ChangeState;
    using IFsm<T>::GetData;
    using IFsm<T>::SetData;

    const std::string& Name() const override { return FsmBase::Name(); }
    const std::string& FullName() const override { return FsmBase::FullName(); }
    const Type& OwnerType() const override { return TypeOf<T>(); }
    T* Owner() const override { return mOwner; }
    int FsmStateCount() const override { return mStates.Count(); }
    bool IsRunning() const override { return mCurrentState != nullptr; }
    bool IsDestroyed() const override { return mIsDestroyed; }
    FsmState<T>* PreState() const override { return mPreState; }
    FsmState<T>* CurrentState() const override { return mCurrentState; }

    void Start(const Type* stateType) override {
        if (IsRunning()) throw FrameworkException("FSM is running, can not start again.");
        CheckStateType(stateType);
        StartKnown(*stateType);
    }

    bool HasState(const Type* stateType) const override {
        CheckStateType(stateType);
        return FindState(stateType->CppType()) != nullptr;
    }
    FsmState<T>* GetState(const Type* stateType) const override {
        CheckStateType(stateType);
        return FindState(stateType->CppType());
    }

    bool AddState(std::unique_ptr<FsmState<T>> state) override {
        // typeid of the dereferenced pointer gives the concrete class, so a second state of the
        // same class is refused; the rejected object is deleted with the parameter.
        if (state == nullptr || FindState(typeid(*state)) != nullptr) return false;
        Store(std::move(state));
        return true;
    }

    bool RemoveState(FsmState<T>* state) override {
        // The current state can't be removed. A state being left can be, even from its own Exit,
        // because ChangeStateKnown has already made the next one current.
        if (state == nullptr || state == mCurrentState) return false;
        const std::type_index type = typeid(*state);
        auto* slot = mStates.Find(type);
        if (slot == nullptr) return false;
        {
            HookScope scope(*this);
            (*slot)->Destroy();
        }
        // The hook may have changed the table; look again.
        if (auto* stored = mStates.Find(type)) {
            // Ownership moves to mRetired before the table entry goes, since an outer hook may
            // still be running on this state.
            Retire(std::move(*stored));
            mStates.Remove(type);
            FlushIfIdle();
        }
        return true;
    }

    void ChangeState(const Type* stateType) override {
        if (mCurrentState == nullptr) throw FrameworkException("Current state is invalid.");
        CheckStateType(stateType);
        ChangeStateKnown(*stateType);
    }

    std::vector<FsmState<T>*> GetAllStates() const override {
        std::vector<FsmState<T>*> states;
        states.reserve(mStates.size());
        for (const auto& [type, state] : mStates) states.push_back(state.get());
        return states;
    }
    void GetAllStates(List<FsmState<T>*>* results) const override {
        if (results == nullptr) throw FrameworkException("Results is invalid.");
        results->Clear();
        for (const auto& [type, state] : mStates) results->Add(state.get());
    }
    std::vector<IFsmState*> AllStates() const override {
        std::vector<IFsmState*> states;
        states.reserve(mStates.size());
        for (const auto& [type, state] : mStates) states.push_back(state.get());
        return states;
    }

    bool HasData(std::string_view name) const override { return mDatas.ContainsKey(CheckDataName(name)); }
    IReference* GetData(std::string_view name) const override {
        IReference* const* data = mDatas.Find(CheckDataName(name));
        return data ? *data : nullptr;
    }
    void SetData(std::string_view name, IReference* data) override {
        std::string key = CheckDataName(name);
        // A record stored under both "a" and "b" survives the replacement of "a" and is released
        // when "b" is replaced too.
        if (IReference** stored = mDatas.Find(key)) {
            // The very record stored again, or one stored under another name
            // too, is still held: releasing it would hand it to someone else.
            if (*stored != nullptr && *stored != data && !HeldElsewhere(*stored, key)) ReleaseData(*stored);
        }
        // A null record keeps its name in the table: HasData then returns true while GetData
        // returns null.
        mDatas.Set(key, data);
    }
    bool RemoveData(std::string_view name) override {
        std::string key = CheckDataName(name);
        IReference* data = nullptr;
        if (!mDatas.Remove(key, data)) return false;
        if (data != nullptr && !HeldElsewhere(data, key)) ReleaseData(data);
        return true;
    }

    void Destroy() override { ReferencePool::Release(this); }

    void Clear() override {
        // Dropped first because FlushIfIdle spares the previous state; with null here, a retired
        // one can be freed as well.
        mPreState = nullptr;
        {
            HookScope scope(*this);
            // The argument tells the two kinds of exit apart: true when the machine is torn down,
            // false in ChangeStateKnown.
            if (mCurrentState != nullptr) mCurrentState->Exit(true);
            // GetAllStates returns a copy of the pointers, so a hook may add or remove states
            // without upsetting the loop. A state removed meanwhile stays allocated in mRetired
            // until the scope closes.
            for (FsmState<T>* state : GetAllStates()) state->Destroy();
        }
        // Name, owner and current state are reset only after the hooks, which may still read them.
        SetName({});
        mOwner = nullptr;
        mCurrentState = nullptr;
        for (auto& [type, state] : mStates) Retire(std::move(state));
        mStates.Clear();
        FlushIfIdle();
        // Collects each record once, however many names it has, so that none is released twice.
        std::vector<IReference*> released;
        for (const auto& [name, data] : mDatas) {
            if (data != nullptr && std::find(released.begin(), released.end(), data) == released.end())
                released.push_back(data);
        }
        // The table is emptied before the releases, so it never lists a record that has already
        // gone back.
        mDatas.Clear();
        for (IReference* data : released) ReleaseData(data);
        mIsDestroyed = true;
    }

protected:
    FsmState<T>* FindState(std::type_index stateType) const override {
        const auto* slot = mStates.Find(stateType);
        return slot ? slot->get() : nullptr;
    }

    void StartKnown(const Type& stateType) override {
        if (IsRunning()) throw FrameworkException("FSM is running, can not start again.");
        FsmState<T>* state = FindState(stateType.CppType());
        if (state == nullptr) {
            throw FrameworkException("FSM '" + FullName() + "' can not start state '" + std::string(stateType.Name()) +
                                     "' which is not exist.");
        }
        mPreState = nullptr;
        // Set before Enter, so the hook may itself call ChangeState, which raises when there is no
        // current state.
        mCurrentState = state;
        HookScope scope(*this);
        state->Enter();
    }

    void ChangeStateKnown(const Type& stateType) override {
        if (mCurrentState == nullptr) throw FrameworkException("Current state is invalid.");
        FsmState<T>* next = FindState(stateType.CppType());
        if (next == nullptr) {
            throw FrameworkException("FSM '" + FullName() + "' can not change state to '" +
                                     std::string(stateType.Name()) + "' which is not exist.");
        }
        // Both pointers move before the hooks run. Going from A to B, A's Exit already sees B as
        // CurrentState and itself as PreState. Naming the current state again is allowed and runs
        // its Exit and then its Enter.
        FsmState<T>* previous = mCurrentState;
        mPreState = previous;
        mCurrentState = next;
        HookScope scope(*this);
        previous->Exit(false);
        next->Enter();
    }

private:
    // Counts nested hooks and flushes retired states when the outermost one ends: closing the
    // inner of two scopes takes the depth from 2 to 1 and frees nothing, closing the outer takes
    // it to 0. Being a destructor, this also happens when a hook throws.
    class HookScope {
    public:
        explicit HookScope(Fsm& fsm) : mFsm(fsm) { ++mFsm.mHookDepth; }
        ~HookScope() {
            --mFsm.mHookDepth;
            mFsm.FlushIfIdle();
        }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        Fsm& mFsm;
    };

    void CheckStateType(const Type* stateType) const {
        if (stateType == nullptr) throw FrameworkException("State type is invalid.");
        // A type passes if it derives from FsmState<T> or is already a key in the table. Passing
        // doesn't mean the state is present, so HasState can return false for a valid type instead
        // of raising.
        if (!TypeOf<FsmState<T>>().IsAssignableFrom(*stateType) && FindState(stateType->CppType()) == nullptr) {
            throw FrameworkException("State type '" + std::string(stateType->Name()) + "' is invalid.");
        }
    }

    static std::string CheckDataName(std::string_view name) {
        if (name.empty()) throw FrameworkException("Data name is invalid.");
        return std::string(name);
    }

    // Data the pool made goes back to it; a record its caller made stays
    // theirs.
    static void ReleaseData(IReference* data) {
        if (data->IsFromPool()) ReferencePool::Release(data);
    }

    // Scans all records by pointer. The excepted name matters in SetData, which asks while the old
    // record is still stored under that key.
    bool HeldElsewhere(const IReference* data, const std::string& except) const {
        for (const auto& [name, held] : mDatas)
            if (held == data && name != except) return true;
        return false;
    }

    void AddInitial(std::unique_ptr<FsmState<T>> state) {
        if (state == nullptr) throw FrameworkException("FSM states is invalid.");
        if (FindState(typeid(*state)) != nullptr) {
            throw FrameworkException("FSM '" + FullName() + "' state '" + ShortTypeName(typeid(*state)) +
                                     "' is already exist.");
        }
        Store(std::move(state));
    }

    void Store(std::unique_ptr<FsmState<T>> state) {
        // The raw pointer is taken first because state gives up its object in the Add call. The
        // state enters the table before Init, so its hook can already look it up.
        FsmState<T>* raw = state.get();
        mStates.Add(typeid(*raw), std::move(state));
        HookScope scope(*this);
        raw->Init(this);
    }

    // A machine whose creation failed goes back to the pool without running
    // any more hooks.
    void Abandon() {
        // An Init hook may have started the machine before a later state failed. With no current
        // state and an empty table, a later Clear finds no state to exit or destroy.
        mCurrentState = nullptr;
        for (auto& [type, state] : mStates) Retire(std::move(state));
        mStates.Clear();
        FlushIfIdle();
        ReferencePool::Release(this);
    }

    void Retire(std::unique_ptr<FsmState<T>> state) { mRetired.push_back(std::move(state)); }
    // A removed state that is still the previous state stays readable
    // through PreState until the machine moves on.
    void FlushIfIdle() {
        if (mHookDepth != 0) return;
        // If A was removed while it was the previous state, it stays here. When the machine then
        // goes from B to C, the previous state becomes B, and A is freed as the last scope closes.
        std::erase_if(mRetired, [this](const auto& state) { return state.get() != mPreState; });
    }

    T* mOwner = nullptr;
    Dictionary<std::type_index, std::unique_ptr<FsmState<T>>> mStates;
    Dictionary<std::string, IReference*> mDatas;
    FsmState<T>* mCurrentState = nullptr;
    // May point into mRetired instead of mStates, once the previous state has been removed.
    FsmState<T>* mPreState = nullptr;
    // True until Create takes the machine into use, and again after Clear.
    bool mIsDestroyed = true;
    int mHookDepth = 0;
    // Removed states that still wait for deletion; they are no longer found by type.
    std::vector<std::unique_ptr<FsmState<T>>> mRetired;
};

}  // namespace Framework::Fsm
