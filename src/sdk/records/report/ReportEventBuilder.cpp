/*
 * Fills a shared report record through chained setters and turns it into JSON. The whole report
 * nests its parameters under "reportEvent", after the two names; the parameter object can also be
 * produced alone by the method that ToJson itself uses.
 */
#include "sdk/records/report/ReportEventBuilder.h"

#include "framework/collections/NullValue.h"
#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json ReportEventBuilder::ReportEvent::ToJson() const {
    nlohmann::ordered_json json = RecordJson::Object({{"typeName", typeName}, {"eventName", eventName}});
    json["reportEvent"] = ParametersToJson();
    return json;
}

// Starts from an explicit object, so a report without parameters gives {} and not null. Should two
// keys become equal once mended, the later value replaces the earlier one.
nlohmann::ordered_json ReportEventBuilder::ReportEvent::ParametersToJson() const {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& [key, value] : reportEvent) parameters[RecordJson::Mended(key)] = RecordJson::Text(value);
    return parameters;
}

ReportEventBuilder::ReportEventBuilder() : mRecord(std::make_shared<ReportEvent>()) {}

ReportEventBuilder& ReportEventBuilder::setTypeName(std::optional<std::string> typeName) {
    mRecord->typeName = std::move(typeName);
    return *this;
}

ReportEventBuilder& ReportEventBuilder::setEventName(std::optional<std::string> eventName) {
    mRecord->eventName = std::move(eventName);
    return *this;
}

ReportEventBuilder& ReportEventBuilder::addReportEvent(const std::optional<std::string>& key,
                                                       std::optional<std::string> value) {
    // Has to come before *key, since dereferencing an empty optional is undefined.
    Framework::ThrowIfNullKey(key);
    mRecord->reportEvent.Add(*key, std::move(value));
    return *this;
}

}  // namespace EngineSdkConverter::SDK
