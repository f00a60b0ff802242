/*
 * Runs real TcpConnection objects over loopback sockets against a peer whose mode string selects
 * its behaviour, and compares what both ends saw. A Client pairs one connection with the results
 * its handler collects. Tests start the asynchronous connect, wait until a number of results of
 * one type has arrived and then read a snapshot, while the peer's reports describe the frames that
 * crossed the wire. A serializer has to be set before messages are delivered. The results must
 * outlive the connection's pending work, so teardown closes the connection and waits for other
 * owners to let go of it.
 */
#include "net/tcp/TcpConnection.h"

#include "support/net/ConnectionResults.h"
#include "support/net/LoopbackListeners.h"
#include "support/net/TcpFramingPeer.h"
#include "support/net/TestCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <thread>

namespace Framework::Net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Testing::ConnectionResults;
using ::Testing::TcpFramingPeer;

// Messages are raw bodies: what goes out is what the frames carry.
class RawSerializer final : public ISerializer {
public:
    // The body travels in the std::any as a Bytes, the same type that Client::Messages asks for.
    std::any Decode(StreamBuffer& buffer) override { return buffer.GetBytes(); }
    bool Encode(IO::BinaryWriter& writer, const std::any& message) override {
        // The cast throws std::bad_any_cast unless the sent value is exactly a Bytes, so callers
        // must not pass a string or a span.
        writer.Write(std::span<const std::uint8_t>(std::any_cast<const Bytes&>(message)));
        return true;
    }
};

// Fills the body with a repeating pattern that the salt shifts: Body(3, 1) gives 1, 32, 63. Bodies
// of equal size with different salts differ at every position, so a message mistaken for another
// one shows up.
Bytes Body(std::size_t size, std::uint8_t salt = 0) {
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 31 + salt);
    return body;
}

