#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// A named value of a crash report.
struct KeyValueType {
    std::optional<std::string> key;
    std::optional<std::string> value;

    nlohmann::ordered_json ToJson() const;
};

}  // namespace EngineSdkConverter::SDK
