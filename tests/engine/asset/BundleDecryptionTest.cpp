// The decryption services over bundles corvel-pack stored in each form,
// checked against /usr/bin/python3's XOR of the plain bundles, and read
// through the package library.
#include "platform/packages/PackageFixture.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/asset/BundleDecryption.h"
#include "engine/asset/BundleStream.h"
#include "engine/asset/InPlaceStreamDecryptionHelper.h"
#include "engine/io/ApkFixture.h"
#include "framework/base/Type.h"
#include "framework/base/Utf.h"
#include "framework/utility/Assembly.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/Bundle.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/StoredForm.h"
#include "platform/packages/runtime/StreamSource.h"

#include "support/Throws.h"

#include <fstream>
#include <random>

namespace {

using EngineFramework::InPlaceStreamDecryption;
using EngineFramework::InPlaceStreamDecryptionHelper;
using Framework::IO::SeekOrigin;

// Reads until Read returns zero or less, asking for at most `piece` bytes each time. The piece
// size decides where the reads are split, so a caller can pick one that does not line up with the
// 12-byte key.
std::vector<std::uint8_t> ReadStream(Framework::IO::Stream& stream, std::int32_t piece = 4096) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(piece));
    // Only the first n bytes are taken, because after a short read the rest of the buffer still
    // holds bytes of the piece before.
    for (std::int32_t n; (n = stream.Read(buffer, 0, piece)) > 0;) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) { return Packages::ReadFileBytes(file); }

// The stored form as python computes it from the plain file and the key file.
std::vector<std::uint8_t> PythonStored(const std::filesystem::path& plain, const std::filesystem::path& keys,
                                       std::string_view form, std::string_view bundleName,
                                       const std::filesystem::path& out) {
    // Only "xor" and "in-place" assign `res`, so a caller must not ask for "offset". L is the
    // name's length in UTF-16 units, which is the encoded byte count halved. For "base" L is 4, so
    // byte 0 takes key[4] and byte 8 takes key[12 % 12], which is key[0].
    const std::string script =
        "import json, sys\n"
        "plain, keys, form, name, out = sys.argv[1:6]\n"
        "data = open(plain, 'rb').read()\n"
        "k = json.load(open(keys))\n"
        "if form == 'xor':\n"
        "    x = bytes.fromhex(k['xor'])[0]\n"
        "    res = bytes(b ^ x for b in data)\n"
        "elif form == 'in-place':\n"
        "    key = bytes.fromhex(k['inPlace'])\n"
        "    L = len(name.encode('utf-16-le')) // 2\n"
        "    res = bytes(b ^ key[(p + L) % 12] for p, b in enumerate(data))\n"
        "open(out, 'wb').write(res)\n";
    const auto scriptFile = out.parent_path() / "stored_form.py";
    {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before python opens it.
        std::ofstream(scriptFile) << script;
    }
    // The arguments must keep the order in which the script unpacks sys.argv. Standard error is
    // merged into the output so that a python traceback shows in the message of the check below.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 " + Testing::ShellQuote(scriptFile) + " " +
                                                       Testing::ShellQuote(plain) + " " + Testing::ShellQuote(keys) +
                                                       " '" + std::string(form) + "' " +
                                                       Testing::ShellQuote(std::string(bundleName)) + " " +
                                                       Testing::ShellQuote(out) + " 2>&1");
    // EXPECT rather than ASSERT, since ASSERT macros need a function that returns void.
    EXPECT_EQ(result.status, 0) << result.output;
    return Bytes(out);
}

