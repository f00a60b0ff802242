/*
 * Exercises the bundle format from both ends: a writer builds small archives in memory, and a
 * reader must return the same entries or refuse with a message naming the place. Most failure
 * tests take one three-entry sample, overwrite or cut its bytes, then open it and read the
 * entries, because some damage shows only when a payload is checked. The fixed offsets depend on
 * the sample's first entry and on the index layout, and must change with either. The last tests
 * drive the deflate and inflate helpers directly.
 */
#include "platform/packages/Bundle.h"
#include "platform/packages/Digest.h"

#include "support/TempFolder.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using Framework::FormatException;
using Framework::Testing::MessageOf;
using Packages::AssetKind;
using Packages::BundleReader;
using Packages::BundleWriter;
using Packages::MemorySource;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Text/hello must stay the first entry, since the kFirst offsets assume its 10-byte name. The
// entries cover a payload stored as is, one that shrinks under deflate, and an empty one.
std::vector<std::uint8_t> SampleBundle() {
    BundleWriter writer;
    writer.Add("Text/hello", AssetKind::Text, Bytes("hello"));
    writer.Add("Data/long", AssetKind::Data, Bytes(std::string(4000, 'x')));  // deflates
    writer.Add("Empty/one", AssetKind::Bytes, {});
    return writer.Finish();
}

std::shared_ptr<MemorySource> Source(const std::vector<std::uint8_t>& bytes) {
    return std::make_shared<MemorySource>(bytes, "sample.bundle");
}

// Offsets of the first entry's fields inside a bundle written by the writer.
constexpr std::size_t kFirstEntry = Packages::kBundleHeaderSize;
constexpr std::size_t kFirstName = kFirstEntry + 2;  // "Text/hello", 10 bytes
// Kind and compression take one byte each after the name, at kFirstName + 10 and + 11.
constexpr std::size_t kFirstOffset = kFirstName + 10 + 2;
constexpr std::size_t kFirstStored = kFirstOffset + 8;
// The four-byte CRC-32 follows this field, at kFirstSize + 8.
constexpr std::size_t kFirstSize = kFirstStored + 8;

