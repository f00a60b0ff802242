#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "chat/utils/AtMention.h"
#include "framework/base/Utf.h"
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
using Chat::Utils::AtMention;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Chat::Schema::Initialize();
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// The first byte splits the input into a content and user names (split at
// newlines): the content packs with those users, and whatever packed
// unpacks to the content again. The same bytes also go through the reader
// of a received message's extra.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], input.size());
    const std::string content = input.substr(0, split);
    std::vector<Chat::Protobuf::UserInfo> users;
    std::size_t at = split;
    while (at < input.size()) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        Chat::Protobuf::UserInfo user;
        user.set_userid(static_cast<std::int64_t>(users.size()) + 1);
        user.set_username(input.substr(at, end - at));
        users.push_back(std::move(user));
        at = end + 1;
    }

    Chat::Testing::FakeSockets sockets;
    Chat::Testing::TestChatApi client(sockets.Creator());
    const auto packed = client.PackAtExtra(content, users);
    if (packed.Extra) {
        std::vector<std::string> names;
        for (const auto& mentioned : packed.Extra->atusers()) names.push_back(mentioned.username());
        // A literal placeholder in the text itself would take a name.
        if (content.find(AtMention::Placeholder) == std::string::npos &&
            AtMention::Unpack(packed.Content, names) != content)
            std::abort();
    } else if (packed.Content != content) {
        std::abort();
    }
    AtMention::Unpack(input, {content, "x"});
    Chat::Api::ChatApiImpl::DecodeMessageExtra(input);
    return 0;
}