class BundleDecryptionTest : public Testing::PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        // Service() finds the decryption types by name, so they are registered before a test body
        // runs.
        EngineFramework::RegisterEngineFrameworkTypes();
    }

    // Builds the package in `form` beside a plain build of it, and installs
    // the form's keys from the build's key file.
    void BuildBoth(std::string_view form) {
        // The plain build is moved out of the output folder and its manifest copied before the
        // second build writes to the same place. An old "plain" folder goes first, because
        // renaming a directory onto a non-empty one fails, and one test calls this once for each
        // form.
        Build("plain");
        std::filesystem::remove_all(mFolder / "plain");
        std::filesystem::rename(mFolder / "out" / "builtin" / "Fixture", mFolder / "plain");
        mPlainManifest = mManifest;
        std::filesystem::remove_all(mFolder / "out");
        Build(form);
        EngineFramework::ConfigureBundleKeys(Packages::ReadKeyFile(mFolder / "keys.json"));
    }

    // Looks the name up in the manifest copied between the two builds, so the file name belongs to
    // the plain build. An unknown name throws instead of giving a path that does not exist.
    std::filesystem::path PlainFile(std::string_view bundle) const {
        for (const auto& b : mPlainManifest.bundles) {
            if (b.name == bundle) return mFolder / "plain" / b.fileName;
        }
        throw std::logic_error("no bundle");
    }

    std::shared_ptr<Packages::IDecryptionServices> Service(const std::string& typeName) {
        // A type that is not found is reported here and comes back as null, so callers assert on
        // the result before using it. The shared_ptr owns the created service.
        const Framework::Type* type = Framework::Utility::Assembly::GetType(typeName);
        EXPECT_NE(type, nullptr) << typeName;
        if (!type) return nullptr;
        return std::shared_ptr<Packages::IDecryptionServices>(Framework::CreateInstanceAs<Packages::IDecryptionServices>(*type));
    }

    // A plain file of our own and its in-place form for a bundle name, made by python.
    std::filesystem::path InPlaceFile(std::string_view bundleName, std::size_t size = 5000) {
        std::string plain(size, '\0');
        // The values run 0, 37, 74 and so on to 222, then 6, since 259 % 253 is 6. The pattern
        // repeats after 253 bytes, which shares no factor with the 12-byte key, so data read from
        // a shifted position does not match by chance.
        for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 37 % 253);
        // Each call overwrites mPlain, so it describes only the file made last.
        mPlain.assign(plain.begin(), plain.end());
        const auto plainFile = mFolder.Write("own/plain.bin", plain);
        // The stored file is named after the name's UTF-16 length, so a second bundle name of
        // equal length in the same test replaces the first file.
        const auto stored = mFolder / "own" / ("stored-" + std::to_string(Framework::Utf16Length(bundleName)) + ".bin");
        PythonStored(plainFile, mFolder / "keys.json", "in-place", bundleName, stored);
        return stored;
    }

    Packages::Manifest mPlainManifest;
    std::vector<std::uint8_t> mPlain;
};

