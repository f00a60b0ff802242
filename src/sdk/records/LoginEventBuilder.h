#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds a login record; the login type picks the record's kind.
class LoginEventBuilder {
public:
    class LoginEvent {
    public:
        virtual ~LoginEvent() = default;

        std::optional<std::string> loginType;

        // The kinds below add no fields and write the same object.
        nlohmann::ordered_json ToJson() const;
    };
    class PhoneCodeLogin : public LoginEvent {};
    class EmailCodeLogin : public LoginEvent {};
    class YiDunLogin : public LoginEvent {};

    // A new record on every call: "phoneCode", "emailCode" and "yidun"
    // (exactly) make their own kinds, any other type a plain LoginEvent.
    // A record built before stays with whoever took it.
    LoginEventBuilder& SetLoginType(std::optional<std::string> type);
    // The current record; none before the first SetLoginType.
    std::shared_ptr<LoginEvent> Build() const { return mRecord; }

private:
    std::shared_ptr<LoginEvent> mRecord;
};

}  // namespace EngineSdkConverter::SDK
