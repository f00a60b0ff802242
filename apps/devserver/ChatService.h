#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvel::Dev {

// The dev server's chat service without its sockets: the opening check and
// what each received frame makes it send. Frames are the chat envelope
// (NetMsg) in binary WebSocket messages. Thread-safe.
class ChatService {
public:
    // Received messages larger than this close the connection.
    static constexpr std::size_t kMaxFrameBytes = 4 * 1024 * 1024;
    // Messages kept per channel; older ones are dropped.
    static constexpr std::size_t kHistoryPerChannel = 200;
    // The close code of a frame that does not parse.
    static constexpr std::uint16_t kCloseUnreadable = 1007;

    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Outcome {
        // Frames to the sender, in order.
        std::vector<std::string> replies;
        // Frames to other connections.
        std::vector<std::pair<int, std::string>> pushes;
        // Non-zero: close the sender's connection with this code.
        std::uint16_t close = 0;
    };

    ChatService(std::int32_t appId, std::string secret, std::function<void(std::string_view)> log = {});

    std::int32_t AppId() const noexcept { return mAppId; }

    // The nine headers of the opening; false (answered with 401) when one
    // is missing or malformed, or the sign does not match.
    bool CheckOpening(const Headers& headers) const;
    static std::string Sign(std::string_view appId, std::string_view roleId, std::string_view signTime,
                            std::string_view secret);

    // A checked opening became connection `id` of user `roleId`: the login
    // and init pushes.
    std::vector<std::string> Open(int id, std::int64_t roleId);
    void Closed(int id);
    // One received binary message of connection `id`; never throws.
    Outcome Receive(int id, std::span<const std::uint8_t> frame);

private:
    struct MessageRecord {
        std::string info;  // a serialized MessageInfo
        std::int64_t messageId = 0;
        std::int64_t senderId = 0;
        std::string senderName;
    };

    static constexpr std::int64_t kSystemSender = 999999999999;

    Outcome Answer(int id, const std::string& name, std::int32_t reqId, std::string_view payload);
    void SeedChannel(const std::string& channel, std::int32_t type);
    void Log(const std::string& line) const;

    const std::int32_t mAppId;
    const std::string mSecret;
    std::function<void(std::string_view)> mLog;

    mutable std::mutex mMutex;
    std::map<int, std::int64_t> mUsers;                  // connection -> user id
    std::map<std::int64_t, std::string> mUserNames;      // user id -> name
    std::map<std::string, std::set<int>> mMembers;       // channel -> connections
    std::map<std::string, std::deque<MessageRecord>> mHistory;
    std::int64_t mNextMessageId = 1000;
};

}  // namespace Corvel::Dev