// Each form: the stored file is python's transform of the plain bundle, the
// service hands the library the plain bytes, and assets load through it.
TEST_F(BundleDecryptionTest, EachStoredFormLoadsThroughItsService) {
    struct Case { const char* form; const char* service; };
    for (const Case c : {Case{"xor", "EngineFramework.FileStreamDecryption"},
                         Case{"offset", "EngineFramework.FileOffsetDecryption"},
                         Case{"in-place", "EngineFramework.InPlaceStreamDecryption"}}) {
        SCOPED_TRACE(c.form);
        // Each round opens the package again with another service, so the library starts afresh
        // and keeps nothing from the form before.
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        BuildBoth(c.form);
        const auto service = Service(c.service);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->SupportStreamingAssetsLoadInPlace(), std::string_view(c.form) == "in-place");

        for (const char* bundle : {"base", "art"}) {
            const auto plain = Bytes(PlainFile(bundle));
            const auto stored = Bytes(BuiltinFile(bundle));
            const Packages::DecryptFileInfo info{bundle, BuiltinFile(bundle).string(), Bundle(bundle).crc32};
            const auto result = service->LoadAssetBundle(info);
            // This form returns no stream, only the number of bytes to skip before the plain
            // bundle begins. The `continue` also keeps it away from PythonStored, whose script has
            // no branch for it.
            if (std::string_view(c.form) == "offset") {
                EXPECT_EQ(result.ManagedStream, nullptr);
                EXPECT_EQ(result.FileOffset, 32u);
                // Asserted, because the comparison below would run past the end of a shorter
                // stored file.
                ASSERT_EQ(stored.size(), plain.size() + 32);
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), stored.begin() + 32));
                continue;
            }
            EXPECT_EQ(stored, PythonStored(PlainFile(bundle), mFolder / "keys.json", c.form, bundle, mFolder / "python.bin"));
            ASSERT_NE(result.ManagedStream, nullptr);
            EXPECT_FALSE(result.FileOffset);
            // 1000 % 12 is 4, so successive full pieces of the in-place form start at different
            // key bytes. A stream that began the key again on each read would fail here.
            EXPECT_EQ(ReadStream(*result.ManagedStream, 1000), plain);
            // The async call must hand over a stream of its own that starts at the beginning, as
            // the first one has been read to its end.
            const auto async = service->LoadAssetBundleAsync(info);
            ASSERT_NE(async.ManagedStream, nullptr);
            EXPECT_EQ(ReadStream(*async.ManagedStream), plain);
        }

        auto package = Init(Packages::OfflinePlayModeParameters{{false, service}});
        // The synchronous load must be done on return, while the async load of the atlas below
        // needs frames to finish.
        auto text = package->LoadAssetSync("Text/hello", Framework::TypeOf<Engine::TextAsset>());
        ASSERT_TRUE(text->IsDone());
        ASSERT_EQ(text->LastError(), "");
        auto atlas = package->LoadAssetAsync("UI/atlas", Framework::TypeOf<Engine::SpriteAtlas>());
        ASSERT_TRUE(Frames(atlas));
        EXPECT_EQ(atlas->LastError(), "");
    }
}

