/*
 * Drives a logged-in chat client with server envelopes made from the fuzz input and aborts if a
 * request is answered more than once. Each input gets new fake sockets and a new client, which
 * goes through login and sends six requests before any fuzz data arrives. The input is then cut
 * into records, each choosing an envelope name, a request id and a payload. The callback counts
 * are checked after every envelope and again after the socket is ended abnormally.
 */
#include "chat/net/websocket/PBNames.h"
#include "chat/net/websocket/transformer/CommonResponseTransformer.h"
#include "chat/net/websocket/transformer/PushTransformer.h"
#include "chat/schema/Schema.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "support/chat/FakeWebSocket.h"
#include "support/chat/TestChatApi.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace Chat = Lumenbay::Chat;
namespace Net = Lumenbay::Chat::Net;
namespace Pb = Lumenbay::Chat::Protobuf;

// The names are the keys of the push and answer converter tables. They are copied because both
// transformers are gone when the function returns.
std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    Net::Websocket::Transformer::Response::Push::PushTransformer pushes;
    Net::Websocket::Transformer::Response::Common::CommonResponseTransformer responses;
    for (const auto& [name, converter] : pushes.Converters) names.push_back(name);
    for (const auto& [name, converter] : responses.Converters) names.push_back(name);
    return names;
}

constexpr int kWaiting = 6;

// A request whose two callbacks count into one slot.
template <class T>
void Watched(Chat::Testing::TestChatApi& client, std::string_view name, int& calls) {
    client.SendRequest<T>(
        name, Pb::HistoryMsgReq(), [&calls](const T&) { ++calls; }, [&calls](const Chat::Models::CError&) { ++calls; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Chat::Schema::Initialize();
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// A logged-in core fed envelopes of every push and answer it knows, with
// request ids of what it sent: no crash, no request answered twice.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built with the first input, after LLVMFuzzerInitialize has set up the schema, and then kept
    // for the whole run.
    static const std::vector<std::string> names = AllNames();
    Chat::Testing::FakeSockets sockets;
    Chat::Testing::TestChatApi client(sockets.Creator());
    client.Init();
    Pb::UserInfo user;
    user.set_userid(42);
    user.set_allianceid("88");
    client.Connect(user);
    // The login follows a fixed order: the socket opens, the login result for the same user 42
    // arrives, then the init push, with an update after each push so the client handles them one
    // by one.
    sockets.Last().Open();
    Pb::LoginResultPush login;
    login.mutable_result()->set_success(true);
    login.set_uid(42);
    sockets.Last().Receive("LoginResultPush", login, 0);
    client.Update();
    sockets.Last().Receive("InitPush", Pb::InitPush(), 0);
    client.Update();

    // Success and failure of a request raise the same slot, so a value of 2 shows a second answer
    // whichever callbacks ran.
    int calls[kWaiting] = {};
    Watched<Pb::HistoryMsgRet>(client, Net::Websocket::PBNames::HistoryMsgReq, calls[0]);
    Watched<Pb::JoinChannelRet>(client, Net::Websocket::PBNames::JoinChannelReq, calls[1]);
    Watched<Pb::ExitChannelRet>(client, Net::Websocket::PBNames::ExitChannelReq, calls[2]);
    Watched<Pb::HistoryMsgIdRet>(client, Net::Websocket::PBNames::HistoryMsgIdReq, calls[3]);
    Watched<Pb::ConfigRet>(client, Net::Websocket::PBNames::ConfigReq, calls[4]);
    client.ReqHistoryMsgByChannelId(
        1, "C7_serverId_w1", [&calls](bool) { ++calls[5]; }, [&calls](const Chat::Models::CError&) { ++calls[5]; });

    std::size_t at = 0;
    // A record is a name selector, a request id selector, a big-endian 16-bit length and the
    // payload. Each turn moves on by at least the four header bytes, so the loop ends even on
    // empty payloads; fewer than four bytes left over are ignored.
    while (at + 4 <= size) {
        const std::uint8_t selector = data[at];
        // Below 0xf0 this picks a sent request by remainder: with six sent, 7 gives index 1, the
        // second oldest. From 0xf0 up, or with nothing sent, it is the request id itself.
        const std::uint8_t target = data[at + 1];
        // The length is cut to what is left: a header of 01 00 asks for 256 bytes, but with 10
        // remaining the payload is those 10.
        const std::size_t length = std::min<std::size_t>((data[at + 2] << 8) | data[at + 3], size - at - 4);
        const std::string payload(reinterpret_cast<const char*>(data + at + 4), length);
        at += 4 + length;
        // Taken again for each record, so that envelopes go to the newest socket should the client
        // have opened another.
        auto& socket = sockets.Last();
        Pb::NetMsg netMsg;
        netMsg.set_msgid(names[selector % names.size()]);
        netMsg.set_msgdata(payload);
        // Mostly ids of requests it sent, oldest first.
        if (target < 0xf0 && !socket.sent.empty()) netMsg.set_reqid(socket.Sent(target % socket.sent.size()).reqid());
        else netMsg.set_reqid(target);
        // The envelope itself is well formed, so the fuzz bytes reach the handling of the inner
        // message instead of failing at the outer parse.
        const std::string bytes = netMsg.SerializeAsString();
        socket.Receive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        client.Update();
        for (int count : calls)
            if (count > 1) std::abort();
    }
    // Ending the connection may fail requests still waiting; one that was already answered must
    // not be called back again.
    sockets.Last().End(Net::WebSocketCloseCode::Abnormal);
    for (int count : calls)
        if (count > 1) std::abort();
    return 0;
}
