// corvel-pack as a user runs it, checked against tools nobody here wrote:
// stat, sha256sum and python's zlib.
#include "platform/packages/Bundle.h"
#include "platform/packages/Manifest.h"

#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace {

namespace fs = std::filesystem;
using Framework::Testing::RunCommand;
using Json = nlohmann::ordered_json;

// Drops the exit status, so a command that fails shows up through its text not matching what the
// test expects.
std::string Output(const std::string& command) { return RunCommand(command).output; }

// stat and python's print end their output with a newline, which std::to_string does not, so the
// two compare equal after this. Text of nothing but newlines and spaces becomes empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Single quotes keep the shell from splitting or expanding the path, which matters for bundle
// files with names outside ASCII. The path itself must hold no single quote.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// A 12x8 RGBA PNG written by python's zlib, so no code of ours made it.
constexpr const char* kMakePng = R"(/usr/bin/python3 -c "
import struct, sys, zlib
w, h = 12, 8
raw = b''.join(b'\x00' + bytes(sum(((x * 20, y * 30, 99, 255) for x in range(w)), ())) for y in range(h))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
")";

// Keys are made per run: no key lives in the repository.
std::string RandomKeys() {
    // The tool reads keys as hex text, and the python check in the stored form test parses the
    // same text, so both sides start from one source.
    std::random_device random;
    auto hex = [&](int bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < bytes; ++i) {
            // The range is 1 to 255. Zero is left out because XOR with zero changes nothing, and a
            // bundle stored that way would equal the plain one. The high digit goes first and
            // small values keep their leading zero: 10 gives "0a", 255 gives "ff".
            const unsigned v = random() % 255 + 1;
            text += kHex[v >> 4];
            text += kHex[v & 15];
        }
        return text;
    };
    // One byte makes 2 digits for "xor", twelve bytes make 24 digits for "inPlace".
    return Json{{"xor", hex(1)}, {"inPlace", hex(12)}}.dump();
}

// Bundle names of several UTF-16 lengths, one outside the basic plane.
Json Description(std::string_view storedForm) {
    // Tests address the bundles by index, so their order matters: 0 is "base", 1 holds the
    // texture, 2 uses that texture from another bundle and is the one not built in, 3 is the raw
    // file. The two atlas sprites split the 12x8 texture exactly, 6 + 6 wide, so widening the
    // right one by a pixel puts it outside.
    Json d = Json::parse(R"({
      "package": "Fixture", "version": "2.1.0", "storedForm": "plain",
      "bundles": [
        {"name": "base", "builtin": true, "assets": [
          {"location": "Text/hello", "kind": "text", "file": "hello.txt"},
          {"location": "Config/table", "kind": "data", "file": "table.json"},
          {"location": "Bin/blob", "kind": "bytes", "file": "blob.bin"}]},
        {"name": "界面𐐷", "tags": ["Predownload"], "builtin": true, "assets": [
          {"location": "UI/tex", "kind": "texture", "file": "tex.png"},
          {"location": "UI/atlas", "kind": "atlas", "texture": "UI/tex", "sprites": [
            {"name": "left", "rect": [0, 0, 6, 8]}, {"name": "right", "rect": [6, 0, 6, 8]}]},
          {"location": "UI/panel", "kind": "template", "file": "panel.json"}]},
        {"name": "materials-and-scenes", "tags": ["Predownload", "Extra"], "assets": [
          {"location": "Mat/glow", "kind": "material", "shader": "FX/Glow",
           "properties": {"_Power": 2.5}, "textures": {"_MainTex": "UI/tex"}},
          {"location": "UI/sheet", "kind": "sheet", "texture": "UI/tex", "sprites": [{"name": "all", "rect": [0, 0, 12, 8]}]},
          {"location": "Scenes/main", "kind": "scene", "file": "scene.json"}]},
        {"name": "movie", "raw": true, "builtin": true, "assets": [
          {"location": "Video/intro", "kind": "raw", "file": "intro.mp4"}]}
      ]})");
    // The "plain" in the text above is a placeholder that is replaced here, whichever form the
    // caller asks for.
    d["storedForm"] = storedForm;
    return d;
}

