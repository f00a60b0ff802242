/*
 * Runs CommonChannel over real TCP sockets on the loopback address, with peers that echo, close,
 * refuse or never accept. A test connects with a list of options that race each other, then runs
 * frames until ChannelEventLog holds the expected lines. Channels are updated first in each frame
 * and the event manager after them, so what a channel queues is delivered in the same frame. The
 * last tests count open sockets and check that Destroy ends the sender's work.
 */
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/common/CommonChannel.h"
#include "net/tcp/TcpConnectOption.h"

#include "support/net/ChannelEventLog.h"
#include "support/net/LoopbackListeners.h"
#include "support/net/TcpFramingPeer.h"
#include "support/net/TestCodec.h"
#include "support/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace Framework::Net {
namespace {

using ::testing::ElementsAre;
using ::Testing::FullBacklogListener;
using ::Testing::TcpFramingPeer;
using Testing::ChannelEventLog;
using Testing::TestCodec;
using Testing::TestMessage;

std::shared_ptr<ConnectOptionBase> Tcp(int port, float timeout = 30) {
    auto option = std::make_shared<TcpConnectOption>("127.0.0.1", port);
    option->SetConnectTimeout(timeout);
    return option;
}

// Sockets only: the sanitizers' runtimes open pipes of their own.
std::size_t OpenSockets() {
    std::size_t count = 0;
    // Each entry is a symbolic link whose target starts with socket: for a socket. A descriptor
    // can be closed between listing and reading, and the error code overload then yields an empty
    // path, which is not counted, instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:")) ++count;
    }
    return count;
}

// Common channels over TCP against loopback peers; frames pump the channels
// and the event manager until what a test waits for has happened.
class CommonChannelTcp : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        log = std::make_unique<ChannelEventLog>(events);
    }
    void TearDown() override {
        // Channels go first, while the event manager they publish to still exists, then the log
        // built on it, and the framework last.
        for (auto& channel : channels) channel->Destroy();
        channels.clear();
        log.reset();
        FrameworkManager::Shutdown();
    }

    CommonChannel& MakeChannel(std::string name = "game") {
        channels.push_back(std::make_unique<CommonChannel>(std::move(name)));
        // Stays valid when more channels are added, because the vector moves the owning pointers
        // and not the channels.
        CommonChannel& channel = *channels.back();
        channel.SetMeta(std::make_shared<SocketManager>(), ChannelType::Tcp);
        channel.AddDecoderAsyncHandler(&codec.async);
        channel.AddEncoderAsyncHandler(&codec.async);
        channel.AddReceivePostProcessingHandler(&codec);
        channel.AddSendPreProcesHandler(&codec);
        return channel;
    }
    // The default of 0 lets a test wait for as many frames as it likes without using up a connect
    // time-out, which counts the elapsed time passed in here.
    void Frame(float elapse = 0) {
        for (auto& channel : channels) channel->Update(elapse, elapse);
        FrameworkManager::Update(elapse, elapse, ++frame);
    }
    bool FramesUntil(const std::function<bool()>& done) {
        return ::Testing::WaitUntil(done, [&] { Frame(); }, std::chrono::seconds(20));
    }
    bool Logged(std::size_t count) {
        return FramesUntil([&] { return log->lines.size() >= count; });
    }

    TestCodec codec;
    Event::IEventManager* events = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    std::vector<std::unique_ptr<CommonChannel>> channels;
    int frame = 0;
};

using CommonChannelIntegration = CommonChannelTcp;
using CommonChannelIntegrationThreads = CommonChannelTcp;

TEST_F(CommonChannelIntegration, TheOptionThatConnectsWinsTheRace) {
    FullBacklogListener silent;
    TcpFramingPeer peer("echo");
    auto& channel = MakeChannel();
    channel.Connect({Tcp(silent.Port()), Tcp(peer.Port())});
    ASSERT_TRUE(Logged(1));
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0"));
    channel.Send(TestMessage{5, "hello"});
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "push game 5 hello");
    EXPECT_EQ(peer.NextReport(), "message 9 frames 9");
    // The loser gives up its connect; its late result closes it.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(log->lines.size(), 2u);
}

TEST_F(CommonChannelIntegration, EveryOptionFailingGivesOneEvent) {
    auto& channel = MakeChannel();
    channel.Connect({Tcp(::Testing::ClosedLoopbackPort()), Tcp(::Testing::ClosedLoopbackPort())});
    ASSERT_TRUE(Logged(1));
    // Further frames give a second event time to show up, as both options have failed and only one
    // line may be logged.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_THAT(log->lines, ElementsAre("connected game ConnectionRefused 0"));
}

