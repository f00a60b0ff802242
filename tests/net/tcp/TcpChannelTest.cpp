#include "net/tcp/TcpChannel.h"
#include "net/tcp/TcpChannelReceiveStep.h"

#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/ws/WebSocketConnectOption.h"

#include "support/WaitUntil.h"
#include "support/net/ChannelEventLog.h"
#include "support/net/LoopbackListeners.h"
#include "support/net/TcpFramingPeer.h"
#include "support/net/TestCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace Framework::Net {
namespace {

using ::testing::ElementsAre;
using ::Testing::TcpFramingPeer;
using Testing::ChannelEventLog;
using Testing::TestCodec;
using Testing::TestMessage;
using Testing::TestPackage;

ConnectOptionList At(int port, const std::string& ip = "127.0.0.1") {
    return {std::make_shared<TcpConnectOption>(ip, port)};
}

// Repeats the alphabet, so a lost or shifted piece shows up in a comparison: Letters(3) is "abc",
// and the 27th character is 'a' again.
std::string Letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// Bodies the receive step hands out for a byte stream fed in pieces of
// `piece` bytes.
std::vector<std::string> BodiesOf(const std::vector<std::uint8_t>& stream, std::size_t piece) {
    TcpChannelReceiveStep step;
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        // The last piece is cut to what is left of the stream.
        step.Feed({stream.data() + at, std::min(piece, stream.size() - at)}, [&](IO::BinaryReader& reader) {
            // Asks for more than the largest body of 65535 bytes, so one read takes the body
            // whole; the reader must stop at the body's end and not run into the next frame.
            const auto bytes = reader.ReadBytes(70000);
            bodies.emplace_back(bytes.begin(), bytes.end());
        });
    }
    return bodies;
}

// The bodies as one byte stream, each behind its 2-byte length.
std::vector<std::uint8_t> Framed(const std::vector<std::string>& bodies) {
    std::string bytes;
    for (const auto& body : bodies) {
        // High byte first: "ab" becomes 00 02 61 62, and a body of 65535 bytes gets the prefix FF
        // FF. A longer body would not fit the two bytes.
        bytes.push_back(static_cast<char>(body.size() >> 8));
        bytes.push_back(static_cast<char>(body.size() & 0xFF));
        bytes += body;
    }
    return {bytes.begin(), bytes.end()};
}

TEST(TcpChannelReceiveStep, EveryFrameIsOneBodyHoweverTheBytesArrive) {
    const std::string largest(65535, 'x');
    const auto stream = Framed({"ab", "", largest, "c"});
    // Pieces of 1 byte split even the prefix, pieces of 3 end inside the first body, and the full
    // size brings all four frames in a single Feed. The empty body must still be handed out,
    // although no byte follows its prefix.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE(piece);
        EXPECT_THAT(BodiesOf(stream, piece), ElementsAre("ab", "", largest, "c"));
    }
}

TEST(TcpChannelReceiveStep, AFailingBodyLeavesTheStepAtTheNextPrefix) {
    TcpChannelReceiveStep step;
    const auto stream = Framed({"bad", "ok"});
    std::vector<std::string> bodies;
    const auto decode = [&](IO::BinaryReader& reader) {
        const auto bytes = reader.ReadBytes(16);
        // Recorded before the throw, so the final list also shows that the refused body was handed
        // out once and not again.
        bodies.emplace_back(bytes.begin(), bytes.end());
        if (bodies.back() == "bad") throw std::runtime_error("refused");
    };
    // Five bytes are exactly the first frame: 2 of prefix and 3 of "bad".
    EXPECT_THROW(step.Feed({stream.data(), 5}, decode), std::runtime_error);
    // The step must be back to waiting for a length although the callback threw; otherwise it
    // would take the prefix of "ok" for body bytes.
    EXPECT_TRUE(step.IsReceivePackageLength());
    step.Feed({stream.data() + 5, stream.size() - 5}, decode);
    EXPECT_THAT(bodies, ElementsAre("bad", "ok"));
}

// Counts the channel events that reach a handler off the main thread.
class ThreadCheck {
public:
    explicit ThreadCheck(Event::IEventManager* events) : mEvents(events) {
        for (const int id : Ids()) mEvents->Subscribe(id, MakeDelegate<&ThreadCheck::On>(this));
    }
    ~ThreadCheck() {
        // Unsubscribes with newly made delegates, so the event manager has to match them by method
        // and object.
        for (const int id : Ids()) mEvents->Unsubscribe(id, MakeDelegate<&ThreadCheck::On>(this));
    }
    void On(Object*, Event::IEventArgs&) {
        if (std::this_thread::get_id() != mMain) ++offMain;
    }
    int offMain = 0;

private:
    static std::vector<int> Ids() {
        return {NetChannelConnectedEventArgs::EventId(), NetChannelClosedEventArgs::EventId(),
                NetChannelReceivePushMsgEventArgs::EventId()};
    }
    Event::IEventManager* mEvents;
    // Taken when the object is built, so it must be built on the thread that runs the tests.
    std::thread::id mMain = std::this_thread::get_id();
};

