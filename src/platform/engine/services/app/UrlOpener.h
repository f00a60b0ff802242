#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The platform's URL opener. Off the phone nothing is opened: the URLs are
// recorded for whoever asks (tests), and nothing leaves the process.
class UrlOpener {
public:
    static void OpenURL(std::string_view url);
    // The URLs asked for since the last take, oldest first.
    static std::vector<std::string> TakeOpened();
};

}  // namespace Engine