// Writes value lowest byte first, with no bounds check. Name T explicitly: a bare 9 would deduce
// int and write four bytes, so poking the version at offset 4 would also overwrite the flags at 6.
template <typename T>
void Poke(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(Bundle, EntriesReadBackFromMemoryAndFromAFileAtAnOffset) {
    const auto bundle = SampleBundle();
    Testing::TempFolder folder;
    // The filler puts the bundle at a nonzero file position, so the file source passes only if it
    // applies its offset of 32.
    std::string withPrefix(32, '#');
    withPrefix.append(bundle.begin(), bundle.end());
    const auto file = folder.Write("prefixed.bundle", withPrefix);

    for (std::shared_ptr<const Packages::ByteSource> source :
         {std::shared_ptr<const Packages::ByteSource>(Source(bundle)),
          std::shared_ptr<const Packages::ByteSource>(std::make_shared<Packages::FileSource>(file, 32))}) {
        BundleReader reader(source);
        ASSERT_EQ(reader.Entries().size(), 3u);
        EXPECT_EQ(reader.Read("Text/hello"), Bytes("hello"));
        EXPECT_EQ(reader.Read("Data/long"), Bytes(std::string(4000, 'x')));
        EXPECT_TRUE(reader.Read("Empty/one").empty());
        EXPECT_EQ(reader.Find("Data/long")->compression, Packages::Compression::Deflate);
        EXPECT_EQ(reader.Find("Text/hello")->compression, Packages::Compression::Stored);
        EXPECT_EQ(reader.Find("Text/hello")->kind, AssetKind::Text);
        EXPECT_EQ(reader.Find("Missing/one"), nullptr);
        EXPECT_NE(MessageOf<FormatException>([&] { reader.Read("Missing/one"); }).find("no entry \"Missing/one\""),
                  std::string::npos);
    }
}

TEST(Bundle, TheSameEntriesWriteTheSameBytes) { EXPECT_EQ(SampleBundle(), SampleBundle()); }

TEST(Bundle, WriterRefusesBadAndRepeatedNames) {
    BundleWriter writer;
    writer.Add("a/b", AssetKind::Text, Bytes("x"));
    EXPECT_NE(MessageOf<FormatException>([&] { writer.Add("a/b", AssetKind::Text, Bytes("y")); }).find("added twice"),
              std::string::npos);
    EXPECT_NE(MessageOf<FormatException>([&] { writer.Add("a/../b", AssetKind::Text, Bytes("y")); }).find("invalid name"),
              std::string::npos);
}

// Every prefix of a bundle is refused when opened or when its entries are read.
TEST(Bundle, EveryTruncationIsRefused) {
    const auto bundle = SampleBundle();
    for (std::size_t length = 0; length < bundle.size(); ++length) {
        const std::vector<std::uint8_t> cut(bundle.begin(), bundle.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string message = MessageOf<FormatException>([&] {
            BundleReader reader(Source(cut));
            for (const auto& e : reader.Entries()) reader.Read(e);
        });
        EXPECT_NE(message.find("sample.bundle"), std::string::npos) << length << ": " << message;
    }
}

constexpr std::string_view kHello = "hello";

struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* expected;  // part of the message
};

TEST(Bundle, DamagedBundlesAreRefusedWithTheirPlace) {
    // Each edit must get past the earlier checks to reach its own message. A count of 5 fails
    // because the index holds 28 name bytes plus 3 * 32 fixed bytes, 124 in all, while five
    // entries need at least 160. The offset 2^64 - 3 plus the stored size 5 would wrap to 2, so a
    // plain sum could look in range. The row for the stored size raises both sizes, since a stored
    // entry must have them equal. The payload row takes the last "hello" because an earlier one
    // sits in the entry's name.
    const std::vector<Damage> damages = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "header: not a bundle"},
        {"version", [](auto& b) { Poke<std::uint16_t>(b, 4, 9); }, "header.version: 9 is not supported"},
        {"flags", [](auto& b) { Poke<std::uint16_t>(b, 6, 1); }, "header.flags"},
        {"count over the cap", [](auto& b) { Poke<std::uint32_t>(b, 8, 70000); }, "header.count: 70000 entries over the cap"},
        {"count beyond the index", [](auto& b) { Poke<std::uint32_t>(b, 8, 5); }, "header.indexSize: 124 does not fit 5 entries"},
        {"index past the end", [](auto& b) { Poke<std::uint32_t>(b, 12, 0xFFFFFF); }, "header.indexSize: the index runs past"},
        {"name with ..", [](auto& b) { std::memcpy(&b[kFirstName], "Text/../lo", 10); }, "entries[0].name: invalid name \"Text/../lo\""},
        {"kind", [](auto& b) { b[kFirstName + 10] = 200; }, "entries[0]: kind: unknown"},
        {"compression", [](auto& b) { b[kFirstName + 11] = 7; }, "entries[0]: compression: unknown"},
        {"offset into the index", [](auto& b) { Poke<std::uint64_t>(b, kFirstOffset, 3); }, "entries[0]: offset 3"},
        {"offset past the end", [](auto& b) { Poke<std::uint64_t>(b, kFirstOffset, ~0ull - 2); }, "lie outside the bundle"},
        {"stored size past the end", [](auto& b) { Poke<std::uint64_t>(b, kFirstStored, 1ull << 20); Poke<std::uint64_t>(b, kFirstSize, 1ull << 20); }, "lie outside the bundle"},
        {"size over the cap", [](auto& b) { Poke<std::uint64_t>(b, kFirstSize, 1ull << 40); }, "size over the cap"},
        {"stored size differs", [](auto& b) { Poke<std::uint64_t>(b, kFirstSize, 4); }, "stored size differs from size"},
        {"payload", [](auto& b) { *std::find_end(b.begin(), b.end(), kHello.begin(), kHello.end()) ^= 0x55; }, "Text/hello: CRC-32 mismatch"},
        {"crc", [](auto& b) { b[kFirstSize + 8] ^= 1; }, "Text/hello: CRC-32 mismatch"},
    };
    for (const auto& damage : damages) {
        auto bytes = SampleBundle();
        damage.apply(bytes);
        const std::string message = MessageOf<FormatException>([&] {
            BundleReader reader(Source(bytes));
            for (const auto& e : reader.Entries()) reader.Read(e);
        });
        EXPECT_NE(message.find(damage.expected), std::string::npos) << damage.what << ": " << message;
        EXPECT_EQ(message.rfind("sample.bundle", 0), 0u) << damage.what << ": " << message;
    }
}