// Takes every body whole as the text of a package of serial 0, so that an
// empty body is a package too.
class WholeBodyDecoder final : public IDecoderHandler {
public:
    IPackage* Decode(IO::BinaryReader& reader) override {
        std::string text;
        // Reads until a chunk comes back empty. A body of 65535 bytes takes 15 full chunks and one
        // of 4095; an empty body ends the loop at once and still makes a package.
        for (std::vector<std::uint8_t> chunk; !(chunk = reader.ReadBytes(4096)).empty();)
            text.append(chunk.begin(), chunk.end());
        return TestPackage::Make(0, std::move(text));
    }
};

// One direct channel against the loopback framing peer; a frame pumps the
// channel, then the event manager's queue.
class TcpChannelIntegrationThreads : public ::testing::Test {
protected:
    // The channel is made directly and no manager ticks it, so Frame has to. The listeners are
    // subscribed before the channel exists and so miss none of its events.
    void SetUp() override {
        RegisterFrameworkTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        log = std::make_unique<ChannelEventLog>(events);
        threads = std::make_unique<ThreadCheck>(events);
        channel = std::make_unique<TcpChannel>("game");
        channel->AddDecoderHandler(&codec);
        channel->AddEncoderHandler(&codec);
        channel->AddReceivePostProcessingHandler(&codec);
        channel->AddSendPreProcesHandler(&codec);
    }
    // The channel goes first, so that its last events are counted before the thread check is read.
    // Both listeners then leave while the event manager still exists, and Shutdown comes last.
    void TearDown() override {
        channel->Destroy();
        channel.reset();
        EXPECT_EQ(threads->offMain, 0);
        threads.reset();
        log.reset();
        FrameworkManager::Shutdown();
    }

    void Frame() {
        // The channel runs first, so events it queues in this call can be delivered by the
        // framework's update in the same frame.
        channel->Update(0, 0);
        FrameworkManager::Update(0, 0, ++frame);
    }
    bool Logged(std::size_t count) {
        return ::Testing::WaitUntil([&] { return log->lines.size() >= count; }, [&] { Frame(); },
                                    std::chrono::seconds(20));
    }
    void ConnectTo(const TcpFramingPeer& peer) {
        channel->Connect(At(peer.Port()));
        EXPECT_EQ(channel->State(), SocketState::Connecting);
        ASSERT_TRUE(Logged(1));
        ASSERT_EQ(log->lines[0], "connected game - 0");
    }
    // `first` must not exceed the number of lines; callers wait for enough of them beforehand.
    std::vector<std::string> LinesFrom(std::size_t first) const {
        return {log->lines.begin() + static_cast<std::ptrdiff_t>(first), log->lines.end()};
    }

    TestCodec codec;
    Event::IEventManager* events = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    std::unique_ptr<ThreadCheck> threads;
    std::unique_ptr<TcpChannel> channel;
    int frame = 0;
};

TEST_F(TcpChannelIntegrationThreads, PackagesQueuedBetweenTwoUpdatesLeaveInOneSend) {
    TcpFramingPeer peer("nochunk");
    ConnectTo(peer);
    EXPECT_EQ(channel->State(), SocketState::Connected);
    channel->Send(TestMessage{1, "one"});
    channel->Send(TestMessage{2, "two!"});
    channel->Send(TestMessage{3, "three"});
    // The three sends have been queued and nothing has been pumped since, so the single Update
    // below must account for the whole difference of one.
    const std::int64_t before = channel->SendsIssued();
    channel->Update(0, 0);
    // The peer reads each prefix and body in turn.
    EXPECT_EQ(peer.NextReport(), "message 7 frames 7");
    EXPECT_EQ(peer.NextReport(), "message 8 frames 8");
    EXPECT_EQ(peer.NextReport(), "message 9 frames 9");
    EXPECT_EQ(channel->SendsIssued(), before + 1);
    ASSERT_TRUE(Logged(4));
    EXPECT_THAT(LinesFrom(1), ElementsAre("push game 1 one", "push game 2 two!", "push game 3 three"));
}

TEST_F(TcpChannelIntegrationThreads, AFrameInThreePiecesIsOnePackage) {
    TcpFramingPeer peer("sendraw", {"100,200", "#296"});
    ConnectTo(peer);
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "push game 1 " + Letters(296));
    // One decode in all: the decoder was not called for a frame that was still incomplete.
    EXPECT_EQ(codec.decoded.load(), 1);
}

