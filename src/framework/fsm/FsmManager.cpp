/*
 * Keeps the registry of state machines as one dictionary from key to machine pointer, and covers
 * lookup, destruction and shutdown. Calls that take an owner type record turn it and the name into
 * a key with KeyOf, and a null record raises before the dictionary is touched. New machines arrive
 * through the interface's CreateFsm templates, which call CheckFree and then Register.
 */
#include "framework/fsm/FsmManager.h"

#include "framework/log/Log.h"
#include "framework/base/Exceptions.h"

#include <exception>
#include <utility>
#include <vector>

namespace Framework::Fsm {

const Type& FsmManager::RequireOwnerType(const Type* ownerType) {
    if (ownerType == nullptr) throw FrameworkException("Owner type is invalid.");
    return *ownerType;
}

bool FsmManager::HasFsm(const Type* ownerType, std::string_view name) const {
    return mFsms.ContainsKey(KeyOf(RequireOwnerType(ownerType), name));
}

FsmBase* FsmManager::GetFsm(const Type* ownerType, std::string_view name) const {
    // Find gives a pointer to the stored pointer, or null for an absent key.
    FsmBase* const* fsm = mFsms.Find(KeyOf(RequireOwnerType(ownerType), name));
    return fsm ? *fsm : nullptr;
}

std::vector<FsmBase*> FsmManager::GetAllFsms() const {
    std::vector<FsmBase*> fsms;
    fsms.reserve(mFsms.size());
    for (const auto& [key, fsm] : mFsms) fsms.push_back(fsm);
    return fsms;
}

void FsmManager::GetAllFsms(List<FsmBase*>* results) const {
    if (results == nullptr) throw FrameworkException("Results is invalid.");
    results->Clear();
    for (const auto& [key, fsm] : mFsms) results->Add(fsm);
}

bool FsmManager::DestroyFsm(const Type* ownerType, std::string_view name) {
    FsmBase* fsm = nullptr;
    // Unregistered before it is cleared: a failing hook must not leave the
    // key pointing at a machine that went back to the pool.
    if (!mFsms.Remove(KeyOf(RequireOwnerType(ownerType), name), fsm)) return false;
    fsm->Destroy();
    return true;
}

bool FsmManager::DestroyFsm(FsmBase* fsm) {
    if (fsm == nullptr) throw FrameworkException("FSM is invalid.");
    // The key is rebuilt from the machine itself: owner type Player and name "Main" look up
    // "Player.Main".
    return DestroyFsm(&fsm->OwnerType(), fsm->Name());
}

void FsmManager::CheckFree(const std::string& key) const {
    if (mFsms.ContainsKey(key)) throw FrameworkException("Already exist FSM '" + key + "'.");
}

void FsmManager::Register(const std::string& key, FsmBase* fsm) { mFsms.Add(key, fsm); }

void FsmManager::Shutdown() {
    std::vector<FsmBase*> fsms = GetAllFsms();
    // Emptied before the first Destroy, so state hooks find none of these machines registered and
    // cannot disturb the loop, which walks the copy.
    mFsms.Clear();
    for (FsmBase* fsm : fsms) {
        try {
            fsm->Destroy();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

}  // namespace Framework::Fsm
