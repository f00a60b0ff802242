/*
 * Resolves a localization helper from a configurable type name and installs it in the localization
 * manager. OnInit creates the manager first and returns quietly if there is none; after that, an
 * unknown type name or a type of the wrong kind throws.
 */
#include "media/engine/LocalizationComponent.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "media/localization/ILocalizationManager.h"

#include <memory>

namespace EngineFramework {

void LocalizationComponent::OnInit() {
    using Framework::Localization::ILocalizationHelper;
    auto* manager = Framework::FrameworkManager::CreateManager<Framework::Localization::ILocalizationManager>();
    if (manager == nullptr) return;
    const Framework::Type* type = Framework::Utility::Assembly::GetType(mLocalizationHelperTypeName);
    if (type == nullptr) throw Framework::ArgumentException("Type '" + mLocalizationHelperTypeName + "' is not found.");
    std::shared_ptr<Framework::Object> object = type->CreateInstance();
    auto* helper = dynamic_cast<ILocalizationHelper*>(object.get());
    if (helper == nullptr) throw Framework::FrameworkException("Create LocalizationHelper failed.");
    // Shares ownership with `object` but points at the interface, so the whole instance stays
    // alive through it.
    manager->SetLocalizationHelper(std::shared_ptr<ILocalizationHelper>(object, helper));
}

}  // namespace EngineFramework
