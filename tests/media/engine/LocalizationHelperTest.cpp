/*
 * Checks how binary dictionaries are decoded, how the default helper loads them through the asset
 * manager, and how the component installs that helper. A Python script writes the sample files
 * once, so the reader is compared with an encoder that shares no code with it. The reader tests
 * hand those bytes straight to RawLoadConfig, while the fixture tests wrap them as text assets
 * under names that carry a language. Helper tests also require each handle to be released, whether
 * the load succeeds, fails or raises.
 */
#include "media/engine/DefaultLocalizationHelper.h"
#include "media/engine/LocalizationComponent.h"

#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/io/EndOfStreamException.h"
#include "framework/module/FrameworkManager.h"
#include "media/MediaTypes.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "support/Command.h"
#include "support/FakeAssetHelper.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using Framework::Localization::Dictionary;
using Framework::Localization::ILocalizationManager;
using Framework::Localization::Language;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::FakePackageHelper;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Writes dictionary files the way the content tools do: each record a
// signed little-endian key length, the key, the value length, the value.
// A record given as bytes is written raw.
constexpr const char* kEncoder = R"PY(
import struct, sys
def record(key, value):
    k = key.encode('utf-8'); v = value.encode('utf-8')
    return struct.pack('<i', len(k)) + k + struct.pack('<i', len(v)) + v
out = {}
out['basic'] = record('hello', 'Hello') + record('greet', 'Hi {0}')
out['duplicates'] = record('a', 'first') + record('a', 'second') + record('', 'empty one') + record('', 'empty two')
out['unicode'] = record('title', 'Größe – 日本語 ✓') + record('ключ', '') + struct.pack('<i', 2) + b'\xff\xfe' + struct.pack('<i', 1) + b'\xc3'
out['cut_value'] = record('x', 'y') + struct.pack('<i', 1) + b'k' + struct.pack('<i', 100) + b'z' * 40
out['cut_key'] = struct.pack('<i', 10) + b'abc'
out['cut_length'] = record('x', 'y') + struct.pack('<i', 1) + b'k' + b'\x05\x00'
out['ends_after_key'] = record('x', 'y') + struct.pack('<i', 1) + b'k'
out['negative_key'] = struct.pack('<i', -1) + b'abcd'
out['negative_value'] = struct.pack('<i', 1) + b'k' + struct.pack('<i', -2147483648)
out['huge_key'] = struct.pack('<i', 2147483647) + b'short'
out['grow'] = record('s1', 'a' * 100) + record('s2', 'b' * 4000) + record('big', 'c' * 5000) + record('s3', 'd' * 10)
out['grow_again'] = out['grow'] + record('bigger', 'e' * 6000) + record('s4', 'f' * 5500)
out['empty'] = b''
for name, data in out.items():
    open(sys.argv[1] + '/' + name + '.bytes', 'wb').write(data)
)PY";

