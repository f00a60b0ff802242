#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/base/Dictionary.h"
#include "framework/fsm/IFsmManager.h"

#include <string>

namespace Framework::Fsm {

class FsmManager final : public FrameworkModule, public IFsmManager {
public:
    using IFsmManager::DestroyFsm;
    using IFsmManager::GetFsm;
    using IFsmManager::HasFsm;

    int Priority() const override { return 0; }
    void Init() override {}
    void InitDone() override {}
    // Destroys every machine: each runs its current state's OnExit(true) and
    // every state's OnDestroy. A failing machine is logged and the rest go on.
    void Shutdown() override;

    int Count() const override { return mFsms.Count(); }
    bool HasFsm(const Type* ownerType, std::string_view name) const override;
    FsmBase* GetFsm(const Type* ownerType, std::string_view name) const override;
    std::vector<FsmBase*> GetAllFsms() const override;
    void GetAllFsms(List<FsmBase*>* results) const override;
    bool DestroyFsm(const Type* ownerType, std::string_view name) override;
    bool DestroyFsm(FsmBase* fsm) override;

protected:
    void CheckFree(const std::string& key) const override;
    void Register(const std::string& key, FsmBase* fsm) override;

private:
    static const Type& RequireOwnerType(const Type* ownerType);

    Dictionary<std::string, FsmBase*> mFsms;
};

}  // namespace Framework::Fsm
