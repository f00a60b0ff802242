/*
 * Drives a TCP and a WebSocket channel through connect, echo, close and destroy against live
 * loopback peers. Both channels share one codec, and their events end up as text lines in one log.
 * Nothing moves unless frames are run, so each stage waits for a total number of log lines while
 * pumping: 2 after the connects, 4 after the echoes, 6 after the closes.
 */
#include "net/manager/INetManager.h"

#include "engine/EngineHostFixture.h"
#include "framework/module/FrameworkManager.h"
#include "net/NetTypes.h"
#include "net/engine/NetComponent.h"
#include "net/tcp/TcpConnectOption.h"
#include "net/ws/WebSocketConnectOption.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"

#include "support/FrameDriver.h"
#include "support/WaitUntil.h"
#include "support/net/ChannelEventLog.h"
#include "support/net/TcpFramingPeer.h"
#include "support/net/TestCodec.h"
#include "support/net/WebSocketTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace NetTest {
namespace {

using Framework::FrameworkManager;
using Framework::Net::ChannelType;
using Framework::Net::INetChannel;
using Framework::Net::INetManager;
using Framework::Testing::ChannelEventLog;
using Framework::Testing::TestCodec;
using Framework::Testing::TestMessage;
using ::testing::ElementsAre;

// The manager made by the net component at start-up, against the loopback
// framing peer and WebSocket server, pumped frame by frame.
class NetManagerIntegrationThreads : public EngineHostTest::EngineHostFixture {
protected:
    // The net types are registered before the component starts, and the event manager exists
    // before the log that is built on it. The net manager is fetched last, since the component's
    // OnInit is what makes it.
    void SetUp() override {
        EngineHostFixture::SetUp();
        Framework::Net::RegisterNetTypes();
        events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        Engine::SceneObject::Create("Framework").AddComponent<EngineFramework::NetComponent>().OnInit();
        net = FrameworkManager::GetManager<INetManager>();
        log = std::make_unique<ChannelEventLog>(events);
    }
    // The log holds the event manager, so it goes before the base fixture's teardown.
    void TearDown() override {
        log.reset();
        EngineHostFixture::TearDown();
    }

    // The one codec fills all four handler slots. The channel is given raw addresses, so the codec
    // must outlive its use by the channels.
    INetChannel* Channel(const std::string& name, ChannelType type) {
        INetChannel* channel = net->CreateNetChannel(name, type);
        channel->AddDecoderAsyncHandler(&codec.async);
        channel->AddEncoderAsyncHandler(&codec.async);
        channel->AddReceivePostProcessingHandler(&codec);
        channel->AddSendPreProcesHandler(&codec);
        return channel;
    }
    // Waits for at least `count` lines, for up to 20 seconds; surplus lines are left for the
    // caller's exact match to catch.
    bool Logged(std::size_t count) {
        return ::Testing::WaitUntil([&] { return log->lines.size() >= count; }, [&] { Frame(); },
                                    std::chrono::seconds(20));
    }
    // The engine's frame first: it hands the WebSocket client's news to the
    // main thread.
    void Frame() {
        Engine::RunFrame();
        frames.Step();
    }

    TestCodec codec;
    Framework::Event::IEventManager* events = nullptr;
    INetManager* net = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    Framework::Testing::FrameDriver frames;
};

TEST_F(NetManagerIntegrationThreads, ATcpAndAWebSocketChannelTalkToTheirPeers) {
    ASSERT_NE(net, nullptr);
    ::Testing::TcpFramingPeer peer("echo");
    ::Testing::WebSocketTestServer server;
    INetChannel* tcp = Channel("tcp", ChannelType::Tcp);
    INetChannel* ws = Channel("ws", ChannelType::WebSocket);
    tcp->Connect({std::make_shared<Framework::Net::TcpConnectOption>("127.0.0.1", peer.Port())});
    ws->Connect({std::make_shared<Framework::Net::WebSocketConnectOption>(server.Url("/echo"))});
    ASSERT_TRUE(Logged(2));
    // The two transports finish in no fixed order, so each stage is compared unordered.
    EXPECT_THAT(log->lines, ::testing::UnorderedElementsAre("connected tcp - 0", "connected ws - 0"));

    tcp->Send(TestMessage{7, "over tcp"});
    ws->Send(TestMessage{8, "over ws"});
    ASSERT_TRUE(Logged(4));
    // Skips the two connect lines already checked.
    EXPECT_THAT(std::vector<std::string>(log->lines.begin() + 2, log->lines.end()),
                ::testing::UnorderedElementsAre("push tcp 7 over tcp", "push ws 8 over ws"));
    // The text "over tcp" has 8 characters and the body has 4 bytes more, hence 12.
    EXPECT_EQ(peer.NextReport(), "message 12 frames 12");

    tcp->Close();
    ws->Close();
    ASSERT_TRUE(Logged(6)) << ::testing::PrintToString(log->lines);
    EXPECT_THAT(std::vector<std::string>(log->lines.begin() + 4, log->lines.end()),
                ::testing::UnorderedElementsAre("closed tcp OperationAborted",
                                                "closed ws Closed: StatusCode: Normal, Reason: "));
    // One channel is destroyed by name and the other by pointer, which covers both overloads on
    // closed channels.
    EXPECT_TRUE(net->DestroyNetChannel("tcp"));
    EXPECT_TRUE(net->DestroyNetChannel(ws));
}

}  // namespace
}  // namespace NetTest