// Runs the encoder in the constructor and keeps the temporary folder as a member, so the files
// exist for as long as Bytes may read them. It needs python3 at the fixed path below and throws if
// the script fails.
class Fixtures {
public:
    Fixtures() {
        const std::string script = (folder / "encode.py").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the script.
        std::ofstream(script) << kEncoder;
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 " + script + " " + folder.Path().string());
        if (result.status != 0) throw std::runtime_error("dictionary encoder failed");
    }
    // A name without a file yields no bytes, just as the "empty" sample does.
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(folder / (name + ".bytes"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    ::Testing::TempFolder folder;
};

// The encoder runs on the first call and the result is shared by all tests. If the constructor
// throws, the static stays uninitialised and the next call tries again.
const Fixtures& Files() {
    static const Fixtures fixtures;
    return fixtures;
}

// The span only points into the vector, so the bytes are kept in a local for the whole call.
Dictionary Read(const std::string& name) {
    const auto bytes = Files().Bytes(name);
    Dictionary result;
    DefaultLocalizationHelper::RawLoadConfig(std::as_bytes(std::span(bytes)), result);
    return result;
}

TEST(LocalizationReaderTest, ReadsWhatTheEncoderWrote) {
    EXPECT_THAT(Read("basic"), UnorderedElementsAre(Pair("hello", "Hello"), Pair("greet", "Hi {0}")));
    // The first record with a key wins, and the empty key follows the same rule. Four records thus
    // leave two entries.
    EXPECT_THAT(Read("duplicates"), UnorderedElementsAre(Pair("a", "first"), Pair("", "empty one")));
    // In the last record each invalid byte becomes one replacement character: the key FF FE gives
    // two, and the value C3, a lead byte with nothing after it, gives one. An empty value is kept
    // as an entry.
    EXPECT_THAT(Read("unicode"), UnorderedElementsAre(Pair("title", "Größe – 日本語 ✓"), Pair("ключ", ""),
                                                      Pair("\uFFFD\uFFFD", "\uFFFD")));
    EXPECT_TRUE(Read("empty").empty());
}

// A length larger than the rest of the data is not an error. The value in cut_value claims 100
// bytes but has 40, so 40 are kept; the key in cut_key claims 10 but has "abc", which becomes a
// key with an empty value. The claim of 2147483647 in huge_key is handled the same way.
TEST(LocalizationReaderTest, RecordsCutShortKeepTheBytesPresent) {
    const Dictionary cutValue = Read("cut_value");
    EXPECT_EQ(cutValue.at("k"), std::string(40, 'z'));
    EXPECT_THAT(Read("cut_key"), UnorderedElementsAre(Pair("abc", "")));
    EXPECT_THAT(Read("huge_key"), UnorderedElementsAre(Pair("short", "")));
}

TEST(LocalizationReaderTest, CorruptDataRaises) {
    // Here the key is complete but its value's length is not: two of four bytes in cut_length,
    // none in ends_after_key. That raises, unlike a key which is itself cut short. Negative
    // lengths are a format error, down to the smallest 32-bit number.
    EXPECT_THROW(Read("cut_length"), Framework::IO::EndOfStreamException);
    EXPECT_THROW(Read("ends_after_key"), Framework::IO::EndOfStreamException);
    EXPECT_THROW(Read("negative_key"), Framework::FormatException);
    EXPECT_THROW(Read("negative_value"), Framework::FormatException);
}

TEST(LocalizationReaderTest, ValueBufferOnlyGrowsToTheNeededSize) {
    const struct {
        const char* file;
        std::size_t length;
        int allocations;
    } cases[] = {{"basic", 0, 1}, {"grow", 5000, 2}, {"grow_again", 6000, 3}};  // 0: the data's size
    for (const auto& c : cases) {
        const auto bytes = Files().Bytes(c.file);
        DefaultLocalizationHelper::TempReadBuffer buffer;
        Dictionary result;
        DefaultLocalizationHelper::RawLoadConfig(std::as_bytes(std::span(bytes)), result, buffer);
        // Data below the starting size never gets the whole starting buffer.
        EXPECT_EQ(buffer.buffer.Length(), c.length == 0 ? bytes.size() : c.length) << c.file;
        EXPECT_EQ(buffer.buffer.Allocations(), c.allocations) << c.file;
        buffer.Dispose();
        EXPECT_EQ(buffer.buffer.Length(), 0u);
    }
}

// The helper over the real asset manager, with text assets made from the
// encoder's files.
class LocalizationHelperTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto* assetManager = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        // The language goes in front of the extension, so a request for "basic.bytes" in English
        // finds "basic_English.bytes". The corrupt cut_length file is included for the failing
        // loads.
        for (const char* name : {"basic", "cut_length", "duplicates"}) {
            assets->Add("ui", std::string(name) + "_English.bytes",
                        Framework::SharedObject::Make(std::make_shared<Engine::TextAsset>(name, Files().Bytes(name))));
        }
        // Without an extension the language is simply appended. The content is the basic file
        // again, which is why the German lookup still answers "Hello".
        assets->Add("ui", "Lang/Texts_German",
                    Framework::SharedObject::Make(std::make_shared<Engine::TextAsset>("t", Files().Bytes("basic"))));
        assetManager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
    }
    void TearDown() override {
        FrameworkManager::Shutdown();
        EXPECT_EQ(assets->LiveHandles(), 0);
        // Undoes the device language set through Configure, which is static and would otherwise
        // carry over into later tests.
        Engine::Application::Reset();
        EngineFixture::TearDown();
    }

    // For the tests that go through the manager. Those that call a DefaultLocalizationHelper
    // directly do without it.
    ILocalizationManager& Start() {
        Engine::SceneObject::Create("localization").AddComponent<LocalizationComponent>().OnInit();
        FrameworkManager::InitDone();
        return *FrameworkManager::GetManager<ILocalizationManager>();
    }

