// The sample game's script module: "Corvel.GameStart", whose `Start` the
// launch chain calls once the module is verified and loaded. It greets in
// the current language, finishes the loading bar and quits a few frames
// later. It resolves the core's symbols in the program that loads it.
#include "framework/base/Object.h"
#include "framework/base/Type.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "launch/update/UpdateEventArgs.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/services/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/script/ScriptRuntime.h"

#include <any>
#include <exception>
#include <functional>
#include <span>

namespace Corvel {

class GameStart final : public Framework::Object {
public:
    static constexpr const char* PackageName = "HarborKeeper";
    static constexpr const char* Dictionary = "Lang/Sample";
    // Frames between the finished bar and the quit, so the bar is seen full.
    static constexpr int QuitAfterFrames = 5;

    static std::function<void()> Start() {
        Engine::Console::Log("Corvel.GameStart started");
        Engine::Console::Log(Greeting());
        using Framework::FrameworkManager;
        if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Publish(nullptr, UpdateEventArgs::Create(UpdateStage::LoadingResources, 1.0f, "", 0.0f));
        }
        if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) {
            timers->CreateFrameTimeout([] { Engine::Application::Quit(0); }, QuitAfterFrames);
        } else {
            Engine::Application::Quit(0);
        }
        return [] { Engine::Console::Log("Corvel.GameStart stopped"); };
    }

private:
    static std::string Greeting() {
        auto* localization =
            Framework::FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
        if (localization == nullptr) return "no localisation manager";
        try {
            localization->LoadBasicConfig(PackageName, Dictionary);
        } catch (const std::exception& e) {
            Engine::Console::LogException(e);
        }
        return localization->GetString("greeting", "Corvel");
    }
};

}  // namespace Corvel

extern "C" __attribute__((visibility("default"))) void CorvelRegisterScriptModule(Framework::Assembly* assembly) {
    static_assert(std::is_same_v<decltype(&CorvelRegisterScriptModule), CorvelScriptModuleRegister>);
    Framework::RegisterType<Corvel::GameStart>("Corvel.GameStart", assembly)
        .AddStaticMethod("Start", [](std::span<const std::any>) -> std::any { return std::any(Corvel::GameStart::Start()); });
}
