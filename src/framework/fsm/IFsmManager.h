/*
 * Declares how machines are created, found and destroyed by owner type and name. The template
 * forms resolve T to its type record and forward to the virtual forms, so an implementation deals
 * only with records, keys and FsmBase pointers. Creation is carried out here, in a fixed order:
 * build the key, check it, create the machine, register it.
 */
#pragma once

#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "framework/fsm/Fsm.h"
#include "framework/fsm/FsmBase.h"
#include "framework/fsm/IFsm.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Framework::Fsm {

// Keeps every machine under "{owner type's short name}.{name}". Owner types
// of one short name in different namespaces share keys.
class IFsmManager {
public:
    static constexpr std::string_view FullName = "Framework.Fsm.IFsmManager";
    virtual ~IFsmManager() = default;

    virtual int Count() const = 0;

    template <class T>
    bool HasFsm(std::string_view name) const {
        return HasFsm(&TypeOf<T>(), name);
    }
    virtual bool HasFsm(const Type* ownerType, std::string_view name) const = 0;

    template <class T>
    IFsm<T>* GetFsm(std::string_view name) const {
        // The key holds only a short type name, so the cast decides: a machine whose owner is a
        // different type of the same short name gives null here.
        return dynamic_cast<Fsm<T>*>(GetFsm(&TypeOf<T>(), name));
    }
    virtual FsmBase* GetFsm(const Type* ownerType, std::string_view name) const = 0;

    virtual std::vector<FsmBase*> GetAllFsms() const = 0;
    // Clears `results` and fills it; none raises "Results is invalid.".
    virtual void GetAllFsms(List<FsmBase*>* results) const = 0;

    // A new machine registered under its key; "Already exist FSM '{key}'."
    // when the key is taken.
    template <class T, class... TStates>
    IFsm<T>* CreateFsm(std::string name, T* owner, std::unique_ptr<TStates>... states) {
        // The fold below moves the states in one by one, in argument order.
        typename Fsm<T>::States list;
        list.reserve(sizeof...(states));
        (list.push_back(std::move(states)), ...);
        return CreateFsm<T>(std::move(name), owner, std::move(list));
    }
    template <class T>
    IFsm<T>* CreateFsm(std::string name, T* owner, typename Fsm<T>::States states) {
        // Built first because the name is moved into the machine below.
        const std::string key = KeyOf(TypeOf<T>(), name);
        // Checked before Create, so a taken key raises while there is no new machine to give back;
        // the states are freed with the parameter.
        CheckFree(key);
        Fsm<T>* fsm = Fsm<T>::Create(std::move(name), owner, std::move(states));
        Register(key, fsm);
        return fsm;
    }

    template <class T>
    bool DestroyFsm(std::string_view name) {
        return DestroyFsm(&TypeOf<T>(), name);
    }
    virtual bool DestroyFsm(const Type* ownerType, std::string_view name) = 0;
    template <class T>
    bool DestroyFsm(IFsm<T>* fsm) {
        if (fsm == nullptr) throw FrameworkException("FSM is invalid.");
        // IFsm<T> offers no owner type record, so it is taken from T.
        return DestroyFsm(&TypeOf<T>(), fsm->Name());
    }
    virtual bool DestroyFsm(FsmBase* fsm) = 0;

    // The same form as FsmBase::FullName. An empty name keeps the dot, as in "Player.".
    static std::string KeyOf(const Type& ownerType, std::string_view name) {
        return std::string(ownerType.Name()) + "." + std::string(name);
    }

protected:
    virtual void CheckFree(const std::string& key) const = 0;
    virtual void Register(const std::string& key, FsmBase* fsm) = 0;
};

}  // namespace Framework::Fsm
