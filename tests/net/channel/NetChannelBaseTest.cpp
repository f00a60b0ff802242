/*
 * Checks the bookkeeping of a network channel without opening a socket, and the small types that
 * work with it. RecordingChannel keeps what it is told to send, so the tests compare lists of
 * packages and messages. Two stores matter: cached packages, pruned by the serial id of a received
 * package, and messages kept for resending, found through a mapping from send id to response id.
 * Packages are pooled, so ownership is followed through PoolState, which is InUse until the
 * release and Free after it. Later tests cover typed results, published event arguments and
 * stopwatch scopes.
 */
#include "framework/FrameworkTypes.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/channel/NetWorkProfiler.h"
#include "net/connection/AsyncResult.h"

#include "support/net/RecordingChannel.h"
#include "support/net/TestCodec.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <vector>

namespace Framework::Net {
namespace {

using Testing::RecordingChannel;
using Testing::TestPackage;

class NetChannelBaseTest : public ::testing::Test {
protected:
    // Destroy gives the packages still cached back to the pool. One test destroys the channel
    // itself, so a second call has to be harmless.
    void TearDown() override { channel.Destroy(); }

    // Puts packages with these serial ids into the cache (status OnLine).
    std::vector<IPackage*> CacheSerials(std::initializer_list<std::uint32_t> serials) {
        // Must come first, because the channel caches nothing in any other status. The cache is
        // still empty at this point, so going online re-sends nothing.
        channel.SetLoginStatus(LoginStatus::OnLine);
        std::vector<IPackage*> packages;
        for (const auto serial : serials) {
            packages.push_back(TestPackage::Make(serial, "p" + std::to_string(serial)));
            channel.CachePackage(packages.back());
        }
        return packages;
    }
    std::vector<std::uint32_t> CachedSerials() const {
        std::vector<std::uint32_t> serials;
        for (const IPackage* p : channel.Cache()) serials.push_back(p->CSerialId());
        return serials;
    }
    static std::vector<std::string> Texts(const std::vector<std::any>& messages) {
        std::vector<std::string> texts;
        for (const auto& m : messages) texts.push_back(std::any_cast<std::string>(m));
        return texts;
    }

