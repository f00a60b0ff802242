#pragma once

#include "platform/java/IJavaBridge.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Java {

// An in-process stand-in for the Java side, for tests that need no JVM. It
// records every call, answers through behaviours the test sets, and plays
// Java's part for proxies and messages. Thread-safe.
class FakeJavaBridge final : public IJavaBridge {
public:
    struct Call {
        // The class of a static call, the object's type of an instance call.
        std::string className;
        std::string method;
        std::vector<JavaValue> args;
        bool returnsText = false;
        bool isStatic = true;
        bool returnsObject = false;
    };
    // Answers one call; may throw JavaException as a Java method would.
    using Behaviour = std::function<std::optional<std::string>(std::span<const JavaValue> args)>;
    // The same for a call returning an object.
    using ObjectBehaviour = std::function<JavaObject(std::span<const JavaValue> args)>;

    FakeJavaBridge() = default;
    FakeJavaBridge(const FakeJavaBridge&) = delete;
    FakeJavaBridge& operator=(const FakeJavaBridge&) = delete;

    // Calls of `method` on `className` run `behaviour`; without one a call
    // records and returns null.
    void SetBehaviour(std::string className, std::string method, Behaviour behaviour);
    // Calls returning an object of `method` on `className` run `behaviour`;
    // without one they record and return null.
    void SetObjectBehaviour(std::string className, std::string method, ObjectBehaviour behaviour);
    // The field `field` of the class (its static field) or of every object of
    // that type holds `value`; reading a field never set, or one holding
    // another kind, fails as Java does for a field it lacks.
    void SetField(std::string className, std::string field, JavaValue value);
    // FindClass of this name fails as for a class Java does not have.
    void RemoveClass(std::string className);
    // The calls made so far, oldest first; the record starts empty again.
    std::vector<Call> TakeCalls();

    // A Java object of the given type, as Java would hand one to a listener.
    JavaObject MakeObject(std::string typeName);

    // Java calling a listener proxy, in order of creation from 0. False when
    // that proxy has been dropped, which calls nothing.
    bool CallProxy(std::size_t index, std::string_view method, std::span<const JavaValue> args = {});
    std::size_t ProxyCount() const;
    std::string ProxyInterface(std::size_t index) const;

    // Java sending a message to a named engine object. False when no receiver
    // is set.
    bool SendMessage(std::string_view objectName, std::string_view methodName, std::string_view message);

    // Attachments made by AttachCurrentThread that are still held.
    int ActiveAttachments() const;
    // Attachments made and undone since the fake was made; a thread that is
    // attached already gets an attachment that undoes nothing, counted by
    // neither.
    int AttachCount() const;
    int DetachCount() const;

    std::shared_ptr<IJavaClass> FindClass(std::string_view name) override;
    JavaObject CreateProxy(std::string_view interfaceName, ProxyHandler handler) override;
    void SetMessageReceiver(MessageReceiver receiver) override;
    ThreadAttachment AttachCurrentThread() override;
    // A fixed address standing for the VM.
    void* VmPointer() const noexcept override { return const_cast<int*>(&mVmStandIn); }

    // Runs a call as the fake's classes and objects do.
    std::optional<std::string> Dispatch(Call call);
    JavaObject DispatchObject(Call call);
    JavaValue ReadField(std::string_view className, std::string_view field) const;

private:
    struct ProxyEntry {
        std::string interfaceName;
        std::weak_ptr<const ProxyHandler> handler;
    };

    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    std::map<std::pair<std::string, std::string>, Behaviour> mBehaviours;
    std::map<std::pair<std::string, std::string>, ObjectBehaviour> mObjectBehaviours;
    std::map<std::pair<std::string, std::string>, JavaValue, std::less<>> mFields;
    std::set<std::string, std::less<>> mRemovedClasses;
    std::vector<ProxyEntry> mProxies;
    std::shared_ptr<const MessageReceiver> mReceiver;
    int mAttachments = 0;
    int mAttachCount = 0;
    int mDetachCount = 0;
    std::set<std::thread::id> mAttachedThreads;
    int mVmStandIn = 0;
};

}  // namespace Java
