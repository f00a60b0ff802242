/*
 * Takes a snapshot of the engine and device description and turns it into one JSON object for
 * crash reports. BuildMetadataJson reads the current system information, the constructor copies it
 * into the record, converting a few values, and ToJson writes the record out. A standard exception
 * from any of these steps ends in the log and an empty result.
 */
#include "sdk/adapter/Metadata.h"

#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"

#include <nlohmann/json.hpp>

#include <cfenv>
#include <cmath>

namespace Framework::Extensions {

namespace {

// Halves go to the even neighbour, whatever rounding mode the process is in.
std::int32_t RoundHalfToEven(double value) {
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back. For example, 59.94 gives 60, 60.5 gives 60 and 61.5 gives 62.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

// Enumerations are stored as their numbers and the screen size as one text, so 1920 by 1080
// becomes "1920x1080".
SDKAdapter::Metadata::Metadata(const Engine::Device::SystemInfo& info)
    : uv(info.engineVersion),
      idb(info.isDebugBuild),
      pt(info.processorType),
      pc(info.processorCount),
      pf(info.processorFrequencyMhz),
      sms(info.systemMemoryMb),
      gms(info.graphicsMemoryMb),
      gdid(info.graphicsDeviceId),
      gdvid(info.graphicsDeviceVendorId),
      gdn(info.graphicsDeviceName),
      gdv(info.graphicsDeviceVendor),
      gdver(info.graphicsDeviceVersion),
      gdt(static_cast<std::int32_t>(info.graphicsDeviceType)),
      gsl(info.graphicsShaderLevel),
      grtc(info.supportedRenderTargetCount),
      gcts(static_cast<std::int32_t>(info.copyTextureSupport)),
      gmts(info.maxTextureSize),
      ss(std::to_string(info.screenWidth) + "x" + std::to_string(info.screenHeight)),
      sdpi(info.screenDpi),
      srr(RoundHalfToEven(info.screenRefreshRateHz)) {}

std::string SDKAdapter::Metadata::ToJson() const {
    // The ordered type keeps members as inserted; the library's default type would sort them by
    // name.
    nlohmann::ordered_json json;
    json["uv"] = uv;
    json["idb"] = idb;
    json["pt"] = pt;
    json["pc"] = pc;
    json["pf"] = pf;
    json["sms"] = sms;
    json["gms"] = gms;
    json["gdid"] = gdid;
    json["gdvid"] = gdvid;
    json["gdn"] = gdn;
    json["gdv"] = gdv;
    json["gdver"] = gdver;
    json["gdt"] = gdt;
    json["gsl"] = gsl;
    json["grtc"] = grtc;
    json["gcts"] = gcts;
    json["gmts"] = gmts;
    json["ss"] = ss;
    json["sdpi"] = sdpi;
    json["srr"] = srr;
    // Throws when a string is not valid UTF-8, which BuildMetadataJson catches.
    return json.dump();
}

std::string SDKAdapter::MetadataBuilder::BuildMetadataJson() {
    try {
        return Metadata(Engine::Device::SystemInfo::Current()).ToJson();
    } catch (const std::exception& e) {
        Log::Error("Failed to generate Engine-specific metadata for Crashlytics due to: " + ExceptionTypeName(e) +
                   ": " + e.what());
        return {};
    }
}

}  // namespace Framework::Extensions
