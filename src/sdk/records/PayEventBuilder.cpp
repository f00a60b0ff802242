/*
 * Collects the texts of a purchase in one record and writes them as JSON. The constructor makes
 * the record, so Build has one to give even if no setter ran; each setter overwrites its field in
 * that same record and returns the builder for chaining.
 */
#include "sdk/records/PayEventBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json PayEventBuilder::PayEvent::ToJson() const {
    // All five members are written whatever is set, and the count stays a JSON string: "3" goes
    // out quoted, not as the number 3.
    return RecordJson::Object({{"productId", productId},
                               {"productName", productName},
                               {"productCount", productCount},
                               {"chargeService", chargeService},
                               {"gameOrderId", gameOrderId}});
}

PayEventBuilder::PayEventBuilder() : mRecord(std::make_shared<PayEvent>()) {}

PayEventBuilder& PayEventBuilder::SetProductId(std::optional<std::string> productId) {
    mRecord->productId = std::move(productId);
    return *this;
}

PayEventBuilder& PayEventBuilder::SetProductName(std::optional<std::string> productName) {
    mRecord->productName = std::move(productName);
    return *this;
}

PayEventBuilder& PayEventBuilder::SetProductCount(std::optional<std::string> productCount) {
    // Stored as given, with no check that it is a number; nullopt clears an earlier count.
    mRecord->productCount = std::move(productCount);
    return *this;
}

PayEventBuilder& PayEventBuilder::SetChargeService(std::optional<std::string> service) {
    mRecord->chargeService = std::move(service);
    return *this;
}

PayEventBuilder& PayEventBuilder::SetGameOrderId(std::optional<std::string> gameOrderId) {
    mRecord->gameOrderId = std::move(gameOrderId);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
