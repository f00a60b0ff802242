/*
 * Reads the fields of a message out of its shared wire record on each call, so a replaced or
 * rewritten record shows at once. Nothing is cached. Common supplies the sender, type, content and
 * game type, while the id and send time come from the server part.
 */
#include "chat/models/CMessage.h"

#include <utility>

namespace Lumenbay::Chat::Models {

CMessage::CMessage(std::shared_ptr<Protobuf::MessageInfo> messageInfo, std::shared_ptr<Protobuf::SenderInfo> senderInfo)
    : mMessageInfo(std::move(messageInfo)), mSenderInfo(std::move(senderInfo)) {}

const Protobuf::MessageInfoCommonPart& CMessage::Common() const {
    // The default instance lives as long as the program, so the reference Content passes on stays
    // valid even without a record.
    return mMessageInfo ? mMessageInfo->commonpart() : Protobuf::MessageInfoCommonPart::default_instance();
}

// Messages without a record share id 0, so they compare equal and hash alike.
std::int64_t CMessage::MessageID() const { return mMessageInfo ? mMessageInfo->serverpart().messageid() : 0; }
std::int64_t CMessage::Uid() const { return Common().senderuserid(); }
Protobuf::MessageType CMessage::MessageType() const { return Common().type(); }
const std::string& CMessage::Content() const { return Common().content(); }
std::int32_t CMessage::GameType() const { return Common().gametype(); }
std::int64_t CMessage::SendTime() const { return mMessageInfo ? mMessageInfo->serverpart().servertime() : 0; }

}  // namespace Lumenbay::Chat::Models
