/*
 * Holds the one process-wide chat setting; each set replaces it whole, and a reference obtained
 * from Chat shows the new value.
 */
#include "platform/script/ScriptHost.h"

namespace Engine {
namespace {

std::optional<ScriptHost::ChatSettings>& ChatState() {
    static std::optional<ScriptHost::ChatSettings> settings;
    return settings;
}

}  // namespace

void ScriptHost::SetChatSettings(std::optional<ChatSettings> settings) { ChatState() = std::move(settings); }

const std::optional<ScriptHost::ChatSettings>& ScriptHost::Chat() { return ChatState(); }

}  // namespace Engine