// Sets up a source folder and a key file in a temporary folder of its own for each test, and runs
// the tool on them through the shell. Tests pass a description to Build and then read the results
// from disk.
class PackTool : public ::testing::Test {
protected:
    void SetUp() override {
        mSource = mFolder / "source";
        mFolder.Write("source/hello.txt", "Hello, packages.\n");
        mFolder.Write("source/table.json", R"({"rows": [1, 2, 3]})");
        std::string blob;
        // 7 shares no factor with 256, so 256 steps go through all byte values, zero and newline
        // among them. Code that treats the blob as text would damage it or cut it short.
        for (int i = 0; i < 3000; ++i) blob += static_cast<char>(i * 7 % 256);
        mFolder.Write("source/blob.bin", blob);
        mFolder.Write("source/panel.json", R"({"objects": [{"id": 1, "name": "Panel"}]})");
        mFolder.Write("source/scene.json", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})");
        mFolder.Write("source/intro.mp4", std::string(777, 'v'));
        // The shell writes the image, so the redirection is part of the command. A failed
        // assertion here ends SetUp and the test body is not run, instead of failing later on a
        // missing texture.
        ASSERT_EQ(RunCommand(std::string(kMakePng) + " > " + Quote(mSource / "tex.png")).status, 0);
        // Written once per test, so several builds in one test share their keys and can be
        // compared.
        mKeys = mFolder.Write("keys.json", RandomKeys());
    }

    // Builds with the tool; returns its exit status and puts its output in `output`.
    int Build(const Json& description, const fs::path& out, std::string* output = nullptr) {
        // The same file is overwritten on each call. Its name matters too, because the tool starts
        // its messages about a bad description with it.
        const auto file = mFolder.Write("description.json", description.dump());
        // The tool's error stream is joined to its output, so that a refused build leaves its
        // message in the result.
        const auto result = RunCommand(std::string(CORVEL_PACK_TOOL) + " --source " + Quote(mSource) + " --description " +
                                       Quote(file) + " --out " + Quote(out) + " --keys " + Quote(mKeys) + " 2>&1");
        if (output) *output = result.output;
        // The status keeps the exit code in its high byte: exit code 1 arrives as 256 and 2 as
        // 512. Comparing with 0 works as usual.
        return result.status;
    }

    // The file name is made of the package and version in Description, so a test that builds
    // another version cannot use this. The folder can be the host folder or the package's built-in
    // one.
    Packages::Manifest ReadManifest(const fs::path& folder) {
        return Packages::ParseManifest(Testing::ReadText(folder / "Fixture_2.1.0.manifest"), "manifest");
    }

    Testing::TempFolder mFolder;
    fs::path mSource;
    fs::path mKeys;
};

