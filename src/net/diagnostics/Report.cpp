/*
 * Serialises one log event as compact JSON: a tag object, an array of log entries and the source.
 */
#include "net/diagnostics/Report.h"

#include "net/diagnostics/JsonWriter.h"

namespace NetworkDiagnostics {

std::string Report::ToJson() const {
    JsonWriter json;
    json.BeginObject().Key("__tags__").BeginObject().Key("event").String(Tags.EventName).EndObject();
    json.Key("__logs__").BeginArray();
    for (const ReportLog& log : Logs) {
        json.BeginObject()
            .Key("event").String(log.EventName)
            .Key("event_time").String(log.EventTime)
            .Key("ext").String(log.Ext)
            .Key("base").String(log.BaseLog)
            .EndObject();
    }
    json.EndArray().Key("__source__").String(Source).EndObject();
    return json.Text();
}

}  // namespace NetworkDiagnostics
