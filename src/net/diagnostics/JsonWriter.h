#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NetworkDiagnostics {

// Compact JSON in the layout the report's readers expect: keys in the order
// written, doubles in their shortest round-trip form with a whole value
// keeping ".0", non-finite doubles as the strings "Infinity", "-Infinity"
// and "NaN".
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);

    JsonWriter& String(std::string_view value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    // Text that is already JSON.
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const noexcept { return mOut; }

private:
    void BeforeValue();

    std::string mOut;
    // Per open object or array: whether an item was written.
    std::vector<bool> mHasItems;
    bool mAfterKey = false;
};

// A JSON string literal of `text`, invalid UTF-8 replaced.
std::string JsonQuote(std::string_view text);

}  // namespace NetworkDiagnostics
