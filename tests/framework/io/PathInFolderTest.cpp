/*
 * Checks which names PathInFolder accepts as lying inside a folder, judged both by their spelling
 * and by where symbolic links lead. An accepted name gives the folder joined with that name, and a
 * refused one gives no value.
 */
#include "framework/io/PathInFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace Framework::IO {
namespace {

namespace fs = std::filesystem;

TEST(PathInFolderTest, NamesThatStayInsideTheFolderAndNamesThatDoNot) {
    Testing::TempFolder root;
    const fs::path folder = root / "data";
    root.Write("data/a/b.txt", "inside");
    root.Write("outside.txt", "outside");
    // The folder name "data-more" starts with "data", so comparing paths as plain text prefixes
    // would wrongly accept the link to it.
    root.Write("data-more/c.txt", "beside, under a longer name");
    fs::create_symlink(folder / "a/b.txt", folder / "within");
    fs::create_symlink(root / "outside.txt", folder / "out");
    fs::create_symlink(root.Path(), folder / "up");
    fs::create_symlink("../data-more/c.txt", folder / "beside");

    // A name may be accepted without existing. The explicit length 13 keeps the zero byte and the
    // ".json" after it in the string.
    const struct {
        std::string name;
        bool inside;
    } cases[] = {
        {"a/b.txt", true},
        {"a", true},
        {"missing.txt", true},
        {"a/missing/deeper.txt", true},
        {"...", true},
        {"with space.txt", true},
        {"within", true},
        {"..", false},
        {"../outside.txt", false},
        {"a/../../outside.txt", false},
        {"a/../b.txt", false},
        {".", false},
        {"./a/b.txt", false},
        {"/etc/passwd", false},
        {(folder / "a/b.txt").string(), false},
        {"a//b.txt", false},
        {"a/", false},
        {"", false},
        {std::string("a/b.txt\0.json", 13), false},
        {"a\\b.txt", false},
        {"out", false},
        {"up/outside.txt", false},
        {"beside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = PathInFolder(folder, c.name);
        EXPECT_EQ(path.has_value(), c.inside);
        if (path) {
            // The result is not resolved: for "within" it is the link's own path, not that of its
            // target.
            EXPECT_EQ(*path, folder / c.name);
        }
    }
}

TEST(PathInFolderTest, AMissingFolderHoldsNothing) {
    Testing::TempFolder root;
    EXPECT_FALSE(PathInFolder(root / "missing", "a.txt").has_value());
}

}  // namespace
}  // namespace Framework::IO
