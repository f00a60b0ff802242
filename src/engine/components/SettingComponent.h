#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "engine/components/EngineSettingConfig.h"

#include <optional>
#include <vector>

namespace EngineFramework {

// Creates the setting manager and one setting group per authored record,
// each over a new storage helper of the record's helper type.
class SettingComponent final : public EngineFrameworkComponent {
public:
    // Raises ArgumentException for a helper type name that names no type
    // (nothing of later records is created).
    void OnInit() override;

    // None when nothing is authored.
    const std::optional<std::vector<EngineSettingConfig>>& SettingConfigs() const noexcept { return mSettingConfigs; }
    void SetSettingConfigs(std::optional<std::vector<EngineSettingConfig>> configs) {
        mSettingConfigs = std::move(configs);
    }

    static void Register();

private:
    std::optional<std::vector<EngineSettingConfig>> mSettingConfigs;
};

}  // namespace EngineFramework
