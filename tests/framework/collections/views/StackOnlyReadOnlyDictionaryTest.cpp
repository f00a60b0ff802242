/*
 * Checks that StackOnlyReadOnlyDictionary reads its owner's dictionary directly: additions and
 * replaced values show through views, key ranges and value ranges obtained earlier. Iterators are
 * stricter and fail once the dictionary has changed under them. Owner stands for a class that
 * keeps a dictionary and returns it as a view.
 */
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

using Params = Dictionary<std::string, std::string>;
using View = StackOnlyReadOnlyDictionary<std::string, std::string>;

static_assert(std::is_convertible_v<const Params&, View>, "made by implicit conversion");
// A view made from a temporary would refer to a dictionary destroyed at the end of the expression,
// so the compiler must reject it.
static_assert(!std::is_constructible_v<View, Params&&>, "never from a temporary");

// An owner that hands its dictionary out as a view.
class Owner {
public:
    View Parameters() const { return mParameters; }
    Params& Edit() { return mParameters; }

private:
    Params mParameters;
};

TEST(StackOnlyReadOnlyDictionaryTest, ShowsTheOwnersChangesAtOnce) {
    Owner owner;
    owner.Edit().Add("project_id", "p1");
    const View view = owner.Parameters();
    EXPECT_EQ(view.Count(), 1);
    EXPECT_FALSE(view.ContainsKey("client_id"));

    owner.Edit().Add("client_id", "c1");
    const auto keys = view.Keys();
    const auto values = view.Values();
    EXPECT_EQ(view.Count(), 2);
    EXPECT_TRUE(view.ContainsKey("client_id"));
    EXPECT_EQ(view["client_id"], "c1");

    // Replacing a value keeps the key in its place. The walks below call begin after this change,
    // so they start afresh and do not fail, though keys and values were obtained before it.
    owner.Edit().Set("project_id", "p2");
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), (std::vector<std::string>{"project_id", "client_id"}));
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), (std::vector<std::string>{"p2", "c1"}));
    EXPECT_EQ(keys.Count(), 2);

    std::vector<std::string> walked;
    for (const auto& [key, value] : view) walked.push_back(key + "=" + value);
    EXPECT_EQ(walked, (std::vector<std::string>{"project_id=p2", "client_id=c1"}));
}

TEST(StackOnlyReadOnlyDictionaryTest, AbsentKeys) {
    Dictionary<std::string, int> numbers{{"one", 1}};
    const StackOnlyReadOnlyDictionary<std::string, int> view = numbers;
    EXPECT_EQ(view.GetValueOrDefault("two"), 0);
    EXPECT_EQ(view.GetValueOrDefault("two", 7), 7);
    EXPECT_EQ(view.GetValueOrDefault("one", 7), 1);
    int value = -1;
    EXPECT_FALSE(view.TryGetValue("two", value));
    // A miss overwrites the output as well: -1 became 0, so a fallback placed there beforehand is
    // lost.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(view.TryGetValue("one", value));
    EXPECT_EQ(value, 1);
    EXPECT_THROW(view["two"], KeyNotFoundException);
}

TEST(StackOnlyReadOnlyDictionaryTest, WalksFailAfterTheOwnerChanged) {
    Params params{{"a", "1"}, {"b", "2"}};
    const View view = params;
    auto it = view.begin();
    params.Add("c", "3");
    EXPECT_THROW(++it, InvalidOperationException);

    // This iterator is taken after c was added, so that change does not count against it; removing
    // a does. Here dereferencing alone reveals the change.
    auto keys = view.Keys().begin();
    params.Remove("a");
    EXPECT_THROW(*keys, InvalidOperationException);
}

}  // namespace
}  // namespace Framework::Extensions::Collections
