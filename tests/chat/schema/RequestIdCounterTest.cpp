#include "chat/schema/RequestIdCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

namespace Lumenbay::Chat::Schema {
namespace {

TEST(RequestIdCounterTest, DrawsTheCurrentValueThenAdvances) {
    RequestIdCounter counter;
    EXPECT_EQ(counter.Next(), 0);
    EXPECT_EQ(counter.Next(), 1);
    EXPECT_EQ(counter.Next(), 2);
}

TEST(RequestIdCounterTest, WrapsFromTheLargestToTheSmallestInt32) {
    RequestIdCounter counter(INT_MAX - 1);
    EXPECT_EQ(counter.Next(), INT_MAX - 1);
    EXPECT_EQ(counter.Next(), INT_MAX);
    EXPECT_EQ(counter.Next(), INT_MIN);
    EXPECT_EQ(counter.Next(), INT_MIN + 1);

    RequestIdCounter belowZero(-2);
    EXPECT_EQ(belowZero.Next(), -2);
    EXPECT_EQ(belowZero.Next(), -1);
    EXPECT_EQ(belowZero.Next(), 0);
}

TEST(RequestIdCounterTest, TheProcessHasOneCounter) {
    RequestIdCounter& process = RequestIdCounter::Process();
    EXPECT_EQ(&process, &RequestIdCounter::Process());
    const int first = process.Next();
    EXPECT_EQ(RequestIdCounter::Process().Next(), first + 1);
}

TEST(RequestIdCounterThreads, ConcurrentDrawsAreUnique) {
    constexpr int kThreads = 8;
    constexpr int kDraws = 5000;
    RequestIdCounter counter;
    std::vector<std::vector<int>> drawn(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kDraws; ++i) drawn[static_cast<std::size_t>(t)].push_back(counter.Next());
            });
        }
    }
    std::vector<int> all;
    for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kDraws));
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<int>(i));
    EXPECT_EQ(counter.Next(), kThreads * kDraws);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema
