#pragma once

#include "framework/base/Completion.h"
#include "framework/flow/FlowBase.h"
#include "framework/io/SpanReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {
class TextAsset;
}

namespace Corvel {

// The last launch flow: feeds the script runtime the supplementary
// metadata and the script modules named in the product's package, then
// calls the static `Start` of "Corvel.GameStart" and keeps what it returns
// as the entry's stop callback. It never switches on.
class AssemblyLoadFlow : public Framework::Flow::FlowBase {
public:
    // Set when the first load of the process begins; survives restarts.
    static bool AssembilyHasLoaded() noexcept;

    // A little-endian 32-bit count, then per name a 32-bit byte length and
    // that many bytes of UTF-8. A count below 1 is empty; the list ends
    // where the bytes end. A negative length raises FormatException.
    static std::vector<std::string> ReadNames(const Engine::TextAsset& textAsset);
    static std::vector<std::string> ReadNames(std::span<const std::uint8_t> bytes);
    // One length-prefixed name; a length past the end reads what is left.
    static std::string DoReadNameString(Framework::IO::SpanReader& reader);

    // The load of the process: running, finished or failed; none before the
    // first entry.
    static const Framework::Completion<>* CurrentLoad() noexcept;

    // Forgets that anything was loaded, for tests that load again.
    static void ResetForTesting();

protected:
    void OnEnter() override;
    void OnExit(bool isShutdown) override;

private:
    // Static: leaving the flow does not stop a load under way.
    static Framework::Task<> LoadAsync();
    static Framework::Task<> LoadAll();
    static void CallEntry();
};

}  // namespace Corvel
