#include "platform/java/FakeJavaBridge.h"

#include "framework/base/Exceptions.h"
#include "platform/java/JavaException.h"

namespace Java {

namespace {

JavaException NoSuchField(std::string_view field) {
    return JavaException("java.lang.NoSuchFieldError", std::string(field));
}

// A field read as an object: null stays none, other kinds are no such field.
JavaObject ObjectIn(const JavaValue& value, std::string_view field) {
    // Tested first, because a field set to null is a valid answer and must not end in the
    // exception below.
    if (value.IsNull()) return nullptr;
    if (!value.Object()) throw NoSuchField(field);
    return *value.Object();
}

class FakeClass final : public IJavaClass {
public:
    FakeClass(FakeJavaBridge& bridge, std::string name) : mBridge(bridge), mName(std::move(name)) {}
    const std::string& Name() const noexcept override { return mName; }
    void CallStatic(std::string_view method, std::span<const JavaValue> args) override {
        mBridge.Dispatch({mName, std::string(method), {args.begin(), args.end()}, false, true});
    }
    std::optional<std::string> CallStaticText(std::string_view method, std::span<const JavaValue> args) override {
        return mBridge.Dispatch({mName, std::string(method), {args.begin(), args.end()}, true, true});
    }
    JavaObject GetStaticObjectField(std::string_view field) override {
        return ObjectIn(mBridge.ReadField(mName, field), field);
    }

private:
    FakeJavaBridge& mBridge;
    std::string mName;
};

class FakeObject final : public IJavaObject {
public:
    FakeObject(FakeJavaBridge& bridge, std::string typeName) : mBridge(bridge), mTypeName(std::move(typeName)) {}
    const std::string& TypeName() const noexcept override { return mTypeName; }
    void Call(std::string_view method, std::span<const JavaValue> args) override {
        mBridge.Dispatch({mTypeName, std::string(method), {args.begin(), args.end()}, false, false});
    }
    std::optional<std::string> CallText(std::string_view method, std::span<const JavaValue> args) override {
        return mBridge.Dispatch({mTypeName, std::string(method), {args.begin(), args.end()}, true, false});
    }
    JavaObject CallObject(std::string_view method, std::span<const JavaValue> args) override {
        return mBridge.DispatchObject({mTypeName, std::string(method), {args.begin(), args.end()}, false, false, true});
    }
    std::int32_t GetIntField(std::string_view field) override {
        const JavaValue value = mBridge.ReadField(mTypeName, field);
        // A field holding another kind of value fails just like one that was never set.
        if (!value.Int()) throw NoSuchField(field);
        return *value.Int();
    }
    // The object's own address serves as the reference; it owns nothing and is good only while the
    // object lives.
    void* RawReference() const noexcept override { return const_cast<FakeObject*>(this); }

private:
    FakeJavaBridge& mBridge;
    std::string mTypeName;
};

// Calls on a proxy from C++ reach its handler, as they would through Java.
class FakeProxy final : public IJavaObject {
public:
    FakeProxy(std::string interfaceName, std::shared_ptr<const ProxyHandler> handler)
        : mInterfaceName(std::move(interfaceName)), mHandler(std::move(handler)) {}
    const std::string& TypeName() const noexcept override { return mInterfaceName; }
    void Call(std::string_view method, std::span<const JavaValue> args) override { (*mHandler)(method, args); }
    std::optional<std::string> CallText(std::string_view method, std::span<const JavaValue> args) override {
        (*mHandler)(method, args);
        // The handler's call yields no result to pass on, so a text call gets none and an object
        // call gets null.
        return std::nullopt;
    }
    JavaObject CallObject(std::string_view method, std::span<const JavaValue> args) override {
        (*mHandler)(method, args);
        return nullptr;
    }
    std::int32_t GetIntField(std::string_view field) override { throw NoSuchField(field); }
    void* RawReference() const noexcept override { return const_cast<FakeProxy*>(this); }

private:
    std::string mInterfaceName;
    std::shared_ptr<const ProxyHandler> mHandler;
};

}  // namespace

void FakeJavaBridge::SetBehaviour(std::string className, std::string method, Behaviour behaviour) {
    std::lock_guard lock(mMutex);
    // Setting the same class and method again replaces the earlier behaviour; an empty one acts as
    // if none were set.
    mBehaviours[{std::move(className), std::move(method)}] = std::move(behaviour);
}

void FakeJavaBridge::SetObjectBehaviour(std::string className, std::string method, ObjectBehaviour behaviour) {
    std::lock_guard lock(mMutex);
    mObjectBehaviours[{std::move(className), std::move(method)}] = std::move(behaviour);
}

void FakeJavaBridge::SetField(std::string className, std::string field, JavaValue value) {
    std::lock_guard lock(mMutex);
    mFields[{std::move(className), std::move(field)}] = std::move(value);
}

void FakeJavaBridge::RemoveClass(std::string className) {
    std::lock_guard lock(mMutex);
    // Only later FindClass calls fail; classes already handed out and MakeObject do not consult
    // this set.
    mRemovedClasses.insert(std::move(className));
}

std::vector<FakeJavaBridge::Call> FakeJavaBridge::TakeCalls() {
    std::lock_guard lock(mMutex);
    // Empties the log as it returns it, so the next call yields only what was recorded since.
    return std::exchange(mCalls, {});
}

JavaObject FakeJavaBridge::MakeObject(std::string typeName) {
    return std::make_shared<FakeObject>(*this, std::move(typeName));
}

// Proxies are numbered from 0 in order of creation. An index never given out throws, while a proxy
// whose handler is gone returns false.
bool FakeJavaBridge::CallProxy(std::size_t index, std::string_view method, std::span<const JavaValue> args) {
    std::shared_ptr<const ProxyHandler> handler;
    {
        std::lock_guard lock(mMutex);
        if (index >= mProxies.size()) throw Framework::ArgumentOutOfRangeException("index");
        // The list does not keep handlers alive. Locking here gives this call its own hold, so the
        // handler survives even if the last proxy is dropped while it runs.
        handler = mProxies[index].handler.lock();
    }
    if (!handler) return false;
    (*handler)(method, args);
    return true;
}

std::size_t FakeJavaBridge::ProxyCount() const {
    std::lock_guard lock(mMutex);
    return mProxies.size();
}

std::string FakeJavaBridge::ProxyInterface(std::size_t index) const {
    std::lock_guard lock(mMutex);
    if (index >= mProxies.size()) throw Framework::ArgumentOutOfRangeException("index");
    return mProxies[index].interfaceName;
}

bool FakeJavaBridge::SendMessage(std::string_view objectName, std::string_view methodName, std::string_view message) {
    std::shared_ptr<const MessageReceiver> receiver;
    {
        std::lock_guard lock(mMutex);
        // This copy keeps the receiver alive through the call, even if SetMessageReceiver replaces
        // it meanwhile.
        receiver = mReceiver;
    }
    if (!receiver) return false;
    (*receiver)(objectName, methodName, message);
    return true;
}

int FakeJavaBridge::ActiveAttachments() const {
    std::lock_guard lock(mMutex);
    return mAttachments;
}

std::shared_ptr<IJavaClass> FakeJavaBridge::FindClass(std::string_view name) {
    {
        std::lock_guard lock(mMutex);
        if (mRemovedClasses.contains(name)) throw JavaException("java.lang.NoClassDefFoundError", std::string(name));
    }
    return std::make_shared<FakeClass>(*this, std::string(name));
}

JavaObject FakeJavaBridge::CreateProxy(std::string_view interfaceName, ProxyHandler handler) {
    if (!handler) throw Framework::ArgumentNullException("handler");
    auto shared = std::make_shared<const ProxyHandler>(std::move(handler));
    std::lock_guard lock(mMutex);
    // The entry must be made before the next line moves the pointer into the proxy, which then
    // holds the handler.
    mProxies.push_back({std::string(interfaceName), shared});
    return std::make_shared<FakeProxy>(std::string(interfaceName), std::move(shared));
}

void FakeJavaBridge::SetMessageReceiver(MessageReceiver receiver) {
    std::lock_guard lock(mMutex);
    // An empty receiver is stored as null, so SendMessage returns false instead of calling an
    // empty function.
    mReceiver = receiver ? std::make_shared<const MessageReceiver>(std::move(receiver)) : nullptr;
}

// Only the attachment that really attached the thread carries a detach action. With two nested on
// one thread, AttachCount rises by 1 and the inner one changes nothing.
ThreadAttachment FakeJavaBridge::AttachCurrentThread() {
    std::lock_guard lock(mMutex);
    // A thread attached already stays as it was, as with a real VM.
    if (!mAttachedThreads.insert(std::this_thread::get_id()).second) return {};
    ++mAttachments;
    ++mAttachCount;
    // The thread's id is captured now, so the right entry is erased whichever thread runs the
    // action. It also captures the bridge, which must still exist then.
    return ThreadAttachment([this, thread = std::this_thread::get_id()] {
        std::lock_guard inner(mMutex);
        mAttachedThreads.erase(thread);
        --mAttachments;
        ++mDetachCount;
    });
}

// A running total that detaching does not lower: after attach, detach, attach it is 2, with
// DetachCount 1 and ActiveAttachments 1.
int FakeJavaBridge::AttachCount() const {
    std::lock_guard lock(mMutex);
    return mAttachCount;
}

int FakeJavaBridge::DetachCount() const {
    std::lock_guard lock(mMutex);
    return mDetachCount;
}

std::optional<std::string> FakeJavaBridge::Dispatch(Call call) {
    Behaviour behaviour;
    {
        std::lock_guard lock(mMutex);
        const auto it = mBehaviours.find({call.className, call.method});
        // Copied under the lock and run after it, so a behaviour may itself call the bridge
        // without locking mMutex twice.
        if (it != mBehaviours.end()) behaviour = it->second;
        // Logged before the behaviour runs: the call is on record even if that throws, and calls
        // made from inside it come later in the log.
        mCalls.push_back(call);
    }
    if (!behaviour) return std::nullopt;
    std::optional<std::string> result = behaviour(call.args);
    // A call that wants no text still runs the behaviour, for its effects, and drops the result.
    return call.returnsText ? result : std::nullopt;
}

// Looks only at the object behaviours; one set through SetBehaviour for the same method is not
// used here.
JavaObject FakeJavaBridge::DispatchObject(Call call) {
    ObjectBehaviour behaviour;
    {
        std::lock_guard lock(mMutex);
        const auto it = mObjectBehaviours.find({call.className, call.method});
        if (it != mObjectBehaviours.end()) behaviour = it->second;
        mCalls.push_back(call);
    }
    return behaviour ? behaviour(call.args) : nullptr;
}

JavaValue FakeJavaBridge::ReadField(std::string_view className, std::string_view field) const {
    std::lock_guard lock(mMutex);
    const auto it = mFields.find(std::pair{std::string(className), std::string(field)});
    // A field that was never set throws, unlike one set to null, which is returned as a value.
    if (it == mFields.end()) throw NoSuchField(field);
    return it->second;
}

}  // namespace Java
