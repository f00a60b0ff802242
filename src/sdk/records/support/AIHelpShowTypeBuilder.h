/*
 * Declares a chained builder whose Build shares its one record instead of copying it, so later
 * setter calls show in records already handed out.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the request that opens customer support.
class AIHelpShowTypeBuilder {
public:
    struct AIHelpShowType {
        std::optional<std::string> entranceId;
        std::optional<std::string> welcomeMsg;

        nlohmann::ordered_json ToJson() const;
    };

    AIHelpShowTypeBuilder();

    AIHelpShowTypeBuilder& SetEntranceId(std::optional<std::string> entranceId);
    AIHelpShowTypeBuilder& SetWelcomeMsg(std::optional<std::string> welcomeMsg);
    std::shared_ptr<AIHelpShowType> Build() const { return mRecord; }

private:
    // Shared with the callers of Build, and with copies of the builder.
    std::shared_ptr<AIHelpShowType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
