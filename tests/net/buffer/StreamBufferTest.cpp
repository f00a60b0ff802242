/*
 * Checks the arithmetic and failure behaviour of StreamBuffer, a byte array with a read position
 * (Index) and a write position (WritePos). Writes advance WritePos, reads and Consume advance
 * Index, and the bytes between the two are the unread ones that Count, GetBytes, GetString and
 * AsSpan show without consuming them. The space before Index serves WriteFront. Several tests also
 * compare the address of the array, since an unchanged address tells compaction and reuse from
 * reallocation.
 */
#include "net/buffer/StreamBuffer.h"

#include "support/Throws.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace Framework::Net {
namespace {

using Testing::MessageOf;

std::vector<std::uint8_t> Unread(const StreamBuffer& buffer) { return buffer.GetBytes(); }

TEST(StreamBufferTest, ConstructionRoundsCapacityPlusReserveUpToAPowerOfTwo) {
    // 512 + 8 = 520 rounds up to 1024. Both positions start behind the reserve at 8, which leaves
    // 1024 - 8 = 1016 bytes to write, more than the 512 asked for.
    StreamBuffer buffer(512, 8);
    EXPECT_EQ(buffer.Data().size(), 1024u);
    EXPECT_EQ(buffer.Index(), 8);
    EXPECT_EQ(buffer.WritePos(), 8);
    EXPECT_EQ(buffer.WriteAbleSize(), 1016);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_TRUE(buffer.GetBytes().empty());
}

TEST(StreamBufferTest, NextPowOf2) {
    struct Case {
        std::int64_t x;
        std::int32_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 4}, Case{520, 1024}, Case{1024, 1024}, Case{1025, 2048},
                         Case{(1 << 30) - 1, 1 << 30}, Case{1 << 30, 1 << 30}}) {
        EXPECT_EQ(StreamBuffer::NextPowOf2(c.x), c.expected) << c.x;
    }
    // Anything above 1 << 30 would round to 1 << 31, which a std::int32_t cannot hold, so it
    // raises instead of wrapping. A negative size raises as well.
    for (const std::int64_t x : {std::int64_t{(1 << 30) + 1}, std::int64_t{0x7fffffff}, std::int64_t{-1}}) {
        EXPECT_EQ(MessageOf<IndexOutOfRangeException>([&] { StreamBuffer::NextPowOf2(x); }), "Buffer.NextPowOf2") << x;
    }
}

