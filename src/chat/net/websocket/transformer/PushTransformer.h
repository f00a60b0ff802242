/*
 * Sets the payload type and the source of the outcome for each message the server sends unasked,
 * and declares their table. Transport passes only the converted response to its push handler, not
 * the name or the request id, so the handler has to tell pushes apart by the type of the message
 * in the data.
 */
#pragma once

#include "chat/net/websocket/transformer/ResponseTransformer.h"

namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Push {

using InitPushConverter = PayloadConverter<Protobuf::InitPush, ResultSource::Default>;
using LoginResultPushConverter = PayloadConverter<Protobuf::LoginResultPush, ResultSource::Head>;
using NewMessagePushConverter = PayloadConverter<Protobuf::NewMessagePush, ResultSource::Default>;
using NewMessageListPushConverter = PayloadConverter<Protobuf::NewMessageListPush, ResultSource::Default>;
using AnotherLoginPushConverter = PayloadConverter<Protobuf::AnotherLoginPush, ResultSource::Default>;
using FriendPushConverter = PayloadConverter<Protobuf::FriendPush, ResultSource::Default>;
using FriApplyConverter = PayloadConverter<Protobuf::FriApply, ResultSource::Default>;
using ChannelUpdatePushConverter = PayloadConverter<Protobuf::ChannelUpdatePush, ResultSource::Default>;
using DeleteHistoryPushConverter = PayloadConverter<Protobuf::DeleteHistoryPush, ResultSource::Default>;
using EmojiReplyPushConverter = PayloadConverter<Protobuf::EmojiReplyPush, ResultSource::Default>;
using DeleteMsgPushConverter = PayloadConverter<Protobuf::DeleteMsgPush, ResultSource::Default>;
using MutedPushConverter = PayloadConverter<Protobuf::MutedPush, ResultSource::Default>;

// The converters of the pushes under their names.
class PushTransformer final : public ResponseTransformer {
public:
    // Registers all the aliases above; a push left out would be looked up among the answers and
    // then dropped without a log line.
    PushTransformer();
};

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Push
