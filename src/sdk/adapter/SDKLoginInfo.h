#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Framework::Extensions {

// The outcome of a login. The default value is an invalid login.
struct SDKLoginInfo {
    SDKLoginInfo() = default;
    // A valid login, stamped with the application's version and identifier.
    SDKLoginInfo(std::string userId, std::string picUrl, std::string authorCode, std::string userName);

    bool Valid = false;
    std::string UserId;
    std::string PicUrl;
    std::string AuthorCode;
    std::string UserName;
    std::string AppVersion;
    std::string BundleId;
};

// (code, login, the raw reply text)
using SDKLoginCallback = std::function<void(std::int32_t code, const SDKLoginInfo& info, std::string_view message)>;

// The login types sent to the SDK.
struct ConstStr {
    static constexpr std::string_view GUEST = "hwGuest";
    static constexpr std::string_view FACEBOOK = "hwFacebook";
    static constexpr std::string_view GOOGLE = "hwGoogle";
};

}  // namespace Framework::Extensions
