#include "chat/controller/ChatSDKController.h"
#include "chat/models/CMessage.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Console::SetEcho(false);
    Engine::Reset();
    return 0;
}

// Arbitrary bytes as the content of a received share message: a red
// packet or none, never a throw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace Chat = Lumenbay::Chat;
    auto info = std::make_shared<Chat::Protobuf::MessageInfo>();
    info->mutable_commonpart()->set_content(std::string(reinterpret_cast<const char*>(data), size));
    const Chat::Models::CMessage message(info, nullptr);
    const auto packet = Chat::Controller::ChatSDKController::ConvertShareInfoFromMessage<Chat::Controller::RedPacketData>(message);
    if (packet) (void)packet->Title.size();
    return 0;
}
