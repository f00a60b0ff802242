#pragma once

#include "platform/java/JavaProxy.h"
#include "platform/java/JavaValue.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace EngineSdkConverter::SDK {

// What the listener proxies read of Java's arguments. Missing arguments
// raise ArgumentException, which fails the call back to Java.

// The text at `index`; Java null is the empty text.
std::string_view ProxyTextArgument(std::span<const Java::JavaValue> args, std::size_t index);
// The object at `index`; none for Java null.
Java::JavaObject ProxyObjectArgument(std::span<const Java::JavaValue> args, std::size_t index);
// Java's refusal of a method a proxy does not implement.
[[noreturn]] void ThrowUnknownProxyMethod(const Java::JavaProxy& proxy, std::string_view method);

}  // namespace EngineSdkConverter::SDK
