#pragma once

#include "framework/base/Dictionary.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds an analytics report: its type and event names and its parameters.
class ReportEventBuilder {
public:
    struct ReportEvent {
        std::optional<std::string> typeName;
        std::optional<std::string> eventName;
        // The parameters, in the order they were added.
        Framework::Dictionary<std::string, std::optional<std::string>> reportEvent;

        nlohmann::ordered_json ToJson() const;
        // The parameters alone, the part of a report that is sent as JSON.
        nlohmann::ordered_json ParametersToJson() const;
    };

    ReportEventBuilder();

    ReportEventBuilder& setTypeName(std::optional<std::string> typeName);
    ReportEventBuilder& setEventName(std::optional<std::string> eventName);
    // ArgumentException for a key already present (the map is unchanged),
    // ArgumentNullException for none.
    ReportEventBuilder& addReportEvent(const std::optional<std::string>& key, std::optional<std::string> value);
    std::shared_ptr<ReportEvent> Build() const { return mRecord; }

private:
    std::shared_ptr<ReportEvent> mRecord;
};

}  // namespace EngineSdkConverter::SDK
