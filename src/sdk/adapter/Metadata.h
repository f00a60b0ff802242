#pragma once

#include "platform/device/SystemInfo.h"
#include "sdk/adapter/SDKAdapter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework::Extensions {

// The engine and device description stored with every crash report.
class SDKAdapter::Metadata {
public:
    explicit Metadata(const Engine::Device::SystemInfo& info);

    std::string uv;
    bool idb = false;
    std::string pt;
    std::int32_t pc = 0;
    std::int32_t pf = 0;
    std::int32_t sms = 0;
    std::int32_t gms = 0;
    std::int32_t gdid = 0;
    std::int32_t gdvid = 0;
    std::string gdn;
    std::string gdv;
    std::string gdver;
    std::int32_t gdt = 0;
    std::int32_t gsl = 0;
    std::int32_t grtc = 0;
    std::int32_t gcts = 0;
    std::int32_t gmts = 0;
    std::string ss;
    float sdpi = 0;
    std::int32_t srr = 0;

    // One JSON object, members in declaration order.
    std::string ToJson() const;
};

class SDKAdapter::MetadataBuilder {
public:
    static constexpr std::string_view METADATA_KEY = "com.crashlytics.metadata.engine";

    MetadataBuilder() = delete;

    // The metadata of this device as JSON; the empty text, after an error in
    // the log, when it cannot be built.
    static std::string BuildMetadataJson();
};

}  // namespace Framework::Extensions