TEST_F(TcpChannelIntegrationThreads, AnAnswerCompletesItsHandleAndIsStillPublished) {
    TcpFramingPeer peer("nochunk");
    ConnectTo(peer);
    INetHandle* handle = channel->SendWithHandle(TestMessage{5, "ask"});
    ASSERT_NE(handle, nullptr);
    // The same serial again shares the waiting handle.
    EXPECT_EQ(channel->SendWithHandle(TestMessage{5, "ask"}), handle);
    // No frame has run since the send, so no answer can have been dispatched yet.
    EXPECT_FALSE(handle->IsDone());
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "push game 5 ask");
    ASSERT_TRUE(handle->IsDone());
    // The cast throws unless the response holds a std::string. Response and error are read before
    // Release gives the handle up.
    EXPECT_EQ(std::any_cast<std::string>(handle->Response()), "ask");
    EXPECT_EQ(handle->Error(), std::nullopt);
    handle->Release();
}

TEST_F(TcpChannelIntegrationThreads, APackageTheHookRejectsIsNeverPublished) {
    TcpFramingPeer peer("nochunk");
    codec.reject = [](const TestPackage& p) { return p.Text() == "drop"; };
    ConnectTo(peer);
    channel->Send(TestMessage{1, "drop"});
    channel->Send(TestMessage{2, "keep"});
    ASSERT_TRUE(Logged(2));
    // "drop" was sent first, but extra frames give a late line for it the chance to appear before
    // the exact match.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_THAT(LinesFrom(1), ElementsAre("push game 2 keep"));
    EXPECT_EQ(codec.rejected.size(), 1u);
}

TEST_F(TcpChannelIntegrationThreads, OptionsThatCannotConnectRaise) {
    struct Case {
        const char* name;
        ConnectOptionList options;
        const char* error;  // none: the address parse's own
    };
    const Case cases[] = {
        {"no option", {}, "TcpConnectOption is invalid."},
        {"a WebSocket option", {std::make_shared<WebSocketConnectOption>("ws://127.0.0.1:9/")},
         "TcpConnectOption is invalid."},
        {"a host name", At(9, "localhost"), nullptr},
        {"a malformed literal", At(9, "127.0.0.256"), nullptr},
    };
    // The same channel takes all the cases, so a refused Connect must leave it in a state where
    // the next one can start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            channel->Connect(c.options);
            ADD_FAILURE() << "no exception";
        } catch (const FrameworkException& e) {
            // For the address cases `error` is null, so a FrameworkException fails here too; they
            // must end in the clause below. "localhost" is refused like the malformed address, as
            // names are not looked up.
            EXPECT_STREQ(e.what(), c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(c.error, nullptr) << e.what();
        }
        EXPECT_EQ(channel->State(), SocketState::None);
    }
    // Nothing was saved to connect again to.
    TcpChannel fresh("fresh");
    EXPECT_THROW(fresh.ReConnect(), FrameworkException);
}

TEST_F(TcpChannelIntegrationThreads, ARefusedConnectIsReportedOnlyByTheEvent) {
    // A port with no listener, so the attempt is refused after Connect has returned without
    // throwing.
    const int closed = ::Testing::ClosedLoopbackPort();
    channel->Connect(At(closed));
    ASSERT_TRUE(Logged(1));
    EXPECT_EQ(log->lines[0], "connected game Connection refused 0");
    EXPECT_EQ(channel->State(), SocketState::None);
    // Sent while not connected: nothing queued, the package back in the pool.
    channel->Send(TestMessage{1, "lost"});
    EXPECT_EQ(channel->SendWithHandle(TestMessage{2, "lost"}), nullptr);
    // One for Send and one for SendWithHandle: both messages were processed even though neither
    // could leave.
    EXPECT_EQ(codec.processed.load(), 2);

    // An IPv6 literal makes an IPv6 socket; whether the host has ::1 or not,
    // the failure comes as the event.
    channel->Connect(At(closed, "::1"));
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines[1], ::testing::StartsWith("connected game "));
    // The "-" stands where an error text would be, so this line excludes success without fixing
    // the system's wording.
    EXPECT_THAT(log->lines[1], ::testing::Not(::testing::StartsWith("connected game - ")));
    EXPECT_EQ(channel->State(), SocketState::None);
}

