/*
 * Defines the shared error instances and their text form. The codes run from 1000 to 1034 without
 * a gap, each with a fixed Chinese message, and callers hand these objects to error callbacks by
 * reference.
 */
#include "chat/models/CError.h"

namespace Lumenbay::Chat::Models {

// These hold strings and may be built during program start-up, so initializers of globals in other
// source files must not rely on them being ready.
const CError CError::SdkNotInit{1000, "聊天SDK未初始化"};
const CError CError::ParseChatRemoteConfigFailed{1001, "反序列化聊天远程配置失败"};
const CError CError::NoHistoryMessage{1002, "无更多历史消息"};
const CError CError::SendLevelNotEnough{1003, "发言不满足当前频道要求等级"};
const CError CError::ContentIsEmpty{1004, "消息内容为空"};
const CError CError::ContentTooLong{1005, "消息内容超过长度限制"};
const CError CError::SenInCd{1006, "发送过于频繁，请稍后重试"};
const CError CError::BatchSendTargetNull{1007, "批量发送目标为空"};
const CError CError::NotJoinAlliance{1008, "未加入联盟频道"};
const CError CError::NotJoinGroup{1009, "未加入群组频道"};
const CError CError::SysGameTypeError{1010, "系统消息需要[gameType]大于0"};
const CError CError::NotValidJson{1011, "不是有效json格式"};
const CError CError::NotLogin{1012, "未登录或登录失败"};
// From here to 1019 are the errors FriendSDKController reports itself, for searches, applications
// and the friend limit.
const CError CError::SearchKeyInvalid{1013, "搜索关键字不能为空"};
const CError CError::OtherFriendsExceeded{1014, "对方好友列表已满,添加失败"};
const CError CError::SelfFriendsExceeded{1015, "你的好友列表已满，添加失败"};
const CError CError::OtherHasRejectedApply{1016, "对方已拒绝申请"};
const CError CError::AddFriendFailed{1017, "添加好友失败"};
const CError CError::ExceedFriendCount{1018, "好友数量已满"};
const CError CError::SearchUserNotExist{1019, "搜索用户不存在"};
const CError CError::TranslateFailed{1020, "翻译失败"};
const CError CError::OtherLogin{1021, "多端登录"};
const CError CError::AtLeastThree{1022, "创建群组至少需要三个人"};
const CError CError::NoneModifyGroupPermission{1023, "无修改群组权限"};
const CError CError::NoneModifyGroupAdminPermission{1024, "无修改群组管理权限"};
const CError CError::ActivityChannelNotFound{1025, "未找到对应短期活动频道"};
const CError CError::ChannelIdInvalid{1026, "频道ID有误"};
const CError CError::IllegalArgs{1027, "非法参数"};
const CError CError::SameGroupName{1028, "相同的群组名"};
const CError CError::OwnerNotAllowedLeaveGroup{1029, "群主不可以退出群组"};
const CError CError::ToJsonFailed{1030, "序列化json失败"};
const CError CError::FriendsListEmpty{1031, "好友列表为空"};
const CError CError::FriendApiEmpty{1032, "好友API为空"};
const CError CError::UserNotExist{1033, "用户不存在"};
const CError CError::SameUser{1034, "相同的用户"};

// Builds a new string on each call; SearchKeyInvalid gives "Code:1013 Message:搜索关键字不能为空".
std::string CError::ToString() const { return "Code:" + std::to_string(mCode) + " Message:" + mMessage; }

}  // namespace Lumenbay::Chat::Models
