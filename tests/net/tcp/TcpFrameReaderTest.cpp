/*
 * Checks how TcpFrameReader rebuilds messages from a byte stream, and that the layout
 * TcpConnection produces for sending is one the reader accepts. A frame is a two-byte length, high
 * byte first, followed by that many bytes. A length of 65,535 means the message goes on in the
 * next frame, so a message ends at the first shorter frame, which may be empty. Read drives the
 * reader the way a socket would, copying into ReceiveSpace and then calling Commit, while other
 * tests hand whole frames to Feed. No socket is involved.
 */
#include "framework/io/MemoryStream.h"
#include "net/tcp/TcpConnection.h"
#include "net/tcp/TcpFrameReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace Framework::Net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The second term rises by one with each chunk of 65,535, so chunks start on different values:
// body[0] is 0, body[65535] is 250 and body[131070] is 244. Swapped or repeated chunks would
// therefore change the result.
Bytes Body(std::size_t size) {
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 7 + i / 65535);
    return body;
}

// Builds one frame from the part of body that starts at from, which must hold at least length
// bytes beyond that point. A length of 300 gives the header bytes 1 and 44, since 1 * 256 + 44 =
// 300.
Bytes Frame(std::uint16_t length, const Bytes& body, std::size_t from = 0) {
    Bytes frame{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    const std::size_t count = length == 0xFFFF ? 65535 : length;
    frame.insert(frame.end(), body.begin() + static_cast<std::ptrdiff_t>(from),
                 body.begin() + static_cast<std::ptrdiff_t>(from + count));
    return frame;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Feeds the stream in pieces cut at `cuts`; the bodies that came out.
struct Outcome {
    std::vector<Bytes> messages;
    TcpFrameReader::Status status = TcpFrameReader::Status::Ok;
    int commits = 0;
};
// The cuts are ascending offsets into the stream, not piece sizes. Cut at {1}, a four-byte stream
// arrives as one byte and then three.
Outcome Read(const Bytes& stream, const std::vector<std::size_t>& cuts, std::int32_t cap = TcpFrameReader::kDefaultMaxMessageSize) {
    TcpFrameReader reader(cap);
    Outcome outcome;
    // Keeps its own Bytes for each message, because the reader assembles the next message in the
    // same buffer.
    const auto collect = [&](StreamBuffer& body) { outcome.messages.push_back(body.GetBytes()); };
    std::size_t start = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (const std::size_t end : ends) {
        // One receive may take less than a piece: receive until it is in.
        std::size_t at = start;
        // Once Commit returns anything but Ok, this condition also skips the remaining pieces, so
        // a stopped reader is given no more data.
        while (at < end && outcome.status == TcpFrameReader::Status::Ok) {
            // The space is asked for again before each copy, since a Commit may change where the
            // next bytes belong and how many fit.
            const auto space = reader.ReceiveSpace();
            const std::size_t n = std::min(space.size(), end - at);
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), n, space.begin());
            at += n;
            ++outcome.commits;
            outcome.status = reader.Commit(static_cast<std::int32_t>(n), collect);
        }
        start = end;
    }
    return outcome;
}

TEST(TcpFrameReaderTest, ReassemblesMessagesFromFrames) {
    const Bytes big = Body(150000);
    const Bytes exact = Body(65535);
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<std::size_t> cuts;
        std::vector<Bytes> expected;
    };
    // A full chunk takes 65,537 bytes with its header, so the headers of the long stream start at
    // 0, 65,537 and 131,074. Cuts at 1, 65,538 and 131,075 each fall between the two length bytes.
    // An empty frame is a message of its own unless it follows a full chunk, where it just ends
    // that message.
    const std::vector<Case> cases{
        {"two frames in one read", Join({Frame(3, Bytes{1, 2, 3}), Frame(1, Bytes{9})}), {}, {{1, 2, 3}, {9}}},
        {"a header split after its first byte", Join({Frame(2, Bytes{5, 6})}), {1}, {{5, 6}}},
        {"a body split in three", Join({Frame(300, Body(300))}), {100, 200}, {Body(300)}},
        {"150,000 bytes as 65,535 + 65,535 + 18,930",
         Join({Frame(0xFFFF, big), Frame(0xFFFF, big, 65535), Frame(18930, big, 131070)}), {}, {big}},
        {"the same cut inside each header", Join({Frame(0xFFFF, big), Frame(0xFFFF, big, 65535), Frame(18930, big, 131070)}),
         {1, 65538, 131075}, {big}},
        {"an empty frame", Join({Frame(0, {}), Frame(1, Bytes{4})}), {}, {{}, {4}}},
        {"65,535 bytes then an empty frame", Join({Frame(0xFFFF, exact), Frame(0, {})}), {}, {exact}},
        {"byte by byte", Join({Frame(2, Bytes{7, 8}), Frame(0, {})}), {1, 2, 3, 4, 5}, {{7, 8}, {}}},
    };
    for (const auto& c : cases) {
        const auto outcome = Read(c.stream, c.cuts);
        EXPECT_EQ(outcome.status, TcpFrameReader::Status::Ok) << c.name;
        EXPECT_EQ(outcome.messages, c.expected) << c.name;
    }
}

