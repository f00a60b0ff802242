/*
 * Tests RefList, a growable list whose storage can be pinned: growth, capacity rules, trimming,
 * release of removed values and the references its indexer hands out. Pin exposes the current
 * block as pointer and length, and comparing those pointers tells whether lists share the empty
 * storage or a list has moved to a new block. Capacities are asserted as exact numbers, so a
 * change to the growth rule breaks several tests together.
 */
#include "framework/collections/views/RefList.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ranges>
#include <string>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

struct Sample {
    std::array<double, 16> values{};
    int frame = 0;
};

// Capacity is read after the Add, so the first entry belongs to a list of one element.
template <class T>
std::vector<int> CapacitiesWhileAdding(RefList<T>& list, int count) {
    std::vector<int> capacities;
    for (int i = 0; i < count; ++i) {
        list.Add(T{});
        capacities.push_back(list.Capacity());
    }
    return capacities;
}

TEST(RefListTest, GrowsFromTheSharedEmptyStorage) {
    RefList<int> a, b;
    RefList<int> zero(0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Pin().Pointer(), b.Pin().Pointer());
    EXPECT_EQ(a.Pin().Pointer(), zero.Pin().Pointer());
    EXPECT_EQ(a.Pin().Length(), 0);

    // The first Add goes from 0 to 4, and a full block then doubles: the fifth element brings 8
    // and the ninth 16.
    const auto capacities = CapacitiesWhileAdding(a, 9);
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_NE(a.Pin().Pointer(), b.Pin().Pointer());
    EXPECT_THROW(RefList<int>(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(RefList<int>(10).Capacity(), 10);
}

TEST(RefListTest, FromCollections) {
    const std::vector<int> three{1, 2, 3};
    RefList<int> sized(three);
    EXPECT_EQ(sized.Capacity(), 3);
    EXPECT_EQ(sized.Count(), 3);
    EXPECT_EQ(sized[2], 3);

    // A filter view cannot tell its size up front, so the list grows while it walks and ends at 4
    // for three elements. The vector above knows its size and gets exactly 3.
    auto unsized = three | std::views::filter([](int) { return true; });
    RefList<int> walked(unsized);
    EXPECT_EQ(walked.Capacity(), 4);
    EXPECT_EQ(walked.Count(), 3);
    EXPECT_EQ(walked[0], 1);

    EXPECT_EQ(RefList<int>(std::vector<int>{}).Pin().Pointer(), RefList<int>().Pin().Pointer());
}

TEST(RefListTest, CapacityRules) {
    struct Case {
        const char* name;
        int startCapacity, count, ensure, expectedCapacity;
    };
    // Growth takes the larger of the request and the usual next step, which is 4 from empty and
    // double otherwise. So 10 from empty gives 10, 3 gives 4, and 9 from a capacity of 8 gives 16.
    // A request within the capacity changes nothing.
    const Case ensure[] = {
        {"need above the doubling", 0, 0, 10, 10},
        {"need below the first step", 0, 0, 3, 4},
        {"already enough", 4, 0, 2, 4},
        {"doubling wins", 8, 8, 9, 16},
    };
    for (const auto& c : ensure) {
        SCOPED_TRACE(c.name);
        RefList<int> list(c.startCapacity);
        for (int i = 0; i < c.count; ++i) list.Add(i);
        EXPECT_EQ(list.EnsureCapacity(c.ensure), c.expectedCapacity);
        EXPECT_EQ(list.Capacity(), c.expectedCapacity);
    }
    EXPECT_THROW(RefList<int>().EnsureCapacity(-1), ArgumentOutOfRangeException);

    RefList<std::string> list;
    for (const char* s : {"a", "b", "c"}) list.Add(s);
    // Three is the current Count and so the lowest capacity accepted. The block shrinks from 4,
    // and the elements must come along.
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list[0] + list[1] + list[2], "abc");
    try {
        list.SetCapacity(2);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "value");
    }
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list.Count(), 3);

    RefList<int> empty(4);
    // Going down to zero returns the list to the shared empty storage.
    empty.SetCapacity(0);
    EXPECT_EQ(empty.Pin().Pointer(), RefList<int>().Pin().Pointer());
}

TEST(RefListTest, TrimExcessThreshold) {
    struct Case {
        int capacity, count, expected;
    };
    // The rows agree with a threshold of nine tenths of the capacity, rounded down, below which
    // the list is trimmed. For 10 that is 9, so nine elements stay and eight are trimmed; for 4 it
    // is 3, so three elements keep the spare slot.
    for (const auto& c : {Case{10, 9, 10}, Case{10, 8, 8}, Case{4, 0, 0}, Case{4, 3, 4}}) {
        RefList<int> list(c.capacity);
        for (int i = 0; i < c.count; ++i) list.Add(i);
        list.TrimExcess();
        EXPECT_EQ(list.Capacity(), c.expected) << c.capacity << "/" << c.count;
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(list[i], i);
    }
}

TEST(RefListTest, RemoveAtAndClearReleaseWhatSlotsHeld) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    RefList<std::shared_ptr<int>> list;
    list.Add(first);
    list.Add(second);
    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(first.use_count(), 1) << "the vacated last slot still holds a copy";
    // One owner is the local variable and the other is slot 0, where second moved; a third would
    // be a leftover in slot 1.
    EXPECT_EQ(second.use_count(), 2);
    list.Clear();
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(list.Capacity(), 4);

    RefList<int> numbers(std::vector<int>{1, 2, 3});
    // Both bounds are tried: 3 equals Count, the first index past the end.
    for (int bad : {3, -1}) {
        try {
            numbers.RemoveAt(bad);
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), "index");
        }
        EXPECT_THROW(numbers[bad], ArgumentOutOfRangeException);
    }
    numbers.RemoveAt(1);
    EXPECT_EQ(numbers.IndexOf(3), 1);
    EXPECT_EQ(numbers.IndexOf(2), -1);
}

TEST(RefListTest, IndexerHandsOutTheSlot) {
    RefList<Sample> samples;
    samples.Add(Sample{});
    // Nothing is added while this reference is held. Growth would move the list to another block,
    // and writes through slot would no longer reach it.
    Sample& slot = samples[0];
    slot.values[3] = 2.5;
    samples[0].frame = 42;
    EXPECT_EQ(&slot, &samples[0]);
    EXPECT_EQ(samples[0].values[3], 2.5);
    EXPECT_EQ(samples.Pin().Pointer()->frame, 42);
}

// Under the asan preset a read through a block the list had freed fails.
TEST(RefListTest, PinnedBlockOutlivesGrowthUntilDisposed) {
    // Four elements fill the capacity exactly, so adding e forces a new block.
    RefList<std::string> list;
    for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
    auto pin = list.Pin();
    EXPECT_EQ(pin.Length(), 4);
    std::string* old = pin.Pointer();

    list.Add("e");
    list[0] = "changed";
    EXPECT_NE(list.Pin().Pointer(), old);
    // The old block still reads a and d, so growth copied the strings instead of moving them out,
    // and the later write to list[0] went to the new block.
    EXPECT_EQ(old[0], "a");
    EXPECT_EQ(old[3], "d");
    EXPECT_EQ(list[0], "changed");
    EXPECT_EQ(list[4], "e");

    // A second Dispose must do no harm. The old pointer may not be read after the first.
    pin.Dispose();
    pin.Dispose();
}

}  // namespace
}  // namespace Framework::Extensions::Collections