// The manifest's numbers are recomputed from the stored files by outside programs, so a mistake
// shared by the tool and its own reader would still show.
TEST_F(PackTool, ManifestEntriesMatchStatSha256sumAndPythonCrc32) {
    const auto out = mFolder / "out";
    ASSERT_EQ(Build(Description("in-place"), out), 0);
    const auto host = out / "host";
    const auto manifest = ReadManifest(host);
    ASSERT_EQ(manifest.bundles.size(), 4u);
    for (const auto& b : manifest.bundles) {
        // The file is found by the name in the manifest, which makes a wrong name fail the size
        // check below as well.
        const auto file = host / b.fileName;
        EXPECT_EQ(Trimmed(Output("stat -c %s " + Quote(file))), std::to_string(b.size)) << b.name;
        // sha256sum prints 64 hex digits, then the file name. The cut keeps the digits.
        EXPECT_EQ(Output("sha256sum " + Quote(file)).substr(0, 64), b.sha256) << b.name;
        EXPECT_EQ(Trimmed(Output("/usr/bin/python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' " +
                              Quote(file))),
                  std::to_string(b.crc32))
            << b.name;
        // rfind with position 0 can match at the start alone, so this is a test for a prefix. The
        // name must begin with the bundle name, an underscore and the first 32 of the 64 digest
        // digits; what follows, such as the extension, is left open.
        EXPECT_EQ(b.fileName.rfind(b.name + "_" + b.sha256.substr(0, 32), 0), 0u) << b.fileName;
    }
    EXPECT_EQ(Testing::ReadText(host / "Fixture.version"), "2.1.0");
    // The manifest and its hash file lie in both folders, and each copy of the hash is checked
    // against the manifest beside it. Hash and version files hold the bare text with no newline,
    // or these comparisons would fail.
    for (const auto& folder : {host, out / "builtin" / "Fixture"}) {
        EXPECT_EQ(Testing::ReadText(folder / "Fixture_2.1.0.hash"),
                  Output("sha256sum " + Quote(folder / "Fixture_2.1.0.manifest")).substr(0, 64));
    }
    // What the manifest says of the content.
    EXPECT_EQ(manifest.bundles[1].dependencies, std::vector<std::string>{});
    // The material and the sheet both name UI/tex, which lives in bundle 1. Two uses still make a
    // single dependency.
    EXPECT_EQ(manifest.bundles[2].dependencies, std::vector<std::string>{"界面𐐷"});
    EXPECT_EQ(manifest.bundles[2].tags, (std::vector<std::string>{"Predownload", "Extra"}));
    EXPECT_TRUE(manifest.bundles[3].raw);
    // The description asks for the in-place form, yet the raw bundle stays as it is. Its bytes are
    // compared with the source a few lines below.
    EXPECT_FALSE(manifest.bundles[3].encrypted);
    EXPECT_TRUE(manifest.bundles[0].encrypted);
    // A raw file keeps the extension of its source.
    EXPECT_EQ(fs::path(manifest.bundles[3].fileName).extension(), ".mp4");
    EXPECT_EQ(Testing::ReadText(host / manifest.bundles[3].fileName), std::string(777, 'v'));
    const auto atlas = std::find_if(manifest.assets.begin(), manifest.assets.end(), [](auto& a) { return a.location == "UI/atlas"; });
    // Asserted, because the next check reads through the iterator.
    ASSERT_NE(atlas, manifest.assets.end());
    EXPECT_EQ(atlas->subAssets, (std::vector<std::string>{"left", "right"}));
    // Maps a sprite name to the atlas that holds it. The sprite "all" belongs to a sheet, not an
    // atlas, and must not appear.
    EXPECT_EQ(manifest.spriteAtlases,
              (std::vector<std::pair<std::string, std::string>>{{"left", "UI/atlas"}, {"right", "UI/atlas"}}));
}

TEST_F(PackTool, BuiltinFolderAndListHoldTheBuiltinBundlesWithPythonCrc32Texts) {
    const auto out = mFolder / "out";
    const auto list = out / "resources" / "BuildinFileManifest.asset";
    // Another package's records survive a rebuild of this one.
    mFolder.Write("out/resources/BuildinFileManifest.asset",
                  R"({"_buildinFiles": [{"PackageName": "Other", "FileName": "x_1.bundle", "FileCRC32": "7"},
                                       {"PackageName": "Fixture", "FileName": "stale_1.bundle", "FileCRC32": "1"}]})");
    // The list now holds one record of another package and one outdated record of this package.
    // The build has to keep the first and replace the second.
    ASSERT_EQ(Build(Description("xor"), out), 0);
    const auto manifest = ReadManifest(out / "host");
    const auto files = Packages::ParseBuiltinList(Testing::ReadText(list), "list");
    // One kept record of "Other" plus three built-in bundles of "Fixture". A count of 5 would mean
    // that the stale record had survived.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], (Packages::BuiltinFile{"Other", "x_1.bundle", "7"}));
    std::vector<std::string> builtin;
    for (const auto& b : manifest.bundles) {
        // Collected in manifest order, since the list is expected in that same order.
        if (b.builtin) builtin.push_back(b.fileName);
        // Checks both directions: built-in bundles are in the folder, and the one that is not
        // built in is absent.
        EXPECT_EQ(fs::exists(out / "builtin" / "Fixture" / b.fileName), b.builtin) << b.name;
    }
    ASSERT_EQ(builtin.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Index 0 is the record of "Other", so this package's records start at 1.
        const auto& f = files[i + 1];
        EXPECT_EQ(f.packageName, "Fixture");
        EXPECT_EQ(f.fileName, builtin[i]);
        // The list stores the CRC-32 as decimal text, the way python prints it, so no number is
        // parsed here.
        EXPECT_EQ(Trimmed(Output("/usr/bin/python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' " +
                              Quote(out / "builtin" / "Fixture" / f.fileName))),
                  f.fileCrc32);
    }
}

