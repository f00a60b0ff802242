// Counts the allocations of this test program, so the player's steady
// frames can be checked for none once Initialize has run.
#include "render/gpuskin/PlayerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* CountedAllocate(std::size_t size) { return Allocate(size); }
// For the other allocation checks of this program.
long CountedAllocations() { return gAllocations.load(std::memory_order_relaxed); }

#include "support/CountingAllocator.h"

namespace Framework::GPUSkinning::Rendering {
namespace {

using Testing::ClipJson;
using Testing::ExpectVector;

class PlayerAllocationTest : public Testing::PlayerFixture {};

TEST_F(PlayerAllocationTest, FramesAfterInitializeAllocateNothing) {
    auto asset = Testing::AssetJson({ClipJson("walk", 1.0f, 30, 31, 1, 3, true, 0, {0, 0, 1}, {0, 45, 0}),
                                     ClipJson("hit", 0.5f, 30, 16, 0, 3, true, 128, {1, 0, 0}, {10, 0, 0})},
                                    3);
    auto c = Spawn(asset, 3, 3, [](Testing::Character& ch) {
        ch.player->cullingMode = Data::CullingMode::AlwaysAnimate;
    });
    // The renderers' own blocks take their first values once.
    c.player->CrossFade(1, 0.2f);
    c.player->UpdateTime(0.05f);

    const long before = gAllocations.load();
    for (int i = 0; i < 40; ++i) c.player->UpdateTime(1.0f / 30);
    c.player->CrossFade("walk", 0.3f);
    for (int i = 0; i < 40; ++i) c.player->UpdateTime(1.0f / 30);
    c.player->Play(1, 0.5f);
    c.player->OnBecameInvisible();
    for (int i = 0; i < 10; ++i) c.player->UpdateTime(1.0f / 30);
    c.player->OnBecameVisible();
    c.player->Play("hit");
    EXPECT_EQ(gAllocations.load() - before, 0);
    ExpectVector(c.CurrFrame(2), {0, 0, 128, 0});
}

}  // namespace
}  // namespace Framework::GPUSkinning::Rendering
