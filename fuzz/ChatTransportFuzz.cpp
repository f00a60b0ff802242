/*
 * Replays the input as received frames against a transport on a fake socket while eight requests
 * are pending. The input is a run of records, each a selector byte, a target byte, a two-byte
 * big-endian length and a payload. Both callbacks of a request bump the same counter, and the
 * counters are checked before and after the socket closes.
 */
#include "chat/common/log/LogUtil.h"
#include "chat/net/websocket/PBNames.h"
#include "chat/net/websocket/Transport.h"
#include "chat/schema/Schema.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "support/chat/FakeWebSocket.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace Net = Lumenbay::Chat::Net;
namespace Pb = Lumenbay::Chat::Protobuf;
using Net::Websocket::Object;
using Net::Websocket::Transport;

std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    Net::Websocket::Transformer::Response::Push::PushTransformer pushes;
    Net::Websocket::Transformer::Response::Common::CommonResponseTransformer responses;
    for (const auto& [name, converter] : pushes.Converters) names.push_back(name);
    for (const auto& [name, converter] : responses.Converters) names.push_back(name);
    return names;
}

constexpr int kWaiting = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Lumenbay::Chat::Schema::Initialize();
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// Frames of every name the transport knows, with ids of requests that are
// waiting, of answered ones and of none: no crash, and every request ends
// in exactly one of its parts, once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = AllNames();
    Lumenbay::Chat::Testing::FakeSockets sockets;
    auto transport = Transport::Create({}, [](auto) {}, sockets.Creator());
    transport->Connect();
    sockets.Last().Open();
    int calls[kWaiting] = {};
    std::int32_t ids[kWaiting] = {};
    for (int i = 0; i < kWaiting; ++i) {
        transport->SendAsync<Object>(
            std::string(Net::Websocket::PBNames::HistoryMsgReq), Pb::HistoryMsgReq(), [&calls, i](auto) { ++calls[i]; },
            [&calls, i](std::int32_t, const std::string&) { ++calls[i]; });
        // Reads the id back from the i-th sent frame, so these requests must be the first frames
        // this socket sends.
        ids[i] = sockets.Last().Sent(static_cast<std::size_t>(i)).reqid();
    }
    std::size_t at = 0;
    while (at + 4 <= size) {
        const std::uint8_t selector = data[at];
        const std::uint8_t target = data[at + 1];
        // The loop condition keeps size - at - 4 from wrapping. Length bytes 1 and 0 ask for 256
        // bytes but yield 10 if only 10 remain.
        const std::size_t length = std::min<std::size_t>((data[at + 2] << 8) | data[at + 3], size - at - 4);
        const std::string payload(reinterpret_cast<const char*>(data + at + 4), length);
        at += 4 + length;
        if (selector < names.size()) {
            Pb::NetMsg netMsg;
            netMsg.set_msgid(names[selector]);
            netMsg.set_msgdata(payload);
            // Targets 0 to 15 cover each pending id twice, so 3 and 11 both answer request 3; from
            // 16 up the byte itself is the id.
            netMsg.set_reqid(target < 2 * kWaiting ? ids[target % kWaiting] : target);
            const std::string bytes = netMsg.SerializeAsString();
            sockets.Last().Receive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        } else {
            sockets.Last().Receive(std::vector<std::uint8_t>(payload.begin(), payload.end()));
        }
    }
    transport->Update();
    // Zero still passes here, since the input need not answer every request.
    for (int count : calls)
        if (count > 1) std::abort();
    // No Update follows, so the close itself must finish the requests still at zero.
    sockets.Last().End(Net::WebSocketCloseCode::Abnormal);
    for (int count : calls)
        if (count != 1) std::abort();
    return 0;
}
