/*
 * Declares the purchase record and its chained builder, which share ownership of a single record.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the record of a purchase.
class PayEventBuilder {
public:
    // Every field is optional, so an unset one (null in the JSON) can be told from an empty text.
    struct PayEvent {
        std::optional<std::string> productId;
        std::optional<std::string> productName;
        // Decimal text.
        std::optional<std::string> productCount;
        std::optional<std::string> chargeService;
        std::optional<std::string> gameOrderId;

        nlohmann::ordered_json ToJson() const;
    };

    PayEventBuilder();

    PayEventBuilder& SetProductId(std::optional<std::string> productId);
    PayEventBuilder& SetProductName(std::optional<std::string> productName);
    PayEventBuilder& SetProductCount(std::optional<std::string> productCount);
    PayEventBuilder& SetChargeService(std::optional<std::string> service);
    PayEventBuilder& SetGameOrderId(std::optional<std::string> gameOrderId);
    // Returns the same record on each call, not a copy. Two purchases in flight need two builders,
    // or the second's setters would rewrite the first.
    std::shared_ptr<PayEvent> Build() const { return mRecord; }

private:
    std::shared_ptr<PayEvent> mRecord;
};

}  // namespace EngineSdkConverter::SDK
