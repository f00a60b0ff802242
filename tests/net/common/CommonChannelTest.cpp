/*
 * Drives CommonChannel through scripted connections, so a test decides when and with what text
 * each connect, message or close is reported. Connect makes one connection per option, the test
 * reports results on them, and the next Frame lets the channel handle these and the event manager
 * deliver what was published. ChannelEventLog turns the events into lines to compare. Sending is
 * the exception: messages pass through a sender thread and need no frames.
 */
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/common/CommonChannel.h"
#include "net/tcp/TcpConnectOption.h"

#include "support/net/ChannelEventLog.h"
#include "support/net/LoopbackListeners.h"
#include "support/net/ScriptedConnection.h"
#include "support/net/TcpFramingPeer.h"
#include "support/net/TestCodec.h"
#include "support/Throws.h"
#include "support/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <thread>

namespace Framework::Net {
namespace {

using ::testing::ElementsAre;
using Testing::ChannelEventLog;
using Testing::ScriptedConnection;
using Testing::TestCodec;
using Testing::TestMessage;

// Carries only a time-out and no address, since a scripted connection has nowhere to connect to.
class PlainOption final : public ConnectOptionBase {
public:
    explicit PlainOption(float timeout) { SetConnectTimeout(timeout); }
};

// A channel over a socket manager and the event manager; Frame runs the
// channel's update and then the event manager's, as the frame pump does.
class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        log = std::make_unique<ChannelEventLog>(events);
    }
    void TearDown() override {
        // The channels are destroyed before the log and the framework, because they publish
        // through the event manager.
        for (auto& channel : channels) channel->Destroy();
        channels.clear();
        log.reset();
        FrameworkManager::Shutdown();
    }

    CommonChannel& MakeChannel(ChannelType type, std::string name = "game") {
        auto sockets = std::make_shared<SocketManager>();
        // Each connection created is added to made, in the order of the options and across all
        // channels, so the tests can address a connection by its index.
        sockets->SetWebSocketType(ScriptedConnection::Type(made));
        channels.push_back(std::make_unique<CommonChannel>(std::move(name)));
        CommonChannel& channel = *channels.back();
        channel.SetMeta(std::move(sockets), type);
        channel.AddDecoderAsyncHandler(&codec.async);
        channel.AddEncoderAsyncHandler(&codec.async);
        channel.AddReceivePostProcessingHandler(&codec);
        channel.AddSendPreProcesHandler(&codec);
        return channel;
    }

    void Frame(float elapse = 0.016f) {
        for (auto& channel : channels) channel->Update(elapse, elapse);
        FrameworkManager::Update(elapse, elapse, ++frame);
    }
    // Frames (of no scaled time) until `done`, for a few seconds at most.
    bool FramesUntil(const std::function<bool()>& done) {
        return ::Testing::WaitUntil(done, [&] { Frame(0); });
    }

    // Frames of `elapse` scaled seconds until a race of a failed option and
    // a silent one publishes its time-out.
    int FramesToTimeOut(CommonChannel& channel, float elapse) {
        channel.Connect(Plain(2, 30));
        // Earlier attempts stay in made, so the first of the two new connections is the second
        // from the end. The other one never reports.
        made[made.size() - 2]->ReportConnect("ConnectionRefused");
        int frames = 0;
        // The log must be empty on entry, or the loop ends at once with 0. The limit of 1000
        // stands for a time-out that never comes.
        while (log->lines.empty() && frames < 1000) {
            Frame(elapse);
            ++frames;
        }
        return frames;
    }

    static ConnectOptionList Plain(int count, float timeout = 30) {
        ConnectOptionList options;
        for (int i = 0; i < count; ++i) options.push_back(std::make_shared<PlainOption>(timeout));
        return options;
    }

    TestCodec codec;
    Event::IEventManager* events = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    std::vector<std::shared_ptr<ScriptedConnection>> made;
    std::vector<std::unique_ptr<CommonChannel>> channels;
    int frame = 0;
};

using CommonChannelTest = ChannelFixture;

