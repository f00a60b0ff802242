/*
 * Checks the built-in file lookup against a package that the command-line packer really builds,
 * and against lists written by hand. The fixture points the built-in resources at a temporary
 * folder, so whatever BuildPackage or a test writes there is the list that FileExists and Query
 * find. The helper's remembered list, the CRC flag, the resource root and the log are shared by
 * the whole process, so the fixture sets them up and puts them back around each test. The last
 * test needs none of this and only checks how URLs are joined.
 */
#include "engine/asset/GameQueryServices.h"
#include "engine/asset/RemoteServices.h"
#include "engine/asset/StreamingAssetsHelper.h"

#include "framework/log/Log.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include "support/Command.h"
#include "support/RecordingLogHelper.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using EngineFramework::GameQueryServices;
using EngineFramework::StreamingAssetsHelper;
namespace fs = std::filesystem;

// Single quotes keep spaces in a temporary path from splitting the shell argument; the path itself
// must not contain one.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class StreamingAssets : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::BuiltinResources::SetRoot(mFolder / "resources");
        // The helper remembers the outcome of its first lookup, so without this a test would get
        // answers from the list of the test before it.
        StreamingAssetsHelper::Reset();
        GameQueryServices::CompareFileCRC = false;
        mLog = std::make_shared<Framework::Testing::RecordingLogHelper>();
        Framework::Log::Destroy();
        Framework::Log::AddLogHelper(mLog);
    }
    void TearDown() override {
        Framework::Log::Destroy();
        StreamingAssetsHelper::Reset();
        GameQueryServices::CompareFileCRC = false;
        Engine::BuiltinResources::SetRoot({});
    }

    // A package built by corvel-pack, its list in the built-in resources.
    void BuildPackage() {
        mFolder.Write("source/a.txt", "alpha");
        mFolder.Write("source/b.txt", "beta");
        mFolder.Write("source/c.txt", "gamma");
        // Bundles one and two are marked builtin and the third is not, so three files are packed
        // but the list gets two entries.
        mFolder.Write("description.json", R"({"package": "Main", "version": "1", "bundles": [
            {"name": "one", "builtin": true, "assets": [{"location": "T/a", "kind": "text", "file": "a.txt"}]},
            {"name": "two", "builtin": true, "assets": [{"location": "T/b", "kind": "text", "file": "b.txt"}]},
            {"name": "remote", "assets": [{"location": "T/c", "kind": "text", "file": "c.txt"}]}]})");
        // The tool's error output is folded into r.output, so a failed run prints its reason. The
        // assertion leaves only this function, not the test that called it.
        const auto r = Framework::Testing::RunCommand(std::string(CORVEL_PACK_TOOL) + " --source " + Quote(mFolder / "source") +
                                                      " --description " + Quote(mFolder / "description.json") + " --out " +
                                                      Quote(mFolder / "out") + " --builtin-list " +
                                                      Quote(mFolder / "resources" / "BuildinFileManifest.asset") + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
    }

    Testing::TempFolder mFolder;
    std::shared_ptr<Framework::Testing::RecordingLogHelper> mLog;
};

TEST_F(StreamingAssets, TheListsCrcTextsArePythonsCrc32OfTheBuiltinFiles) {
    BuildPackage();
    const auto manifest = EngineFramework::BuildinFileManifest::Load();
    ASSERT_NE(manifest, nullptr);
    ASSERT_EQ(manifest->BuildinFiles().size(), 2u);
    for (const auto& e : manifest->BuildinFiles()) {
        EXPECT_EQ(e.PackageName, "Main");
        const auto file = mFolder / "out" / "builtin" / "Main" / e.FileName;
        // zlib.crc32 yields an unsigned number that print writes in decimal, so the list must hold
        // the same plain decimal text, without sign, padding or hex digits.
        auto crc = Framework::Testing::RunCommand(
                       "/usr/bin/python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' " + Quote(file))
                       .output;
        // print ends its output with a newline, which the list's text does not have.
        crc.pop_back();
        EXPECT_EQ(e.FileCRC32, crc) << e.FileName;
        // CompareFileCRC is off here, so this shows only that the file is listed under its
        // package; the CRC text is checked by the comparison with Python.
        EXPECT_TRUE(StreamingAssetsHelper::FileExists("Main", e.FileName, e.FileCRC32));
    }
}