    RecordingChannel channel{"game"};
};

TEST_F(NetChannelBaseTest, GoingOnLineResendsTheCacheOncePerChange) {
    const auto packages = CacheSerials({1, 2});
    EXPECT_TRUE(channel.sentPackages.empty()) << "packages cached after going online are not re-sent at once";
    channel.SetLoginStatus(LoginStatus::Offline);
    channel.SetLoginStatus(LoginStatus::OnLine);
    // The status does not change here, so this call re-sends nothing and the two packages are sent
    // once. The next real change sends both again, which makes 4.
    channel.SetLoginStatus(LoginStatus::OnLine);
    EXPECT_EQ(channel.sentPackages, packages);
    channel.SetLoginStatus(LoginStatus::Offline);
    channel.SetLoginStatus(LoginStatus::OnLine);
    EXPECT_EQ(channel.sentPackages.size(), 4u);
    EXPECT_EQ(CachedSerials(), (std::vector<std::uint32_t>{1, 2})) << "re-sending keeps the packages cached";
}

TEST_F(NetChannelBaseTest, CachesOnlyWhileOnLine) {
    // In these two statuses CachePackage does not take the package, so the caller still owns it
    // and ReleaseUnlessCached returns it to the pool. Once cached, as with the package below, the
    // same call leaves it alone, because the cache is now the owner.
    for (const auto status : {LoginStatus::None, LoginStatus::Offline}) {
        channel.SetLoginStatus(status);
        auto* package = TestPackage::Make(1, "x");
        channel.CachePackage(package);
        EXPECT_FALSE(channel.ContainPackage(package));
        channel.ReleaseUnlessCached(package);
        EXPECT_EQ(package->PoolState(), ReferenceState::Free) << "a package the cache does not hold goes back";
    }
    auto* kept = TestPackage::Make(2, "y");
    channel.SetLoginStatus(LoginStatus::OnLine);
    channel.CachePackage(kept);
    channel.ReleaseUnlessCached(kept);
    EXPECT_TRUE(channel.ContainPackage(kept));
    EXPECT_EQ(kept->PoolState(), ReferenceState::InUse);
}

TEST_F(NetChannelBaseTest, AReceivedSerialPrunesEveryCachedPackageUpToIt) {
    struct Case {
        std::uint32_t received;
        std::vector<std::uint32_t> left;
    };
    // Serials up to and including the received one go: 5 leaves only 6. Serial 0 is pruned in each
    // case, even by a received 0. The comparison is unsigned, so 0xFFFFFFFF clears the cache,
    // where a signed -1 would prune nothing.
    for (const Case& c : {Case{5, {6}}, Case{0, {3, 4, 5, 6}}, Case{2, {3, 4, 5, 6}}, Case{0xFFFFFFFF, {}}}) {
        RecordingChannel fresh;
        fresh.SetLoginStatus(LoginStatus::OnLine);
        std::vector<IPackage*> cached;
        // The 0 sits in the middle on purpose. With 2 received, the first serial, 3, stays while
        // the later 0 goes, so pruning may not stop at the first serial that is too large.
        for (const std::uint32_t serial : {3u, 4u, 0u, 5u, 6u}) {
            cached.push_back(TestPackage::Make(serial, ""));
            fresh.CachePackage(cached.back());
        }
        auto* received = TestPackage::Make(c.received, "");
        fresh.RemoveCachePackage(received);
        std::vector<std::uint32_t> left;
        for (const IPackage* p : fresh.Cache()) left.push_back(p->CSerialId());
        const std::vector<std::uint32_t>& expected = c.left;
        EXPECT_EQ(left, expected) << c.received;
        for (IPackage* p : cached) {
            const bool stays = fresh.ContainPackage(p);
            EXPECT_EQ(p->PoolState(), stays ? ReferenceState::InUse : ReferenceState::Free) << "pruned packages are released";
        }
        // The received package was only compared, never cached, so it is released here. Destroy
        // then releases those left in the cache.
        ReferencePool::Release(received);
        fresh.Destroy();
    }
}

TEST_F(NetChannelBaseTest, TheFirstResponseMappingWins) {
    channel.AddReceiveMessageDictionary(10, 11);
    channel.AddReceiveMessageDictionary(10, 12);
    // Messages are stored under their send id but asked for by response id. Since 10 keeps its
    // first mapping to 11, asking for 12 finds nothing.
    channel.CacheReSendPackage(10, std::string("m"));
    channel.ReSendTimeoutMessage(12);
    EXPECT_TRUE(channel.sentMessages.empty());
    channel.ReSendTimeoutMessage(11);
    EXPECT_EQ(Texts(channel.sentMessages), (std::vector<std::string>{"m"}));
}

TEST_F(NetChannelBaseTest, ResendSendsStoredMessagesOnceInStoreOrderAndEmptiesTheStore) {
    // Response ids chosen so that a hash order would differ from store order.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> mappings{{1, 900}, {2, 7}, {3, 64}, {4, 0}};
    for (const auto& [send, receive] : mappings) channel.AddReceiveMessageDictionary(send, receive);
    channel.CacheReSendPackage(1, std::string("a"));
    channel.CacheReSendPackage(2, std::string("b"));
    channel.CacheReSendPackage(3, std::string("c"));
    channel.CacheReSendPackage(4, std::string("d"));
    // The new text takes the place of the old one, so b2 still goes out between a and d. Id 99 has
    // no response mapping and is not stored, and the answer 64 removes c. The response id 0 is an
    // ordinary id, so d is sent.
    channel.CacheReSendPackage(2, std::string("b2"));  // replaces in place
    channel.CacheReSendPackage(99, std::string("unmapped"));
    channel.RemoveWaitMessage(64);

    channel.ReSendNoResponseMessage();
    EXPECT_EQ(Texts(channel.sentMessages), (std::vector<std::string>{"a", "b2", "d"}));
    channel.ReSendNoResponseMessage();
    EXPECT_EQ(channel.sentMessages.size(), 3u) << "the store is empty after a resend";
    channel.ReSendTimeoutMessage(900);
    EXPECT_EQ(channel.sentMessages.size(), 3u);
}

TEST_F(NetChannelBaseTest, DestroyReleasesTheCacheAndForgetsTheChannel) {
    Testing::TestCodec codec;
    // The codec ends with this test body, before TearDown destroys the channel again, so that
    // later call must not use the handler.
    channel.AddEncoderHandler(&codec);
    const auto packages = CacheSerials({1, 2});
    channel.Destroy();
    EXPECT_TRUE(channel.Name().empty());
    EXPECT_EQ(channel.GetLoginStatus(), LoginStatus::None);
    EXPECT_TRUE(channel.Cache().empty());
    for (IPackage* p : packages) EXPECT_EQ(p->PoolState(), ReferenceState::Free);
}

TEST(AsyncResultTest, SuccessIsAnOrdinalMatchOfTheText) {
    struct Case {
        std::any value;
        bool success;
        std::string text;
    };
    // The match is exact: upper and lower case and a trailing blank count. A C string and a
    // std::string read the same, and an empty std::any becomes empty text, which is not a success.
    for (const auto& c : {Case{std::string("Success"), true, "Success"}, Case{"Success", true, "Success"},
                          Case{std::string("success"), false, "success"}, Case{std::string("Success "), false, "Success "},
                          Case{std::any(), false, ""}, Case{std::string("ConnectionRefused"), false, "ConnectionRefused"}}) {
        for (const auto type : {SocketMessageType::Connect, SocketMessageType::Close}) {
            const AsyncResult result(3, 70000, type, c.value);
            EXPECT_EQ(result.Success(), c.success) << c.text;
            EXPECT_EQ(result.Text(), c.text);
            EXPECT_EQ(result.GetResult<std::string>(), c.text) << "connect and close results are text";
        }
    }
}

TEST(AsyncResultTest, GetResultRefusesAnotherTypeAndNone) {
    auto* package = TestPackage::Make(1, "x");
    // A std::any only gives back the exact type it holds, so the pointer is converted to IPackage*
    // before it is stored.
    const AsyncResult message(4, 0, SocketMessageType::Message, static_cast<IPackage*>(package));
    EXPECT_EQ(message.GetResult<IPackage*>(), package);
    EXPECT_FALSE(message.Success());
    using Testing::MessageOf;
    EXPECT_EQ(MessageOf<Exception>([&] { message.GetResult<std::string>(); }), "Invalid result type cast");
    // A null package is refused like a wrong type, so a caller never gets a null pointer back as a
    // result. An empty value is refused too, unlike in connect and close results.
    const AsyncResult rejected(4, 0, SocketMessageType::Message, static_cast<IPackage*>(nullptr));
    EXPECT_EQ(MessageOf<Exception>([&] { rejected.GetResult<IPackage*>(); }), "Invalid result type cast");
    const AsyncResult empty(4, 0, SocketMessageType::Message, std::any());
    EXPECT_EQ(MessageOf<Exception>([&] { empty.GetResult<IPackage*>(); }), "Invalid result type cast");
    ReferencePool::Release(package);
}

class ChannelEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
    }
    void TearDown() override { FrameworkManager::Shutdown(); }

public:
    // Public because the tests are derived classes, and C++ does not let them form a pointer to a
    // protected member named through the base class.
    void OnPush(Object*, Event::IEventArgs& e) {
        auto& push = static_cast<NetChannelReceivePushMsgEventArgs&>(e);
        seenName = push.ChannelName();
        kept = static_cast<TestPackage*>(push.Package());
        // The text is copied while the handler runs, since the package is reset as soon as it
        // returns.
        keptText = kept->Text();
    }

protected:
    Event::IEventManager* events = nullptr;
    TestPackage* kept = nullptr;
    std::string seenName, keptText;
};

