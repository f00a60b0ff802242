/*
 * Checks the text formats that describe a package: the JSON manifest, the one-line version and
 * hash files, and the builtin list. Valid data is written, parsed back and compared. For failures,
 * values in the written JSON are changed or the text is cut, and the error must give the caller's
 * label and, for a bad field, its path. Parsing also checks links between records, so the sample's
 * bundles, assets and sprites refer to one another.
 */
#include "platform/packages/Manifest.h"

#include "support/Throws.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Framework::FormatException;
using Framework::Testing::MessageOf;
using Json = nlohmann::ordered_json;

// The references must resolve for the sample to parse: bundle ui depends on raw, each asset names
// its bundle, and both sprites point at UI/atlas. File names begin with their bundle's name. The
// checksum 4000000000 is above INT32_MAX, so a signed 32-bit field would not survive the round
// trip.
Packages::Manifest Sample() {
    Packages::Manifest m;
    m.package = "Main";
    m.version = "1.0.0";
    m.storedForm = Packages::StoredForm::Xor;
    m.bundles.push_back({"ui", "ui_0123.bundle", 10, 4000000000u, std::string(64, 'a'), {"Predownload"}, true, true, false, {"raw"}});
    m.bundles.push_back({"raw", "raw_99.mp4", 3, 1, std::string(64, 'b'), {}, false, false, true, {}});
    m.assets.push_back({"UI/atlas", Packages::AssetKind::SpriteAtlas, "ui", {"a", "b"}});
    m.assets.push_back({"Video/intro", Packages::AssetKind::RawFile, "raw", {}});
    m.spriteAtlases = {{"a", "UI/atlas"}, {"b", "UI/atlas"}};
    return m;
}

TEST(PackageManifest, WrittenManifestsReadBack) {
    const auto m = Sample();
    EXPECT_EQ(Packages::ParseManifest(Packages::WriteManifest(m), "Main_1.0.0.manifest"), m);
    EXPECT_EQ(Packages::VersionFileName("Main"), "Main.version");
    EXPECT_EQ(Packages::ManifestFileName("Main", "1.0.0"), "Main_1.0.0.manifest");
    EXPECT_EQ(Packages::HashFileName("Main", "1.0.0"), "Main_1.0.0.hash");
}

TEST(PackageManifest, DamagedManifestsAreRefusedWithTheirPlace) {
    // The expected texts also fix the order of checks. Renaming bundle 1 to ui is reported against
    // its file name, since raw_99.mp4 no longer matches, and not as a duplicate. The checksum
    // 4294967296 is 2^32, one past the largest accepted value. A bundle may not depend on itself,
    // so ui in its own list gets the same error as the unknown ghost.
    const struct {
        const char* path;
        Json value;
        const char* expected;
    } cases[] = {
        {"/format", 2, "m.format: unsupported"},
        {"/package", "../Main", "m.package: invalid name \"../Main\""},
        {"/package", "Main/Sub", "m.package: no '/'"},
        {"/version", "9/9", "m.version: no '/'"},
        {"/storedForm", "rot13", "m.storedForm: unknown"},
        {"/bundles/0/fileName", "../../etc/passwd", "m.bundles[0].fileName: invalid name"},
        {"/bundles/0/fileName", "other_0123.bundle", "m.bundles[0].fileName: must be the bundle name"},
        {"/bundles/0/name", "a/b", "m.bundles[0].name: no '/'"},
        {"/bundles/0/size", -1, "m.bundles[0].size: expected a whole number"},
        {"/bundles/0/crc32", 4294967296ull, "m.bundles[0].crc32: over 4294967295"},
        {"/bundles/0/sha256", "ABC", "m.bundles[0].sha256: expected 64"},
        {"/bundles/0/tags/0", "..", "m.bundles[0].tags[0]: invalid name"},
        {"/bundles/0/builtin", "yes", "m.bundles[0].builtin: expected true or false"},
        {"/bundles/0/dependencies/0", "ghost", "m.bundles[0].dependencies[0]: no other bundle \"ghost\""},
        {"/bundles/0/dependencies/0", "ui", "m.bundles[0].dependencies[0]: no other bundle \"ui\""},
        {"/bundles/1/encrypted", true, "m.bundles[1].encrypted: a raw file is never encrypted"},
        {"/bundles/1/name", "ui", "m.bundles[1].fileName: must be the bundle name"},
        {"/assets/0/location", "UI/./atlas", "m.assets[0].location: invalid name"},
        {"/assets/0/bundle", "ghost", "m.assets[0].bundle: no bundle \"ghost\""},
        {"/assets/0/kind", "raw", "m.assets[0].kind: raw files and raw bundles go together"},
        {"/assets/1/location", "UI/atlas", "m.assets[1].location: listed twice"},
        {"/assets/0/subAssets/1", "", "m.assets[0].subAssets[1]: invalid name"},
        {"/spriteAtlases/0/atlas", "UI/none", "m.spriteAtlases[0].atlas: no asset \"UI/none\""},
        {"/spriteAtlases/1/sprite", "a", "m.spriteAtlases[1].sprite: listed twice"},
        {"/assets", Json::object(), "m.assets: expected a list"},
    };
    for (const auto& c : cases) {
        // The sample is parsed anew for each case so that damage does not build up. A pointer to a
        // missing key would add it instead of failing, so the paths must name something the sample
        // writes.
        Json json = Json::parse(Packages::WriteManifest(Sample()));
        json[Json::json_pointer(c.path)] = c.value;
        EXPECT_NE(MessageOf<FormatException>([&] { Packages::ParseManifest(json.dump(), "m"); }).find(c.expected),
                  std::string::npos)
            << c.path << ": " << MessageOf<FormatException>([&] { Packages::ParseManifest(json.dump(), "m"); });
    }
    Json json = Json::parse(Packages::WriteManifest(Sample()));
    // The duplicate name is reported only when the file name agrees with it, so both fields are
    // changed.
    json["bundles"][1]["fileName"] = json["bundles"][0]["fileName"];
    json["bundles"][1]["name"] = "ui";
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::ParseManifest(json.dump(), "m"); }).find("m.bundles[1].name: listed twice"),
              std::string::npos);
}

