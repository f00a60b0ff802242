#pragma once

#include "sdk/SdkCallbacks.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the record that starts the SDK.
class InitEventBuilder {
public:
    struct InitEvent {
        std::optional<std::string> serverURL;
        // Taken out before the record is sent; a function has no JSON form,
        // so the member is always written as null.
        TextCallback autoLogoutCallback;

        nlohmann::ordered_json ToJson() const;
    };

    InitEventBuilder();

    InitEventBuilder& SetServerURL(std::optional<std::string> url);
    // The builder's one record, the same on every call.
    std::shared_ptr<InitEvent> Build() const { return mRecord; }

private:
    std::shared_ptr<InitEvent> mRecord;
};

}  // namespace EngineSdkConverter::SDK
