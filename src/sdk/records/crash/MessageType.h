#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// One line of a crash report's log.
struct MessageType {
    std::optional<std::string> message;

    nlohmann::ordered_json ToJson() const;
};

}  // namespace EngineSdkConverter::SDK
