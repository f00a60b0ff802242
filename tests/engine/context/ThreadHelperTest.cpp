/*
 * Checks that RuntimeInitialize records the engine's paths and the calling thread, and that later
 * calls from any thread compare against that record.
 */
#include "engine/context/ThreadHelper.h"

#include "engine/EngineHostFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace EngineHostTest {
namespace {

using EngineFramework::ThreadHelper;

class ThreadHelperThreads : public EngineHostFixture {};

TEST_F(ThreadHelperThreads, RecordsThePathsAndTellsTheMainThreadFromOthers) {
    ThreadHelper::RuntimeInitialize();

    EXPECT_TRUE(ThreadHelper::IsInMainThread());
    // The async policy forces a new thread; a deferred task would run inside get() on this one and
    // answer true.
    EXPECT_FALSE(std::async(std::launch::async, [] { return ThreadHelper::IsInMainThread(); }).get());
    EXPECT_EQ(ThreadHelper::EngineDataPath(), (folder / "data").string());
    EXPECT_EQ(ThreadHelper::EnginePersistentDataPath(), (folder / "persistent").string());
    // Asked from another thread, because the recorded path has to be readable there too.
    EXPECT_EQ(std::async(std::launch::async, [] { return ThreadHelper::EngineStreamingAssetsPath(); }).get(),
              (folder / "streaming").string());
    EXPECT_EQ(ThreadHelper::EngineTemporaryCachePath(), (folder / "cache").string());

    // Whoever records last is the main thread.
    std::thread([] { ThreadHelper::RuntimeInitialize(); }).join();
    EXPECT_FALSE(ThreadHelper::IsInMainThread());
    // Makes this thread the recorded one again after the other thread took its place.
    ThreadHelper::RuntimeInitialize();
    EXPECT_TRUE(ThreadHelper::IsInMainThread());
}

}  // namespace
}  // namespace EngineHostTest
