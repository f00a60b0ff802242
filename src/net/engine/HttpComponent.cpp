/*
 * Chooses the transport for HTTP requests at start-up and hands it to the manager. A scene
 * component takes precedence and is wrapped in an adapter that holds it weakly; otherwise an
 * object is created from the configured type name.
 */
#include "net/engine/HttpComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/base/Exceptions.h"
#include "framework/http/IHttpManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/Component.h"
#include "platform/engine/scene/Field.h"

#include <memory>
#include <utility>

namespace EngineFramework {

namespace {

// The scene's transport as the manager holds it: a component that goes
// with its object is not called after it went.
class SceneHttpHelper final : public Framework::Http::IHttpHelper {
public:
    explicit SceneHttpHelper(HttpHelperBase& component) : mComponent(component) {}

    void Request(std::string_view url, Framework::Http::IHttpHandle* handle,
                 Framework::Http::HttpRequestParam* requestParam,
                 Framework::Http::HttpCompleteCallback complete) override {
        HttpHelperBase* component = mComponent.Get();
        // The manager may keep this adapter longer than the scene keeps the component, so the
        // reference is checked on every request and a lost component raises an exception instead
        // of being called.
        if (component == nullptr) throw Framework::FrameworkException("HttpHelper is invalid.");
        component->Request(url, handle, requestParam, std::move(complete));
    }

private:
    Engine::WeakRef<HttpHelperBase> mComponent;
};

}  // namespace

void HttpComponent::OnInit() {
    auto* httpManager = Framework::FrameworkManager::CreateManager<Framework::Http::IHttpManager>();
    if (httpManager == nullptr) return;
    if (HttpHelperBase* sceneHelper = mCustomHttpCustomHelper.Get()) {
        httpManager->SetHttpHelper(std::make_shared<SceneHttpHelper>(*sceneHelper));
        // The type name is not resolved in this case, so a wrong one goes unnoticed while a scene
        // component is set.
        return;
    }
    const Framework::Type& type = ResolveCreatableTypeName(mHttpHelperTypeName);
    std::unique_ptr<Framework::Http::IHttpHelper> helper;
    // Component types are skipped before anything is created. The helper then stays null and ends
    // in the same exception as a type that is no transport.
    if (!Framework::TypeOf<Engine::Component>().IsAssignableFrom(type)) {
        helper = Framework::CreateInstanceAs<Framework::Http::IHttpHelper>(type);
    }
    if (!helper) throw Framework::FrameworkException("Create HttpHelper failed.");
    httpManager->SetHttpHelper(std::move(helper));
}

void HttpComponent::Register() {
    // The field names are strings separate from the member pointers, so renaming a member leaves
    // its registered name unchanged.
    Framework::RegisterType<HttpComponent, EngineFrameworkComponent>("EngineFramework.HttpComponent")
        .AddField(Engine::Field<&HttpComponent::mHttpHelperTypeName>("mHttpHelperTypeName"))
        .AddField(Engine::Field<&HttpComponent::mCustomHttpCustomHelper>("mCustomHttpCustomHelper"));
}

}  // namespace EngineFramework
