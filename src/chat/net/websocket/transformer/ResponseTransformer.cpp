/*
 * Decodes a frame in two steps: Convert reads the envelope, then Transform picks a converter by
 * the envelope's name and pairs the parsed payload with its request id.
 */
#include "chat/net/websocket/transformer/ResponseTransformer.h"

#include "chat/common/log/LogUtil.h"

#include <exception>

namespace Lumenbay::Chat::Net::Websocket::Transformer {

using Common::Log::LogUtil;

Protobuf::NetMsg NetMsgConverter::Convert(const Bytes& input) const {
    return Schema::Parse<Protobuf::NetMsg>(
        std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
}

std::shared_ptr<Response::IResponsePackage<Response::Object>> ResponseTransformer::Transform(
    const Protobuf::NetMsg& netMsg) const {
    const auto found = Converters.find(netMsg.msgid());
    // Silent on purpose of the lookup order: an ordinary answer misses the push table before it is
    // found in its own.
    if (found == Converters.end()) return nullptr;
    std::shared_ptr<Models::IResponse<Response::Object>> response;
    // An entry may hold a null converter; it is skipped here and ends in the second error line
    // below.
    if (found->second) {
        try {
            response = found->second->Convert(netMsg);
        } catch (const std::exception& e) {
            // Only the name: payloads carry other users' messages and profiles.
            LogUtil::Error("response " + netMsg.msgid() + " payload could not be read: " + e.what());
            return nullptr;
        }
    }
    if (!response) {
        LogUtil::Error("response " + netMsg.msgid() + " converter not found.");
        return nullptr;
    }
    return std::make_shared<Response::NetMsgResponseWrapper<Response::Object>>(netMsg, std::move(response));
}

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer
