/*
 * Creates the configuration manager, makes the helper named by the authored type name and installs
 * it in the manager. The helper is installed only after it is known to exist.
 */
#include "engine/config/ConfigComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/base/Exceptions.h"
#include "framework/config/IConfigManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

#include <memory>

namespace EngineFramework {

void ConfigComponent::OnInit() {
    auto* configManager = Framework::FrameworkManager::CreateManager<Framework::Config::IConfigManager>();
    // Without a manager the helper's type name is not even looked up.
    if (configManager == nullptr) return;
    std::shared_ptr<Framework::Config::IConfigHelper> helper =
        CreateByTypeName<Framework::Config::IConfigHelper>(mConfigHelperTypeName);
    // A creatable type that is no IConfigHelper arrives here as null.
    if (!helper) throw Framework::FrameworkException("Create ConfigHelper failed.");
    configManager->SetConfigHelper(std::move(helper));
}

void ConfigComponent::Register() {
    Framework::RegisterType<ConfigComponent, EngineFrameworkComponent>("EngineFramework.ConfigComponent")
        .AddField(Engine::Field<&ConfigComponent::mConfigHelperTypeName>("mConfigHelperTypeName"));
}

}  // namespace EngineFramework
