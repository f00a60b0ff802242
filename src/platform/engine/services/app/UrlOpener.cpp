/*
 * Appends URLs to a list under a mutex; taking swaps in an empty list under the same lock, so no
 * URL is handed out twice.
 */
#include "platform/engine/services/app/UrlOpener.h"

#include <mutex>
#include <utility>

namespace Engine {
namespace {

std::mutex gMutex;
std::vector<std::string> gOpened;

}  // namespace

void UrlOpener::OpenURL(std::string_view url) {
    std::lock_guard lock(gMutex);
    gOpened.emplace_back(url);
}

std::vector<std::string> UrlOpener::TakeOpened() {
    std::lock_guard lock(gMutex);
    return std::exchange(gOpened, {});
}

}  // namespace Engine