TEST_F(StreamingAssets, ACrcIsComparedOnlyWhenTheFlagIsOn) {
    BuildPackage();
    // Taken by value, because the manifest returned by Load may be gone at the end of this
    // statement.
    const auto element = EngineFramework::BuildinFileManifest::Load()->BuildinFiles()[0];
    GameQueryServices query;
    EXPECT_TRUE(query.Query("Main", element.FileName, "12345"));  // off: listed is enough
    GameQueryServices::CompareFileCRC = true;
    EXPECT_FALSE(query.Query("Main", element.FileName, "12345"));
    EXPECT_TRUE(query.Query("Main", element.FileName, element.FileCRC32));
    // With the flag on, a right CRC is not enough: the package and the file name must match an
    // entry too.
    EXPECT_FALSE(query.Query("Other", element.FileName, element.FileCRC32));
    EXPECT_FALSE(query.Query("Main", "remote_x.bundle", element.FileCRC32));
}

TEST_F(StreamingAssets, AMissingListAnswersFalseAndIsNotReadAgain) {
    // No list exists yet, and that result is remembered: the package built next stays unseen until
    // Reset.
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("Main", "one_x.bundle", "1"));
    BuildPackage();
    // Load finds the new list at once, which shows that the false answer below comes from the
    // helper's memory and not from a missing file.
    const auto name = EngineFramework::BuildinFileManifest::Load()->BuildinFiles()[0].FileName;
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("Main", name, "1"));
    StreamingAssetsHelper::Reset();
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("Main", name, "1"));
}

TEST_F(StreamingAssets, AFileListedTwiceIsAWarningAndTheFirstEntryStays) {
    mFolder.Write("resources/BuildinFileManifest.asset", R"({"_buildinFiles": [
        {"PackageName": "Main", "FileName": "a_1.bundle", "FileCRC32": "1"},
        {"PackageName": "Main", "FileName": "a_1.bundle", "FileCRC32": "2"},
        {"PackageName": "Main", "FileName": "b_1.bundle", "FileCRC32": "3"}]})");
    // The two entries for a_1.bundle differ only in their CRC, so comparing it tells which one was
    // kept: "1" is accepted and "2" is not.
    GameQueryServices::CompareFileCRC = true;
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("Main", "a_1.bundle", "1"));
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("Main", "a_1.bundle", "2"));
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("Main", "b_1.bundle", "3"));  // the rest was read
    // Three lookups leave a single warning, since the duplicate is reported when the list is read
    // and not at each question.
    const auto entries = mLog->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, Framework::LogLevel::Warning);
    EXPECT_EQ(entries[0].message, "BuildinFileManifest lists a_1.bundle of package Main twice; the first entry stays.");
}

TEST_F(StreamingAssets, ADamagedListIsAnErrorAndCountsAsMissing) {
    mFolder.Write("resources/BuildinFileManifest.asset",
                  R"({"_buildinFiles": [{"PackageName": "Main", "FileName": "../../x", "FileCRC32": "1"}]})");
    // The lookup repeats the entry's own package, name and CRC, so false means that the list was
    // refused, not that nothing matched.
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("Main", "../../x", "1"));
    ASSERT_EQ(mLog->Entries().size(), 1u);
    EXPECT_EQ(mLog->Entries()[0].level, Framework::LogLevel::Error);
    EXPECT_NE(mLog->Entries()[0].message.find("_buildinFiles[0].FileName: invalid name"), std::string::npos);
}

TEST(RemoteServicesTest, JoinsHostAndFileNameAsTheyAre) {
    // One host ends without a slash and the other with one. A slash is put in either way, so the
    // second URL has two before the file name.
    EngineFramework::RemoteServices remote("https://cdn.example/res/1.0", "https://backup.example/res/1.0/");
    EXPECT_EQ(remote.GetRemoteMainURL("ui_abc.bundle"), "https://cdn.example/res/1.0/ui_abc.bundle");
    EXPECT_EQ(remote.GetRemoteFallbackURL("Main.version"), "https://backup.example/res/1.0//Main.version");
}

}  // namespace
