#pragma once

#include "platform/java/JavaValue.h"

#include <functional>
#include <optional>
#include <string_view>

namespace EngineSdkConverter::SDK {

// Receives one reply text of the SDK; a Java null arrives as the empty text.
using TextCallback = std::function<void(std::string_view text)>;

// The answers a local-delivery handler gives the SDK: each call hands one
// Java call to the main thread.
using ConfirmAction = std::function<void()>;
using CancelAction =
    std::function<void(std::optional<std::string_view> code, std::optional<std::string_view> errorInfo)>;
// Told of a local delivery on the SDK's own thread.
using DeliverResultCallback =
    std::function<void(std::string_view param, const ConfirmAction& confirm, const CancelAction& cancel)>;

// A customer-support event with the Java object that came with it.
using AIHelpEventCallback = std::function<void(std::string_view jsonData, const Java::JavaObject& object)>;

}  // namespace EngineSdkConverter::SDK
