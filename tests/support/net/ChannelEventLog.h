/*
 * Turns channel events into text lines that a test can compare in order. The constructor
 * subscribes one handler per event and the destructor removes the same three, so the event manager
 * must outlive the log. Each handler appends one sender and one line, which keeps the two public
 * vectors in step.
 */
#pragma once

#include "framework/event/IEventManager.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"

#include "support/net/TestCodec.h"

#include <optional>
#include <string>
#include <vector>

namespace Framework::Testing {

// Subscribes to the three channel events and writes each down as a line:
//   "connected <name> <error or -> <reconnected 0/1>", "closed <name> <error or ->",
//   "push <name> <serial> <text>".
class ChannelEventLog {
public:
    explicit ChannelEventLog(Event::IEventManager* events) : mEvents(events) {
        mEvents->Subscribe(Net::NetChannelConnectedEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnConnected>(this));
        mEvents->Subscribe(Net::NetChannelClosedEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnClosed>(this));
        mEvents->Subscribe(Net::NetChannelReceivePushMsgEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnPush>(this));
    }
    ~ChannelEventLog() {
        mEvents->Unsubscribe(Net::NetChannelConnectedEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnConnected>(this));
        mEvents->Unsubscribe(Net::NetChannelClosedEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnClosed>(this));
        mEvents->Unsubscribe(Net::NetChannelReceivePushMsgEventArgs::EventId(), MakeDelegate<&ChannelEventLog::OnPush>(this));
    }
    // The subscribed delegates are bound to this object's address, so a copy would not be
    // subscribed itself, yet would unsubscribe on destruction.
    ChannelEventLog(const ChannelEventLog&) = delete;
    ChannelEventLog& operator=(const ChannelEventLog&) = delete;

    std::vector<std::string> lines;
    // The sender at an index belongs to the line at the same index; clear both together to keep
    // that pairing.
    std::vector<Object*> senders;

    void OnConnected(Object* sender, Event::IEventArgs& e) {
        // The cast is unchecked and relies on this handler being subscribed under the matching
        // event id.
        const auto& c = static_cast<Net::NetChannelConnectedEventArgs&>(e);
        senders.push_back(sender);
        // A reconnection without an error on a channel named "game" gives "connected game - 1".
        lines.push_back("connected " + c.ChannelName() + " " + c.Error().value_or("-") + " " +
                        (c.IsReConnected() ? "1" : "0"));
    }
    void OnClosed(Object* sender, Event::IEventArgs& e) {
        const auto& c = static_cast<Net::NetChannelClosedEventArgs&>(e);
        senders.push_back(sender);
        lines.push_back("closed " + c.ChannelName() + " " + c.Error().value_or("-"));
    }
    void OnPush(Object* sender, Event::IEventArgs& e) {
        const auto& p = static_cast<Net::NetChannelReceivePushMsgEventArgs&>(e);
        senders.push_back(sender);
        // Also unchecked: the channel's packages have to be TestPackage objects, as their serial
        // and text are read here.
        const auto* package = static_cast<TestPackage*>(p.Package());
        lines.push_back("push " + p.ChannelName() + " " + std::to_string(package->CSerialId()) + " " + package->Text());
    }

private:
    Event::IEventManager* mEvents;
};

}  // namespace Framework::Testing
