#pragma once

// The generated types of the chat wire schema. protoc puts them in the
// package's namespace ::protobuf; our code names them through the alias
// Lumenbay::Chat::Protobuf, so a second package could never collide with
// unqualified uses.
#include "chat/schema/channel.pb.h"
#include "chat/schema/chat-message.pb.h"
#include "chat/schema/common.pb.h"
#include "chat/schema/emoji_reply.pb.h"
#include "chat/schema/extra.pb.h"
#include "chat/schema/login.pb.h"
#include "chat/schema/misc.pb.h"
#include "chat/schema/msg-wrapper.pb.h"
#include "chat/schema/relation.pb.h"
#include "chat/schema/user.pb.h"
#include "chat/schema/vote.pb.h"

namespace Lumenbay::Chat {
namespace Protobuf = ::protobuf;
}  // namespace Lumenbay::Chat
