// A static call through the Java bridge beside the same call made with raw
// JNI the usual way (cached method id, modified UTF-8 texts): what our UTF-16
// conversion, local frame and method lookup cost per call. Also a listener
// proxy's creation and the attachment of a thread for one call.

#include "platform/java/JavaClassPaths.h"
#include "platform/java/JniJavaBridge.h"

#include <benchmark/benchmark.h>
#include <jni.h>

#include <array>
#include <memory>
#include <thread>

namespace {

constexpr const char* kDouble = "com.corvel.sdkdouble.SdkDouble";

Java::JniJavaBridge& Bridge() {
    static const std::unique_ptr<Java::JniJavaBridge> bridge = [] {
        Java::JniJavaBridge::Options options;
        options.classPath = {Java::JavaClassPaths::SdkDouble()};
        return Java::JniJavaBridge::Embed(std::move(options));
    }();
    return *bridge;
}

void BM_BridgeStaticCallTwoTexts(benchmark::State& state) {
    const auto type = Bridge().FindClass(kDouble);
    const std::array<Java::JavaValue, 2> args = {"custom.key", "a default value"};
    for (auto _ : state) benchmark::DoNotOptimize(type->CallStaticText("customKeyValue", args));
}
BENCHMARK(BM_BridgeStaticCallTwoTexts);

void BM_RawJniStaticCallTwoTexts(benchmark::State& state) {
    JNIEnv* env = nullptr;
    Bridge().Vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    const jclass type = env->FindClass("com/corvel/sdkdouble/SdkDouble");
    const jmethodID method =
        env->GetStaticMethodID(type, "customKeyValue", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    for (auto _ : state) {
        const jstring key = env->NewStringUTF("custom.key");
        const jstring fallback = env->NewStringUTF("a default value");
        const auto result = static_cast<jstring>(env->CallStaticObjectMethod(type, method, key, fallback));
        const char* chars = env->GetStringUTFChars(result, nullptr);
        benchmark::DoNotOptimize(std::string(chars));
        env->ReleaseStringUTFChars(result, chars);
        env->DeleteLocalRef(result);
        env->DeleteLocalRef(fallback);
        env->DeleteLocalRef(key);
    }
    env->DeleteLocalRef(type);
}
BENCHMARK(BM_RawJniStaticCallTwoTexts);

void BM_BridgeCreateProxy(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Bridge().CreateProxy("com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener", [](auto, auto) {}));
    }
}
BENCHMARK(BM_BridgeCreateProxy);

// A call from a thread of our own: attached for the call alone, or kept
// attached for the run.
void BM_BridgeCallFromWorker(benchmark::State& state) {
    const bool keepAttached = state.range(0) != 0;
    const auto type = Bridge().FindClass(kDouble);
    const std::array<Java::JavaValue, 2> args = {"k", "v"};
    std::thread worker([&] {
        Java::ThreadAttachment attachment;
        if (keepAttached) attachment = Bridge().AttachCurrentThread();
        for (auto _ : state) benchmark::DoNotOptimize(type->CallStaticText("customKeyValue", args));
    });
    worker.join();
}
BENCHMARK(BM_BridgeCallFromWorker)->Arg(0)->Arg(1)->ArgName("attached");

}  // namespace

BENCHMARK_MAIN();
