// Scene descriptions come with content packages: reading one, making it live,
// copying its objects and running frames must never crash, whatever the bytes.
#include "platform/engine/services/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Scenes.h"

#include "framework/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Engine::RegisterEngineTypes();
        Engine::Console::SetEcho(false);
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::Reset();
    Engine::Scenes::AddSource([&text](std::string_view) { return std::optional<std::string>(text); });
    try {
        Engine::Scenes::LoadScene("Fuzz");
        Engine::RunFrame();
        for (Engine::SceneObject* root : Engine::Scenes::GetActiveScene().GetRootObjects()) Engine::Instantiate(*root);
        Engine::RunFrame();
    } catch (const Framework::FormatException&) {
        // A malformed description is refused: the expected outcome.
    }
    Engine::Reset();
    return 0;
}
