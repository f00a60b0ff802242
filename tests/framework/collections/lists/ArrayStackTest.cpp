/*
 * Checks a last-in, first-out stack with fixed cases and then against a std::vector that goes
 * through the same random steps. Reading or popping an empty stack gives the element type's
 * default value, and the vector side has to imitate that by hand.
 */
#include "framework/collections/lists/ArrayStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Framework::DataStruct {
namespace {

TEST(ArrayStackTest, TopBottomAndPop) {
    ArrayStack<int> stack;
    EXPECT_TRUE(stack.IsEmpty());
    for (int v : {1, 2, 3}) EXPECT_TRUE(stack.Push(v));
    EXPECT_EQ(stack.Top(), 3);
    EXPECT_EQ(stack.Bottom(), 1);
    EXPECT_EQ(stack.Length(), 3);
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.Top(), 2);
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    // Empty: the default value, not an error.
    EXPECT_EQ(stack.Pop(), 0);
    EXPECT_EQ(stack.Top(), 0);
    EXPECT_EQ(stack.Bottom(), 0);
    EXPECT_EQ(stack.Length(), 0);
}

TEST(ArrayStackTest, NullElementsAreRefused) {
    ArrayStack<std::shared_ptr<std::string>> stack;
    stack.Push(std::make_shared<std::string>("a"));
    try {
        stack.Push(nullptr);
        FAIL() << "null was pushed";
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "can not push null");
    }
    EXPECT_EQ(stack.Length(), 1);
    EXPECT_EQ(*stack.Top(), "a");
    // A count of 1 means the returned pointer is the sole owner, so the stack kept no reference to
    // the popped element.
    EXPECT_EQ(stack.Pop().use_count(), 1);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(ArrayStackTest, MatchesAVector) {
    std::mt19937 rng(51);
    ArrayStack<int> stack;
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        // Values run from 1 to 100, so a 0 from the stack can only mean that it was empty.
        const int value = static_cast<int>(rng() % 100) + 1;
        // Three steps in five push on average, so the stack tends to grow.
        if (rng() % 5 < 3) {
            stack.Push(value);
            model.push_back(value);
        } else {
            ASSERT_EQ(stack.Pop(), model.empty() ? 0 : model.back());
            if (!model.empty()) model.pop_back();
        }
        ASSERT_EQ(stack.Length(), static_cast<int>(model.size()));
        ASSERT_EQ(stack.Top(), model.empty() ? 0 : model.back());
        ASSERT_EQ(stack.Bottom(), model.empty() ? 0 : model.front());
    }
}

}  // namespace
}  // namespace Framework::DataStruct
