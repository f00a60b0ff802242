#pragma once

#include "launch/text/LanguageConfigs.h"

#include <memory>
#include <string>
#include <string_view>

namespace Corvel {

// The texts the update screen shows before any content package is ready,
// from the built-in resource "Config/<language name>" of the localisation
// manager's current language, English when that language has none. Main
// thread only.
class InLoadingLanguageHelper {
public:
    // Loads at once.
    InLoadingLanguageHelper();

    // The stored holder; without one, a freshly loaded holder that is not
    // stored.
    static std::shared_ptr<InLoadingLanguageHelper> Ins();
    // Loads the stored holder again, or makes, loads and stores one.
    static void Reload();
    // Forgets the stored holder.
    static void Clear();

    // The text, or the key itself when the table lacks it.
    std::string GetString(std::string_view key) const { return _languageConfigs.GetString(key); }
    bool TryGetString(std::string_view key, std::string& value) const {
        return _languageConfigs.TryGetString(key, value);
    }

    const LanguageConfigs& Table() const noexcept { return _languageConfigs; }

private:
    void Load();

    static std::shared_ptr<InLoadingLanguageHelper> _ins;
    LanguageConfigs _languageConfigs;
};

}  // namespace Corvel
