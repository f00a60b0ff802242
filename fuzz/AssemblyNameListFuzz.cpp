#include "framework/base/Exceptions.h"
#include "launch/flow/AssemblyLoadFlow.h"

#include <cstdint>
#include <cstdlib>
#include <span>

// Arbitrary bytes as a module name list: names or a refusal, never a crash
// or more name bytes than the input holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::size_t total = 0;
        for (const auto& name : Corvel::AssemblyLoadFlow::ReadNames(std::span(data, size))) total += name.size() + 4;
        if (total + 4 > size && total != 0) std::abort();
    } catch (const Framework::Exception&) {
    }
    return 0;
}
