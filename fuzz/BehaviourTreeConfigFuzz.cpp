// Behaviour-tree assets from outside: any bytes give a table or an error,
// and no single allocation of the parse is larger than the input (lengths
// are checked before anything is sized). Each table that parses is built
// into a tree, played over a few frames of the timer module and released.
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/ITimerManager.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sanitizer/allocator_interface.h>
#include <span>

namespace {

// Allocations above this size abort while it is not zero.
std::size_t gLimit = 0;
// What a parse may allocate besides the data's own lengths: one node
// configuration record and the table's first slots.
constexpr std::size_t kSlack = 4096;

using namespace Framework::BehaviourTree;

void PlayTree(BehaviourTreeConfig& config, Framework::ITimerManager& timers) {
    const auto& nodes = config.Nodes();
    if (!nodes || nodes->Count() == 0) return;
    BehaviourTree* tree = nullptr;
    try {
        tree = BehaviourTree::Create(0, "fuzz", &config, {}, {});
        tree->Play();
        for (int frame = 1; frame <= 4; ++frame) Framework::FrameworkManager::Update(0.5f, 0.5f, frame);
        tree->Stop();
    } catch (const Framework::Exception&) {
    }
    if (tree != nullptr) Framework::ReferencePool::Release(tree);
    (void)timers;
}

}  // namespace

// Sees every allocation of the process, whichever allocator function made it.
void CheckAllocation(const volatile void*, std::size_t size) {
    if (gLimit != 0 && size > gLimit) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Framework::ITimerManager* timers = [] {
        __sanitizer_install_malloc_and_free_hooks(&CheckAllocation, nullptr);
        Framework::RegisterGameplayTypes();
        return Framework::FrameworkManager::CreateManager<Framework::ITimerManager>();
    }();
    auto* config = Framework::ReferencePool::Acquire<BehaviourTreeConfig>();
    bool parsed = false;
    gLimit = size + kSlack;
    try {
        parsed = config->Parse(std::span(data, size));
    } catch (const Framework::Exception&) {
    }
    gLimit = 0;
    if (parsed) PlayTree(*config, *timers);
    Framework::ReferencePool::Release(config);
    return 0;
}
