/*
 * Fills the table that Transport consults first for every incoming message; a hit goes to the push
 * handler and never reaches the waiting requests.
 */
#include "chat/net/websocket/transformer/PushTransformer.h"

#include "chat/net/websocket/PBNames.h"

namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Push {

PushTransformer::PushTransformer() {
    Register<InitPushConverter>(PBNames::InitPush);
    // The one push whose outcome is read from the message itself, so its handler has to check the
    // result; the others report the default success.
    Register<LoginResultPushConverter>(PBNames::LoginResultPush);
    Register<NewMessagePushConverter>(PBNames::NewMessagePush);
    Register<NewMessageListPushConverter>(PBNames::NewMessageListPush);
    Register<AnotherLoginPushConverter>(PBNames::AnotherLoginPush);
    Register<FriendPushConverter>(PBNames::FriendPush);
    Register<FriApplyConverter>(PBNames::FriApply);
    Register<ChannelUpdatePushConverter>(PBNames::ChannelUpdatePush);
    Register<DeleteHistoryPushConverter>(PBNames::DeleteHistoryPush);
    Register<EmojiReplyPushConverter>(PBNames::EmojiReplyPush);
    Register<DeleteMsgPushConverter>(PBNames::DeleteMsgPush);
    Register<MutedPushConverter>(PBNames::MutedPush);
}

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Push