// One connection and what it reported; closes it and waits for its last
// completion before the results go.
class Client {
public:
    explicit Client(std::shared_ptr<ISerializer> serializer = std::make_shared<RawSerializer>())
        : connection(std::make_shared<TcpConnection>(7, results.Handler())) {
        // Set here, before any connect, so messages can be decoded as soon as they arrive. The
        // test of a late serializer therefore builds its connection by hand.
        connection->SetSerializer(std::move(serializer));
    }
    ~Client() {
        connection->Close();
        // A use count above one means something besides this client still holds the connection and
        // may yet report into results. The wait is bounded at 2000 steps of 5 ms, about ten
        // seconds, so a stuck operation cannot hang the run.
        for (int i = 0; i < 2000 && connection.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The text of the Connect result.
    std::string Connect(const std::string& host, int port) {
        // Session 70000 does not fit in 16 bits, so the check below would notice a session
        // narrowed to that width on its way back.
        connection->ConnectAsync(std::make_shared<TcpConnectOption>(host, port), 70000, std::stop_source());
        // A timeout comes back as ordinary text, so the caller's comparison fails with a readable
        // value instead of front() being called on an empty snapshot.
        if (!results.WaitForCount(SocketMessageType::Connect, 1)) return "no result";
        const auto connect = results.Snapshot(SocketMessageType::Connect).front();
        EXPECT_EQ(connect.Session(), 70000);
        EXPECT_EQ(connect.ConnectionId(), 7);
        return connect.Text();
    }
    std::string CloseText() {
        if (!results.WaitForCount(SocketMessageType::Close, 1)) return "no result";
        return results.Snapshot(SocketMessageType::Close).front().Text();
    }
    // Returns everything received since the connection was made, not just the newest messages, so
    // count is a running total. The wait uses EXPECT because a fatal gtest assertion cannot be
    // used in a function that returns a value.
    std::vector<Bytes> Messages(std::size_t count) {
        EXPECT_TRUE(results.WaitForCount(SocketMessageType::Message, count)) << "waiting for " << count;
        std::vector<Bytes> messages;
        for (const auto& r : results.Snapshot(SocketMessageType::Message)) messages.push_back(r.GetResult<Bytes>());
        return messages;
    }

    // Declared before connection because the constructor passes results.Handler() to it. Reverse
    // destruction then drops the client's reference to the connection before the results go.
    ConnectionResults results;
    std::shared_ptr<TcpConnection> connection;
};

// Gives the frame lengths a body must be split into, in the peer's report format. A full 65535
// frame says that more follows, so an exact multiple ends in an empty frame: 65535 gives "65535,0"
// and 200000 gives "65535,65535,65535,3395".
std::string FramesOf(std::size_t body) {
    std::string frames;
    for (; body >= 65535; body -= 65535) frames += "65535,";
    return frames + std::to_string(body);
}

TEST(TcpConnectionIntegration, BodiesOfEverySizeComeBackEqualAndChunkedOnTheWire) {
    TcpFramingPeer peer("echo");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    EXPECT_TRUE(client.connection->Connected());
    // The sizes sit around the 65535 boundary: one byte below it fits a single frame, while the
    // boundary itself already needs a second, empty one.
    const std::vector<std::size_t> sizes{0, 1, 65534, 65535, 65536, 200000};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Bytes body = Body(sizes[i], static_cast<std::uint8_t>(i));
        client.connection->Send(body);
        EXPECT_EQ(peer.NextReport(), "message " + std::to_string(sizes[i]) + " frames " + FramesOf(sizes[i]));
        // Messages accumulate over the loop, so round i expects i + 1 of them and the newest is at
        // the back.
        const auto messages = client.Messages(i + 1);
        ASSERT_EQ(messages.size(), i + 1);
        EXPECT_EQ(messages.back(), body) << sizes[i];
    }
}

TEST(TcpConnectionIntegration, FramesSplitAnywhereArriveAsWholeMessages) {
    // Cuts inside the first header, inside a body and inside the chunked
    // message's second header.
    TcpFramingPeer peer("send", {"1,7,65542", "alpha", "#70000", "omega"});
    // Declared ahead of the client so that it is destroyed after the client has closed its
    // connection and waited.
    Testing::TestCodec codec;
    Client client(std::make_shared<Testing::TestSerializer>(codec));
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    ASSERT_TRUE(client.results.WaitForCount(SocketMessageType::Message, 3));
    std::vector<std::string> texts;
    for (const auto& r : client.results.Snapshot(SocketMessageType::Message)) {
        // The downcast is unchecked and relies on the test serializer producing TestPackage
        // objects.
        texts.push_back(static_cast<Testing::TestPackage*>(r.GetResult<IPackage*>())->Text());
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "alpha");
    EXPECT_EQ(texts[1].size(), 70000u);
    EXPECT_EQ(texts[2], "omega");
}

TEST(TcpConnectionIntegration, ResultsNameTheSocketError) {
    {
        Client refused;
        EXPECT_EQ(refused.Connect("127.0.0.1", ::Testing::ClosedLoopbackPort()), "ConnectionRefused");
        EXPECT_FALSE(refused.connection->Connected());
    }
    struct Case {
        const char* mode;
        const char* close;
    };
    // The two ways a peer can end the connection must be told apart by their text. The string
    // after the mode is the expected Close result.
    for (const Case c : {Case{"close", "Shutdown"}, Case{"reset", "ConnectionReset"}}) {
        TcpFramingPeer peer(c.mode);
        Client client;
        ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success") << c.mode;
        // Just the reset case sends a byte first; in the close case the peer ends the connection
        // without having been sent anything.
        if (std::string_view(c.mode) == "reset") client.connection->Send(Bytes{1});
        EXPECT_EQ(client.CloseText(), c.close) << c.mode;
        EXPECT_FALSE(client.connection->Connected());
    }
    TcpFramingPeer echo("echo");
    Client ours;
    ASSERT_EQ(ours.Connect("127.0.0.1", echo.Port()), "Success");
    // Closing from our own side still produces a Close result, with a text that differs from both
    // peer endings above.
    ours.connection->Close();
    EXPECT_EQ(ours.CloseText(), "OperationAborted");
}

TEST(TcpConnectionIntegration, TheSocketIsIpv4Only) {
    TcpFramingPeer peer("echo");
    {
        Client v6;
        // Any text but "Success" passes, since the exact error for an IPv6 address is not what
        // matters here.
        EXPECT_NE(v6.Connect("::1", peer.Port()), "Success");
    }
    Client named;
    EXPECT_EQ(named.Connect("localhost", peer.Port()), "Success");
}

TEST(TcpConnectionIntegration, ADecoderFailureClosesWithItsText) {
    TcpFramingPeer peer("send", {"-", "throw", "after"});
    Testing::TestCodec codec;
    Client client(std::make_shared<Testing::TestSerializer>(codec));
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    EXPECT_EQ(client.CloseText(), "codec refused");
    // Proving that nothing arrives needs some time to pass. The 150 ms let the message scripted
    // after the failing one turn up if reading had gone on.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(client.results.Snapshot(SocketMessageType::Message).empty()) << "reading stops";
}

TEST(TcpConnectionIntegration, AMessagePastTheCapClosesWithMessageSize) {
    // The cap is static, shared by all connections. The client has to be built while it is 1000,
    // because the test relies on the connection keeping the value it saw at construction.
    TcpConnection::SetMaxMessageSize(1000);
    TcpFramingPeer peer("send", {"-", "small", "#5000"});
    Testing::TestCodec codec;
    Client client(std::make_shared<Testing::TestSerializer>(codec));
    // Put back before the first ASSERT, whose early return would otherwise leave the small cap in
    // force for later tests.
    TcpConnection::SetMaxMessageSize(TcpFrameReader::kDefaultMaxMessageSize);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    EXPECT_EQ(client.CloseText(), "MessageSize");
    // The message under the cap was delivered before the 5000 one ended the connection.
    EXPECT_EQ(client.results.Snapshot(SocketMessageType::Message).size(), 1u);
}

TEST(TcpConnectionIntegration, AMessageBeforeTheSerializerIsHeldUntilItIsSet) {
    TcpFramingPeer peer("send", {"-", "first", "second"});
    ConnectionResults results;
    auto connection = std::make_shared<TcpConnection>(3, results.Handler());
    connection->ConnectAsync(std::make_shared<TcpConnectOption>("127.0.0.1", peer.Port()), 1, std::stop_source());
    ASSERT_TRUE(results.WaitForCount(SocketMessageType::Connect, 1));
    // Gives the peer time to send both messages while no serializer is set, so the empty snapshot
    // means they are held rather than still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(results.Snapshot(SocketMessageType::Message).empty());
    Testing::TestCodec codec;
    connection->SetSerializer(std::make_shared<Testing::TestSerializer>(codec));
    ASSERT_TRUE(results.WaitForCount(SocketMessageType::Message, 2));
    const auto messages = results.Snapshot(SocketMessageType::Message);
    // Held messages must come out in the order they were sent.
    EXPECT_EQ(static_cast<Testing::TestPackage*>(messages[0].GetResult<IPackage*>())->Text(), "first");
    EXPECT_EQ(static_cast<Testing::TestPackage*>(messages[1].GetResult<IPackage*>())->Text(), "second");
    // The results and the codec are locals that the connection may still reach, so the test closes
    // and waits just as Client's destructor does.
    connection->Close();
    ASSERT_TRUE(results.WaitForCount(SocketMessageType::Close, 1));
    for (int i = 0; i < 2000 && connection.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(TcpConnectionIntegration, CancellingBeforeTheConnectEndsGivesItUp) {
    ::Testing::FullBacklogListener silent;
    const int port = silent.Port();
    Client late;
    std::stop_source source;
    // The test keeps its own copy of the stop source. Copies share one stop state, so request_stop
    // below reaches the pending connect.
    late.connection->ConnectAsync(std::make_shared<TcpConnectOption>("127.0.0.1", port), 9, source);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    source.request_stop();
    // The five-second limit requires the stop request to end the attempt promptly.
    ASSERT_TRUE(late.results.WaitForCount(SocketMessageType::Connect, 1, std::chrono::seconds(5)));
    EXPECT_EQ(late.results.Snapshot(SocketMessageType::Connect).front().Text(), "OperationAborted");
}

TEST(TcpConnectionIntegrationThreads, APartialSendReportsTheWholeFrameOnce) {
    TcpFramingPeer peer("slow");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    // 3,145,745 bytes, which is 48 full chunks of 65,535 and a last one of 65.
    const Bytes body = Body(3 * 1024 * 1024 + 17);
    client.connection->Send(body);
    const auto report = peer.NextReport(std::chrono::seconds(60));
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->starts_with("message " + std::to_string(body.size()) + " frames "));
    const auto messages = client.Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], body);
    // A message counts as one sent frame here however many length-prefixed chunks it needs, and
    // however many writes it takes.
    EXPECT_EQ(client.connection->FramesSent(), 1);
    EXPECT_GT(client.connection->WritesIssued(), 1) << "the socket took the frame in parts";
}