TEST(TcpFrameReaderTest, SmallFramesInOneReceiveNeedNoFurtherReceive) {
    Bytes stream;
    for (int i = 0; i < 20; ++i) stream = Join({stream, Frame(10, Body(10))});
    const auto outcome = Read(stream, {});
    EXPECT_EQ(outcome.messages.size(), 20u);
    // The 20 frames take 240 bytes. A single commit shows that one call hands out every complete
    // message it was given, without waiting for more data.
    EXPECT_EQ(outcome.commits, 1);
}

TEST(TcpFrameReaderTest, AMessagePastTheCapStopsTheReader) {
    // Chunks of 65,535 against a cap of 100,000: the second chunk passes it.
    const Bytes big = Body(150000);
    // After two chunks the message would hold 131,070 bytes. The part already assembled is not
    // delivered.
    const auto outcome = Read(Join({Frame(0xFFFF, big), Frame(0xFFFF, big, 65535), Frame(18930, big, 131070)}), {}, 100000);
    EXPECT_EQ(outcome.status, TcpFrameReader::Status::MessageSize);
    EXPECT_TRUE(outcome.messages.empty());
    // The cap is inclusive and counts body bytes alone: the frame is 102 bytes long with its
    // header and still passes.
    const auto atCap = Read(Join({Frame(100, Body(100))}), {}, 100);
    EXPECT_EQ(atCap.messages.size(), 1u) << "a message of exactly the cap passes";
}

TEST(TcpFrameReaderTest, TheAssemblyBufferIsReusedForEveryMessage) {
    TcpFrameReader reader;
    const auto ignore = [](StreamBuffer&) {};
    reader.Feed(Join({Frame(1000, Body(1000))}), ignore);
    // Taken after a 1000-byte message, when the buffer has grown enough for the later ones. An
    // equal address afterwards means that no message caused a reallocation.
    const auto* data = reader.Assembly()->Data().data();
    reader.Feed(Join({Frame(1000, Body(1000)), Frame(10, Body(10))}), ignore);
    EXPECT_EQ(reader.Assembly()->Data().data(), data);
    // A finished message leaves nothing behind in the buffer, or the next one would start with old
    // bytes.
    EXPECT_EQ(reader.Assembly()->Count(), 0);
}

TEST(TcpFrameReaderTest, ADecoderThatThrowsLeavesTheNextMessageReadable) {
    TcpFrameReader reader;
    int calls = 0;
    const auto throwing = [&](StreamBuffer&) {
        ++calls;
        throw std::runtime_error("no");
    };
    // The exception passes through Feed to the caller. The reader must still have dropped the
    // failed message, or the next one would come out as 1, 2, 3, 4 instead of 4.
    EXPECT_THROW(reader.Feed(Frame(3, Bytes{1, 2, 3}), throwing), std::runtime_error);
    std::vector<Bytes> seen;
    reader.Feed(Frame(1, Bytes{4}), [&](StreamBuffer& body) { seen.push_back(body.GetBytes()); });
    EXPECT_EQ(seen, (std::vector<Bytes>{{4}}));
}

// What goes on the wire for a body of each size, and that the reader gets
// the body back from it.
TEST(TcpFrameReaderTest, LongBodiesGoOutAsChunksTheReaderAccepts) {
    struct Case {
        std::size_t body;
        std::vector<std::uint16_t> frames;
    };
    for (const Case& c : {Case{0, {0}}, Case{1, {1}}, Case{65534, {65534}}, Case{65535, {0xFFFF, 0}},
                          Case{65536, {0xFFFF, 1}}, Case{131070, {0xFFFF, 0xFFFF, 0}},
                          Case{200000, {0xFFFF, 0xFFFF, 0xFFFF, 3395}}}) {
        const Bytes body = Body(c.body);
        IO::MemoryStream stream;
        // The two zero bytes hold the place of the first header, which LayOutFrames expects in
        // front of the body.
        const std::uint8_t zeros[2] = {0, 0};
        stream.WriteBytes(zeros, 2);
        stream.WriteBytes(body.data(), body.size());
        const auto length = TcpConnection::LayOutFrames(stream);
        // Each frame adds two header bytes: 65,536 bytes go out in two frames as 65,540, and
        // 200,000 in four as 200,008.
        ASSERT_EQ(static_cast<std::size_t>(length), c.body + 2 * c.frames.size()) << c.body;
        const auto wire = stream.Bytes();
        std::vector<std::uint16_t> frames;
        // Walks the stream from header to header, skipping the body each length announces. A wrong
        // length would send the walk into body bytes and spoil the list of frames.
        for (std::size_t at = 0; at < wire.size();) {
            const auto n = static_cast<std::uint16_t>(wire[at] << 8 | wire[at + 1]);
            frames.push_back(n);
            at += 2 + (n == 0xFFFF ? 65535u : n);
        }
        EXPECT_EQ(frames, c.frames) << c.body;
        const auto outcome = Read(Bytes(wire.begin(), wire.end()), {});
        ASSERT_EQ(outcome.messages.size(), 1u) << c.body;
        EXPECT_EQ(outcome.messages[0], body) << c.body;
    }
}

}  // namespace
}  // namespace Framework::Net
