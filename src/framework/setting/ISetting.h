#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Type.h"
#include "framework/utility/Json.h"

#include <any>
#include <string>
#include <string_view>

namespace Framework::Setting {

// A named group of typed settings. Each value is stored as text under the
// group's name, a dot and the key, culture-invariant: bools as "true" and
// "false", numbers with "." as decimal point, objects as JSON of the
// installed JSON helper. An empty key reads the default value and writes
// nothing.
class ISetting {
public:
    virtual ~ISetting() = default;

    virtual const std::string& Name() const = 0;
    // Every key of the store, other groups' included.
    virtual const Dictionary<std::string, std::string>* AllSettings() const = 0;
    virtual bool Load() = 0;
    virtual bool Save() = 0;
    virtual bool HasSetting(std::string_view key) const = 0;
    virtual bool RemoveSetting(std::string_view key) = 0;
    // Removes this group's keys only; raises when the store cannot list its
    // keys.
    virtual void RemoveAllSettings() = 0;

    // Only the stored text "true" reads as true.
    virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    // A stored text that is not a number raises FormatException.
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    template <class T>
    T GetObject(std::string_view key, T defaultValue) const {
        if (key.empty() || !HasSetting(key)) return defaultValue;
        return Utility::Json::ToObject<T>(GetString(key, {}));
    }
    virtual std::any GetObject(const Type& type, std::string_view key, std::any defaultValue) const = 0;
    template <class T>
    void SetObject(std::string_view key, const T& obj) {
        SetObject(key, std::any(obj));
    }
    virtual void SetObject(std::string_view key, const std::any& obj) = 0;
};

}  // namespace Framework::Setting
