#pragma once

#include "framework/base/Type.h"
#include "sdk/contracts/ISDKJsonHelper.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Framework::Utility {

// The framework's JSON facade over one installed helper. Errors of the helper
// other than FrameworkException come back as a FrameworkException that
// carries the original as its nested exception.
class Json {
public:
    class IJsonHelper : public Extensions::ISDKJsonHelper {
    public:
        using ISDKJsonHelper::ToObject;
        virtual std::any ToObject(const Type* objectType, std::string_view json) = 0;
    };

    // Replaces any helper installed before. Installed once at start-up and
    // only read afterwards.
    static void SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper);
    static IJsonHelper* JsonHelper() noexcept;
    // For holders that may outlive the next SetJsonHelper.
    static std::shared_ptr<IJsonHelper> SharedJsonHelper() noexcept;

    static std::string ToJson(const std::any& obj);

    template <class T>
    static T ToObject(std::string_view json) {
        IJsonHelper& helper = RequireHelper();
        try {
            return helper.template ToObject<T>(json);
        } catch (...) {
            RethrowAsObjectError();
        }
    }

    static std::any ToObject(const Type* objectType, std::string_view json);

private:
    static IJsonHelper& RequireHelper();
    // Called from inside a handler: passes a FrameworkException on, wraps
    // any other standard exception.
    [[noreturn]] static void RethrowAsObjectError();
};

}  // namespace Framework::Utility