// Each stored form against a python transform of the plain bundle.
TEST_F(PackTool, StoredFormsEqualAPythonTransformOfThePlainBundle) {
    // Serves as the reference: its bytes are what the three other forms are derived from.
    ASSERT_EQ(Build(Description("plain"), mFolder / "plain"), 0);
    const auto plain = ReadManifest(mFolder / "plain" / "host");
    const std::string keys = Testing::ReadText(mKeys);
    // For "offset", a wrong length gives None, which equals no bytes; otherwise the first 32
    // stored bytes are taken over unchecked and the rest must be the plain bundle. For "in-place",
    // the key starts at the name's length in UTF-16 units: "materials-and-scenes" has 20, so byte
    // 0 uses key byte 20 % 12 = 8 and byte 4 uses key byte 0.
    const struct {
        const char* form;
        const char* transform;  // python over plain bytes p, bundle name n, keys k
    } forms[] = {
        {"xor", "bytes(b ^ int(k['xor'], 16) for b in p)"},
        {"offset", "None if len(s) != len(p) + 32 else s[:32] + p"},
        {"in-place",
         "bytes(b ^ bytes.fromhex(k['inPlace'])[(i + len(n.encode('utf-16-le')) // 2) % 12] for i, b in enumerate(p))"},
    };
    for (const auto& f : forms) {
        const auto out = mFolder / f.form;
        ASSERT_EQ(Build(Description(f.form), out), 0) << f.form;
        const auto stored = ReadManifest(out / "host");
        for (std::size_t i = 0; i < stored.bundles.size(); ++i) {
            const auto& s = stored.bundles[i];
            // The same index gives the same bundle in both manifests. The file names differ, since
            // they carry a digest of the stored bytes, so each is read from its own manifest.
            const auto& p = plain.bundles[i];
            // An unencrypted bundle, here the raw one, is compared with the plain bytes directly.
            const std::string script = std::string("import json, sys; k = json.loads(sys.argv[1]); n = sys.argv[2]; ") +
                                       "p = open(sys.argv[3], 'rb').read(); s = open(sys.argv[4], 'rb').read(); " +
                                       "print('same' if s == (" + (s.encrypted ? f.transform : "p") + ") else 'differs')";
            // The script stands in double quotes for the shell and so uses single quotes inside.
            // The keys are JSON with double quotes and therefore go in single quotes.
            EXPECT_EQ(Trimmed(Output("/usr/bin/python3 -c \"" + script + "\" '" + keys + "' '" + s.name + "' " +
                                  Quote(mFolder / "plain" / "host" / p.fileName) + " " + Quote(out / "host" / s.fileName))),
                      "same")
                << f.form << " " << s.name;
            EXPECT_EQ(s.encrypted, !s.raw) << f.form << " " << s.name;
        }
        // The plain bundle inside the offset form opens as it is.
        if (std::string_view(f.form) == "offset") {
            // The reader starts 32 bytes into the stored file and needs no key, which shows that
            // the offset form just moves the bundle.
            Packages::BundleReader reader(std::make_shared<Packages::FileSource>(out / "host" / stored.bundles[0].fileName, 32));
            const auto text = reader.Read("Text/hello");
            EXPECT_EQ(std::string(text.begin(), text.end()), "Hello, packages.\n");
        }
    }
}

// Both builds use the one key file from SetUp. Anything that varies between runs, such as a time
// or an unstable order, would show as a difference.
TEST_F(PackTool, TwoBuildsOfOneInputAreEqual) {
    ASSERT_EQ(Build(Description("in-place"), mFolder / "one"), 0);
    ASSERT_EQ(Build(Description("in-place"), mFolder / "two"), 0);
    // diff exits with 0 when both trees have the same files with the same bytes. Its output names
    // what differs and goes into the failure message.
    const auto diff = RunCommand("diff -r " + Quote(mFolder / "one") + " " + Quote(mFolder / "two"));
    EXPECT_EQ(diff.status, 0) << diff.output;
}