TEST_F(BundleDecryptionTest, BundleStreamLeavesTheBytesBeforeOffsetAlone) {
    BuildBoth("xor");
    const auto plain = Bytes(PlainFile("base"));
    EngineFramework::BundleStream stream(BuiltinFile("base"), Framework::IO::FileMode::Open);
    // The 0xEE bytes are guards around the target range: 100 before it, and whatever the read
    // leaves unfilled after it. Decrypting the whole buffer, or all 200 requested bytes after a
    // shorter read, would change them.
    std::vector<std::uint8_t> buffer(300, 0xEE);
    const std::int32_t n = stream.Read(buffer, 100, 200);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 100, [](std::uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::equal(buffer.begin() + 100, buffer.begin() + 100 + n, plain.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 100 + n, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(EngineFramework::FileStreamDecryption::GetManagedReadBufferSize(), 1024);
}

TEST_F(BundleDecryptionTest, InPlaceReadsDecryptByFilePosition) {
    BuildBoth("in-place");
    const auto stored = InPlaceFile("twelve_chars");
    const std::vector<std::uint8_t> plain = mPlain;

    // Two pieces give what one read gives.
    InPlaceStreamDecryption::InPlaceStream pieces(stored.string(), 12);
    // With L = 12, the read after these 10 bytes starts at key index (10 + 12) % 12 = 10, and the
    // one 777 bytes later at (787 + 12) % 12 = 7. The rest therefore comes out right only if the
    // position carries over between reads.
    std::vector<std::uint8_t> first(10);
    ASSERT_EQ(pieces.Read(first, 0, 10), 10);
    auto rest = ReadStream(pieces, 777);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, plain);
    EXPECT_FALSE(pieces.ReadsPackage());

    // After a seek to 1000 the key index is (1000 + L) mod 12.
    InPlaceStreamDecryption::InPlaceStream seeking(stored.string(), 12);
    // Here the index is 1012 % 12 = 4, so a stream that started at key[0] after a seek would give
    // wrong bytes.
    EXPECT_EQ(seeking.Seek(1000, SeekOrigin::Begin), 1000);
    std::vector<std::uint8_t> at(64);
    ASSERT_EQ(seeking.Read(at, 0, 64), 64);
    EXPECT_TRUE(std::equal(at.begin(), at.end(), plain.begin() + 1000));
    // XOR adds no bytes, so the stored length is also the plain length.
    EXPECT_EQ(seeking.Length(), static_cast<std::int64_t>(plain.size()));

    // A 24-character name has the phase of a 12-character one.
    InPlaceStreamDecryption::InPlaceStream longer(stored.string(), 24);
    EXPECT_EQ(ReadStream(longer), plain);
    // A wrong length raises no error. It shifts the key by one, so byte 0 is combined with key[1]
    // instead of key[0] and the content comes out wrong.
    InPlaceStreamDecryption::InPlaceStream wrong(stored.string(), 13);
    EXPECT_NE(ReadStream(wrong), plain);
}

TEST_F(BundleDecryptionTest, TheNameLengthIsCountedInUtf16Units) {
    BuildBoth("in-place");
    // Two bytes, four bytes (a surrogate pair) and three ASCII: 6 units, 9 bytes, 5 code points.
    const std::string name = "\xC3\xA9\xF0\x9D\x84\x9E" "abc";
    // Python stores byte 0 with key[6]. Counting bytes would pick key[9] and counting code points
    // key[5], so either mistake gives other key positions.
    const auto stored = InPlaceFile(name);
    EngineFramework::InPlaceStreamDecryption service;
    // The service gets only the name and must work out its length itself, unlike the streams
    // above, which are given a number.
    const auto result = service.LoadAssetBundle({name, stored.string(), 0});
    ASSERT_NE(result.ManagedStream, nullptr);
    EXPECT_EQ(ReadStream(*result.ManagedStream), mPlain);
}

TEST_F(BundleDecryptionTest, AMissingFileFailsWhenTheStreamIsMade) {
    BuildBoth("in-place");
    const std::string missing = (mFolder / "missing.bundle").string();
    EngineFramework::InPlaceStreamDecryption inPlace;
    // The exception leaves LoadAssetBundle itself, so a caller never holds a stream that fails
    // only at its first read.
    EXPECT_THROW(inPlace.LoadAssetBundle({"missing", missing, 0}), Framework::FileNotFoundException);
    EngineFramework::FileStreamDecryption xorForm;
    EXPECT_THROW(xorForm.LoadAssetBundle({"missing", missing, 0}), Framework::FileNotFoundException);
}

// The repeated pattern gives what the key byte of each index gives, at any
// start (negative ones included) and across many key periods.
TEST(InPlaceStreamDecryptionHelperTest, PostProcessReadXorsWithTheKeyOfEachIndex) {
    std::array<std::uint8_t, 12> key{};
    // The bytes run from 0x14 to 0xCF in steps of 0x11, all different and none zero. A wrong index
    // therefore shows, and so does a 0 returned for an index without a key byte.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x11 * (i + 1) + 3);
    InPlaceStreamDecryptionHelper::Configure(key);
    EXPECT_EQ(InPlaceStreamDecryptionHelper::GetKeyByIndex(0), key[0]);
    EXPECT_EQ(InPlaceStreamDecryptionHelper::GetKeyByIndex(25), key[1]);
    // The C++ remainder keeps the sign, so -1 % 12 is -1. Such an index gives 0, and XOR with 0
    // leaves the byte as it was.
    EXPECT_EQ(InPlaceStreamDecryptionHelper::GetKeyByIndex(-1), 0);
    EXPECT_EQ(InPlaceStreamDecryptionHelper::GetKeyByIndex(-12), key[0]);  // residue 0 keeps its byte
    // INT64_MAX % 12 is 7, so the largest index must reach key[7] without overflowing on the way.
    EXPECT_EQ(InPlaceStreamDecryptionHelper::GetKeyByIndex(INT64_MAX), key[INT64_MAX % 12]);

    // The fixed seed makes each run use the same bytes.
    std::mt19937 random(7);
    // A run from -7 with more than 7 bytes crosses from negative indices, most of which leave the
    // data alone, into the keyed range. The last start lies beyond 32 bits.
    for (const std::int64_t start : {std::int64_t{0}, std::int64_t{5}, std::int64_t{-7}, std::int64_t{-500},
                                     std::int64_t{1} << 40}) {
        // 192 is 16 whole key periods, with 191 and 193 one byte to either side. A count of 0 must
        // change nothing.
        for (const std::int64_t count : {0, 1, 11, 191, 192, 193, 1000}) {
            SCOPED_TRACE(std::to_string(start) + " " + std::to_string(count));
            // One extra byte at each end stays out of the processed range. The whole vectors are
            // compared, so a write outside the range is caught.
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) + 2);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            auto expected = bytes;
            for (std::int64_t i = 0; i < count; ++i) {
                expected[static_cast<std::size_t>(i) + 1] ^= InPlaceStreamDecryptionHelper::GetKeyByIndex(start + i);
            }
            InPlaceStreamDecryptionHelper::PostProcessRead(bytes.data() + 1, start, count);
            EXPECT_EQ(bytes, expected);
        }
    }
}

