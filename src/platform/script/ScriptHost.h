#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

// What the host hands its script modules in memory only: nothing of it
// goes to a command line, a file or a log line. Main thread.
class ScriptHost {
public:
    // The chat service a module may connect to.
    struct ChatSettings {
        std::string url;
        std::int32_t appId = 0;
        std::int64_t serverId = 0;
        std::string secret;
    };

    static void SetChatSettings(std::optional<ChatSettings> settings);
    // None when the host has no chat service to offer.
    static const std::optional<ChatSettings>& Chat();
};

}  // namespace Engine
