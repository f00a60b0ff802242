#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Who a crash report is about.
struct IdentifierType {
    std::optional<std::string> identifier;

    nlohmann::ordered_json ToJson() const;
};

}  // namespace EngineSdkConverter::SDK
