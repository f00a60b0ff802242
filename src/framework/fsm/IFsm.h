#pragma once

#include "framework/base/List.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Framework::Fsm {

template <class T>
class FsmState;

// A state machine of an owner of type T. The forms taking a type record check
// it; the template forms are checked by the compiler instead.
template <class T>
class IFsm {
public:
    virtual ~IFsm() = default;

    virtual const std::string& Name() const = 0;
    virtual const std::string& FullName() const = 0;
    virtual T* Owner() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual FsmState<T>* PreState() const = 0;
    virtual FsmState<T>* CurrentState() const = 0;

    template <class TState>
    void Start() {
        StartKnown(TypeOf<TState>());
    }
    virtual void Start(const Type* stateType) = 0;

    template <class TState>
    bool HasState() const {
        return FindState(typeid(TState)) != nullptr;
    }
    virtual bool HasState(const Type* stateType) const = 0;

    template <class TState>
    TState* GetState() const {
        return static_cast<TState*>(FindState(typeid(TState)));
    }
    virtual FsmState<T>* GetState(const Type* stateType) const = 0;

    // The machine takes the state; false (and the state dropped) when it is
    // none or its concrete type is present already.
    virtual bool AddState(std::unique_ptr<FsmState<T>> state) = 0;
    template <class TState>
    bool AddState() {
        static_assert(std::is_base_of_v<FsmState<T>, TState>);
        if (FindState(typeid(TState)) != nullptr) return false;
        return AddState(std::unique_ptr<FsmState<T>>(std::make_unique<TState>()));
    }

    virtual bool RemoveState(FsmState<T>* state) = 0;
    template <class TState>
    bool RemoveState() {
        return RemoveState(FindState(typeid(TState)));
    }

    template <class TState>
    void ChangeState() {
        static_assert(std::is_base_of_v<FsmState<T>, TState>);
        ChangeStateKnown(TypeOf<TState>());
    }
    virtual void ChangeState(const Type* stateType) = 0;

    virtual std::vector<FsmState<T>*> GetAllStates() const = 0;
    // Clears `results` and fills it; none raises "Results is invalid.".
    virtual void GetAllStates(List<FsmState<T>*>* results) const = 0;

    virtual bool HasData(std::string_view name) const = 0;
    // The stored record as TData, or none when absent or of another type.
    template <class TData>
    TData* GetData(std::string_view name) const {
        static_assert(std::is_base_of_v<IReference, TData>);
        return dynamic_cast<TData*>(GetData(name));
    }
    virtual IReference* GetData(std::string_view name) const = 0;
    // The machine takes the record (none is allowed) and releases it to the
    // reference pool when it is replaced, removed or the machine is cleared.
    template <class TData>
    void SetData(std::string_view name, TData* data) {
        static_assert(std::is_base_of_v<IReference, TData>);
        SetData(name, static_cast<IReference*>(data));
    }
    virtual void SetData(std::string_view name, IReference* data) = 0;
    virtual bool RemoveData(std::string_view name) = 0;

protected:
    // The state stored under exactly that concrete type, or none.
    virtual FsmState<T>* FindState(std::type_index stateType) const = 0;
    // Start and change without the type record checks.
    virtual void StartKnown(const Type& stateType) = 0;
    virtual void ChangeStateKnown(const Type& stateType) = 0;
};

}  // namespace Framework::Fsm
