// A second process for the SDK adapter tests:
//   mark-consent <file>  gives consent and exits
//   read-consent <file>  prints 1 or 0 for the consent flag
//   terminate            lets an exception escape a thread, with the crash
//                        reporter started on the fake bridge; prints each
//                        call of the Java exception handler as it comes
#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/adapter/SDKAdapter.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

using Framework::Extensions::SDKAdapter;

int Terminate() {
    static Java::FakeJavaBridge java;
    java.SetBehaviour("com.corvel.gamecenter.android.third.FirebaseExceptionHandler", "handleException",
                      [](std::span<const Java::JavaValue> args) {
                          std::printf("handleException|%s|%s|%zu\n", args[0].Text()->c_str(),
                                      args[1].Text()->c_str(), args[2].Text()->size());
                          std::fflush(stdout);
                          return std::optional<std::string>();
                      });
    Java::JavaBridge::SetCurrent(&java);
    SDKAdapter::InitCrashlytics();
    std::thread([] { throw Framework::InvalidOperationException("nobody caught this"); }).join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Console::SetEcho(false);
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "terminate") return Terminate();
    if (argc < 3) return 2;
    Engine::DevicePreferences::Open(argv[2]);
    if (mode == "mark-consent") {
        SDKAdapter::MarkLocalHasAcceptTermsFlag();
        return 0;
    }
    if (mode == "read-consent") {
        std::printf("%d\n", SDKAdapter::LocalHasAcceptTermsFlag() ? 1 : 0);
        return 0;
    }
    return 2;
}