TEST_F(CommonChannelIntegration, AFailureAndAListenerThatNeverAcceptsTimeOut) {
    FullBacklogListener silent;
    auto& channel = MakeChannel();
    channel.Connect({Tcp(::Testing::ClosedLoopbackPort()), Tcp(silent.Port())});
    // Waits for the refusal with frames of no elapsed time, so the time-out still stands at 0 when
    // counting starts. The next 29 frames of one second stay below the 30 allowed, and one more
    // reaches it.
    ASSERT_TRUE(FramesUntil([&] { return channel.ConnectContexts().front().State == CommonChannel::ConnectState::Error; }));
    EXPECT_TRUE(log->lines.empty());
    for (int i = 0; i < 29; ++i) Frame(1.0f);
    EXPECT_TRUE(log->lines.empty());
    Frame(1.0f);
    EXPECT_THAT(log->lines, ElementsAre("connected game Connection timeout 0"));
}

TEST_F(CommonChannelIntegration, AThrowingEncoderClosesTheConnectionAndTheSenderGoesOn) {
    TcpFramingPeer peer("echo");
    auto& channel = MakeChannel();
    channel.Connect({Tcp(peer.Port())});
    ASSERT_TRUE(Logged(1));
    // This text makes the codec throw. The exception's message becomes the reason for the close,
    // and the echo after the reconnect shows that sending still works.
    channel.Send(TestMessage{1, "throw"});
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "closed game codec refused");
    channel.ReConnect();
    ASSERT_TRUE(Logged(3));
    EXPECT_EQ(log->lines[2], "connected game - 1");
    channel.Send(TestMessage{2, "after"});
    ASSERT_TRUE(Logged(4));
    EXPECT_EQ(log->lines[3], "push game 2 after");
}

TEST_F(CommonChannelIntegration, ThePeersCloseIsPublishedWithItsName) {
    TcpFramingPeer peer("close");
    auto& channel = MakeChannel();
    channel.Connect({Tcp(peer.Port())});
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines, ElementsAre("connected game - 0", "closed game Shutdown"));
    EXPECT_EQ(channel.ConnectionId(), 0);
}

TEST_F(CommonChannelIntegrationThreads, LostRacesAndTimeOutsLeaveNoSocketsBehind) {
    TcpFramingPeer peer("echo");
    FullBacklogListener silent;
    // Counted after the peer and the listener have opened their sockets, so that these belong to
    // the baseline.
    const std::size_t baseline = OpenSockets();
    {
        auto& channel = MakeChannel();
        for (int attempt = 0; attempt < 10; ++attempt) {
            channel.Connect({Tcp(silent.Port()), Tcp(peer.Port()), Tcp(silent.Port())});
            ASSERT_TRUE(Logged(static_cast<std::size_t>(attempt + 1)));
        }
        for (int attempt = 0; attempt < 10; ++attempt) {
            // With a time-out of 1, the first frame reaches 0.6 and the second 1.2, so each
            // attempt ends in one event. Ten connects and ten time-outs make the 20 lines.
            channel.Connect({Tcp(silent.Port(), 1), Tcp(silent.Port(), 1)});
            for (int i = 0; i < 2; ++i) Frame(0.6f);
        }
        EXPECT_EQ(log->lines.size(), 20u);
        EXPECT_EQ(log->lines.back(), "connected game Connection timeout 0");
        channel.Destroy();
    }
    channels.clear();
    // Sockets may be closed a little later, so the count is polled instead of checked once.
    EXPECT_TRUE(::Testing::WaitUntil([&] { return OpenSockets() <= baseline; }, [] {}, std::chrono::seconds(10)))
        << OpenSockets() << " open, " << baseline << " before";
}

TEST_F(CommonChannelIntegrationThreads, DestroyWithMessagesQueuedJoinsTheSender) {
    TcpFramingPeer peer("echo");
    auto& channel = MakeChannel();
    channel.Connect({Tcp(peer.Port())});
    ASSERT_TRUE(Logged(1));
    for (std::uint32_t i = 0; i < 300; ++i) channel.Send(TestMessage{i, std::string(1000, 'q')});
    channel.Destroy();
    // Read after Destroy and again 50 ms later: a sender still working through the queue would
    // raise it. Fewer than 300 is fine, as messages still queued need not be sent.
    const int processed = codec.processed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(codec.processed, processed) << "no handler runs once Destroy returned";
    EXPECT_LE(processed, 300);
    channels.clear();
}

}  // namespace
}  // namespace Framework::Net
