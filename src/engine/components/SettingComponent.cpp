/*
 * Creates the setting manager, then walks the authored records in order, making a helper by type
 * name for each and passing it on under the record's name.
 */
#include "engine/components/SettingComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/module/FrameworkManager.h"
#include "framework/setting/ISettingManager.h"
#include "platform/engine/scene/Field.h"

#include <memory>

namespace EngineFramework {

void SettingComponent::OnInit() {
    auto* settingManager = Framework::FrameworkManager::CreateManager<Framework::Setting::ISettingManager>();
    // With no authored list the manager still exists, just without groups from here.
    if (settingManager == nullptr || !mSettingConfigs) return;
    for (const EngineSettingConfig& config : *mSettingConfigs) {
        // When a name throws, the groups of earlier records stay created.
        std::shared_ptr<Framework::Setting::ISettingHelper> helper =
            CreateByTypeName<Framework::Setting::ISettingHelper>(config.HelperTypeName());
        settingManager->CreateSetting(config.Name(), std::move(helper));
    }
}

void SettingComponent::Register() {
    Framework::RegisterType<SettingComponent, EngineFrameworkComponent>("EngineFramework.SettingComponent")
        .AddField(Engine::Field<&SettingComponent::mSettingConfigs>("mSettingConfigs"));
}

}  // namespace EngineFramework
