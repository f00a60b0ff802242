// Behaviour-tree assets from outside: any bytes give a table or an error,
// and no single allocation of the parse is larger than the input (lengths
// are checked before anything is sized).
#include "framework/base/Exceptions.h"
#include "framework/reference/ReferencePool.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

namespace {

// Allocations above this size abort while it is not zero.
std::size_t gLimit = 0;
// What a parse may allocate besides the data's own lengths: one node
// configuration record and the table's first slots.
constexpr std::size_t kSlack = 4096;

}  // namespace

void* operator new(std::size_t size) {
    if (gLimit != 0 && size > gLimit) std::abort();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Framework::BehaviourTree::BehaviourTreeConfig;
    static const bool registered = [] {
        Framework::RegisterGameplayTypes();
        return true;
    }();
    (void)registered;
    auto* config = Framework::ReferencePool::Acquire<BehaviourTreeConfig>();
    gLimit = size + kSlack;
    try {
        config->Parse(std::span(data, size));
    } catch (const Framework::Exception&) {
    }
    gLimit = 0;
    Framework::ReferencePool::Release(config);
    return 0;
}
