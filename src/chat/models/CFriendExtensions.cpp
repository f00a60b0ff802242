/*
 * Copies a wire FriApply field by field into a fresh CApply; User keeps its default when the wire
 * record carries no user info.
 */
#include "chat/models/CFriendExtensions.h"

namespace Lumenbay::Chat::Models {

CApply CFriendExtensions::To(const Protobuf::FriApply& data) {
    CApply apply;
    // Both levels are tested because protobuf getters return a default instance for an absent
    // submessage, which would pass for real user data.
    if (data.has_otherinfo() && data.otherinfo().has_userinfo()) apply.User = data.otherinfo().userinfo();
    apply.FromId = data.fromid();
    apply.ToId = data.toid();
    apply.SendTime = data.sendtime();
    apply.GameExtra = data.gameextra();
    return apply;
}

}  // namespace Lumenbay::Chat::Models
