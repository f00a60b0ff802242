/*
 * Describes the login reply as plain records, each with a static Fields function that lists its
 * members under their names in the reply. A visitor passed to Fields gets one name and one member
 * reference at a time, so the records hold no parsing code. LoginRet is the outermost record and
 * LoginResult carries the account data, with two smaller records inside it. Members a visitor
 * leaves alone keep their defaults, which are zero or empty.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The login records the SDK sends back, read by member name. The adapter
// reads only a few members; the script modules get the raw reply text.
namespace Framework::Extensions {

// The login and payment channels, numbered as the SDK numbers them.
enum class SDKChannelType : std::int32_t {
    // The values are written out because they are shared with the SDK: a new channel needs the
    // SDK's number, and existing ones must not be renumbered.
    DEV = 1,
    DOUYIN = 2,
    QQ = 3,
    WEI_XIN = 4,
    FACEBOOK = 5,
    APPSTORE = 6,
    GOOGLE = 7,
    MYCARD = 8,
    ONESTORE = 9,
    UNO = 10,
    VISITOR = 11,
    RAZERGOLD = 12,
    HUAWEI = 13,
    CATAPPULT = 14,
    SAMSUNG = 15,
    TRAVELLET = 16,
    XSOLLA = 17,
    APPLEID = 18,
    VIETNAM_WEB = 19,
    HONOR = 20,
    CORVEL = 21,
    WX_MINI_GAME = 22,
    // Stands apart from the consecutive run of 1 to 22.
    UNKNOW = 99,
};

struct ServerInfo {
    std::string ip;
    std::int32_t port = 0;
    std::int32_t wsport = 0;

    // Self is deduced as const or not, so the same list serves a visitor that reads the record and
    // one that fills it. The quoted name is what must match the reply; a member added to the
    // struct is not visited until it is listed here too.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("ip", self.ip);
        visit("port", self.port);
        visit("wsport", self.wsport);
    }
};

struct ChannelUserInfo {
    std::string channel_purl;
    std::string channel_userName;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("channel_purl", self.channel_purl);
        visit("channel_userName", self.channel_userName);
    }
};

struct LoginResult {
    std::string token;
    std::string loginTips;
    // SecretMask counts the whole name "code" as secret, so this number also appears as "***" in
    // masked log lines, while changePwdCount stays readable.
    std::int32_t code = 0;
    std::string userId;
    std::int32_t appId = 0;
    std::string purl;
    std::string authorCode;
    std::string userName;
    std::string userEmail;
    std::int32_t isCreate = 0;
    std::int32_t userType = 0;
    std::string userPwd;
    std::string mobile;
    std::int32_t changePwdCount = 0;
    std::int32_t log_report = 0;
    std::int32_t exception_report = 0;
    std::int32_t connectTimeOut = 0;
    std::int32_t heartBeat = 0;
    ServerInfo tcpsrv;
    std::string usercode;
    std::string authInfo;
    std::string jwttoken;
    ChannelUserInfo channel_userInfo;
    std::string loginChannelTypeC;
    std::string loginChannelTypeS;
    std::string role_user_type;
    std::string partition;
    std::vector<std::string> userList;

    // The visitor must accept strings, 32-bit integers, a list of strings and the two nested
    // records, whose own Fields it has to call itself.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("token", self.token);
        visit("loginTips", self.loginTips);
        visit("code", self.code);
        visit("userId", self.userId);
        visit("appId", self.appId);
        visit("purl", self.purl);
        visit("authorCode", self.authorCode);
        visit("userName", self.userName);
        visit("userEmail", self.userEmail);
        visit("isCreate", self.isCreate);
        visit("userType", self.userType);
        visit("userPwd", self.userPwd);
        visit("mobile", self.mobile);
        visit("changePwdCount", self.changePwdCount);
        visit("log_report", self.log_report);
        visit("exception_report", self.exception_report);
        visit("connectTimeOut", self.connectTimeOut);
        visit("heartBeat", self.heartBeat);
        visit("tcpsrv", self.tcpsrv);
        visit("usercode", self.usercode);
        visit("authInfo", self.authInfo);
        visit("jwttoken", self.jwttoken);
        visit("channel_userInfo", self.channel_userInfo);
        visit("loginChannelTypeC", self.loginChannelTypeC);
        visit("loginChannelTypeS", self.loginChannelTypeS);
        visit("role_user_type", self.role_user_type);
        visit("partition", self.partition);
        visit("userList", self.userList);
    }
};

struct LoginRet {
    std::string track;
    LoginResult result;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("track", self.track);
        // Hands over the whole nested record under one name; its members are not flattened into
        // this level.
        visit("result", self.result);
    }
};

}  // namespace Framework::Extensions
