/*
 * Returns the two class folders as the build macros name them; leaving either macro undefined
 * stops the compilation.
 */
#include "platform/java/JavaClassPaths.h"

#if !defined(CORVEL_JAVA_BRIDGE_CLASSES) || !defined(CORVEL_JAVA_SDK_DOUBLE_CLASSES)
#error "The build must name the folders of the Java classes"
#endif

namespace Java {

std::string JavaClassPaths::Bridge() { return CORVEL_JAVA_BRIDGE_CLASSES; }

std::string JavaClassPaths::SdkDouble() { return CORVEL_JAVA_SDK_DOUBLE_CLASSES; }

}  // namespace Java
