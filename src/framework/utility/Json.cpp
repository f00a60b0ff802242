/*
 * Passes JSON conversions to one installed helper, held by shared pointer in a process-wide slot,
 * and turns its failures into framework errors. Both conversions first fetch the helper through
 * RequireHelper, then call it inside a try block whose handler ends in Rethrow.
 */
#include "framework/utility/Json.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

namespace Framework::Utility {

namespace {

std::shared_ptr<Json::IJsonHelper>& Slot() {
    static std::shared_ptr<Json::IJsonHelper> helper;
    return helper;
}

std::string FullText(const std::exception& e) { return ExceptionTypeName(e) + ": " + e.what(); }

// Must run inside a handler, since the bare throw raises the current exception again to sort it by
// type. An exception not derived from std::exception leaves unchanged.
[[noreturn]] void Rethrow(std::string_view format) {
    try {
        throw;
    } catch (const FrameworkException&) {
        throw;
    } catch (const std::exception& e) {
        FrameworkException::ThrowWithInner(Text::Format(format, FullText(e)));
    }
}

}  // namespace

void Json::SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper) { Slot() = std::move(jsonHelper); }

// The raw pointer does not keep the helper alive; a later SetJsonHelper may destroy it.
Json::IJsonHelper* Json::JsonHelper() noexcept { return Slot().get(); }

std::shared_ptr<Json::IJsonHelper> Json::SharedJsonHelper() noexcept { return Slot(); }

Json::IJsonHelper& Json::RequireHelper() {
    IJsonHelper* helper = JsonHelper();
    if (helper == nullptr) throw FrameworkException("JSON helper is invalid.");
    return *helper;
}

void Json::RethrowAsObjectError() { Rethrow("Can not convert to object with exception '{0}'."); }

std::string Json::ToJson(const std::any& obj) {
    IJsonHelper& helper = RequireHelper();
    try {
        return helper.ToJson(obj);
    } catch (...) {
        Rethrow("Can not convert to JSON with exception '{0}'.");
    }
}

std::any Json::ToObject(const Type* objectType, std::string_view json) {
    IJsonHelper& helper = RequireHelper();
    // Checked outside the try block, so this message is never wrapped in a conversion error.
    if (objectType == nullptr) throw FrameworkException("Object type is invalid.");
    try {
        return helper.ToObject(objectType, json);
    } catch (...) {
        RethrowAsObjectError();
    }
}

}  // namespace Framework::Utility
