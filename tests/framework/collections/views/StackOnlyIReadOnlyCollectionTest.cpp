/*
 * Checks that StackOnlyIReadOnlyCollection shows its source as it stands now and that its
 * enumerator refuses misuse. Names owns a list and converts to a view, so the tests can change the
 * list behind a view that already exists. Walk shows the required order of calls: MoveNext first,
 * then Current as long as it returned true.
 */
#include "framework/collections/views/StackOnlyIReadOnlyCollection.h"

#include "framework/base/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

// A collection that converts the way an owner of such views does.
class Names {
public:
    // The view reads mNames in place, so the Names object must outlive it.
    operator StackOnlyIReadOnlyCollection<std::string>() const {
        return ReadOnlyCollectionAccess::Make<std::string>(mNames);
    }
    List<std::string>& Edit() { return mNames; }

private:
    List<std::string> mNames;
};

std::vector<std::string> Walk(StackOnlyIReadOnlyCollection<std::string> view) {
    std::vector<std::string> out;
    for (auto e = view.GetEnumerator(); e.MoveNext();) out.push_back(e.Current());
    return out;
}

TEST(StackOnlyIReadOnlyCollectionTest, CountsAndWalksTheLiveCollection) {
    Names names;
    const StackOnlyIReadOnlyCollection<std::string> view = names;
    EXPECT_EQ(view.Count(), 0);
    EXPECT_TRUE(Walk(view).empty());

    names.Edit().Add("a");
    names.Edit().Add("b");
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(view.Length(), 2);
    EXPECT_EQ(Walk(view), (std::vector<std::string>{"a", "b"}));

    auto e = view.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    // c goes in after the enumerator's position, and the next step throws all the same.
    names.Edit().Add("c");
    EXPECT_THROW(e.MoveNext(), InvalidOperationException);
}

TEST(StackOnlyIReadOnlyCollectionTest, CurrentOffAnElementIsRefusedAndTheEndHolds) {
    Names names;
    names.Edit().Add("a");
    const StackOnlyIReadOnlyCollection<std::string> view = names;
    auto e = view.GetEnumerator();
    // An enumerator starts before the first element, so there is no current one yet.
    EXPECT_THROW(e.Current(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), "a");
    EXPECT_FALSE(e.MoveNext());
    // Stepping again at the end repeats the false answer.
    EXPECT_FALSE(e.MoveNext());
    EXPECT_THROW(e.Current(), InvalidOperationException);
}

}  // namespace
}  // namespace Framework::Extensions::Collections
