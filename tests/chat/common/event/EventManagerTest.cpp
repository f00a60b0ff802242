/*
 * Checks how events reach their handlers: by the exact type of the event, in registration order,
 * and from the set of handlers that stood when the send began. A test registers methods of two
 * listeners with the static EventManager, sends events, and compares the shared log with the calls
 * it expects. SendEvent calls the handlers before it returns, so the log can be read straight
 * after it. An exception in a handler comes out of SendEvent to the sender.
 */
#include "chat/common/event/EventManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Common::Event {
namespace {

// Handlers are member functions of listeners, so "the same handler" is the
// same method on the same listener.
struct Listener {
    std::string name;
    // Both listeners write to the same log, so it shows the order of calls across them.
    std::vector<std::string>* log;
    std::function<void()> during;

    void OnRefresh(const ChatRefreshEvent& e) {
        log->push_back(name + ":refresh:" + e.ChannelKey.ChannelId());
        // The action is taken out before it is called, so it runs for the first refresh only, even
        // if it were to send another one itself.
        if (during) std::exchange(during, nullptr)();
    }
    void OnOtherRefresh(const ChatRefreshEvent&) { log->push_back(name + ":other"); }
    void OnBase(const CEvent&) { log->push_back(name + ":base"); }
    void OnDelete(const DeletePrivateSessionEvent& e) {
        log->push_back(name + ":delete:" + e.Key().ChannelId() + ":" + std::to_string(e.Uid()));
    }
    void OnThrow(const ChatRefreshEvent&) { throw std::runtime_error("handler failed"); }
};

class EventManagerTest : public ::testing::Test {
protected:
    // The manager is static and its delegates point at a and b, which end with the fixture. Left
    // registered, they would be called on destroyed listeners by a later test.
    void TearDown() override { EventManager::Clear(); }

    // Each call builds a fresh delegate. Two built from the same method and listener count as
    // equal, which is how a removal finds what an earlier call registered.
    template <auto Method>
    static auto H(Listener& l) {
        return Framework::MakeDelegate<Method>(&l);
    }

    static ChatRefreshEvent Refresh(std::string id) {
        ChatRefreshEvent e;
        e.ChannelKey = Models::ChannelKey(Models::ChannelType::WorldChat, std::move(id));
        return e;
    }

    std::vector<std::string> log;
    Listener a{"a", &log, {}}, b{"b", &log, {}};
};

TEST_F(EventManagerTest, AHandlerIsRegisteredOnceAndRemovedByOneCall) {
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
    // The repeat is ignored, so one send gives one line in the log, and the single removal below
    // is enough to silence the handler.
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
    EventManager::SendEvent(Refresh("w"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:refresh:w"}));

    log.clear();
    EventManager::UnRegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
    EventManager::SendEvent(Refresh("w"));
    EXPECT_TRUE(log.empty());
    // Removing what is not there changes nothing.
    EventManager::UnRegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
}

TEST_F(EventManagerTest, HandlersRunInRegistrationOrderForTheExactType) {
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(b));
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnOtherRefresh>(b));
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
    // Registered for the base type. The derived events sent below do not reach it; only a plain
    // CEvent does.
    EventManager::RegisterEvent<CEvent>(H<&Listener::OnBase>(a));
    EventManager::RegisterEvent<DeletePrivateSessionEvent>(H<&Listener::OnDelete>(a));

    EventManager::SendEvent(Refresh("x"));
    EventManager::SendEvent(DeletePrivateSessionEvent("P7_1_2", 2));
    EventManager::SendEvent(RefreshPrivateSessionEvent());  // nobody listens
    // The handlers of b come first because they were registered first, not because of their names
    // or the order of the listeners.
    EXPECT_EQ(log, (std::vector<std::string>{"b:refresh:x", "b:other", "a:refresh:x", "a:delete:P7_1_2:2"}));

    log.clear();
    EventManager::SendEvent(CEvent());
    EXPECT_EQ(log, (std::vector<std::string>{"a:base"}));
}

TEST_F(EventManagerTest, ASendWalksTheHandlersItBeganWith) {
    // Runs inside a's handler, in the middle of a send: it removes b's handler, which has not run
    // yet, and adds a new one for a.
    a.during = [this] {
        EventManager::UnRegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(b));
        EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnOtherRefresh>(a));
    };
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(a));
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(b));
    EventManager::SendEvent(Refresh("1"));
    // The first send still calls b and does not call the new handler. Both changes show from the
    // second send on.
    EXPECT_EQ(log, (std::vector<std::string>{"a:refresh:1", "b:refresh:1"}));

    log.clear();
    EventManager::SendEvent(Refresh("2"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:refresh:2", "a:other"}));
}

TEST_F(EventManagerTest, AThrowingHandlerStopsTheSendAndLeavesTheRest) {
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnThrow>(a));
    EventManager::RegisterEvent<ChatRefreshEvent>(H<&Listener::OnRefresh>(b));
    // The exception ends the walk at a, so b, registered after it, is not called and the log stays
    // empty.
    EXPECT_THROW(EventManager::SendEvent(Refresh("x")), std::runtime_error);
    EXPECT_TRUE(log.empty());
    EventManager::UnRegisterEvent<ChatRefreshEvent>(H<&Listener::OnThrow>(a));
    // The failed send left b registered, so it is called as soon as the throwing handler is out of
    // the way.
    EventManager::SendEvent(Refresh("y"));
    EXPECT_EQ(log, (std::vector<std::string>{"b:refresh:y"}));

    // After Clear, b is not called either, without having been removed by name.
    EventManager::Clear();
    log.clear();
    EventManager::SendEvent(Refresh("z"));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventManagerTest, DeleteSessionEventNamesAPrivateChannel) {
    const DeletePrivateSessionEvent e("P7_1_2", 2);
    // The event is given just an id and a user, and forms the key itself, with the private channel
    // type.
    EXPECT_EQ(e.Key(), Models::ChannelKey(Models::ChannelType::PrivateChat, "P7_1_2"));
    EXPECT_EQ(e.ChannelId(), "P7_1_2");
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Event
