#pragma once

#include <string>
#include <vector>

namespace NetworkDiagnostics {

class ReportTag {
public:
    std::string EventName = "apm_network";
};

class ReportLog {
public:
    std::string EventName;
    // UTC Unix seconds, as decimal text.
    std::string EventTime;
    // The record's JSON text, carried as a string.
    std::string Ext;
    // The caller's base object's JSON text, carried as a string.
    std::string BaseLog;
};

// One event for the log service.
class Report {
public:
    ReportTag Tags;
    std::vector<ReportLog> Logs;
    std::string Source = "network_diagnostics";

    // Compact, keys in the service's order, every value a string.
    std::string ToJson() const;
};

}  // namespace NetworkDiagnostics