TEST_F(CommonChannelTest, TheFirstOptionToConnectWinsAndTheOthersAreCancelledAndClosed) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(3));
    ASSERT_EQ(made.size(), 3u);
    made[1]->ReportConnect("Success");
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0"));
    EXPECT_EQ(log->senders.front(), &channel);
    EXPECT_EQ(channel.ConnectionId(), made[1]->Id());
    EXPECT_TRUE(made[0]->Cancelled());
    EXPECT_TRUE(made[2]->Cancelled());
    EXPECT_FALSE(made[1]->Cancelled());
    // The losers report late: each is closed and nothing is published.
    made[0]->ReportConnect("OperationAborted");
    // Even a success is too late once another option has won: the connection is closed and does
    // not replace the winner.
    made[2]->ReportConnect("Success");
    Frame();
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(made[0]->Closes(), 1);
    EXPECT_EQ(made[2]->Closes(), 1);
    EXPECT_EQ(made[1]->Closes(), 0);
}

TEST_F(CommonChannelTest, WhenEveryOptionFailsOneEventCarriesTheLastFailure) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(2));
    // The second option fails first here, so the published text shows that the last failure to
    // arrive counts, not the last option in the list.
    made[1]->ReportConnect("ConnectionRefused");
    Frame();
    EXPECT_TRUE(log->lines.empty()) << "the race goes on while one option is connecting";
    made[0]->ReportConnect("HostNotFound");
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game HostNotFound 0"));
    EXPECT_TRUE(channel.ConnectContexts().empty());
    EXPECT_EQ(made[0]->Closes(), 1);
    EXPECT_EQ(made[1]->Closes(), 1);
}

TEST_F(CommonChannelTest, AFailurePlusAnOptionThatNeverAnswersTimesOutOnScaledTime) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    // 30 seconds in steps of 1 take 30 frames, and in steps of 2 they take 15. Such steps add up
    // exactly in a float, so the counts can be compared for equality.
    EXPECT_EQ(FramesToTimeOut(channel, 1.0f), 30);
    EXPECT_THAT(log->lines, ElementsAre("connected game Connection timeout 0"));
    EXPECT_TRUE(made[1]->Cancelled());
    log->lines.clear();
    EXPECT_EQ(FramesToTimeOut(channel, 2.0f), 15) << "a doubled time scale halves the frames";
    log->lines.clear();
    EXPECT_EQ(FramesToTimeOut(channel, 0.0f), 1000) << "with a time scale of 0 nothing times out";
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(CommonChannelTest, SessionsRiseAcrossChannelsAndAttempts) {
    auto& first = MakeChannel(ChannelType::WebSocket, "a");
    auto& second = MakeChannel(ChannelType::WebSocket, "b");
    first.Connect(Plain(2));
    second.Connect(Plain(1));
    made[0]->ReportConnect("TimedOut");
    made[1]->ReportConnect("TimedOut");
    Frame();
    // Reconnecting uses the options of the last connect again, so two more connections follow the
    // three already made. The sessions go on rising by one in order of creation, whichever channel
    // asked.
    first.ReConnect();
    ASSERT_EQ(made.size(), 5u);
    for (std::size_t i = 1; i < made.size(); ++i) EXPECT_EQ(made[i]->Session(), made[i - 1]->Session() + 1);
    EXPECT_GT(made[0]->Session(), 65535);
}

TEST_F(CommonChannelTest, ConnectWhileConnectedReplacesTheConnectionSilently) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(1));
    made[0]->ReportConnect("Success");
    Frame();
    // The old connection is closed and the id drops to 0 at once, before the new one has
    // connected. The old one's late close result then no longer belongs to the channel, so no
    // closed line appears between the two connected ones.
    channel.Connect(Plain(1));
    EXPECT_EQ(made[0]->Closes(), 1);
    EXPECT_EQ(channel.ConnectionId(), 0);
    made[0]->ReportClose("OperationAborted");
    made[1]->ReportConnect("Success");
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0", "connected game - 0"));
    // A connect during a running attempt is ignored.
    channel.Connect(Plain(0));
    EXPECT_EQ(channel.ConnectionId(), 0) << "an empty list still closes the current connection";
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(CommonChannelTest, PackagesOfTheCurrentConnectionArePublishedAtOnceAndRejectedOnesNot) {
    // Refuses packages by their text. The refused one arrives first, to show that it does not hold
    // back the next one in the same frame.
    codec.reject = [](const Testing::TestPackage& p) { return p.Text() == "drop"; };
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(1));
    made[0]->ReportConnect("Success");
    Frame();
    made[0]->ReportMessage(TestCodec::Bytes(4, "drop"));
    made[0]->ReportMessage(TestCodec::Bytes(5, "keep"));
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0", "push game 5 keep"));
    EXPECT_EQ(codec.rejected.size(), 1u) << "the hook owns what it rejected";
}