TEST(Bundle, TwoEntriesOfOneNameAreRefused) {
    BundleWriter writer;
    writer.Add("a/one", AssetKind::Text, Bytes("1"));
    writer.Add("a/two", AssetKind::Text, Bytes("2"));
    auto bytes = writer.Finish();
    // The second name becomes the first.
    const std::size_t second = kFirstEntry + 2 + 5 + 30 + 2;
    // The 30 bytes after the first name are kind and compression (2), offset, stored size and size
    // (24) and the CRC (4). Both names have five characters, so the copy keeps the layout valid
    // and leaves only the duplicate to refuse.
    std::memcpy(&bytes[second], "a/one", 5);
    EXPECT_NE(MessageOf<FormatException>([&] { BundleReader reader(Source(bytes)); }).find("\"a/one\" listed twice"),
              std::string::npos);
}

TEST(Bundle, InflateRefusesOverlongShortAndCorruptStreams) {
    const auto data = Bytes(std::string(1000, 'z'));
    const auto deflated = Packages::Deflate(data);
    EXPECT_EQ(Packages::Inflate(deflated, 1000, "x"), data);
    // The claimed size must match the output exactly: for 1000 bytes, both 999 and 1001 are
    // refused.
    EXPECT_EQ(MessageOf<FormatException>([&] { Packages::Inflate(deflated, 999, "x"); }).rfind("x: ", 0), 0u);
    EXPECT_EQ(MessageOf<FormatException>([&] { Packages::Inflate(deflated, 1001, "x"); }).rfind("x: ", 0), 0u);
    auto withTail = deflated;
    withTail.push_back(0);
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::Inflate(withTail, 1000, "x"); }).find("trailing"), std::string::npos);
    const std::vector<std::uint8_t> junk(64, 0xFF);
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::Inflate(junk, 1000, "x"); }).find("corrupt"), std::string::npos);
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::Inflate(deflated, 1ull << 40, "x"); }).find("over the cap"),
              std::string::npos);
}

// The peak resident size since the last reset, in bytes.
std::uint64_t PeakResident() {
    // VmHWM is given in kB, hence the factor 1024; stoull skips the leading blanks and stops at
    // the unit. A missing line gives 0, which the caller's ASSERT_GT turns into a failure.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

TEST(Bundle, ASmallEntryClaimingAHugeSizeCostsLittleMemory) {
    const std::vector<std::uint8_t> data(1000, 'a');
    const auto deflated = Packages::Deflate(data);
    // 256 MiB is within the cap, so the claim is not refused up front and inflation really runs.
    // Filling a buffer of the claimed size would break the 32 MiB limit below.
    const std::uint64_t claimed = 256ull << 20;
    ASSERT_LE(claimed, Packages::kMaxEntrySize);
    // Writing 5 resets the peak to the current resident size, so earlier peaks cannot hide growth.
    // The temporary stream closes at the end of the statement, before the first reading.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = PeakResident();
    ASSERT_GT(before, 0u);
    EXPECT_NE(MessageOf<FormatException>([&] { Packages::Inflate(deflated, claimed, "x"); }).find("inflates to 1000 bytes"),
              std::string::npos);
    EXPECT_LT(PeakResident() - before, 32ull << 20);
}

}  // namespace
