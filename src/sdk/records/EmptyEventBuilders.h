#pragma once

#include <nlohmann/json.hpp>

namespace EngineSdkConverter::SDK {

// The records without fields. Each is created directly (its builder has no
// members) and always writes the empty object.
struct EmptyRecord {
    nlohmann::ordered_json ToJson() const;
};

class CertificationEventBuilder {
public:
    struct CertificationEvent : EmptyRecord {};
};

class YiDunEventBuilder {
public:
    struct YiDunEvent : EmptyRecord {};
};

class ShareEventBuilder {
public:
    struct ShareEvent : EmptyRecord {};
};

class DYTrackEventBuilder {
public:
    struct DYTrackEvent : EmptyRecord {};
};

class ConfigEventBuilder {
public:
    struct ConfigEvent : EmptyRecord {};
};

class TxAdSDKReportEventBuilder {
public:
    struct TxAdSDKReportEvent : EmptyRecord {};
};

class SetWxUserInfoEventBuilder {
public:
    struct SetWxUserInfoEvent : EmptyRecord {};
};

}  // namespace EngineSdkConverter::SDK