TEST_F(CommonChannelTest, AStaleConnectionsResultsCloseItAndPublishNothing) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(2));
    made[0]->ReportConnect("Success");
    Frame();
    // This connection lost the race, so the test gives it a serializer itself to let it turn the
    // late bytes into a package.
    made[1]->SetSerializer(std::make_shared<Testing::TestSerializer>(codec));
    made[1]->ReportMessage(TestCodec::Bytes(1, "late"));
    made[1]->ReportClose("Shutdown");
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0"));
    // Two late results arrive and either may close the connection, so the exact number is left
    // open.
    EXPECT_GE(made[1]->Closes(), 1);
    EXPECT_EQ(channel.ConnectionId(), made[0]->Id());
}

TEST_F(CommonChannelTest, TheConnectionsCloseIsAQueuedClosedEventAndReConnectIsFlagged) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(1));
    made[0]->ReportConnect("Success");
    Frame();
    // Close only starts the closing. The channel keeps the id and publishes nothing until the
    // connection reports its close, whose text becomes the reason in the event.
    channel.Close();
    EXPECT_EQ(made[0]->Closes(), 1);
    EXPECT_EQ(channel.ConnectionId(), made[0]->Id()) << "the id stays until the close result arrives";
    made[0]->ReportClose("Closed: StatusCode: Normal, Reason: bye");
    Frame();
    EXPECT_EQ(channel.ConnectionId(), 0);
    channel.ReConnect();
    made[1]->ReportConnect("Success");
    Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0", "closed game Closed: StatusCode: Normal, Reason: bye",
                                        "connected game - 1"));
}

TEST_F(CommonChannelTest, SendingWithoutAConnectionSendsNothingAndHandlesAreNotOffered) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    // With no connection the message is dropped without an error and before the codec sees it, so
    // the count of processed messages stays 0.
    channel.Send(TestMessage{1, "nobody"});
    Frame();
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(codec.processed, 0);
    EXPECT_THROW(channel.SendWithHandle(TestMessage{1, "x"}), NotImplementedException);
}

TEST_F(CommonChannelTest, MessagesGoThroughTheSenderThreadAsEncodedPackages) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(1));
    made[0]->ReportConnect("Success");
    Frame();
    channel.Send(TestMessage{7, "hi"});
    channel.Send(TestMessage{8, "there"});
    // Nothing is pumped while waiting, which shows that the sender thread works without frames.
    // The two packages must arrive in the order they were sent.
    ASSERT_TRUE(::Testing::WaitUntil([&] { return made[0]->Sent().size() == 2; }, [] {}));
    EXPECT_THAT(made[0]->Sent(), ElementsAre(TestCodec::Bytes(7, "hi"), TestCodec::Bytes(8, "there")));
}

TEST_F(CommonChannelTest, WithoutAWebSocketTypeConnectRaises) {
    channels.push_back(std::make_unique<CommonChannel>("bare"));
    auto& channel = *channels.back();
    auto sockets = std::make_shared<SocketManager>();
    // The test keeps its own share of the socket manager, so that it can set the missing type
    // later.
    channel.SetMeta(sockets, ChannelType::WebSocket);
    EXPECT_EQ(Testing::MessageOf<InvalidOperationException>([&] { channel.Connect(Plain(1)); }),
              "WebSocket connection type is not set.");
    // The failed attempt must leave no context behind, or the next connect would be taken for one
    // during a running attempt and be ignored.
    EXPECT_TRUE(channel.ConnectContexts().empty());
    sockets->SetWebSocketType(ScriptedConnection::Type(made));
    channel.Connect(Plain(1));
    EXPECT_EQ(made.size(), 1u) << "a later connect is not held off";
}

TEST_F(CommonChannelTest, NoEventsAfterDestroy) {
    auto& channel = MakeChannel(ChannelType::WebSocket);
    channel.Connect(Plain(1));
    made[0]->ReportConnect("Success");
    Frame();
    // TearDown destroys this channel once more, so a repeated call has to be harmless.
    channel.Destroy();
    EXPECT_EQ(made[0]->Closes(), 1);
    // Unlike sending without a connection, which is silently ignored, sending after Destroy
    // raises, because the queue no longer accepts anything.
    EXPECT_THROW(channel.Send(TestMessage{1, "late"}), InvalidOperationException)
        << "the send queue refuses new pairs";
}

}  // namespace
}  // namespace Framework::Net