TEST_F(TcpChannelIntegrationThreads, CloseDeliversWhatWasReceivedBeforeTheClosedEvent) {
    TcpFramingPeer peer("sendraw", {"-", "first", "second"});
    ConnectTo(peer);
    // Received and decoded on the I/O thread, not yet dispatched.
    ASSERT_TRUE(::Testing::WaitUntil([&] { return codec.decoded.load() >= 2; }, [] {}));
    EXPECT_EQ(log->lines.size(), 1u);
    channel->Close();
    // No frame has run since Close, so Close itself published both packages. The closed event
    // needs the next frame, which keeps it behind them.
    EXPECT_THAT(LinesFrom(1), ElementsAre("push game 1 first", "push game 2 second"));
    EXPECT_EQ(channel->State(), SocketState::None);
    Frame();
    EXPECT_THAT(LinesFrom(3), ElementsAre("closed game -"));
}

TEST_F(TcpChannelIntegrationThreads, ReConnectAfterACloseReportsAReConnection) {
    TcpFramingPeer peer("nochunk");
    ConnectTo(peer);
    channel->ReConnect();  // connected: nothing happens
    channel->Close();
    ASSERT_TRUE(Logged(2));
    channel->ReConnect();
    ASSERT_TRUE(Logged(3));
    // The last figure is 0 for a first connection and 1 for a reconnection. The exact list also
    // proves that the early ReConnect added no line.
    EXPECT_THAT(LinesFrom(1), ElementsAre("closed game -", "connected game - 1"));
    channel->Send(TestMessage{4, "again"});
    ASSERT_TRUE(Logged(4));
    EXPECT_EQ(log->lines[3], "push game 4 again");
}

TEST_F(TcpChannelIntegrationThreads, EmptyAndLargestBodiesArriveAsPackages) {
    WholeBodyDecoder whole;
    // Takes the place of the fixture's codec for decoding, so these bodies need no serial and may
    // be empty.
    channel->AddDecoderHandler(&whole);
    TcpFramingPeer peer("sendraw", {"-", "@0", "@65535", "@3"});
    ConnectTo(peer);
    ASSERT_TRUE(Logged(4));
    EXPECT_THAT(LinesFrom(1), ElementsAre("push game 0 ", "push game 0 " + Letters(65535), "push game 0 abc"));
}

TEST_F(TcpChannelIntegrationThreads, TheLargestBodyGoesOutAsOneFrame) {
    TcpFramingPeer peer("nochunk");
    ConnectTo(peer);
    // 65531 characters and 4 more bytes make 65535, the largest length two bytes can hold. The
    // next test sends one character more.
    channel->Send(TestMessage{1, Letters(65531)});
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(peer.NextReport(), "message 65535 frames 65535");
    EXPECT_EQ(log->lines[1], "push game 1 " + Letters(65531));
}

TEST_F(TcpChannelIntegrationThreads, FailuresCloseTheChannelWithTheirText) {
    struct Case {
        const char* name;
        const char* mode;
        std::vector<std::string> args;
        std::function<void(TcpChannel&)> act;
        std::string closed;
    };
    // The oversized text makes a body of 65532 + 4 = 65536 bytes, one too many. In the last two
    // cases the peer causes the failure, so `act` does nothing. Errors raised by Send must not
    // escape to the caller; they arrive as the closed event.
    const Case cases[] = {
        {"an oversized body", "nochunk", {}, [](TcpChannel& c) { c.Send(TestMessage{1, Letters(65532)}); },
         "closed game Package body exceeds 65535 bytes."},
        {"an encoder that throws", "nochunk", {}, [](TcpChannel& c) { c.Send(TestMessage{1, "throw"}); },
         "closed game codec refused"},
        {"a decoder that throws", "sendraw", {"-", "throw"}, [](TcpChannel&) {}, "closed game codec refused"},
        {"the peer's close", "close", {}, [](TcpChannel&) {}, "closed game received no data..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->lines.clear();
        TcpFramingPeer peer(c.mode, c.args);
        ConnectTo(peer);
        c.act(*channel);
        ASSERT_TRUE(Logged(2));
        EXPECT_EQ(log->lines[1], c.closed);
        EXPECT_EQ(channel->State(), SocketState::None);
    }
}

TEST_F(TcpChannelIntegrationThreads, DestroyFailsTheWaitingHandles) {
    // This peer is given no body to send, so the handle can end only through Destroy.
    TcpFramingPeer peer("sendraw", {"-"});
    ConnectTo(peer);
    INetHandle* handle = channel->SendWithHandle(TestMessage{9, "unanswered"});
    ASSERT_NE(handle, nullptr);
    Frame();
    channel->Destroy();
    ASSERT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->Error(), "Channel is destroyed.");
    EXPECT_FALSE(handle->Response().has_value());
    handle->Release();
    // Destroy publishes no closed event: after more frames the log still holds just the connect
    // line. The frames also tick a destroyed channel, and TearDown destroys it again, so both must
    // be harmless.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(channel->State(), SocketState::None);
}

}  // namespace
}  // namespace Framework::Net