TEST_F(PackTool, BadDescriptionsAreRefusedWithTheirPlace) {
    // Each case changes one value, found by its JSON pointer, and expects part of the message. The
    // rect case is over by one pixel: x 6 plus width 7 is 13 in a texture 12 wide.
    const struct {
        const char* path;
        Json value;
        const char* expected;
    } cases[] = {
        {"/bundles/0/assets/0/file", "../hello.txt", "bundles[0].assets[0].file: invalid name \"../hello.txt\""},
        {"/bundles/0/assets/0/location", "Text/../x", "bundles[0].assets[0].location: invalid name"},
        {"/bundles/0/name", "a/b", "bundles[0].name: no '/' in a bundle name"},
        {"/bundles/0/assets/0/file", "missing.txt", "bundles[0].assets[0].file: no file \"missing.txt\""},
        {"/bundles/0/assets/0/kind", "video", "bundles[0].assets[0].kind: unknown kind"},
        {"/bundles/1/assets/1/sprites/1/rect", Json::array({6, 0, 7, 8}), "sprites[1].rect: rect lies outside the 12x8 texture"},
        {"/bundles/1/assets/1/texture", "Text/hello", "bundles[1].assets[1].texture: no texture asset \"Text/hello\""},
        {"/bundles/1/assets/1/sprites/1/name", "left", "sprites[1].name: sprite listed twice"},
        {"/bundles/0/assets/1/file", "hello.txt", "bundles[0].assets[1].file: not JSON"},
        {"/bundles/1/assets/2/file", "scene.json", "a template has exactly one root object"},
        {"/bundles/3/encrypted", true, "bundles[3].encrypted: a raw file"},
        {"/bundles/3/assets/0/kind", "bytes", "bundles[3].assets[0].kind: raw files go alone"},
        {"/bundles/2/name", "base", "bundles[2].name: bundle listed twice"},
        {"/version", "..", "version: invalid name"},
        {"/storedForm", "rot13", "storedForm: expected plain, xor, offset or in-place"},
    };
    for (const auto& c : cases) {
        // A fresh description per case, so one bad value cannot hide the next.
        Json d = Description("xor");
        // Indexing by pointer replaces a value or adds it if it is absent, as "encrypted" is for
        // the raw bundle.
        d[Json::json_pointer(c.path)] = c.value;
        std::string output;
        EXPECT_EQ(Build(d, mFolder / "bad", &output), 256) << c.path;  // exit status 1
        // The text ends in a dot because the place of the error follows directly, as in
        // "description.json.bundles[0].name".
        EXPECT_NE(output.find("corvel-pack: description.json."), std::string::npos) << c.path << ": " << output;
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.path << ": " << output;
    }
    // All cases share this output folder, so its absence shows that none of them wrote a thing
    // before being refused.
    EXPECT_FALSE(fs::exists(mFolder / "bad"));
}

TEST_F(PackTool, AMissingKeyIsRefusedAndHelpExplainsTheUse) {
    // Replaces the file that mKeys points to, so Build passes an empty key set without any change
    // to its arguments.
    mFolder.Write("keys.json", "{}");
    std::string output;
    EXPECT_NE(Build(Description("in-place"), mFolder / "out", &output), 0);
    EXPECT_NE(output.find("needs the key \"inPlace\""), std::string::npos) << output;
    // The offset form needs no key.
    EXPECT_EQ(Build(Description("offset"), mFolder / "out", &output), 0) << output;

    const auto help = RunCommand(std::string(CORVEL_PACK_TOOL) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: corvel-pack --source DIR --description FILE --out DIR"), std::string::npos);
    const auto wrong = RunCommand(std::string(CORVEL_PACK_TOOL) + " --frobnicate 2>&1");
    // Exit code 2 stands for a wrong command line, apart from the 1 that a bad description gives.
    EXPECT_EQ(wrong.status, 2 << 8);
    EXPECT_NE(wrong.output.find("unknown argument --frobnicate"), std::string::npos);
}

}  // namespace
