#pragma once

#include <string>

namespace Java {

// Where the build put the Java classes of this layer.
class JavaClassPaths {
public:
    // The bridge's own classes (proxy handler, message entry); always loaded
    // by an embedded JVM.
    static std::string Bridge();
    // The platform SDK's double, which stands in for the SDK off the phone.
    static std::string SdkDouble();
};

}  // namespace Java