TEST(StreamBufferTest, IntegersAreLittleEndian) {
    StreamBuffer buffer(16, 8);
    buffer.Write(std::int16_t{0x1234});
    EXPECT_EQ(Unread(buffer), (std::vector<std::uint8_t>{0x34, 0x12}));
    buffer.Write(std::uint32_t{0xA1B2C3D4});
    buffer.Write(std::int64_t{-2});
    EXPECT_EQ(buffer.Count(), 14);
    EXPECT_EQ(buffer.ReadUInt16(), 0x1234);
    EXPECT_EQ(buffer.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(buffer.ReadInt64(), -2);
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(StreamBufferTest, ReadInt64TakesTheLowWordWithoutSignExtension) {
    // These bytes make 0x00000000FFFFFFFF. Joining the halves as signed words would spread the low
    // word's sign over the high one and give -1. The second array makes 0xFFFFFFFF00000000, where
    // the sign does count.
    std::array<std::uint8_t, 8> low{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::array<std::uint8_t, 8> high{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    StreamBuffer a(low, 0, 8);
    StreamBuffer b(high, 0, 8);
    EXPECT_EQ(a.ReadInt64(), 4'294'967'295);
    EXPECT_EQ(b.ReadInt64(), -4'294'967'296);
}

TEST(StreamBufferTest, WriteFrontFillsTheHeadReserve) {
    StreamBuffer buffer(16, 8);
    buffer.Write(std::uint16_t{1});
    // The two bytes go in front of the unread ones, so Index falls from 8 to 6, and they are read
    // before the 1 written earlier.
    buffer.WriteFront(std::uint16_t{0xABCD});
    EXPECT_EQ(buffer.Index(), 6);
    EXPECT_EQ(buffer.Data()[6], 0xCD);
    EXPECT_EQ(buffer.Data()[7], 0xAB);
    EXPECT_EQ(buffer.ReadUInt16(), 0xABCD);
}

TEST(StreamBufferTest, GrowthCompactsWhenConsumedSpaceSufficesAndReallocatesOtherwise) {
    // Common start for both paths: 14 of 16 bytes written and 10 consumed. That leaves 4 unread
    // bytes (values 10 to 13), 2 free at the tail and 10 reclaimable at the head.
    auto prepared = [] {
        auto buffer = std::make_unique<StreamBuffer>(16, 0);
        for (int i = 0; i < 14; ++i) buffer->Write(std::span<const std::uint8_t>(std::array<std::uint8_t, 1>{std::uint8_t(i)}));
        buffer->Consume(10);
        return buffer;
    };
    auto compacting = prepared();
    const std::uint8_t* before = compacting->Data().data();
    // 8 bytes do not fit in the 2 at the tail but do fit in 2 + 10 = 12, so the unread bytes slide
    // to the start of the same array.
    compacting->Prepare(8);
    EXPECT_EQ(compacting->Data().data(), before);
    EXPECT_EQ(compacting->Data().size(), 16u);
    EXPECT_EQ(compacting->Index(), 0);
    EXPECT_EQ(compacting->WritePos(), 4);
    EXPECT_EQ(Unread(*compacting), (std::vector<std::uint8_t>{10, 11, 12, 13}));

    auto growing = prepared();
    // 20 exceeds those 12. The 14 bytes up to WritePos plus 20 make 34, too many for 32, hence 64.
    // This path keeps the positions instead of compacting.
    growing->Prepare(20);
    EXPECT_EQ(growing->Data().size(), 64u);
    EXPECT_EQ(growing->Index(), 10);
    EXPECT_EQ(growing->WritePos(), 14);
    EXPECT_EQ(Unread(*growing), (std::vector<std::uint8_t>{10, 11, 12, 13}));
}

TEST(StreamBufferTest, ClearReturnsToTheHeadReserveAndKeepsTheArray) {
    StreamBuffer buffer(16, 4);
    buffer.Write(std::int32_t{7});
    const auto* data = buffer.Data().data();
    // The positions return to 4, not 0, so that WriteFront has its reserve again.
    buffer.Clear();
    EXPECT_EQ(buffer.Index(), 4);
    EXPECT_EQ(buffer.WritePos(), 4);
    EXPECT_EQ(buffer.Data().data(), data);
}

TEST(StreamBufferTest, TextIsUtf8WithoutPrefix) {
    StreamBuffer buffer(4, 0);
    // The accented letter takes two bytes, so five characters count as 6. That exceeds the
    // capacity of 4, so this write also has to grow the buffer.
    buffer.Write(std::string_view("h\xC3\xA9llo"));
    EXPECT_EQ(buffer.Count(), 6);
    EXPECT_EQ(buffer.GetString(), "h\xC3\xA9llo");
    EXPECT_EQ(buffer.Count(), 6);
}

TEST(StreamBufferTest, CommitAndConsumeMoveTheirPositions) {
    StreamBuffer buffer(8, 0);
    auto free = buffer.Data().subspan(static_cast<std::size_t>(buffer.WritePos()));
    free[0] = 'a';
    free[1] = 'b';
    buffer.Commit(2);
    EXPECT_EQ(buffer.GetString(), "ab");
    buffer.Consume(1);
    EXPECT_EQ(buffer.GetString(), "b");
    EXPECT_EQ(std::string(buffer.AsSpan().begin(), buffer.AsSpan().end()), "b");
}

// Every failure raises its message and leaves the buffer as it was.
TEST(StreamBufferTest, FailuresRaiseTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        int unread;  // bytes written before the call
        std::function<void(StreamBuffer&)> call;
        const char* message;
    };
    // Serves as both target and source. Index 2 with length 3, or index 3 with length 2, ends at 5
    // and so runs past these four bytes.
    std::array<std::uint8_t, 4> small{};
    const std::vector<Case> cases{
        {"front without reserve", 3, [](StreamBuffer& b) { b.WriteFront(std::int16_t{1}); }, "Buffer.CheckFrontSize"},
        {"int16 on one byte", 1, [](StreamBuffer& b) { b.ReadInt16(); }, "Buffer.ReadInt16"},
        {"uint16 on one byte", 1, [](StreamBuffer& b) { b.ReadUInt16(); }, "Buffer.ReadInt16"},
        {"int32 on three bytes", 3, [](StreamBuffer& b) { b.ReadInt32(); }, "Buffer.ReadInt32"},
        {"uint32 on three bytes", 3, [](StreamBuffer& b) { b.ReadUInt32(); }, "Buffer.ReadInt32"},
        {"int64 on seven bytes", 7, [](StreamBuffer& b) { b.ReadInt64(); }, "Buffer.ReadInt64"},
        {"uint64 on seven bytes", 7, [](StreamBuffer& b) { b.ReadUInt64(); }, "Buffer.ReadInt64"},
        {"read more than unread", 3, [&](StreamBuffer& b) { b.Read(small, 0, 4); }, "Buffer.Read"},
        {"read past the target", 3, [&](StreamBuffer& b) { b.Read(small, 2, 3); }, "Buffer.Read"},
        {"read negative index", 3, [&](StreamBuffer& b) { b.Read(small, -1, 1); }, "Buffer.Read"},
        {"read negative length", 3, [&](StreamBuffer& b) { b.Read(small, 0, -1); }, "Buffer.Read"},
        {"commit past capacity", 3, [](StreamBuffer& b) { b.Commit(b.WriteAbleSize() + 1); }, "Buffer.Commit"},
        {"commit negative", 3, [](StreamBuffer& b) { b.Commit(-1); }, "Buffer.Commit"},
        {"consume past count", 3, [](StreamBuffer& b) { b.Consume(4); }, "Buffer.Consume"},
        {"consume negative", 3, [](StreamBuffer& b) { b.Consume(-1); }, "Buffer.Consume"},
        {"write past the source", 3, [&](StreamBuffer& b) { b.Write(small, 3, 2); }, "Buffer.Write"},
        {"write negative index", 3, [&](StreamBuffer& b) { b.Write(small, -1, 2); }, "Buffer.Write"},
        {"grow past the largest capacity", 3, [](StreamBuffer& b) { b.Prepare(1 << 30); }, "Buffer.NextPowOf2"},
    };
    for (const auto& c : cases) {
        StreamBuffer buffer(8, 0);
        for (int i = 0; i < c.unread; ++i) buffer.Write(std::string_view("x"));
        // Taken before the call and compared after it, so a call has to check its arguments before
        // it moves, copies or reallocates anything.
        const auto data = buffer.Data().data();
        const auto index = buffer.Index();
        const auto writePos = buffer.WritePos();
        const auto bytes = buffer.GetBytes();
        EXPECT_EQ(MessageOf<IndexOutOfRangeException>([&] { c.call(buffer); }), c.message) << c.name;
        EXPECT_EQ(buffer.Data().data(), data) << c.name;
        EXPECT_EQ(buffer.Index(), index) << c.name;
        EXPECT_EQ(buffer.WritePos(), writePos) << c.name;
        EXPECT_EQ(buffer.GetBytes(), bytes) << c.name;
    }
}

TEST(StreamBufferTest, AViewReadsInPlaceAndCopiesOnFirstGrowth) {
    std::vector<std::uint8_t> bytes{9, 9, 1, 0, 0, 0, 9, 9};
    // The view covers bytes 2 to 5. The last argument is an end counted from the start of the
    // array, and writing would begin at 2 + 4 = 6, exactly there, so no room is left.
    StreamBuffer view(bytes, 2, 4, 6);
    EXPECT_EQ(view.Data().data(), bytes.data());
    EXPECT_EQ(view.WriteAbleSize(), 0);
    view.Write(std::int32_t{0x01020304});
    EXPECT_NE(view.Data().data(), bytes.data());
    EXPECT_EQ(view.ReadInt32(), 1);
    EXPECT_EQ(view.ReadInt32(), 0x01020304);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 9, 1, 0, 0, 0, 9, 9})) << "growth leaves the caller's bytes alone";
}

TEST(StreamBufferTest, AViewMayNotReachPastItsBytes) {
    std::vector<std::uint8_t> bytes(8);
    // In turn: 4 + 5 = 9 passes the 8 bytes, the end 9 does too, the end 3 lies before the 4 bytes
    // to read, and the offset is negative.
    for (auto make : std::vector<std::function<void()>>{
             [&] { StreamBuffer(bytes, 4, 5); },
             [&] { StreamBuffer(bytes, 0, 4, 9); },
             [&] { StreamBuffer(bytes, 0, 4, 3); },
             [&] { StreamBuffer(bytes, -1, 2); },
         }) {
        EXPECT_THROW(make(), ArgumentOutOfRangeException);
    }
}

TEST(StreamBufferTest, WritingItsOwnUnreadBytesSurvivesGrowth) {
    StreamBuffer buffer(4, 0);
    buffer.Write(std::string_view("abcd"));
    // The source lies in the buffer's own full array and the write forces growth, so the old bytes
    // must stay readable until they have been copied.
    buffer.Write(buffer.AsSpan());
    EXPECT_EQ(buffer.GetString(), "abcdabcd");
}

}  // namespace
}  // namespace Framework::Net