TEST_F(ChannelEventsTest, APushPackageIsResetOnceItsHandlerReturns) {
    const auto handler = MakeDelegate<&ChannelEventsTest::OnPush>(this);
    events->Subscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
    RecordingChannel channel;
    // PublishNow runs the handler before it returns and then lets go of the arguments together
    // with their package. The pointer kept by the handler therefore shows a released package
    // without serial or body.
    events->PublishNow(&channel, NetChannelReceivePushMsgEventArgs::Create("game", TestPackage::Make(8, "hello")));
    EXPECT_EQ(seenName, "game");
    EXPECT_EQ(keptText, "hello");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->PoolState(), ReferenceState::Free);
    EXPECT_EQ(kept->CSerialId(), 0u);
    EXPECT_FALSE(kept->Body().has_value());
    events->Unsubscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
}

TEST_F(ChannelEventsTest, ClearDropsEveryField) {
    auto* connected = NetChannelConnectedEventArgs::Build("a", std::string("refused"), true);
    EXPECT_EQ(connected->Id(), NetChannelConnectedEventArgs::EventId());
    EXPECT_EQ(connected->Error(), "refused");
    EXPECT_TRUE(connected->IsReConnected());
    // Called by hand, ahead of the release, so that the emptied fields can be checked while the
    // test still owns the object.
    connected->Clear();
    EXPECT_TRUE(connected->ChannelName().empty());
    EXPECT_FALSE(connected->Error().has_value());
    EXPECT_FALSE(connected->IsReConnected());
    ReferencePool::Release(connected);

    auto* closed = NetChannelClosedEventArgs::Create("b", std::nullopt);
    EXPECT_EQ(closed->ChannelName(), "b");
    EXPECT_FALSE(closed->Error().has_value()) << "no error is a clean close";
    closed->Clear();
    EXPECT_TRUE(closed->ChannelName().empty());
    ReferencePool::Release(closed);

    EXPECT_NE(NetChannelConnectedEventArgs::EventId(), NetChannelClosedEventArgs::EventId());
    EXPECT_NE(NetChannelClosedEventArgs::EventId(), NetChannelReceivePushMsgEventArgs::EventId());
}

TEST(NetWorkProfilerTest, ScopesRestartUnlessKeptAndStopWhenTheyEnd) {
    auto& watch = NetWorkProfiler::ReceiveStopwatch();
    {
        NetWorkProfiler::ReceiveDecodeTimeScope scope(false);
        EXPECT_TRUE(watch.IsRunning());
    }
    EXPECT_FALSE(watch.IsRunning());
    {
        // The previous scope stopped the watch when it ended, and a kept scope does not start it
        // again, so it stays stopped.
        NetWorkProfiler::ReceiveDecodeTimeScope kept(true);
        EXPECT_FALSE(watch.IsRunning()) << "a kept scope does not restart";
    }
    {
        // Sending and receiving have separate watches, so an encode scope must not set the receive
        // watch going.
        NetWorkProfiler::SendEncodeTimeScope scope(false);
        EXPECT_TRUE(NetWorkProfiler::SendStopwatch().IsRunning());
        EXPECT_FALSE(watch.IsRunning());
    }
    EXPECT_FALSE(NetWorkProfiler::SendStopwatch().IsRunning());
}

}  // namespace
}  // namespace Framework::Net
