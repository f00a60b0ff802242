#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

// One in-loading text: {"Key": ..., "Value": ...}.
struct LanguageConfig {
    std::string Key;
    std::string Value;
};

// The in-loading text table of one language: {"Languages": [...]}, in file
// order. The first entry of a key wins.
class LanguageConfigs {
public:
    // Absent in the text counts as an empty list.
    std::optional<std::vector<LanguageConfig>> Languages;

    // The text, or the key itself when the table lacks it.
    std::string GetString(std::string_view key) const;
    // The text and true, or the key itself and false.
    bool TryGetString(std::string_view key, std::string& value) const;

    // The type records and JSON converters of both types.
    static void RegisterTypes();
};

}  // namespace Corvel
