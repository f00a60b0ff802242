// One analytics event of 20 parameters sent through the SDK facade to the
// SDK double over the JVM (the record's JSON, the masked log line, the
// bridge call), beside the bridge's bare static call with the same three
// texts: what the SDK layer adds to the call it makes.

#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaClassPaths.h"
#include "platform/java/JniJavaBridge.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/RecordJson.h"
#include "sdk/records/report/ReportEventBuilder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

using EngineSdkConverter::SDK::NativeInterface;
using EngineSdkConverter::SDK::ReportEventBuilder;

// The double records every call; its record is emptied this often, untimed.
constexpr int kTakeEvery = 4096;

Java::JniJavaBridge& Bridge() {
    static const std::unique_ptr<Java::JniJavaBridge> bridge = [] {
        Java::JniJavaBridge::Options options;
        options.classPath = {Java::JavaClassPaths::SdkDouble()};
        auto made = Java::JniJavaBridge::Embed(std::move(options));
        Java::JavaBridge::SetCurrent(made.get());
        Engine::Console::SetEcho(false);
        Engine::Reset();
        NativeInterface::Init();
        return made;
    }();
    return *bridge;
}

std::shared_ptr<ReportEventBuilder::ReportEvent> TwentyParameters() {
    ReportEventBuilder builder;
    builder.setTypeName("track").setEventName("battle_end");
    for (int i = 0; i < 20; ++i) {
        builder.addReportEvent("param_" + std::to_string(i), "value of parameter " + std::to_string(i));
    }
    return builder.Build();
}

void ForgetCalls(benchmark::State& state, int& count) {
    if (++count % kTakeEvery != 0) return;
    state.PauseTiming();
    Bridge().FindClass("com.corvel.sdkdouble.SdkDouble")->CallStaticText("takeCalls");
    state.ResumeTiming();
}

void BM_GAEventTrackTwentyParameters(benchmark::State& state) {
    Bridge();
    const auto report = TwentyParameters();
    int count = 0;
    for (auto _ : state) {
        NativeInterface::GAEventTrack(report);
        ForgetCalls(state, count);
    }
}
BENCHMARK(BM_GAEventTrackTwentyParameters);

void BM_BridgeThreeTextsSameCall(benchmark::State& state) {
    const auto type = Bridge().FindClass(EngineSdkConverter::SDK::JavaBridgeUtils::sdkMidLayerPath);
    const auto report = TwentyParameters();
    const std::string parameters = EngineSdkConverter::SDK::RecordJson::Dump(report->ParametersToJson());
    const std::array<Java::JavaValue, 3> args = {*report->typeName, *report->eventName, parameters};
    int count = 0;
    for (auto _ : state) {
        type->CallStatic("gaEventTrack", args);
        ForgetCalls(state, count);
    }
}
BENCHMARK(BM_BridgeThreeTextsSameCall);

}  // namespace
