/*
 * Composes the exception text before the strings are moved into the members: class "a.B" with
 * message "boom" reads "a.B: boom", with a null message just "a.B".
 */
#include "platform/java/JavaException.h"

#include <utility>

namespace Java {

namespace {
std::string Describe(const std::string& javaClassName, const std::optional<std::string>& javaMessage) {
    return javaMessage ? javaClassName + ": " + *javaMessage : javaClassName;
}
}  // namespace

JavaException::JavaException(std::string javaClassName, std::optional<std::string> javaMessage)
    : Framework::Exception(Describe(javaClassName, javaMessage)),
      mJavaClassName(std::move(javaClassName)),
      mJavaMessage(std::move(javaMessage)) {}

}  // namespace Java
