#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Object.h"
#include "framework/base/Type.h"
#include "framework/fsm/IFsm.h"
#include "framework/fsm/IFsmState.h"

#include <string>
#include <type_traits>

namespace Framework::Fsm {

template <class T>
class Fsm;

// One state of a machine of owner T. The machine calls the hooks; nothing
// ticks it. Register a state type with FsmState<T> among its bases for the
// machine's by-record forms to accept it before it is stored.
template <class T>
class FsmState : public Object, public IFsmState {
public:
    // True exactly while this state is its machine's current state.
    bool IsRunning() const override { return mFsm != nullptr && mFsm->CurrentState() == this; }

protected:
    FsmState() = default;

    virtual void OnInit() {}
    virtual void OnEnter() {}
    // `isShutdown` only when the machine is being cleared. The machine's
    // current state is already the next one here.
    virtual void OnExit(bool isShutdown) { (void)isShutdown; }
    virtual void OnDestroy() {}

    // The machine the state was added to, or none.
    IFsm<T>* GetFsm() const noexcept { return mFsm; }

    template <class TState>
    void ChangeState() {
        static_assert(std::is_base_of_v<FsmState<T>, TState>);
        RequireFsm().template ChangeState<TState>();
    }
    void ChangeState(const Type* stateType) {
        IFsm<T>& fsm = RequireFsm();
        if (stateType == nullptr) throw FrameworkException("State type is invalid.");
        if (!TypeOf<FsmState<T>>().IsAssignableFrom(*stateType) && !IsStoredType(fsm, *stateType)) {
            throw FrameworkException("State type '" + stateType->FullName() + "' is invalid.");
        }
        fsm.ChangeState(stateType);
    }

    IFsm<T>* mFsm = nullptr;

private:
    friend class Fsm<T>;

    IFsm<T>& RequireFsm() const {
        if (mFsm == nullptr) throw FrameworkException("FSM is invalid.");
        return *mFsm;
    }
    static bool IsStoredType(const IFsm<T>& fsm, const Type& type) {
        for (FsmState<T>* state : fsm.GetAllStates())
            if (std::type_index(typeid(*state)) == type.CppType()) return true;
        return false;
    }

    void Init(IFsm<T>* fsm) {
        mFsm = fsm;
        OnInit();
    }
    void Enter() { OnEnter(); }
    void Exit(bool isShutdown) { OnExit(isShutdown); }
    void Destroy() { OnDestroy(); }
};

}  // namespace Framework::Fsm
