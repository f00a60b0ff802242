// Stored setting texts come from the device's preferences file: a number
// read from any text is a value or a FormatException, and every value read
// is written back as text that reads as the same value.
#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/setting/Setting.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Keeps a single text whatever the key, so a value written by the setting is what the next read
// returns. HasSetting says yes to any key, which makes the setting parse the text rather than
// treat the key as absent.
class OneValueHelper : public Framework::Setting::ISettingHelper {
public:
    const Framework::Dictionary<std::string, std::string>* AllSettings() const override { return nullptr; }
    bool HasSetting(std::string_view) const override { return true; }
    std::string GetSetting(std::string_view) const override { return value; }
    void AddSetting(std::string_view, std::string_view text) override { value = std::string(text); }
    bool RemoveSetting(std::string_view) override { return false; }
    void RemoveAllSettings() override {}
    bool Load() override { return true; }
    bool Save() override { return true; }

    std::string value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto helper = std::make_shared<OneValueHelper>();
    Framework::Setting::Setting setting("Fuzz", helper);
    const std::string text(reinterpret_cast<const char*>(data), size);

    helper->value = text;
    try {
        const int value = setting.GetInt("k", 0);
        setting.SetInt("k", value);
        if (setting.GetInt("k", 0) != value) std::abort();
    } catch (const Framework::FormatException&) {
    }

    // The integer round trip may have overwritten the text, so each block puts the raw input back
    // first.
    helper->value = text;
    try {
        const float value = setting.GetFloat("k", 0);
        setting.SetFloat("k", value);
        const float again = setting.GetFloat("k", 0);
        if (std::isnan(value) != std::isnan(again)) std::abort();
        // Comparing bytes instead of using == also catches a lost sign, since -0.0 == 0.0 holds.
        // NaN is left out here because its bit pattern may change; the line above only asks that
        // it stays NaN.
        if (!std::isnan(value) && std::memcmp(&value, &again, sizeof value) != 0) std::abort();
    } catch (const Framework::FormatException&) {
    }

    helper->value = text;
    // The default is true, so a text such as "abc" that fell back to the default would be caught.
    if (setting.GetBool("k", true) != (text == "true")) std::abort();
    return 0;
}
