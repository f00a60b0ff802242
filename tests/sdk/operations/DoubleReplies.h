#pragma once

// What the SDK double answers by default (its class Replies): made-up
// values the tests compare with.
namespace EngineSdkConverter::SDK::Testing::DoubleReplies {

inline constexpr const char* kSuccess = R"({"code":0,"error":"","result":""})";
inline constexpr const char* kUserId = "double-user-1001";
inline constexpr const char* kUserName = "Double Tester";
inline constexpr const char* kToken = "double-token-7f3a";
inline constexpr const char* kPassword = "double-pass-42";
inline constexpr const char* kAuthorCode = "double-author-9";
inline constexpr const char* kAvatarUrl = "http://127.0.0.1/double/avatar.png";
inline constexpr const char* kTrack = "double-track";
inline constexpr const char* kGaDeviceId = "double-ga-device-id";
inline constexpr const char* kGoogleId = "double-google-id";
inline constexpr const char* kOaid = "double-oaid";
inline constexpr const char* kAppsFlyerId = "1700000000000-4242424242";

}  // namespace EngineSdkConverter::SDK::Testing::DoubleReplies