TEST(PackageManifest, TruncatedAndOverlongTextsAreRefused) {
    const std::string text = Packages::WriteManifest(Sample());
    // Dropping three characters takes the closing brace even when a newline follows it; a shorter
    // cut might leave valid JSON.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 3}) {
        EXPECT_EQ(MessageOf<FormatException>([&] { Packages::ParseManifest(text.substr(0, cut), "m"); }), "m: not JSON") << cut;
    }
    // Blank text would otherwise fail as not JSON, so this message shows that the length is
    // checked first.
    const std::string huge(Packages::kMaxManifestSize + 1, ' ');
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::ParseManifest(huge, "m"); }).find("over the cap"), std::string::npos);
}

TEST(PackageManifest, VersionAndHashFilesTakeOneLine) {
    EXPECT_EQ(Packages::ParseVersionFile("1.2.3", "v"), "1.2.3");
    EXPECT_EQ(Packages::ParseVersionFile("1.2.3\n", "v"), "1.2.3");
    EXPECT_EQ(MessageOf<FormatException>([] { Packages::ParseVersionFile("../1", "v"); }), "v: invalid name \"../1\"");
    // A version names files in one folder.
    EXPECT_EQ(MessageOf<FormatException>([] { Packages::ParseVersionFile("9/9", "v"); }), "v: no '/' in a version");
    EXPECT_EQ(MessageOf<FormatException>([] { Packages::ParseVersionFile("", "v"); }), "v: invalid name \"\"");
    // Only one final newline is removed, so the name left here is 1 followed by a newline.
    EXPECT_EQ(MessageOf<FormatException>([] { Packages::ParseVersionFile("1\n\n", "v"); }), "v: invalid name \"1\n\"");
    const std::string hash(64, 'c');
    EXPECT_EQ(Packages::ParseHashFile(hash + "\n", "h"), hash);
    // In turn: 63 digits, 65 digits, upper case, and a letter outside a to f.
    for (const std::string& bad : {hash.substr(1), hash + "c", std::string(64, 'C'), std::string(64, 'g')}) {
        EXPECT_EQ(MessageOf<FormatException>([&] { Packages::ParseHashFile(bad, "h"); }),
                  "h: expected 64 lower-case hexadecimal digits")
            << bad;
    }
}

TEST(PackageManifest, BuiltinListReadsBackAndRefusesUnsafeNames) {
    // Checksums are decimal text in this list, whereas the manifest holds them as numbers. The
    // JSON key is spelled _buildinFiles, and the error path repeats that spelling.
    const std::vector<Packages::BuiltinFile> files = {{"Main", "ui_1.bundle", "4000000000"}, {"Other", "x_2.bundle", "0"}};
    EXPECT_EQ(Packages::ParseBuiltinList(Packages::WriteBuiltinList(files), "l"), files);
    EXPECT_NE(MessageOf<FormatException>([] {
                  Packages::ParseBuiltinList(R"({"_buildinFiles": [{"PackageName": "Main", "FileName": "../x", "FileCRC32": "1"}]})", "l");
              }).find("l._buildinFiles[0].FileName: invalid name"),
              std::string::npos);
}

}  // namespace
