/*
 * Checks how the net manager keeps, walks and destroys its named channels, without a real
 * WebSocket. Each connect on a WebSocket channel adds a scripted connection to `made`; a test
 * tells that connection what to report, and the next frame step carries the result through the
 * manager to the event log. Handlers subscribed by some tests run inside that step, where they
 * throw or change the set of channels during the walk. The last test lets the framework shut down
 * and counts the sender threads left.
 */
#include "net/manager/INetManager.h"

#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/NetTypes.h"
#include "net/common/CommonChannel.h"
#include "net/ws/WebSocketConnectOption.h"

#include "support/FrameDriver.h"
#include "support/WaitUntil.h"
#include "support/net/ChannelEventLog.h"
#include "support/net/ScriptedConnection.h"
#include "support/net/TestCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace Framework::Net {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::ChannelEventLog;
using Testing::FrameDriver;
using Testing::ScriptedConnection;
using Testing::TestCodec;

ConnectOptionList WebSocketAt(const std::string& url) { return {std::make_shared<WebSocketConnectOption>(url)}; }

// Threads of this process named `name`.
int ThreadsNamed(const std::string& name) {
    int count = 0;
    // Linux lists one directory per thread here. A thread that ends between the listing and the
    // open leaves nothing to read and is not counted. The kernel keeps at most 15 characters of a
    // name, so a longer `name` would never match; "corvel-sender" has 13.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

// Hands the name of each connected channel to `act`.
struct Relay {
    std::function<void(const std::string&)> act;
    // The cast holds because the tests subscribe this handler to the connected event's id alone.
    void OnConnected(Object*, Event::IEventArgs& e) { act(static_cast<NetChannelConnectedEventArgs&>(e).ChannelName()); }
};

// The manager as the framework holds it, over scripted WebSocket
// connections that report only what a test says.
class NetManagerTest : public ::testing::Test {
protected:
    // Types are registered before the managers are created. The scripted connection type must be
    // set before a test makes a channel, because a channel keeps the type that was set when it was
    // created.
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterNetTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        net = FrameworkManager::CreateManager<INetManager>();
        ASSERT_NE(net, nullptr);
        net->SetWebSocketChannelType(ScriptedConnection::Type(made));
        log = std::make_unique<ChannelEventLog>(events);
    }
    // The log is built on the event manager, so it goes before Shutdown takes the managers down.
    void TearDown() override {
        log.reset();
        FrameworkManager::Shutdown();
    }

    // Needs a name not yet in use: for a known name the manager hands back the existing channel,
    // whatever `type` says.
    INetChannel* Channel(const std::string& name, ChannelType type = ChannelType::WebSocket) {
        INetChannel* channel = net->CreateNetChannel(name, type);
        channel->AddDecoderAsyncHandler(&codec.async);
        channel->AddEncoderAsyncHandler(&codec.async);
        channel->AddReceivePostProcessingHandler(&codec);
        channel->AddSendPreProcesHandler(&codec);
        return channel;
    }
    // Connects the channel on a new scripted connection; returns it.
    ScriptedConnection& Connected(INetChannel* channel) {
        // The address is never dialled. Connect adds the new connection to `made` before it
        // returns, which is why back() is the right one. `made` shares ownership, so the reference
        // stays valid after the channel is gone.
        channel->Connect(WebSocketAt("ws://127.0.0.1:9/"));
        return *made.back();
    }

    TestCodec codec;
    Event::IEventManager* events = nullptr;
    INetManager* net = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    std::vector<std::shared_ptr<ScriptedConnection>> made;
    FrameDriver frames;
};

TEST_F(NetManagerTest, EmptyNamesMakeNoChannel) {
    EXPECT_EQ(net->CreateNetChannel("", ChannelType::Tcp), nullptr);
    // A default string_view has a null data pointer, unlike "", and must be refused in the same
    // way.
    EXPECT_EQ(net->CreateNetChannel(std::string_view(), ChannelType::WebSocket), nullptr);
    EXPECT_EQ(net->ChannelCount(), 0);
    EXPECT_FALSE(net->HasNetChannel(""));
}

