#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace Framework::Testing {

// Switches the process's C and C++ locales for the guard's life, to check
// that text we write and read does not follow the device's language.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : mPrevious(std::setlocale(LC_ALL, nullptr)) {
        mActive = std::setlocale(LC_ALL, name) != nullptr;
        if (mActive) mGlobal = std::locale::global(std::locale(name));
    }
    ~ScopedLocale() {
        std::setlocale(LC_ALL, mPrevious.c_str());
        if (mActive) std::locale::global(mGlobal);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // False when the machine lacks the locale; nothing was switched then.
    bool Active() const { return mActive; }

private:
    std::string mPrevious;
    std::locale mGlobal;
    bool mActive = false;
};

}  // namespace Framework::Testing
