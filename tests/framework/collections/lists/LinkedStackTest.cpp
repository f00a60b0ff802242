/*
 * Checks a last-in, first-out stack: order and length, failure on an empty stack, moves, very long
 * chains, and a random run against a std::vector whose back is the top. An empty stack throws from
 * Top and Pop, so callers have to ask IsEmpty first.
 */
#include "framework/collections/lists/LinkedStack.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::DataStruct {
namespace {

TEST(LinkedStackTest, PushPopAndTop) {
    LinkedStack<int> stack;
    EXPECT_TRUE(stack.IsEmpty());
    stack.Push(1);
    stack.Push(2);
    EXPECT_EQ(stack.Top(), 2);
    EXPECT_EQ(stack.Length(), 2);
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Pop(), 1);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Length(), 0);
}

TEST(LinkedStackTest, EmptyStackFails) {
    const std::pair<const char*, std::function<void(LinkedStack<int>&)>> cases[] = {
        {"Top", [](LinkedStack<int>& s) { (void)s.Top(); }},
        {"Pop", [](LinkedStack<int>& s) { s.Pop(); }},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        LinkedStack<int> stack;
        // Reaches the empty state through use, so the failure is tested on a stack that has held
        // an entry.
        stack.Push(1);
        stack.Pop();
        EXPECT_EQ(MessageOf([&] { operation(stack); }), "Stack is empty");
        // A failed Pop must not push the length below zero.
        EXPECT_EQ(stack.Length(), 0);
        stack.Push(3);  // still usable
        EXPECT_EQ(stack.Top(), 3);
    }
}

TEST(LinkedStackTest, AcceptsNullAndMoves) {
    LinkedStack<std::shared_ptr<int>> stack;
    stack.Push(nullptr);
    stack.Push(std::make_shared<int>(4));
    LinkedStack<std::shared_ptr<int>> moved(std::move(stack));
    EXPECT_EQ(moved.Length(), 2);
    EXPECT_EQ(stack.Length(), 0);  // a moved-from stack is empty
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(*moved.Pop(), 4);
    // Null is an ordinary entry, which is why emptiness is signalled by an exception and not by a
    // null result.
    EXPECT_EQ(moved.Pop(), nullptr);

    LinkedStack<std::shared_ptr<int>> target;
    target.Push(std::make_shared<int>(1));
    moved.Push(std::make_shared<int>(2));
    // The entry target held before is dropped, so the length is 1 and not 2.
    target = std::move(moved);
    EXPECT_EQ(target.Length(), 1);
    EXPECT_EQ(*target.Top(), 2);
}

TEST(LinkedStackTest, LongStacksAreFreedWithoutDeepRecursion) {
    LinkedStack<int> stack;
    for (int i = 0; i < 300000; ++i) stack.Push(i);
    LinkedStack<int> other;
    other.Push(1);
    // The whole chain passes to other and is freed when other goes out of scope; freeing it by
    // recursion would nest 300000 levels.
    other = std::move(stack);
    EXPECT_EQ(other.Length(), 300000);
}

TEST(LinkedStackTest, MatchesAVector) {
    std::mt19937 rng(52);
    LinkedStack<std::string> stack;
    std::vector<std::string> model;
    for (int step = 0; step < 3000; ++step) {
        // Three steps in five push, so the stack tends to grow, by roughly 600 entries over the
        // run, and the empty case comes up mainly near the start.
        if (rng() % 5 < 3) {
            const std::string value = std::to_string(rng() % 100);
            stack.Push(value);
            model.push_back(value);
        } else if (model.empty()) {
            ASSERT_THROW(stack.Pop(), FrameworkException);
        } else {
            ASSERT_EQ(stack.Pop(), model.back());
            model.pop_back();
        }
        ASSERT_EQ(stack.Length(), static_cast<int>(model.size()));
        ASSERT_EQ(stack.IsEmpty(), model.empty());
        // Top throws on an empty stack, so it is compared only when there is an entry.
        if (!model.empty()) {
            ASSERT_EQ(stack.Top(), model.back());
        }
    }
}

}  // namespace
}  // namespace Framework::DataStruct