TEST_F(NetManagerTest, TheFirstChannelOfANameIsKeptWhateverTheTransport) {
    INetChannel* first = net->CreateNetChannel("game", ChannelType::Tcp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(net->CreateNetChannel("game", ChannelType::WebSocket), first);
    EXPECT_EQ(net->ChannelCount(), 1);
    EXPECT_EQ(net->GetNetChannel("game"), first);
    EXPECT_EQ(first->Name(), "game");
    // Still the Tcp channel: a WebSocket one would take a scripted connection.
    EXPECT_THROW(first->Connect(WebSocketAt("ws://127.0.0.1:9/")), ArgumentException);
    EXPECT_THAT(made, IsEmpty());
}

TEST_F(NetManagerTest, DestroysByNameAndByChannel) {
    struct Case {
        const char* name;
        std::function<bool(INetManager&, INetChannel*)> destroy;
    };
    const Case cases[] = {
        {"by name", [](INetManager& m, INetChannel* c) { return m.DestroyNetChannel(c->Name()); }},
        {"by channel", [](INetManager& m, INetChannel* c) { return m.DestroyNetChannel(c); }},
        // A channel whose name its own Destroy already cleared.
        {"destroyed first", [](INetManager& m, INetChannel* c) { c->Destroy(); return m.DestroyNetChannel(c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bystander that each way of destroying "game" must leave alone. It is destroyed at the
        // end of the pass, so the next case starts from an empty manager and can use both names
        // again.
        INetChannel* kept = net->CreateNetChannel("kept", ChannelType::Tcp);
        INetChannel* channel = net->CreateNetChannel("game", ChannelType::Tcp);
        EXPECT_TRUE(c.destroy(*net, channel));
        EXPECT_FALSE(net->HasNetChannel("game"));
        EXPECT_EQ(net->GetNetChannel("game"), nullptr);
        EXPECT_EQ(net->GetNetChannel("kept"), kept);
        EXPECT_EQ(net->ChannelCount(), 1);
        EXPECT_FALSE(net->DestroyNetChannel("game"));
        EXPECT_TRUE(net->DestroyNetChannel("kept"));
    }
    // The cast picks the overload that takes a channel rather than a name.
    EXPECT_FALSE(net->DestroyNetChannel(static_cast<INetChannel*>(nullptr)));
    EXPECT_FALSE(net->DestroyNetChannel("unknown"));
    EXPECT_EQ(net->GetNetChannel("unknown"), nullptr);
}

TEST_F(NetManagerTest, AllChannelsIsASnapshot) {
    INetChannel* a = net->CreateNetChannel("a", ChannelType::Tcp);
    INetChannel* b = net->CreateNetChannel("b", ChannelType::Tcp);
    const std::vector<INetChannel*> all = net->GetAllChannels();
    net->DestroyNetChannel("a");
    net->CreateNetChannel("c", ChannelType::Tcp);
    // `a` is destroyed by now, so the old list is compared by address and its channels are not
    // used. The manager itself holds "b" and "c", hence the size of 2 below.
    EXPECT_THAT(all, ::testing::UnorderedElementsAre(a, b));
    EXPECT_EQ(net->GetAllChannels().size(), 2u);
}

TEST_F(NetManagerTest, TheConnectionTypeReachesOnlyLaterChannels) {
    std::vector<std::shared_ptr<ScriptedConnection>> later;
    INetChannel* before = Channel("before");
    net->SetWebSocketChannelType(ScriptedConnection::Type(later));
    INetChannel* after = Channel("after");
    // "before" connects after the type was changed and still lands in `made`: the type is fixed at
    // creation, not at Connect.
    before->Connect(WebSocketAt("ws://127.0.0.1:9/"));
    after->Connect(WebSocketAt("ws://127.0.0.1:9/"));
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(later.size(), 1u);
}

TEST_F(NetManagerTest, UpdateTicksEveryChannel) {
    ScriptedConnection& a = Connected(Channel("a"));
    ScriptedConnection& b = Connected(Channel("b"));
    a.ReportConnect("Success");
    b.ReportConnect("Success");
    frames.Step();
    EXPECT_THAT(log->lines, ::testing::UnorderedElementsAre("connected a - 0", "connected b - 0"));
}

TEST_F(NetManagerTest, AnExceptionFromAChannelEndsTheFrameAndReachesTheCaller) {
    Connected(Channel("a")).ReportConnect("Success");
    ScriptedConnection& other = Connected(Channel("b"));
    other.ReportConnect("Success");
    Relay thrower{[](const std::string& name) {
        if (name == "a") throw std::runtime_error("handler refused");
    }};
    // The log was set up earlier than this handler, and its line for "a" is expected even though
    // this handler then throws.
    const auto handler = MakeDelegate<&Relay::OnConnected>(&thrower);
    events->Subscribe(NetChannelConnectedEventArgs::EventId(), handler);
    try {
        frames.Step();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler refused");
    }
    // "b" comes after "a" in the walk: it waits for the next frame.
    EXPECT_THAT(log->lines, ElementsAre("connected a - 0"));
    // The result of "a" was used up before the throw, so this step reports "b" and does not repeat
    // "a".
    frames.Step();
    EXPECT_THAT(log->lines, ElementsAre("connected a - 0", "connected b - 0"));
    // The delegate points at a local object, so it is removed before that object goes out of
    // scope.
    events->Unsubscribe(NetChannelConnectedEventArgs::EventId(), handler);
}

// A handler of one channel's event that destroys a second channel and
// creates a third while the manager walks them.
TEST_F(NetManagerTest, ChannelsMadeOrDestroyedDuringTheWalk) {
    // "a" and "b" are walked in name order; each has a connect result waiting.
    ScriptedConnection& a = Connected(Channel("a"));
    ScriptedConnection& b = Connected(Channel("b"));
    INetChannel* third = nullptr;
    Relay meddler{[&](const std::string& name) {
        if (name != "a") return;
        EXPECT_TRUE(net->DestroyNetChannel("b"));
        // "c" gets its connect result while the walk is still running, so the first step below
        // shows whether the walk picks up a channel added behind its back.
        third = Channel("c");
        Connected(third).ReportConnect("Success");
        // A Destroy of the channel being ticked right now.
        EXPECT_TRUE(net->DestroyNetChannel("a"));
    }};
    const auto handler = MakeDelegate<&Relay::OnConnected>(&meddler);
    events->Subscribe(NetChannelConnectedEventArgs::EventId(), handler);
    a.ReportConnect("Success");
    b.ReportConnect("Success");

    frames.Step();
    // The result waiting in "b" is dropped with its channel, and "c" is not ticked in this step.
    // With "a" destroyed as well, "c" is the one channel left.
    EXPECT_THAT(log->lines, ElementsAre("connected a - 0"));
    EXPECT_EQ(net->ChannelCount(), 1);
    EXPECT_EQ(net->GetNetChannel("c"), third);

    // The channel made during the walk takes part from this frame on.
    frames.Step();
    EXPECT_THAT(log->lines, ElementsAre("connected a - 0", "connected c - 0"));
    events->Unsubscribe(NetChannelConnectedEventArgs::EventId(), handler);
}

TEST_F(NetManagerTest, ShutdownDestroysEveryChannelAndJoinsTheSenders) {
    // Other sender threads may exist in the process, so the test compares with this count rather
    // than with zero.
    const int before = ThreadsNamed("corvel-sender");
    Connected(Channel("a")).ReportConnect("Success");
    // This channel and the next never connect, yet the count below expects three more threads: a
    // channel has its sender from creation, not from Connect.
    Channel("b");
    Channel("c", ChannelType::Tcp);
    frames.Step();
    // Each thread names itself once it runs.
    EXPECT_TRUE(::Testing::WaitUntil([&] { return ThreadsNamed("corvel-sender") == before + 3; }, [] {}));
    // TearDown repeats this reset and the Shutdown below, so both must bear a second call.
    log.reset();
    FrameworkManager::Shutdown();
    // Checked at once, without waiting: the threads must be joined by the time Shutdown returns.
    EXPECT_EQ(ThreadsNamed("corvel-sender"), before);
    EXPECT_GT(made.front()->Closes(), 0);
    EXPECT_EQ(FrameworkManager::GetManager<INetManager>(), nullptr);
}

}  // namespace
}  // namespace Framework::Net
