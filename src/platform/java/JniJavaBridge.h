#pragma once

#include "platform/java/IJavaBridge.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JavaVM_;

namespace Java {

// The Java bridge over the Java Native Interface. On a desktop it embeds the
// JVM in the process (one per process, as the JVM allows); on a phone it takes
// the application's VM. Texts cross as UTF-16 that we convert, never as JNI's
// modified UTF-8, which splits characters outside the basic plane. Every call
// runs in its own local-reference frame, so a loop of calls holds no
// references.
class JniJavaBridge final : public IJavaBridge {
public:
    struct Options {
        // Folders and jars to load classes from, after the bridge's own classes
        // (JavaClassPaths).
        std::vector<std::string> classPath;
        // Further JVM options, such as "-Xcheck:jni".
        std::vector<std::string> vmOptions;
        // Receives the JVM's own console output (its warnings, crash notes);
        // stderr when unset. Called from any JVM thread.
        std::function<void(std::string_view)> output;
        // The JVM library; empty for the JDK the build was configured with.
        std::string libjvmPath;
    };

    // Starts a JVM in this process. InvalidOperationException when the process
    // has one already (adopt it instead), FrameworkException when it cannot
    // start; JavaException when the bridge's own classes are missing.
    static std::unique_ptr<JniJavaBridge> Embed(Options options);
    // Works on a VM that someone else started and keeps running.
    static std::unique_ptr<JniJavaBridge> Adopt(JavaVM_* vm);

    // An embedded JVM is destroyed; an adopted one is left running. Objects and
    // class handles that outlive the bridge become inert.
    ~JniJavaBridge() override;
    JniJavaBridge(const JniJavaBridge&) = delete;
    JniJavaBridge& operator=(const JniJavaBridge&) = delete;

    JavaVM_* Vm() const noexcept;

    std::shared_ptr<IJavaClass> FindClass(std::string_view name) override;
    JavaObject CreateProxy(std::string_view interfaceName, ProxyHandler handler) override;
    void SetMessageReceiver(MessageReceiver receiver) override;
    ThreadAttachment AttachCurrentThread() override;
    void* VmPointer() const noexcept override { return Vm(); }

    struct State;

private:
    explicit JniJavaBridge(std::shared_ptr<State> state);

    std::shared_ptr<State> mState;
};

}  // namespace Java
