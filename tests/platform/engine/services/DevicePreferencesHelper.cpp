// A second process for the device-preferences tests:
//   write <file> <key> <text>  stores the text and saves
//   read <file> <key>          prints the stored text, exits 3 when absent
//   hold <file> <key> <text>   stores and saves, but stops between writing the
//                              new file and renaming it, printing "paused"
#include "platform/engine/services/storage/DevicePreferences.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    Engine::DevicePreferences::Open(argv[2]);
    const std::string key = argv[3];

    if (mode == "read") {
        if (!Engine::DevicePreferences::HasKey(key)) return 3;
        std::printf("%s\n", Engine::DevicePreferences::GetString(key).c_str());
        return 0;
    }
    if (argc < 5 || (mode != "write" && mode != "hold")) return 2;
    if (mode == "hold") {
        Engine::DevicePreferences::SetBeforeReplaceHook([] {
            std::printf("paused\n");
            std::fflush(stdout);
            // The test kills us here; should it not, give up after a while.
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(4);
        });
    }
    Engine::DevicePreferences::SetString(key, argv[4]);
    Engine::DevicePreferences::Save();
    std::printf("saved\n");
    return 0;
}
