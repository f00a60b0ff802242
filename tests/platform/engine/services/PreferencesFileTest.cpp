/*
 * Checks the JSON file format of the preferences and the way the file is replaced. Entries are an
 * ordered list of keys with an integer, float or text value; the format tests send them through
 * Serialize and Parse or feed Parse broken text. The write tests use a hook that runs between
 * completing the new file and renaming it over the old one, which lets them look into the folder
 * at that moment or fail the write there.
 */
#include "platform/engine/services/storage/PreferencesFile.h"

#include "framework/base/Exceptions.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Entries = PreferencesFile::Entries;

// Floats compare by bits, so NaN and -0 count.
bool SameEntries(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Comparing the variant's index first makes std::get<float> on the other side valid below;
        // with different kinds it would throw.
        if (a[i].first != b[i].first || a[i].second.index() != b[i].second.index()) return false;
        if (const auto* f = std::get_if<float>(&a[i].second)) {
            // With == a NaN would differ from itself, and -0 would equal 0 and hide a lost sign.
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(b[i].second)))
                return false;
        } else if (a[i].second != b[i].second) {
            return false;
        }
    }
    return true;
}

// Gives bare file names. The order of a directory listing is unspecified, so callers compare only
// the count or a single name.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
}

TEST(PreferencesFileTest, EveryValueReadsBackExactlyAndInOrder) {
    // Values at the edges of each kind: the integer limits, floats that need exact digits or have
    // no JSON number, text that needs escapes, and an empty key.
    const Entries entries{
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"float.tenth", 0.1f},
        {"float.negative-zero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.infinity", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"text.empty", std::string()},
        {"text.escapes", std::string("quote \" backslash \\ tab \t line\nend")},
        {"text.unicode", std::string("中文 \xF0\x9F\x98\x80 עברית")},
        {"", std::string("an empty key is a key")},
        {"a", 1},
    };

    const Entries back = PreferencesFile::Parse(PreferencesFile::Serialize(entries));

    EXPECT_TRUE(SameEntries(back, entries));
}

TEST(PreferencesFileTest, AKeyGivenTwiceKeepsItsFirstPlaceAndLastValue) {
    const auto entries = PreferencesFile::Parse(R"({"version":1,"entries":[
        {"key":"a","int":1},{"key":"b","int":2},{"key":"a","string":"again"}]})");

    // The second "a" overwrites the value, even with another kind, but stays ahead of "b".
    EXPECT_TRUE(SameEntries(entries, Entries{{"a", std::string("again")}, {"b", 2}}));
}

TEST(PreferencesFileTest, RejectsTextThatIsNoPreferencesFile) {
    // Each text breaks one rule. The last ones concern values: 2147483648 is one past the largest
    // 32-bit integer, a float must be quoted so a bare 0.5 is refused, and "0.5x" fails because
    // the whole string has to be a number.
    for (const char* text : {
             "",
             "{",
             "[]",
             "1E400",
             R"({"entries":[]})",
             R"({"version":2,"entries":[]})",
             R"({"version":"1","entries":[]})",
             R"({"version":1})",
             R"({"version":1,"entries":{}})",
             R"({"version":1,"entries":[7]})",
             R"({"version":1,"entries":[{"int":1}]})",
             R"({"version":1,"entries":[{"key":5,"int":1}]})",
             R"({"version":1,"entries":[{"key":"k"}]})",
             R"({"version":1,"entries":[{"key":"k","int":"1"}]})",
             R"({"version":1,"entries":[{"key":"k","int":1.5}]})",
             R"({"version":1,"entries":[{"key":"k","int":2147483648}]})",
             R"({"version":1,"entries":[{"key":"k","float":0.5}]})",
             R"({"version":1,"entries":[{"key":"k","float":"0.5x"}]})",
             R"({"version":1,"entries":[{"key":"k","float":""}]})",
             R"({"version":1,"entries":[{"key":"k","string":3}]})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PreferencesFile::Parse(text), Framework::FormatException);
    }
}

TEST(PreferencesFileTest, ReadGivesNoneForAMissingFile) {
    Testing::TempFolder folder;
    // A missing file is a normal first start, so it gives no value instead of an exception.
    EXPECT_FALSE(PreferencesFile::Read(folder / "absent.json").has_value());
}

TEST(PreferencesFileTest, WriteReplacesTheFileOnlyOnceTheNewOneIsComplete) {
    Testing::TempFolder folder;
    // The folder "nested" does not exist yet; the first write has to create it.
    const fs::path file = folder / "nested/prefs.json";
    PreferencesFile::Write(file, {{"v", 1}});

    bool hookRan = false;
    PreferencesFile::Write(file, {{"v", 2}, {"w", std::string("new")}}, [&] {
        hookRan = true;
        // The old file is still whole, and the new one lies complete beside it.
        EXPECT_TRUE(SameEntries(PreferencesFile::Read(file).value(), Entries{{"v", 1}}));
        const auto files = FilesIn(file.parent_path());
        // Exactly two files: the old one and the new one under its temporary name. A failed ASSERT
        // leaves only this lambda, not the test.
        ASSERT_EQ(files.size(), 2u);
        for (const auto& name : files) {
            // The temporary name is not fixed here, so the new file is found as the one that is
            // not prefs.json.
            if (name == "prefs.json") continue;
            EXPECT_TRUE(SameEntries(PreferencesFile::Read(file.parent_path() / name).value(),
                                    Entries{{"v", 2}, {"w", std::string("new")}}));
        }
    });

    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(SameEntries(PreferencesFile::Read(file).value(), Entries{{"v", 2}, {"w", std::string("new")}}));
    // The rename used up the temporary file, so only the real name remains.
    EXPECT_EQ(FilesIn(file.parent_path()), std::vector<fs::path>{"prefs.json"});
}

TEST(PreferencesFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    Testing::TempFolder folder;
    const fs::path file = folder / "prefs.json";
    PreferencesFile::Write(file, {{"v", 1}});

    // The hook failing stands for anything going wrong before the rename.
    EXPECT_THROW(PreferencesFile::Write(file, {{"v", 2}}, [] { throw Framework::FrameworkException("disk gone"); }),
                 Framework::FrameworkException);
    EXPECT_TRUE(SameEntries(PreferencesFile::Read(file).value(), Entries{{"v", 1}}));
    // The exception passed through Write, which removed its temporary file on the way out.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<fs::path>{"prefs.json"});

    // A folder where the file should be cannot be replaced.
    fs::create_directories(folder / "taken");
    // Content makes the folder non-empty, so it cannot give way to the renamed file as an empty
    // one might.
    folder.Write("taken/inside", "x");
    EXPECT_THROW(PreferencesFile::Write(folder / "taken", {{"v", 3}}), Framework::FrameworkException);
    // The two are prefs.json and the folder "taken"; a temporary file left by the failed write
    // would make three.
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);
}

}  // namespace
}  // namespace Engine
