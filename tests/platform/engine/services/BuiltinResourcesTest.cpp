/*
 * Assets are loaded from a resources folder by a path without extension, either as text and raw
 * bytes or as a parsed data record. The fixture writes a small folder to disk, makes it the root
 * before each test and clears the root afterwards. A path that leads to no matching file inside
 * the folder gives a null result, while a data file with broken content throws.
 */
#include "platform/engine/services/storage/BuiltinResources.h"

#include "framework/base/Exceptions.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;

class BuiltinResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.Write("Resources/Config/English.json", R"({"Languages":[{"Key":"k","Value":"v"}]})");
        // Begins with the three bytes of the UTF-8 byte order mark.
        mFolder.Write("Resources/Config/French.txt", "\xEF\xBB\xBF{\"Languages\":[]}");
        // The length is given because the content starts with a zero byte; without it the string
        // would end there and the file would be empty.
        mFolder.Write("Resources/Blob.bytes", std::string("\x00\x01\xFF\x00", 4));
        mFolder.Write("Resources/BuildinFileManifest.asset",
                      R"({"_buildinFiles":[{"PackageName":"HarborKeeper","FileName":"a.bundle","FileCRC32":"1234"}]})");
        mFolder.Write("Resources/Broken.asset", "{not json");
        // Lies beside the root as a target for the paths that try to leave it.
        mFolder.Write("secret.txt", "outside the resources");
        BuiltinResources::SetRoot(mFolder / "Resources");
    }
    // The root is shared by the whole process, so it must not go on naming a temporary folder
    // after the test.
    void TearDown() override { BuiltinResources::SetRoot({}); }

    Testing::TempFolder mFolder;
};

TEST_F(BuiltinResourcesTest, LoadsATextAssetByPathWithoutItsExtension) {
    const auto asset = BuiltinResources::LoadTextAsset("Config/English");

    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Name(), "English");
    EXPECT_EQ(asset->Text(), R"({"Languages":[{"Key":"k","Value":"v"}]})");
    EXPECT_EQ(asset->Bytes().size(), asset->Text().size());
}

TEST_F(BuiltinResourcesTest, TextDropsAByteOrderMarkThatBytesKeep) {
    const auto asset = BuiltinResources::LoadTextAsset("Config/French");

    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Text(), R"({"Languages":[]})");
    // The bytes keep the mark, so they are longer than the text by its three bytes.
    EXPECT_EQ(asset->Bytes().size(), asset->Text().size() + 3);
}

TEST_F(BuiltinResourcesTest, BytesAreTheFileAsItIs) {
    const auto asset = BuiltinResources::LoadTextAsset("Blob");

    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Bytes(), (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0x00}));
}

TEST_F(BuiltinResourcesTest, LoadsADataAssetAsItsRecord) {
    const auto asset = BuiltinResources::LoadDataAsset("BuildinFileManifest");

    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Name(), "BuildinFileManifest");
    EXPECT_EQ(asset->Data().at("_buildinFiles").at(0).at("FileCRC32"), "1234");
    // Each kind of load sees only its own kind of file.
    EXPECT_EQ(BuiltinResources::LoadTextAsset("BuildinFileManifest"), nullptr);
    EXPECT_EQ(BuiltinResources::LoadDataAsset("Config/English"), nullptr);
}

TEST_F(BuiltinResourcesTest, ADataAssetThatIsNotJsonRaisesFormatException) {
    // The file exists, so this is not the null result of a missing asset: broken content is an
    // error.
    EXPECT_THROW(BuiltinResources::LoadDataAsset("Broken"), Framework::FormatException);
}

TEST_F(BuiltinResourcesTest, PathsThatNameNothingInsideTheFolderLoadNothing) {
    // The link has a loadable extension and lies inside the root, so only its target gives a
    // reason to refuse it.
    fs::create_symlink(mFolder / "secret.txt", mFolder / "Resources/Linked.txt");
    fs::create_directories(mFolder / "Resources/Config/Empty");
    // Given without the extension, as a real asset path would be, so that it would match
    // secret.txt if absolute paths were accepted.
    const std::string absolute = (mFolder / "secret").string();
    // Besides missing files and ways out of the root, the list has other spellings of an asset
    // that does exist, such as a doubled slash, a "." part or a backslash. These are refused too,
    // so an asset answers to one spelling only.
    for (const std::string& path : {std::string(""), std::string("Missing"), std::string("Config"),
                                    std::string("Config/"), std::string("Config/Empty"), std::string("/Config/English"),
                                    absolute, std::string("../secret"), std::string("Config/../../secret"),
                                    std::string("Config//English"), std::string("./Config/English"),
                                    std::string("Config/./English"), std::string("Config\\English"),
                                    std::string("Linked")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(BuiltinResources::LoadTextAsset(path), nullptr);
        EXPECT_EQ(BuiltinResources::LoadDataAsset(path), nullptr);
    }
}

}  // namespace
}  // namespace Engine