TEST(TcpConnectionIntegrationThreads, ConcurrentSendersNeverInterleaveFrames) {
    TcpFramingPeer peer("echo");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port()), "Success");
    constexpr int kThreads = 10;
    constexpr int kEach = 12;
    std::set<Bytes> sent;
    std::vector<std::vector<Bytes>> perThread(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            // Some bodies need chunks, so one message spans several frames.
            Bytes body = Body(static_cast<std::size_t>(100 + (t * kEach + i) * 997 % 90000), static_cast<std::uint8_t>(t));
            // The first two bytes hold the thread and the message number, which makes all 120
            // bodies distinct. The set comparison below then notices a lost, repeated or damaged
            // body.
            body[0] = static_cast<std::uint8_t>(t);
            body[1 % body.size()] = static_cast<std::uint8_t>(i);
            perThread[static_cast<std::size_t>(t)].push_back(body);
            sent.insert(body);
        }
    }
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it. The bodies are
        // shared by reference without a lock, as nothing modifies them once the threads start.
        senders.emplace_back([&, t] {
            for (const auto& body : perThread[static_cast<std::size_t>(t)]) client.connection->Send(body);
        });
    }
    for (auto& s : senders) s.join();
    const auto messages = client.Messages(kThreads * kEach);
    // Compared as sets because the order between threads is not fixed.
    EXPECT_EQ(std::set<Bytes>(messages.begin(), messages.end()), sent);
    EXPECT_EQ(client.connection->FramesSent(), kThreads * kEach) << client.connection->WritesIssued();
    for (int i = 0; i < kThreads * kEach; ++i) {
        const auto report = peer.NextReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(report->starts_with("message ")) << *report;
    }
}

}  // namespace
}  // namespace Framework::Net
