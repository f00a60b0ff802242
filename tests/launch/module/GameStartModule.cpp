// A script module for the launch tests: "Corvel.GameStart" with a static
// `Start` whose answer the tests choose, and counters they read back.
#include "framework/base/Object.h"
#include "framework/base/Type.h"

#include <any>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace Corvel {
class GameStart final : public Framework::Object {};
}  // namespace Corvel

namespace {

// 0: an action; 1: nothing; 2: raises; 3: a value that is no action.
int gMode = 0;
int gStarts = 0;
int gStops = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) void CorvelRegisterScriptModule(Framework::Assembly* assembly) {
    auto& type = Framework::RegisterType<Corvel::GameStart>("Corvel.GameStart", assembly);
    type.AddStaticMethod("Start", [](std::span<const std::any>) -> std::any {
        ++gStarts;
        switch (gMode) {
            case 1: return {};
            case 2: throw std::runtime_error("GameStart failed");
            case 3: return std::any(42);
            default: return std::any(std::function<void()>([] { ++gStops; }));
        }
    });
    type.AddStaticMethod("SetMode", [](std::span<const std::any> args) -> std::any {
        gMode = std::any_cast<int>(args[0]);
        return {};
    });
    // The image stays loaded for the whole test process: each test starts from zero.
    type.AddStaticMethod("Reset", [](std::span<const std::any>) -> std::any {
        gMode = 0;
        gStarts = 0;
        gStops = 0;
        return {};
    });
    type.AddStaticMethod("Counts", [](std::span<const std::any>) -> std::any {
        return std::any(std::vector<int>{gStarts, gStops});
    });
}
