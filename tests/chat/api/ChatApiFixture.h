/*
 * Runs a chat client against fake sockets while the test plays the server. What the client sends
 * is kept on the newest socket, where Pending looks it up by name; Answer replies under the same
 * request id and then runs one client update, so the client can handle the reply before the call
 * returns. Open has to come before Login, and Login before requests that need a logged-in user.
 * The ids already answered are remembered, which lets repeated calls work through several requests
 * of one name, oldest first.
 */
#pragma once

#include "chat/net/TransportFixture.h"
#include "support/chat/FakeWebSocket.h"
#include "support/chat/TestChatApi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Testing {

// A chat client on the fake socket, frames on the manual clock. The test
// plays the server: it answers what the client sent, by request name.
template <class Client>
class BasicChatApiFixture : public ChatFrameFixture {
protected:
    BasicChatApiFixture() : client(sockets.Creator()) {}

    static Protobuf::UserInfo User(std::int64_t id = 42, std::string allianceId = "") {
        Protobuf::UserInfo user;
        user.set_userid(id);
        user.set_username("ann");
        user.set_allianceid(std::move(allianceId));
        return user;
    }

    // Init, Connect and an open socket; no login yet.
    void Open(Protobuf::UserInfo user = User()) {
        // Socket() refers to the newest socket, so the client must have created one through Init
        // and Connect before it can be opened here.
        client.Init();
        client.Connect(std::move(user));
        Socket().Open();
    }
    void Login(bool success = true) {
        Protobuf::LoginResultPush push;
        push.mutable_result()->set_success(success);
        if (!success) {
            push.mutable_result()->set_opcode(Protobuf::CommonPermissionDenied);
            push.mutable_result()->set_extramsg("nope");
        }
        push.set_appid(7);
        // The uid is read back from the client, so the push names whichever user Open was given
        // and not a fixed 42.
        push.set_uid(client.Uid());
        Deliver("LoginResultPush", push);
    }
    // Open and logged in, nothing else sent yet.
    void LoggedIn(Protobuf::UserInfo user = User()) {
        Open(std::move(user));
        Login();
    }

    FakeWebSocket& Socket() { return sockets.Last(); }

    // A reqId of 0 is used for pushes, which answer no request. Receive alone does not give the
    // client a frame, so Update follows it here.
    void Deliver(const std::string& msgId, const google::protobuf::Message& payload, std::int32_t reqId = 0) {
        Socket().Receive(msgId, payload, reqId);
        client.Update();
    }

