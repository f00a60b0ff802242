/*
 * Keeps the debug callbacks and the data folder as process-wide state. The setters may run on one
 * thread while others report: each callback is a single atomic, whereas the folder string needs a
 * mutex and is handed out as a copy.
 */
#include "platform/native/brackwater/Brackwater.h"
#include "platform/native/brackwater/Internal.h"

#include <atomic>
#include <thread>

namespace Brackwater {
namespace {

std::atomic<BrackwaterDouble20Callback> gDoubleCallback{nullptr};
std::atomic<BrackwaterString4Callback> gStringCallback{nullptr};

std::mutex gFolderMutex;
std::string gDataFolder;

}  // namespace

void Report(const char* what, const char* detail, const char* s3, const char* s4) {
    // Loading once into a local means a callback cleared between the test and the call cannot
    // become a null call.
    if (auto callback = gStringCallback.load(std::memory_order_acquire)) callback(what, detail, s3, s4);
}

std::string DataFolder() {
    std::lock_guard lock(gFolderMutex);
    return gDataFolder;
}

}  // namespace Brackwater

extern "C" {

void BRACKWATER_SetDataFolder(const char* folder) {
    Brackwater::GuardedVoid("BRACKWATER_SetDataFolder", [&] {
        std::string value = folder ? folder : "";
        std::lock_guard lock(Brackwater::gFolderMutex);
        Brackwater::gDataFolder = std::move(value);
    });
}

void SetCPPCallback_Double_20(BrackwaterDouble20Callback callback) {
    Brackwater::gDoubleCallback.store(callback, std::memory_order_release);
}

void SetCPPCallback_String_4(BrackwaterString4Callback callback) {
    Brackwater::gStringCallback.store(callback, std::memory_order_release);
}

}  // extern "C"
