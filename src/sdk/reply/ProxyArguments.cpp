/*
 * Reads single arguments of a proxied Java call by position and raises the error for a method the
 * proxy lacks.
 */
#include "sdk/reply/ProxyArguments.h"

#include "framework/base/Exceptions.h"

#include <string>

namespace EngineSdkConverter::SDK {

namespace {

const Java::JavaValue& At(std::span<const Java::JavaValue> args, std::size_t index) {
    if (index >= args.size()) throw Framework::ArgumentException("Java passed too few arguments to the proxy.");
    return args[index];
}

}  // namespace

// The view points into the string held by the Java value, so copy it before `args` goes away, as
// TextListenerProxy::Invoke does for its queued task.
std::string_view ProxyTextArgument(std::span<const Java::JavaValue> args, std::size_t index) {
    const std::string* text = At(args, index).Text();
    return text ? std::string_view(*text) : std::string_view();
}

Java::JavaObject ProxyObjectArgument(std::span<const Java::JavaValue> args, std::size_t index) {
    // A null pointer here becomes an empty JavaObject, so only a bad index throws.
    const Java::JavaObject* object = At(args, index).Object();
    return object ? *object : nullptr;
}

void ThrowUnknownProxyMethod(const Java::JavaProxy& proxy, std::string_view method) {
    throw Framework::ArgumentException("The proxy of " + proxy.InterfaceName() + " has no method " +
                                       std::string(method) + ".");
}

}  // namespace EngineSdkConverter::SDK
