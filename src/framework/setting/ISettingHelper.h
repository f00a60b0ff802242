#pragma once

#include "framework/base/Dictionary.h"

#include <string>
#include <string_view>

namespace Framework::Setting {

// The store behind setting groups. Keys arrive already prefixed with their
// group's name. A value with no data (a default-constructed view) stands for
// none.
class ISettingHelper {
public:
    virtual ~ISettingHelper() = default;

    // Every stored key and text, or none when the store cannot list itself.
    virtual const Dictionary<std::string, std::string>* AllSettings() const = 0;
    virtual bool HasSetting(std::string_view key) const = 0;
    virtual std::string GetSetting(std::string_view key) const = 0;
    // Inserts or replaces.
    virtual void AddSetting(std::string_view key, std::string_view value) = 0;
    virtual bool RemoveSetting(std::string_view key) = 0;
    virtual void RemoveAllSettings() = 0;
    virtual bool Load() = 0;
    virtual bool Save() = 0;
};

}  // namespace Framework::Setting
