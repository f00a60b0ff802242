/*
 * Builds JSON text by appending to one string as the calls come in. A stack of flags, one per open
 * object or array, decides where commas go, and BeforeValue updates it ahead of each item. Begin
 * and End calls must pair up, as the End methods pop the stack unchecked.
 */
#include "net/diagnostics/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace NetworkDiagnostics {

std::string JsonQuote(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// For {"a":1,"b":2}, the comma comes from Key("b"); the value after a key skips the comma test
// because mAfterKey is set.
void JsonWriter::BeforeValue() {
    if (mAfterKey) {
        mAfterKey = false;
        return;
    }
    if (!mHasItems.empty()) {
        if (mHasItems.back()) mOut += ',';
        mHasItems.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    mOut += '{';
    mHasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    mOut += '}';
    mHasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    mOut += '[';
    mHasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    mOut += ']';
    mHasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    mOut += JsonQuote(key);
    mOut += ':';
    mAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    mOut += JsonQuote(value);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    mOut += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    // Handled before BeforeValue, since String calls it itself and a second call would add a
    // comma.
    if (std::isnan(value)) return String("NaN");
    if (std::isinf(value)) return String(value > 0 ? "Infinity" : "-Infinity");
    BeforeValue();
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    mOut += text;
    // 3 prints as "3" and becomes "3.0"; 1e+20 already has an "e" and stays.
    if (text.find_first_of(".e") == std::string_view::npos) mOut += ".0";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    mOut += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    mOut += json;
    return *this;
}

}  // namespace NetworkDiagnostics