    std::shared_ptr<FakeAssetHelper> assets = std::make_shared<FakeAssetHelper>();
    std::shared_ptr<FakePackageHelper> packages = std::make_shared<FakePackageHelper>();
};

TEST_F(LocalizationHelperTest, DeviceLanguageReportsTraditionalChineseAsChinese) {
    const struct {
        Engine::SystemLanguage device;
        Language expected;
    } cases[] = {{Engine::SystemLanguage::ChineseTraditional, Language::Chinese},
                 {Engine::SystemLanguage::ChineseSimplified, Language::ChineseSimplified},
                 {Engine::SystemLanguage::Unknown, Language::Unknown},
                 {Engine::SystemLanguage::Hindi, Language::Hindi}};
    DefaultLocalizationHelper helper;
    for (const auto& c : cases) {
        auto info = Engine::ApplicationInfo::FromEnvironment();
        info.systemLanguage = c.device;
        // One helper serves all the cases, so it has to read the device language on each call and
        // not remember the first answer.
        Engine::Application::Configure(info);
        EXPECT_EQ(helper.SystemLang(), c.expected);
    }
}

TEST_F(LocalizationHelperTest, ComponentInstallsTheDefaultHelper) {
    ILocalizationManager& manager = Start();
    manager.LoadBasicConfig("ui", "basic.bytes");
    EXPECT_EQ(manager.GetString("greet", "Ann"), "Hi Ann");
    // The language is chosen before the load, so the request is for "Lang/Texts_German". The
    // string is then looked up under the plain name, without the language.
    manager.SetCurrentLanguage(Language::German);
    manager.LoadConfig("ui", "Lang/Texts");
    EXPECT_EQ(manager.GetStringByConfig("ui", "Lang/Texts", "hello"), "Hello");
}

TEST_F(LocalizationHelperTest, ComponentRejectsOtherTypes) {
    auto& component = Engine::SceneObject::Create("localization").AddComponent<LocalizationComponent>();
    // The component's own type is registered but is no localisation helper. Unlike a load failure,
    // this stops OnInit with an exception.
    component.mLocalizationHelperTypeName = "EngineFramework.LocalizationComponent";
    EXPECT_EQ(Framework::Testing::MessageOf([&] { component.OnInit(); }), "Create LocalizationHelper failed.");
}

TEST_F(LocalizationHelperTest, AsyncReadsCompleteOnceOnEveryPath) {
    DefaultLocalizationHelper helper;
    std::vector<std::string> results;
    // Notes the number of entries, or "null" when no dictionary came, so that a missing or
    // repeated callback shows up in the length of the list.
    auto record = [&](std::unique_ptr<Dictionary> dictionary) {
        results.push_back(dictionary ? std::to_string(dictionary->size()) : "null");
    };
    helper.LoadConfigAsync("ui", "duplicates_English.bytes", record);
    EXPECT_EQ(results, std::vector<std::string>{"2"});  // already in: before the call returns

    assets->SetCompletion(FakeCompletion::OnDemand);
    // Four loads are pending at once: a good one, a corrupt one, a missing one and one without a
    // callback. The corrupt data must arrive as null and not raise out of Complete, and the last
    // load must still release its handle.
    helper.LoadConfigAsync("ui", "basic_English.bytes", record);
    helper.LoadConfigAsync("ui", "cut_length_English.bytes", record);
    helper.LoadConfigAsync("ui", "missing.bytes", record);
    helper.LoadConfigAsync("ui", "basic_English.bytes", nullptr);
    assets->Complete();
    // Sorted because the test does not depend on the order of completion. The two entries "2" are
    // the earlier duplicates load and the basic one.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"2", "2", "null", "null"}));
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_F(LocalizationHelperTest, SyncReadsReleaseTheHandle) {
    DefaultLocalizationHelper helper;
    EXPECT_EQ(helper.LoadConfig("ui", "missing.bytes"), nullptr);
    // A synchronous load passes the reader's exception on to the caller, while a missing asset
    // gives null. The handle count is checked before Shutdown, so the helper itself must have
    // released on the raising path as well.
    EXPECT_THROW(helper.LoadConfig("ui", "cut_length_English.bytes"), Framework::IO::EndOfStreamException);
    EXPECT_EQ(helper.LoadConfig("ui", "basic_English.bytes")->at("hello"), "Hello");
    EXPECT_EQ(assets->LiveHandles(), 0);
}

}  // namespace
}  // namespace EngineFramework
