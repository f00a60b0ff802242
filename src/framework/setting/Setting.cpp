#include "framework/setting/Setting.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Json.h"
#include "framework/utility/NumberFormat.h"
#include "framework/utility/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace Framework::Setting {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes a leading "+" or "-"; true for "-".
bool TakeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A decimal integer with white space around it and a sign in front.
int ParseInt(std::string_view text) {
    std::string_view rest = Trim(text);
    const bool negative = TakeSign(rest);
    if (rest.empty()) throw FormatException(kBadFormat);
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    bool overflow = false;
    for (char c : rest) {
        if (!IsDigit(c)) throw FormatException(kBadFormat);
        if (!overflow) {
            magnitude = magnitude * 10 + (c - '0');
            overflow = magnitude > kLimit;
        }
    }
    if (overflow || (!negative && magnitude == kLimit)) {
        throw FormatException("Value was either too large or too small for an Int32.");
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// A float in the invariant culture: white space around it, a sign in front,
// "," between digits of the integral part, "." as decimal point, an
// exponent, or "Infinity" and "NaN".
float ParseFloat(std::string_view text) {
    std::string_view rest = Trim(text);
    const bool negative = TakeSign(rest);
    if (EqualsIgnoreCase(rest, "Infinity")) {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (EqualsIgnoreCase(rest, "NaN")) return std::numeric_limits<float>::quiet_NaN();

    std::string integral;
    std::string fraction;
    std::size_t i = 0;
    bool point = false;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsDigit(c)) {
            (point ? fraction : integral).push_back(c);
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ',' && !point && !integral.empty()) {
            // A group separator: carries no value.
        } else {
            break;
        }
    }
    if (integral.empty() && fraction.empty()) throw FormatException(kBadFormat);

    std::string exponent;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        std::size_t j = i + 1;
        std::string sign;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) sign = rest[j++];
        const std::size_t digits = j;
        while (j < rest.size() && IsDigit(rest[j])) ++j;
        if (j > digits) {
            exponent = sign + std::string(rest.substr(digits, j - digits));
            i = j;
        }
    }
    if (i != rest.size()) throw FormatException(kBadFormat);

    std::string clean = (negative ? "-" : "") + (integral.empty() ? "0" : integral);
    if (!fraction.empty()) clean += "." + fraction;
    if (!exponent.empty()) clean += "e" + exponent;
    float value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large for a float is infinity, too small is zero. The decimal
        // exponent of the leading digit tells which, also for exponents
        // beyond any range.
        const std::size_t lead = integral.find_first_not_of('0');
        std::int64_t magnitude = lead != std::string::npos
                                     ? static_cast<std::int64_t>(integral.size() - lead)
                                     : -static_cast<std::int64_t>(fraction.find_first_not_of('0'));
        const bool exponentNegative = !exponent.empty() && exponent.front() == '-';
        const std::string_view exponentDigits = std::string_view(exponent).substr(
            !exponent.empty() && (exponent.front() == '-' || exponent.front() == '+') ? 1 : 0);
        const bool huge = exponentDigits.size() > 6;
        std::int64_t e = 0;
        if (!huge) std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), e);
        const bool large = huge ? !exponentNegative : magnitude + (exponentNegative ? -e : e) > 0;
        const float result = large ? std::numeric_limits<float>::infinity() : 0.0f;
        return negative ? -result : result;
    }
    if (error != std::errc() || end != clean.data() + clean.size()) throw FormatException(kBadFormat);
    return value;
}

}  // namespace

Setting::Setting(std::string name, std::shared_ptr<ISettingHelper> settingHelper)
    : mName(std::move(name)), mSettingHelper(std::move(settingHelper)) {
    if (!mSettingHelper) throw FrameworkException("Setting helper is invalid.");
}

const Dictionary<std::string, std::string>* Setting::AllSettings() const { return mSettingHelper->AllSettings(); }

bool Setting::Load() { return mSettingHelper->Load(); }

bool Setting::Save() { return mSettingHelper->Save(); }

bool Setting::HasSetting(std::string_view key) const { return mSettingHelper->HasSetting(InnerKey(key)); }

bool Setting::RemoveSetting(std::string_view key) { return mSettingHelper->RemoveSetting(InnerKey(key)); }

void Setting::RemoveAllSettings() {
    // Emptying the whole store would take other groups and every other
    // device preference with it.
    const Dictionary<std::string, std::string>* all = mSettingHelper->AllSettings();
    if (all == nullptr) {
        throw FrameworkException(Utility::Text::Format(
            "Can not remove all settings of '{0}': its setting helper can not list its keys.", mName));
    }
    const std::string prefix = mName + ".";
    std::vector<std::string> keys;
    for (const auto& [key, value] : *all) {
        if (key.starts_with(prefix)) keys.push_back(key);
    }
    for (const std::string& key : keys) mSettingHelper->RemoveSetting(key);
}

bool Setting::GetBool(std::string_view key, bool defaultValue) const {
    const auto text = Stored(key);
    return text ? *text == "true" : defaultValue;
}

void Setting::SetBool(std::string_view key, bool value) { Store(key, value ? "true" : "false"); }

int Setting::GetInt(std::string_view key, int defaultValue) const {
    const auto text = Stored(key);
    return text ? ParseInt(*text) : defaultValue;
}

void Setting::SetInt(std::string_view key, int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    Store(key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

float Setting::GetFloat(std::string_view key, float defaultValue) const {
    const auto text = Stored(key);
    return text ? ParseFloat(*text) : defaultValue;
}

void Setting::SetFloat(std::string_view key, float value) {
    std::string text;
    Utility::NumberFormat::AppendFloat(text, value, {});
    Store(key, text);
}

std::string Setting::GetString(std::string_view key, std::string_view defaultValue) const {
    auto text = Stored(key);
    return text ? std::move(*text) : std::string(defaultValue);
}

void Setting::SetString(std::string_view key, std::string_view value) { Store(key, value); }

std::any Setting::GetObject(const Type& type, std::string_view key, std::any defaultValue) const {
    const auto text = Stored(key);
    return text ? Utility::Json::ToObject(&type, *text) : defaultValue;
}

void Setting::SetObject(std::string_view key, const std::any& obj) {
    if (key.empty()) return;
    Store(key, Utility::Json::ToJson(obj));
}

std::string Setting::InnerKey(std::string_view key) const {
    std::string inner;
    inner.reserve(mName.size() + 1 + key.size());
    inner.append(mName).append(".").append(key);
    return inner;
}

std::optional<std::string> Setting::Stored(std::string_view key) const {
    if (key.empty()) return std::nullopt;
    const std::string inner = InnerKey(key);
    if (!mSettingHelper->HasSetting(inner)) return std::nullopt;
    return mSettingHelper->GetSetting(inner);
}

void Setting::Store(std::string_view key, std::string_view text) {
    if (key.empty()) return;
    mSettingHelper->AddSetting(InnerKey(key), text);
}

}  // namespace Framework::Setting