    // The names of everything sent on the current socket, in order.
    std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < Socket().sent.size(); ++i) names.push_back(Socket().Sent(i).msgid());
        return names;
    }
    int CountSent(const std::string& name) {
        int count = 0;
        for (const auto& sent : SentNames()) count += sent == name;
        return count;
    }
    // The oldest request of that name not answered yet.
    Protobuf::NetMsg Pending(const std::string& request) {
        // Scans in sending order and skips ids found in mAnswered. With two requests of one name
        // under ids 3 and 4, the first Answer settles 3 and the next call finds 4.
        for (std::size_t i = 0; i < Socket().sent.size(); ++i) {
            auto envelope = Socket().Sent(i);
            if (envelope.msgid() == request && !mAnswered.contains(envelope.reqid())) return envelope;
        }
        throw std::runtime_error("no pending " + request);
    }
    // Reading the payload does not mark the request as answered, so an Answer for the same name
    // right after it replies to the very request that was read.
    template <class M>
    M PendingPayload(const std::string& request) {
        M message;
        message.ParseFromString(Pending(request).msgdata());
        return message;
    }
    // Turns the exception of Pending into false; the request stays pending.
    bool HasPending(const std::string& request) {
        try {
            Pending(request);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    void Answer(const std::string& request, const std::string& answerName, const google::protobuf::Message& answer) {
        const auto envelope = Pending(request);
        // Recorded before the delivery, because callbacks may run inside Deliver and a lookup of
        // the same name from there must not find this request again.
        mAnswered.insert(envelope.reqid());
        Deliver(answerName, answer, envelope.reqid());
    }

    static Protobuf::CommonResult Ok() {
        Protobuf::CommonResult result;
        result.set_success(true);
        return result;
    }
    static Protobuf::CommonResult Failed(Protobuf::CommonOpCode code, const std::string& message) {
        Protobuf::CommonResult result;
        result.set_success(false);
        result.set_opcode(code);
        result.set_extramsg(message);
        return result;
    }

    // Answers every join and exit as asked, successfully.
    void AnswerJoin() {
        // Settles one waiting request per call, the oldest. The result entries follow the order of
        // the request and repeat its type and id, so the client can match them to its channels.
        const auto req = PendingPayload<Protobuf::JoinChannelReq>("JoinChannelReq");
        Protobuf::JoinChannelRet ret;
        for (const auto& want : req.joinreqlist()) {
            auto* entry = ret.add_joinresultlist();
            *entry->mutable_result() = Ok();
            entry->set_channeltype(want.channeltype());
            entry->set_channelid(want.channelid());
        }
        Answer("JoinChannelReq", "JoinChannelRet", ret);
    }
    void AnswerExit(bool success = true) {
        const auto req = PendingPayload<Protobuf::ExitChannelReq>("ExitChannelReq");
        Protobuf::ExitChannelRet ret;
        for (const auto& channel : req.channellist()) {
            auto* entry = ret.add_channellist();
            *entry->mutable_result() = success ? Ok() : Failed(Protobuf::CommonPermissionDenied, "no");
            entry->set_channeltype(channel.channeltype());
            entry->set_channelid(channel.channelid());
        }
        Answer("ExitChannelReq", "ExitChannelRet", ret);
    }
    void AnswerConfig(const std::string& text = "{}") {
        Protobuf::ConfigRet ret;
        *ret.mutable_result() = Ok();
        ret.set_config(text);
        Answer("ConfigReq", "ConfigRet", ret);
    }
    // An id answer listing `ids` for every channel asked.
    void AnswerIds(const std::vector<std::int64_t>& ids) {
        const auto req = PendingPayload<Protobuf::HistoryMsgIdReq>("HistoryMsgIdReq");
        Protobuf::HistoryMsgIdRet ret;
        // The start id of the request, `from`, is ignored: the given ids are returned whatever
        // position the client asked from.
        for (const auto& [channel, from] : req.channelmsgidmap()) {
            auto* info = ret.add_channelmsglist();
            *info->mutable_result() = Ok();
            info->set_channelid(channel);
            for (auto id : ids) info->add_msgidlist(id);
            info->set_readmark(-1);
        }
        Answer("HistoryMsgIdReq", "HistoryMsgIdRet", ret);
    }
    static Protobuf::MessageInfo Message(std::int64_t id, std::int32_t type, const std::string& channel,
                                         std::int64_t sender = 77) {
        Protobuf::MessageInfo info;
        info.mutable_commonpart()->set_channeltype(type);
        info.mutable_commonpart()->set_channelid(channel);
        info.mutable_commonpart()->set_senderuserid(sender);
        // The content is derived from the id, so message 5 reads "m5" and a test can tell messages
        // apart by their text.
        info.mutable_commonpart()->set_content("m" + std::to_string(id));
        info.mutable_serverpart()->set_messageid(id);
        return info;
    }
    // A page answer with the asked ids, all in `channel`.
    void AnswerPage(std::int32_t type, const std::string& channel) {
        const auto req = PendingPayload<Protobuf::HistoryMsgReq>("HistoryMsgReq");
        Protobuf::HistoryMsgRet ret;
        *ret.mutable_result() = Ok();
        // Messages come back in the order the ids were asked. They have the default sender 77,
        // which is why the user map below gets an entry for 77.
        for (auto id : req.msgidlist()) *ret.add_msglist() = Message(id, type, channel);
        (*ret.mutable_sendusermap())[77].set_userid(77);
        Answer("HistoryMsgReq", "HistoryMsgRet", ret);
    }

    // Must stay declared above `client`: members are built in declaration order, and the
    // constructor of the client takes a creator obtained from this object.
    FakeSockets sockets;
    Client client;

private:
    // Kept across reconnects, while the list of sent messages belongs to one socket.
    std::set<std::int32_t> mAnswered;
};

class ChatApiFixture : public BasicChatApiFixture<TestChatApi> {};

}  // namespace Lumenbay::Chat::Testing