// A built-in in-place bundle read from inside the application package.
class InPlaceBundleInPackageTest : public Testing::ApkFixture {};

TEST_F(InPlaceBundleInPackageTest, ABuiltinBundleLoadsFromInsideTheArchive) {
    const std::array<std::uint8_t, 12> key = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xFF, 0x80};
    // Must spell the same twelve bytes as `key`: the bundle is stored with the key from keys.json
    // but decrypted with the one given to Configure.
    const std::string keyHex = "0908070605040302010" "0ff80";
    InPlaceStreamDecryptionHelper::Configure(key);
    // A bundle written by our own container, then stored in place by corvel-pack's rule.
    const std::vector<std::uint8_t> content = {'b', 'u', 'i', 'l', 't', '-', 'i', 'n'};
    mFolder.Write("keys.json", "{\"inPlace\": \"" + keyHex + "\"}");
    const std::string bundleName = "builtin";
    std::vector<std::uint8_t> plain;
    {
        Packages::BundleWriter writer;
        writer.Add("Text/inside", Packages::AssetKind::Text, content);
        plain = writer.Finish();
    }
    // "builtin" has 7 units, so byte 0 is stored with key[7], which is 2. The service must be
    // given this same name below, or the key would be out of step.
    const auto stored = Packages::EncodeStoredForm(Packages::StoredForm::InPlace, Packages::ReadKeyFile(mFolder / "keys.json"),
                                                   bundleName, plain);
    mFolder.Write("stage/assets/Fixture/builtin.bundle", std::string(stored.begin(), stored.end()));
    MakePackage({"assets/Fixture/builtin.bundle"}, {});

    EngineFramework::InPlaceStreamDecryption service;
    const auto result = service.LoadAssetBundle({bundleName, In("Fixture/builtin.bundle"), 0});
    // The raw pointer is only borrowed to ask about the source. `result` keeps the stream alive.
    auto* stream = dynamic_cast<InPlaceStreamDecryption::InPlaceStream*>(result.ManagedStream.get());
    ASSERT_NE(stream, nullptr);
    // True here because the path lies inside the package, while the streams over ordinary files
    // above report false.
    EXPECT_TRUE(stream->ReadsPackage());
    // Parsing the container and getting the content back shows that the decrypted stream serves a
    // real reader, not just one pass from start to end.
    Packages::BundleReader reader(std::make_shared<Packages::StreamSource>(result.ManagedStream, "builtin.bundle"));
    EXPECT_EQ(reader.Read("Text/inside"), content);
}

}  // namespace
