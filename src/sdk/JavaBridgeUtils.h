#pragma once

#include "platform/java/IJavaClass.h"
#include "platform/java/JavaValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace EngineSdkConverter::SDK {

// The lowest layer of the SDK bridge: each operation is one static call on
// the SDK's bridge class, with zero to three texts or a listener proxy, after
// one information line in the log. Texts are passed unchanged, none as Java
// null (shown empty in the log); secret members of JSON texts are masked in
// the log only. Nothing is caught: a Java exception, a missing method
// included, reaches the caller as Java::JavaException after the log line.
// Main thread.
class JavaBridgeUtils {
public:
    // A text argument; none crosses as Java null.
    using Text = std::optional<std::string_view>;

    static constexpr std::string_view sdkMidLayerPath = "com.corvel.sdk.sdk_inter_layer_engine.EngineInterface";

    JavaBridgeUtils() = delete;

    static void invokeWithNone(std::string_view sdkType);
    static std::optional<std::string> invokeWithNoneReturn(std::string_view sdkType);
    static void invokeWithParams(std::string_view sdkType, Text args);
    static void invokeWithTwoParams(std::string_view sdkType, Text argsOne, Text argsTwo);
    static void invokeWithThreeParams(std::string_view sdkType, Text argsOne, Text argsTwo, Text argsThree);
    static void invokeWithCallback(std::string_view sdkType, Text callbackId);
    static void invokeWithTwoCallback(std::string_view sdkType, Text callbackIdF, Text callbackIdS);
    static void invokeWithAll(std::string_view sdkType, Text args, Text callbackId);
    static void invokeWithJavaObject(std::string_view sdkType, const Java::JavaObject& callback);
    static void invokeWithJavaObject(std::string_view sdkType, Text args, const Java::JavaObject& callback);
    static std::optional<std::string> invokeWithTwoReturn(std::string_view sdkType, Text argsOne, Text argsTwo);

    // The bridge's handle of the SDK class, made on first use from the
    // process's Java bridge and kept (made again only when another bridge
    // has been installed).
    static std::shared_ptr<Java::IJavaClass> sdkMidLayer();
};

}  // namespace EngineSdkConverter::SDK
