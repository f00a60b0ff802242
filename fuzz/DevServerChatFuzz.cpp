// Arbitrary received frames for the dev server's chat service: it never
// crashes, and every frame it cannot take closes the connection.
#include "ChatService.h"

#include "chat/schema/Protobuf.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The library's own notes on bad input would drown the run's output.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Corvel::Dev::ChatService service(7, "fuzz-secret");
    static const bool opened = [] {
        service.Open(1, 42);
        service.Open(2, 43);
        // Both in the world channel, so that sends fan out.
        Lumenbay::Chat::Protobuf::JoinChannelReq join;
        auto* want = join.add_joinreqlist();
        want->set_channeltype(1);
        want->set_channelid("C7_serverId_w1");
        Lumenbay::Chat::Protobuf::NetMsg net;
        net.set_msgid("JoinChannelReq");
        net.set_msgdata(join.SerializeAsString());
        const std::string frame = net.SerializeAsString();
        for (int id : {1, 2}) service.Receive(id, std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
        return true;
    }();
    (void)opened;
    const auto outcome = service.Receive(1, std::span(data, size));
    if (outcome.close == 0) {
        // Taken: it was an envelope of a request whose payload reads.
        Lumenbay::Chat::Protobuf::NetMsg net;
        if (!net.ParseFromArray(data, static_cast<int>(size)) || !net.msgid().ends_with("Req")) std::abort();
    } else if (outcome.close != Corvel::Dev::ChatService::kCloseUnreadable || !outcome.pushes.empty()) {
        std::abort();
    }
    // Pushes go only to the other connection.
    for (const auto& [to, frame] : outcome.pushes) {
        if (to != 2 || frame.empty()) std::abort();
    }
    return 0;
}
