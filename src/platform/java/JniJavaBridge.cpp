/*
 * Reaches a Java VM through JNI: starts one or adopts a running one, calls methods, reads fields,
 * and routes calls from Java to C++. The bridge and its classes, objects and proxies share one
 * State, whose alive flag tells holders that outlive the bridge to leave the VM alone. A typical
 * call takes a ScopedEnv, then a LocalFrame, looks up the member, converts the arguments, calls,
 * and runs Check before it uses the result. In the other direction InvokeNative and SendMessage
 * find their C++ target through gState and hand C++ exceptions back as Java ones.
 */
#include "platform/java/JniJavaBridge.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/java/JavaClassPaths.h"
#include "platform/java/JavaException.h"

#include <jni.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>

#ifndef CORVEL_LIBJVM_PATH
#error "CORVEL_LIBJVM_PATH must name the JDK's libjvm.so"
#endif

namespace Java {

namespace {

// The JNI version asked of GetEnv; a VM that does not support it gives neither JNI_OK nor
// JNI_EDETACHED, which ends in a FrameworkException.
constexpr jint kJniVersion = JNI_VERSION_1_6;
constexpr const char* kHandlerClass = "com/corvel/bridge/NativeInvocationHandler";
constexpr const char* kMessagesClass = "com/corvel/bridge/NativeMessages";

// JNI's FindClass and descriptors want slashes where binary names have dots: "a.b.Outer$Inner"
// becomes "a/b/Outer$Inner", the dollar sign staying as it is.
std::string SlashName(std::string_view binaryName) {
    std::string name(binaryName);
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

// Maps the number a Java proxy carries to its C++ handler, so that Java holds no C++ pointer and a
// call on a dropped proxy simply finds nothing.
class ProxyRegistry {
public:
    jlong Add(ProxyHandler handler) {
        std::lock_guard lock(mMutex);
        // Ids count up from 1 and are not handed out again after Remove, so a late call with an
        // old id cannot reach a newer handler.
        const jlong id = mNext++;
        mHandlers.emplace(id, std::make_shared<const ProxyHandler>(std::move(handler)));
        return id;
    }
    void Remove(jlong id) {
        std::lock_guard lock(mMutex);
        mHandlers.erase(id);
    }
    // Hands out a shared holder and releases the mutex before the handler runs. The handler
    // therefore survives a Remove made during the call, and may itself create or drop proxies
    // without a deadlock.
    std::shared_ptr<const ProxyHandler> Find(jlong id) const {
        std::lock_guard lock(mMutex);
        const auto it = mHandlers.find(id);
        return it == mHandlers.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex mMutex;
    std::unordered_map<jlong, std::shared_ptr<const ProxyHandler>> mHandlers;
    jlong mNext = 1;
};

}  // namespace

// What the bridge shares with everything it hands out. Holders keep it by shared_ptr, so the flag,
// the proxy registry and the receiver stay readable after the bridge is destroyed, while the class
// references do not.
struct JniJavaBridge::State {
    JavaVM* vm = nullptr;
    // True only for a VM started by Embed; the bridge's destructor shuts down no other.
    bool owned = false;
    // Starts true, so that ScopedEnv works during Adopt before a bridge exists. Once false it
    // stays false, and the VM pointer must not be used again.
    std::atomic<bool> alive{true};

    // Global references and ids taken once, at start.
    jclass stringClass = nullptr;
    jclass handlerClass = nullptr;
    jclass messagesClass = nullptr;
    jclass runtimeExceptionClass = nullptr;
    jclass classClass = nullptr;
    jclass intClass = nullptr;  // int.class, for reflective lookups
    // The first id Describe needs, together with throwableGetMessage: Check cannot describe an
    // exception until both are set.
    jmethodID classGetName = nullptr;
    jmethodID objectGetClass = nullptr;
    jmethodID throwableGetMessage = nullptr;
    jmethodID newProxy = nullptr;
    // Reflection, for members whose JNI signature names a type the caller
    // need not know.
    jmethodID classGetField = nullptr;
    jmethodID classGetMethod = nullptr;
    jmethodID classIsPrimitive = nullptr;
    jmethodID fieldGetType = nullptr;
    jmethodID methodGetReturnType = nullptr;

    ProxyRegistry proxies;
    // Swapped atomically, so a receiver can be replaced while another thread is sending a message
    // through the old one.
    std::atomic<std::shared_ptr<const MessageReceiver>> receiver;
};

namespace {

using State = JniJavaBridge::State;

// The one bridge of the process, for the native methods that Java calls.
std::atomic<std::shared_ptr<State>> gState;
// The JVM's console output; set before the JVM starts, read by its threads.
std::function<void(std::string_view)> gOutput;

jint JNICALL CaptureVfprintf(FILE* stream, const char* format, va_list args) {
    va_list measure;
    // Formatting consumes a va_list, and the text is formatted twice: once to measure, once to
    // write. The first pass therefore works on a copy.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // Nothing to print, or a format error, which is passed back as vfprintf would report it.
    if (length <= 0) return length;
    // One more byte for the terminator vsnprintf writes, which is cut off again below: "ok\n"
    // measures 3, is written into 4 bytes and is passed on as 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    if (gOutput) {
        gOutput(text);
    } else {
        std::fputs(text.c_str(), stream);
    }
    return length;
}

// The calling thread's JNI environment; a thread that is not attached is
// attached for the life of this object.
class ScopedEnv {
public:
    explicit ScopedEnv(const State& state) : mVm(state.vm) {
        // Tested before the VM pointer is used, since a destroyed VM cannot even be asked for its
        // environment.
        if (!state.alive.load(std::memory_order_acquire)) {
            throw Framework::InvalidOperationException("The Java VM of this bridge is gone.");
        }
        const jint status = mVm->GetEnv(reinterpret_cast<void**>(&mEnv), kJniVersion);
        // The thread is attached already, by Java, an outer ScopedEnv or a ThreadAttachment.
        // mAttached stays false, so the destructor leaves that attachment in place and scopes can
        // nest.
        if (status == JNI_OK) return;
        // Attached as a daemon because DestroyJavaVM waits for non-daemon threads; a native thread
        // in the middle of a call should not hold up the shutdown.
        if (status != JNI_EDETACHED || mVm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&mEnv), nullptr) != JNI_OK) {
            throw Framework::FrameworkException("Cannot attach this thread to the Java VM.");
        }
        mAttached = true;
    }
    ~ScopedEnv() {
        if (mAttached) mVm->DetachCurrentThread();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    JNIEnv* operator->() const noexcept { return mEnv; }
    JNIEnv* get() const noexcept { return mEnv; }

private:
    JavaVM* mVm;
    JNIEnv* mEnv = nullptr;
    bool mAttached = false;
};

// Copies the UTF-16 units rather than JNI's modified UTF-8, which writes a character beyond U+FFFF
// as two surrogates of three bytes each. U+1F600 is 2 units here and becomes the usual 4 bytes of
// UTF-8. `text` must not be null.
std::string ReadString(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return Framework::Utf16ToUtf8(units);
}

// Class name and message of a throwable, read without letting a second
// exception escape.
JavaException Describe(JNIEnv* env, const State& state, jthrowable throwable) {
    // Stands when getName itself fails, so that the caller still gets a class name.
    std::string className = "java.lang.Throwable";
    std::optional<std::string> message;
    const jclass type = env->GetObjectClass(throwable);
    const auto name = static_cast<jstring>(env->CallObjectMethod(type, state.classGetName));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (name) {
        className = ReadString(env, name);
        env->DeleteLocalRef(name);
    }
    // getMessage can be overridden, so it may run arbitrary Java code and throw. A failure here
    // and a null message both leave `message` empty.
    const auto text = static_cast<jstring>(env->CallObjectMethod(throwable, state.throwableGetMessage));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (text) {
        message = ReadString(env, text);
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(type);
    return JavaException(std::move(className), std::move(message));
}

// Raises the pending Java exception, if any, as JavaException.
void Check(JNIEnv* env, const State& state) {
    if (!env->ExceptionCheck()) return;
    const jthrowable throwable = env->ExceptionOccurred();
    // Cleared before Describe, because JNI forbids calling Java methods while an exception is
    // pending. The local reference from ExceptionOccurred keeps the throwable reachable.
    env->ExceptionClear();
    JavaException error = Describe(env, state, throwable);
    // Released by hand, since Check also runs where no LocalFrame is open, as in FindClass and
    // Bind.
    env->DeleteLocalRef(throwable);
    throw error;
}

// A local-reference frame: everything made inside is released on exit.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, const State& state, jint capacity) : mEnv(env) {
        // The capacity is what JNI guarantees room for. On failure an OutOfMemoryError is normally
        // pending and Check raises it; the second throw covers a failure without one. The
        // constructor throws either way, so the destructor never pops a frame that was not pushed.
        if (env->PushLocalFrame(capacity) != JNI_OK) {
            Check(env, state);
            throw Framework::FrameworkException("Cannot make a JNI local frame.");
        }
    }
    // Carries no reference out to the outer frame, so a result must be a C++ value or a global
    // reference by now. Declare the frame after its ScopedEnv, so that it is popped before the
    // thread is detached.
    ~LocalFrame() { mEnv->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* mEnv;
};

// Returns a local reference that the caller's frame releases. The length is passed along, so a
// text with an embedded zero character is not cut short.
jstring NewJavaString(JNIEnv* env, const State& state, std::string_view utf8) {
    const std::u16string units = Framework::Utf8ToUtf16(utf8);
    const jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    Check(env, state);
    return text;
}

// The run-time class name with dots, as Class.getName gives it. Both local references are dropped
// here because InvokeNative calls this in a loop without a frame of its own.
std::string ClassNameOf(JNIEnv* env, const State& state, jobject object) {
    const jobject type = env->CallObjectMethod(object, state.objectGetClass);
    Check(env, state);
    const auto name = static_cast<jstring>(env->CallObjectMethod(type, state.classGetName));
    Check(env, state);
    std::string result = ReadString(env, name);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(type);
    return result;
}

// A Java object held by a global reference.
class JniObject : public IJavaObject {
public:
    // Takes over `global`, which must be a global reference: it outlives the local frame it was
    // made in and is deleted by the destructor.
    JniObject(std::shared_ptr<State> state, jobject global, std::string typeName)
        : mState(std::move(state)), mObject(global), mTypeName(std::move(typeName)) {}
    ~JniObject() override {
        // Once the bridge is gone the VM may be destroyed, and its references with it, so there is
        // nothing to delete.
        if (!mState->alive.load(std::memory_order_acquire)) return;
        // ScopedEnv throws when it cannot attach, and an exception must not leave a destructor.
        try {
            ScopedEnv env(*mState);
            env->DeleteGlobalRef(mObject);
        } catch (const std::exception&) {
            // The VM cannot take the thread any more; the reference dies with it.
        }
    }
    JniObject(const JniObject&) = delete;
    JniObject& operator=(const JniObject&) = delete;

    jobject Get() const noexcept { return mObject; }
    const std::string& TypeName() const noexcept override { return mTypeName; }
    void Call(std::string_view method, std::span<const JavaValue> args) override;
    std::optional<std::string> CallText(std::string_view method, std::span<const JavaValue> args) override;
    JavaObject CallObject(std::string_view method, std::span<const JavaValue> args) override;
    std::int32_t GetIntField(std::string_view field) override;
    void* RawReference() const noexcept override { return mObject; }

protected:
    State& BridgeState() const noexcept { return *mState; }

private:
    std::optional<std::string> Invoke(std::string_view method, std::span<const JavaValue> args, bool returnsText);

    std::shared_ptr<State> mState;
    jobject mObject;
    std::string mTypeName;
};

// A listener proxy: unregisters its handler when dropped, so later calls from
// Java find nothing to run.
class JniProxy final : public JniObject {
public:
    JniProxy(std::shared_ptr<State> state, jobject global, std::string interfaceName, jlong id)
        : JniObject(std::move(state), global, std::move(interfaceName)), mId(id) {}
    // Runs before the base destructor, so the handler is unregistered while the Java object still
    // exists. The registry lives in State and needs no VM, so this also works after the bridge is
    // gone.
    ~JniProxy() override { BridgeState().proxies.Remove(mId); }
    JniProxy(const JniProxy&) = delete;
    JniProxy& operator=(const JniProxy&) = delete;

private:
    jlong mId;
};

// Adds the JNI type of one argument: 'I' for an int, "La/b/C;" for an object whose TypeName is
// "a.b.C".
void AppendDescriptor(std::string& signature, const JavaValue& value) {
    if (value.Int()) {
        signature += 'I';
        return;
    }
    const JavaObject* object = value.Object();
    // Null has no type of its own and lands here with the texts, so a null argument matches only a
    // parameter declared as String.
    if (!object) {
        signature += "Ljava/lang/String;";
        return;
    }
    signature += 'L';
    signature += SlashName((*object)->TypeName());
    signature += ';';
}

// An int, a text and an object of type a.b.C give "(ILjava/lang/String;La/b/C;)"; no arguments
// give "()".
std::string ParameterSignature(std::span<const JavaValue> args) {
    std::string signature = "(";
    for (const JavaValue& arg : args) AppendDescriptor(signature, arg);
    return signature + ")";
}

// JNI compares descriptors exactly, return type included. A method that returns int is not found
// by a void call, nor one whose parameter is declared as a supertype of the argument's TypeName.
std::string Signature(std::span<const JavaValue> args, bool returnsText) {
    return ParameterSignature(args) + (returnsText ? "Ljava/lang/String;" : "V");
}

// The descriptor of a class object that is no primitive type: "La/b/C;", or
// for an array what Class.getName gives, with slashes.
std::string ReferenceDescriptor(JNIEnv* env, const State& state, jobject type) {
    const auto name = static_cast<jstring>(env->CallObjectMethod(type, state.classGetName));
    Check(env, state);
    std::string descriptor = SlashName(ReadString(env, name));
    env->DeleteLocalRef(name);
    // "java.lang.Object" becomes "Ljava/lang/Object;". An array name such as "[Ljava.lang.String;"
    // already has the form of a descriptor once its dots are slashes, so it is not wrapped again.
    return descriptor.starts_with('[') ? descriptor : "L" + descriptor + ";";
}

bool IsPrimitive(JNIEnv* env, const State& state, jobject type) {
    const jboolean primitive = env->CallBooleanMethod(type, state.classIsPrimitive);
    Check(env, state);
    return primitive == JNI_TRUE;
}

// The classes of the arguments, as Class.getMethod takes them.
jobjectArray ParameterClasses(JNIEnv* env, const State& state, std::span<const JavaValue> args) {
    const jobjectArray types = env->NewObjectArray(static_cast<jsize>(args.size()), state.classClass, nullptr);
    Check(env, state);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The default serves both texts and null, which matches what AppendDescriptor writes for
        // them; the two must agree, or reflection and GetMethodID would look for different
        // overloads.
        jclass type = state.stringClass;
        bool local = false;
        if (args[i].Int()) {
            type = state.intClass;
        } else if (const JavaObject* object = args[i].Object()) {
            type = env->FindClass(SlashName((*object)->TypeName()).c_str());
            Check(env, state);
            local = true;
        }
        env->SetObjectArrayElement(types, static_cast<jsize>(i), type);
        Check(env, state);
        // Only the class from FindClass is a local reference; stringClass and intClass are global
        // ones that State owns.
        if (local) env->DeleteLocalRef(type);
    }
    return types;
}

// A C++ holder of `object`, typed by its run-time class; none for null.
JavaObject Hold(JNIEnv* env, const std::shared_ptr<State>& state, jobject object);

// Converts the arguments in order, filling the union member that AppendDescriptor's type calls
// for. New strings are local references of the caller's frame, and objects are borrowed from
// `args`, so both the frame and `args` must last until the call is made.
std::vector<jvalue> ToJava(JNIEnv* env, const State& state, std::span<const JavaValue> args) {
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::string* text = args[i].Text()) {
            values[i].l = NewJavaString(env, state, *text);
        } else if (const std::int32_t* number = args[i].Int()) {
            values[i].i = *number;
        } else if (const JavaObject* object = args[i].Object()) {
            // Only a JniObject carries a JNI reference. Another implementation of IJavaObject,
            // such as one from a fake bridge, is refused before its pointer can reach the VM.
            const auto* held = dynamic_cast<const JniObject*>(object->get());
            if (!held) throw Framework::ArgumentException("The Java object does not belong to this bridge.");
            values[i].l = held->Get();
        } else {
            values[i].l = nullptr;
        }
    }
    return values;
}

// A void call passes null here and so gives none, just as Java null does. The cast holds because
// text calls are looked up with a String return type.
std::optional<std::string> ReadResult(JNIEnv* env, jobject result) {
    if (!result) return std::nullopt;
    return ReadString(env, static_cast<jstring>(result));
}

// Method ids of one class, by name and signature.
class MethodCache {
public:
    // A null result means the id was not looked up yet. An id stays valid while its class is
    // loaded, which the global reference in the owning JniClass ensures.
    jmethodID Find(const std::string& key) const {
        std::lock_guard lock(mMutex);
        const auto it = mIds.find(key);
        return it == mIds.end() ? nullptr : it->second;
    }
    void Store(std::string key, jmethodID id) {
        std::lock_guard lock(mMutex);
        // Two threads may miss at once and both look the method up. They get the same id, and
        // emplace keeps the first entry.
        mIds.emplace(std::move(key), id);
    }

private:
    mutable std::mutex mMutex;
    std::unordered_map<std::string, jmethodID> mIds;
};

// Owns a global reference to the class and remembers the method ids it has looked up, so repeated
// static calls skip the lookup.
class JniClass final : public IJavaClass {
public:
    JniClass(std::shared_ptr<State> state, jclass global, std::string name)
        : mState(std::move(state)), mClass(global), mName(std::move(name)) {}
    ~JniClass() override {
        // Same rule as for JniObject: with the bridge gone, the reference is left to the VM.
        if (!mState->alive.load(std::memory_order_acquire)) return;
        try {
            ScopedEnv env(*mState);
            env->DeleteGlobalRef(mClass);
        } catch (const std::exception&) {
        }
    }
    JniClass(const JniClass&) = delete;
    JniClass& operator=(const JniClass&) = delete;

    const std::string& Name() const noexcept override { return mName; }
    void CallStatic(std::string_view method, std::span<const JavaValue> args) override {
        Invoke(method, args, false);
    }
    std::optional<std::string> CallStaticText(std::string_view method, std::span<const JavaValue> args) override {
        return Invoke(method, args, true);
    }
    // JNI finds a field only by its exact declared type, which the caller does not supply.
    // Reflection is asked for that type first, and the descriptor built from it is then used for
    // the real lookup.
    JavaObject GetStaticObjectField(std::string_view field) override {
        ScopedEnv env(*mState);
        LocalFrame frame(env.get(), *mState, 8);
        const std::string name(field);
        const jstring javaName = NewJavaString(env.get(), *mState, name);
        // Class.getField sees public fields only, inherited ones included; a missing name raises
        // NoSuchFieldException, which Check passes on.
        const jobject reflected = env->CallObjectMethod(mClass, mState->classGetField, javaName);
        Check(env.get(), *mState);
        const jobject type = env->CallObjectMethod(reflected, mState->fieldGetType);
        Check(env.get(), *mState);
        // An int or boolean field cannot be read as an object, so it is reported as if no such
        // field existed.
        if (IsPrimitive(env.get(), *mState, type)) throw JavaException("java.lang.NoSuchFieldError", name);
        const std::string descriptor = ReferenceDescriptor(env.get(), *mState, type);
        const jfieldID id = env->GetStaticFieldID(mClass, name.c_str(), descriptor.c_str());
        Check(env.get(), *mState);
        // Hold takes its global reference before the frame is popped, as the return value is made
        // before the locals are destroyed.
        return Hold(env.get(), mState, env->GetStaticObjectField(mClass, id));
    }

private:
    std::optional<std::string> Invoke(std::string_view method, std::span<const JavaValue> args, bool returnsText) {
        ScopedEnv env(*mState);
        // At most one new string per argument, and four more for the result and the helpers: 3
        // arguments ask for room for 7.
        LocalFrame frame(env.get(), *mState, static_cast<jint>(args.size()) + 4);
        const std::string name(method);
        const std::string signature = Signature(args, returnsText);
        // The signature keeps overloads apart: "log(I)V" and "log(Ljava/lang/String;)V" are
        // separate entries.
        std::string key = name + signature;
        jmethodID id = mMethods.Find(key);
        if (!id) {
            id = env->GetStaticMethodID(mClass, name.c_str(), signature.c_str());
            // A failed lookup throws here, before Store, so a missing method is not cached and the
            // next call looks again.
            Check(env.get(), *mState);
            mMethods.Store(std::move(key), id);
        }
        const std::vector<jvalue> values = ToJava(env.get(), *mState, args);
        jobject result = nullptr;
        if (returnsText) {
            result = env->CallStaticObjectMethodA(mClass, id, values.data());
        } else {
            env->CallStaticVoidMethodA(mClass, id, values.data());
        }
        // Must come before the result is read: after a Java exception the returned reference has
        // no meaning, and ReadString may not run while one is pending.
        Check(env.get(), *mState);
        return ReadResult(env.get(), result);
    }

    std::shared_ptr<State> mState;
    jclass mClass;
    std::string mName;
    MethodCache mMethods;
};

void JniObject::Call(std::string_view method, std::span<const JavaValue> args) { Invoke(method, args, false); }

std::optional<std::string> JniObject::CallText(std::string_view method, std::span<const JavaValue> args) {
    return Invoke(method, args, true);
}

// The return type is unknown to the caller, so Class.getMethod finds the public method by name and
// parameter classes, and its return type completes the signature. A method without parameters that
// returns a.b.C ends up as "()La/b/C;".
JavaObject JniObject::CallObject(std::string_view method, std::span<const JavaValue> args) {
    ScopedEnv env(*mState);
    // Two references per argument, for its class and its string, and twelve for the reflective
    // objects and the result: 3 arguments ask for 18.
    LocalFrame frame(env.get(), *mState, static_cast<jint>(2 * args.size()) + 12);
    const std::string name(method);
    const jclass type = env->GetObjectClass(mObject);
    const jstring javaName = NewJavaString(env.get(), *mState, name);
    const jobjectArray parameters = ParameterClasses(env.get(), *mState, args);
    const jobject reflected = env->CallObjectMethod(type, mState->classGetMethod, javaName, parameters);
    Check(env.get(), *mState);
    const jobject returnType = env->CallObjectMethod(reflected, mState->methodGetReturnType);
    Check(env.get(), *mState);
    // CallObjectMethodA must not be used on a method returning a primitive. Void counts as
    // primitive in Class.isPrimitive, so void methods are refused here as well.
    if (IsPrimitive(env.get(), *mState, returnType)) throw JavaException("java.lang.NoSuchMethodError", name);
    const std::string signature = ParameterSignature(args) + ReferenceDescriptor(env.get(), *mState, returnType);
    const jmethodID id = env->GetMethodID(type, name.c_str(), signature.c_str());
    Check(env.get(), *mState);
    const std::vector<jvalue> values = ToJava(env.get(), *mState, args);
    const jobject result = env->CallObjectMethodA(mObject, id, values.data());
    Check(env.get(), *mState);
    return Hold(env.get(), mState, result);
}

// The "I" makes the type part of the lookup: a field of the right name but another type, such as
// long, counts as missing. Unlike the reflective lookups, this one is not limited to public
// fields.
std::int32_t JniObject::GetIntField(std::string_view field) {
    ScopedEnv env(*mState);
    LocalFrame frame(env.get(), *mState, 4);
    const std::string name(field);
    const jclass type = env->GetObjectClass(mObject);
    const jfieldID id = env->GetFieldID(type, name.c_str(), "I");
    Check(env.get(), *mState);
    return env->GetIntField(mObject, id);
}

// The type comes from the object, not from the declaration: a field declared as a.b.Base that
// holds an a.b.Impl gives a holder with TypeName "a.b.Impl". Passed on as an argument, it is then
// looked up as an a.b.Impl parameter.
JavaObject Hold(JNIEnv* env, const std::shared_ptr<State>& state, jobject object) {
    if (!object) return nullptr;
    std::string typeName = ClassNameOf(env, *state, object);
    return std::make_shared<JniObject>(state, env->NewGlobalRef(object), std::move(typeName));
}

// Works like JniClass::Invoke but looks the id up on every call, starting from the object's
// run-time class, so inherited methods are found too.
std::optional<std::string> JniObject::Invoke(std::string_view method, std::span<const JavaValue> args,
                                             bool returnsText) {
    ScopedEnv env(*mState);
    LocalFrame frame(env.get(), *mState, static_cast<jint>(args.size()) + 4);
    const std::string name(method);
    const std::string signature = Signature(args, returnsText);
    const jclass type = env->GetObjectClass(mObject);
    const jmethodID id = env->GetMethodID(type, name.c_str(), signature.c_str());
    Check(env.get(), *mState);
    const std::vector<jvalue> values = ToJava(env.get(), *mState, args);
    jobject result = nullptr;
    if (returnsText) {
        result = env->CallObjectMethodA(mObject, id, values.data());
    } else {
        env->CallVoidMethodA(mObject, id, values.data());
    }
    Check(env.get(), *mState);
    return ReadResult(env.get(), result);
}

// Raises a C++ failure to the Java caller of a native method.
void ThrowToJava(JNIEnv* env, const State& state, const char* message) {
    // ThrowNew may not be called while an exception is pending, so one that Java raised already is
    // left to reach the caller.
    if (env->ExceptionCheck()) return;
    env->ThrowNew(state.runtimeExceptionClass, message);
}

// Java's entry for calls on a listener proxy. `id` is the number CreateProxy gave to newProxy, and
// it selects the handler to run.
void JNICALL InvokeNative(JNIEnv* env, jclass, jlong id, jstring method, jobjectArray args) {
    // A shared copy, so the state lasts through this call even if the bridge is destroyed on
    // another thread.
    const std::shared_ptr<State> state = gState.load();
    if (!state) return;
    // Held for the whole call, so dropping the proxy meanwhile does not destroy the running
    // handler.
    const std::shared_ptr<const ProxyHandler> handler = state->proxies.Find(id);
    if (!handler) return;  // a dropped proxy: Java's late call is harmless
    // No C++ exception may unwind through Java frames, so whatever is thrown from here on is
    // caught below and raised as a RuntimeException.
    try {
        const std::string name = ReadString(env, method);
        std::vector<JavaValue> values;
        // A null array counts as no arguments.
        const jsize count = args ? env->GetArrayLength(args) : 0;
        values.reserve(static_cast<std::size_t>(count));
        for (jsize i = 0; i < count; ++i) {
            const jobject element = env->GetObjectArrayElement(args, i);
            Check(env, *state);
            if (!element) {
                values.emplace_back();
            } else if (env->IsInstanceOf(element, state->stringClass)) {
                values.emplace_back(ReadString(env, static_cast<jstring>(element)));
            } else {
                std::string typeName = ClassNameOf(env, *state, element);
                // Whatever is not a String arrives as a held object, boxed numbers included: an
                // Integer comes as an object of type java.lang.Integer, not as an int value. The
                // holder has its own global reference, so the handler may keep it after returning.
                values.emplace_back(JavaObject(
                    std::make_shared<JniObject>(state, env->NewGlobalRef(element), std::move(typeName))));
            }
            // Released in each round, so that a long argument list does not pile up local
            // references until Java gets control back.
            env->DeleteLocalRef(element);
        }
        (*handler)(name, values);
    } catch (const std::exception& e) {
        ThrowToJava(env, *state, e.what());
    } catch (...) {
        ThrowToJava(env, *state, "A native listener failed.");
    }
}

void JNICALL SendMessage(JNIEnv* env, jclass, jstring objectName, jstring methodName, jstring message) {
    const std::shared_ptr<State> state = gState.load();
    // A message without a target object or method is dropped without an error; a missing text, by
    // contrast, is delivered below as an empty one.
    if (!state || !objectName || !methodName) return;
    // Keeps the receiver alive while it runs, even if SetMessageReceiver replaces it at the same
    // time.
    const std::shared_ptr<const MessageReceiver> receiver = state->receiver.load();
    if (!receiver || !*receiver) return;
    try {
        (*receiver)(ReadString(env, objectName), ReadString(env, methodName),
                    message ? ReadString(env, message) : std::string());
    } catch (const std::exception& e) {
        ThrowToJava(env, *state, e.what());
    } catch (...) {
        ThrowToJava(env, *state, "The native message receiver failed.");
    }
}

// Gives a reference that outlasts the current native frame; Unbind releases those stored in State.
// On failure it returns null and leaves the Java exception pending for the caller to check.
jclass GlobalClass(JNIEnv* env, const char* name) {
    const jclass local = env->FindClass(name);
    if (!local) return nullptr;
    const auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Takes the class and method ids every call needs, and binds the bridge's
// native methods. The system classes come first, so that a failure to find
// the bridge's own classes can be described.
void Bind(JNIEnv* env, State& state) {
    const jclass classClass = env->FindClass("java/lang/Class");
    const jclass objectClass = env->FindClass("java/lang/Object");
    const jclass throwableClass = env->FindClass("java/lang/Throwable");
    state.stringClass = GlobalClass(env, "java/lang/String");
    state.runtimeExceptionClass = GlobalClass(env, "java/lang/RuntimeException");
    // Check cannot be used yet, as Describe relies on method ids that are only taken below. The
    // exception is printed by the VM instead, then cleared.
    if (env->ExceptionCheck() || !classClass || !objectClass || !throwableClass) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        throw Framework::FrameworkException("The Java VM lacks its system classes.");
    }
    // These lookups have to precede the first Check, which calls getName and getMessage to
    // describe a failure.
    state.classGetName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    state.objectGetClass = env->GetMethodID(objectClass, "getClass", "()Ljava/lang/Class;");
    state.throwableGetMessage = env->GetMethodID(throwableClass, "getMessage", "()Ljava/lang/String;");
    state.classGetField = env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    state.classGetMethod = env->GetMethodID(classClass, "getMethod",
                                            "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
    state.classIsPrimitive = env->GetMethodID(classClass, "isPrimitive", "()Z");
    state.classClass = static_cast<jclass>(env->NewGlobalRef(classClass));
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(objectClass);
    env->DeleteLocalRef(throwableClass);
    Check(env, state);

    const jclass fieldClass = env->FindClass("java/lang/reflect/Field");
    // From here on each lookup is checked before its result is used, since JNI must not be given a
    // null class or id.
    Check(env, state);
    state.fieldGetType = env->GetMethodID(fieldClass, "getType", "()Ljava/lang/Class;");
    env->DeleteLocalRef(fieldClass);
    Check(env, state);
    const jclass methodClass = env->FindClass("java/lang/reflect/Method");
    Check(env, state);
    state.methodGetReturnType = env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
    env->DeleteLocalRef(methodClass);
    Check(env, state);
    const jclass integerClass = env->FindClass("java/lang/Integer");
    Check(env, state);
    // FindClass cannot find primitive types; Integer.TYPE is the static field that holds
    // int.class.
    const jfieldID intType = env->GetStaticFieldID(integerClass, "TYPE", "Ljava/lang/Class;");
    Check(env, state);
    const jobject intClass = env->GetStaticObjectField(integerClass, intType);
    state.intClass = static_cast<jclass>(env->NewGlobalRef(intClass));
    env->DeleteLocalRef(intClass);
    env->DeleteLocalRef(integerClass);

    state.handlerClass = GlobalClass(env, kHandlerClass);
    Check(env, state);
    state.messagesClass = GlobalClass(env, kMessagesClass);
    Check(env, state);
    // Takes the interface name and the registry id as a Java long, the J in the signature.
    state.newProxy = env->GetStaticMethodID(state.handlerClass, "newProxy", "(Ljava/lang/String;J)Ljava/lang/Object;");
    Check(env, state);

    // Names and signatures must match the native declarations in the Java classes exactly, or
    // RegisterNatives raises NoSuchMethodError. Once bound, Java can call in at any time; until
    // the constructor fills gState such calls return at once.
    const JNINativeMethod handlerNatives[] = {
        {const_cast<char*>("invokeNative"), const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)V"),
         reinterpret_cast<void*>(&InvokeNative)},
    };
    env->RegisterNatives(state.handlerClass, handlerNatives, 1);
    Check(env, state);
    const JNINativeMethod messageNatives[] = {
        {const_cast<char*>("send"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
    };
    env->RegisterNatives(state.messagesClass, messageNatives, 1);
    Check(env, state);
}

// Also used after a Bind that failed halfway, hence the null test. The native methods stay
// registered, but do nothing while gState is empty.
void Unbind(JNIEnv* env, State& state) {
    for (jclass* type : {&state.stringClass, &state.handlerClass, &state.messagesClass, &state.runtimeExceptionClass,
                         &state.classClass, &state.intClass}) {
        if (*type) env->DeleteGlobalRef(*type);
        *type = nullptr;
    }
}

using CreateVmFunction = jint (*)(JavaVM**, void**, void*);
using CreatedVmsFunction = jint (*)(JavaVM**, jsize, jsize*);

void* LoadSymbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) throw Framework::FrameworkException(std::string("The JVM library lacks ") + name + ".");
    return symbol;
}

}  // namespace

JniJavaBridge::JniJavaBridge(std::shared_ptr<State> state) : mState(std::move(state)) {
    std::shared_ptr<State> expected;
    // Claims the process-wide slot in one step: of two bridges made at the same time only one
    // finds it empty, and the other throws. The native methods carry no bridge pointer, so they
    // depend on there being just one.
    if (!gState.compare_exchange_strong(expected, mState)) {
        throw Framework::InvalidOperationException("This process has a Java bridge already.");
    }
}

std::unique_ptr<JniJavaBridge> JniJavaBridge::Embed(Options options) {
    // An empty path selects the library the build was configured with.
    const std::string libjvm = options.libjvmPath.empty() ? std::string(CORVEL_LIBJVM_PATH) : options.libjvmPath;
    // Never closed: a JVM library cannot be unloaded.
    void* library = dlopen(libjvm.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) throw Framework::FrameworkException("Cannot load the JVM library " + libjvm + ": " + dlerror());
    const auto createdVms = reinterpret_cast<CreatedVmsFunction>(LoadSymbol(library, "JNI_GetCreatedJavaVMs"));
    const auto createVm = reinterpret_cast<CreateVmFunction>(LoadSymbol(library, "JNI_CreateJavaVM"));

    JavaVM* existing = nullptr;
    jsize count = 0;
    // JNI has one VM per process in practice, so room for one entry is enough; only the count
    // matters here.
    if (createdVms(&existing, 1, &count) == JNI_OK && count > 0) {
        throw Framework::InvalidOperationException("This process has a Java VM already; adopt it instead.");
    }

    // The bridge's own folder comes first, as Bind must find its classes on this path; with
    // entries a and b it reads "-Djava.class.path=<bridge>:a:b".
    std::string classPath = "-Djava.class.path=" + JavaClassPaths::Bridge();
    for (const std::string& entry : options.classPath) classPath += ":" + entry;
    std::vector<std::string> texts = {std::move(classPath)};
    texts.insert(texts.end(), options.vmOptions.begin(), options.vmOptions.end());
    std::vector<JavaVMOption> vmOptions;
    // Each option points into a string of `texts`, so this loop starts only when that vector is
    // complete, and `texts` must stay untouched until the VM has started.
    for (std::string& text : texts) vmOptions.push_back({text.data(), nullptr});
    gOutput = std::move(options.output);
    // A special JNI option whose extra pointer is the function the VM prints through. gOutput is
    // set just before, because the VM may print while it starts.
    vmOptions.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureVfprintf)});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail rather than being skipped silently.
    args.ignoreUnrecognized = JNI_FALSE;

    auto state = std::make_shared<State>();
    JNIEnv* env = nullptr;
    const jint status = createVm(&state->vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        throw Framework::FrameworkException("The Java VM did not start (JNI error " + std::to_string(status) + ").");
    }
    // Set only after the VM has started; from here on every failure inside Bind has to shut it
    // down again.
    state->owned = true;
    try {
        Bind(env, *state);
    } catch (...) {
        // References go first, while the VM still exists, then the flag falls, then the VM is
        // destroyed.
        Unbind(env, *state);
        state->alive = false;
        state->vm->DestroyJavaVM();
        throw;
    }
    return std::unique_ptr<JniJavaBridge>(new JniJavaBridge(std::move(state)));
}

// Uses a VM that someone else started. `owned` stays false, so neither a failed Bind nor the
// bridge's destructor shuts it down.
std::unique_ptr<JniJavaBridge> JniJavaBridge::Adopt(JavaVM_* vm) {
    if (!vm) throw Framework::ArgumentNullException("vm");
    auto state = std::make_shared<State>();
    state->vm = vm;
    // Attaches the calling thread if needed, until this function returns, so Adopt may be called
    // from a plain native thread.
    ScopedEnv env(*state);
    try {
        Bind(env.get(), *state);
    } catch (...) {
        Unbind(env.get(), *state);
        throw;
    }
    return std::unique_ptr<JniJavaBridge>(new JniJavaBridge(std::move(state)));
}

JniJavaBridge::~JniJavaBridge() {
    // Emptied first, so that Java calls arriving from now on find no bridge and return.
    gState.store(nullptr);
    try {
        // Needs `alive` to be still true, which is why the flag falls only after Unbind.
        ScopedEnv env(*mState);
        Unbind(env.get(), *mState);
    } catch (const std::exception&) {
        // A thread the VM no longer takes: the references go with the VM.
    }
    // From here on, remaining classes, objects and thread attachments skip their clean-up, and new
    // calls through them throw InvalidOperationException.
    mState->alive.store(false, std::memory_order_release);
    // Blocks until the other non-daemon Java threads have ended. It comes last because nothing may
    // touch the VM afterwards.
    if (mState->owned) mState->vm->DestroyJavaVM();
}

JavaVM_* JniJavaBridge::Vm() const noexcept { return mState->vm; }

std::shared_ptr<IJavaClass> JniJavaBridge::FindClass(std::string_view name) {
    ScopedEnv env(*mState);
    const std::string slashName = SlashName(name);
    const jclass local = env->FindClass(slashName.c_str());
    // A missing class leaves a Java exception pending, which is raised here before the null
    // reference is used.
    Check(env.get(), *mState);
    const auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    // Keeps the name in the caller's form, with dots; the slashed form serves only the lookup.
    return std::make_shared<JniClass>(mState, global, std::string(name));
}

JavaObject JniJavaBridge::CreateProxy(std::string_view interfaceName, ProxyHandler handler) {
    // Refused now, because an empty function would otherwise fail only later, on a Java thread, at
    // the first call.
    if (!handler) throw Framework::ArgumentNullException("handler");
    ScopedEnv env(*mState);
    LocalFrame frame(env.get(), *mState, 4);
    // Registered before the Java object exists, since that object is built with the id and may be
    // called as soon as it is made.
    const jlong id = mState->proxies.Add(std::move(handler));
    try {
        const jstring name = NewJavaString(env.get(), *mState, interfaceName);
        const jobject proxy = env->CallStaticObjectMethod(mState->handlerClass, mState->newProxy, name, id);
        Check(env.get(), *mState);
        // TypeName becomes the interface name, not the generated class of the proxy, so passing it
        // as an argument matches a parameter declared as that interface.
        return std::make_shared<JniProxy>(mState, env->NewGlobalRef(proxy), std::string(interfaceName), id);
    } catch (...) {
        // No JniProxy exists to unregister the handler after a failure, so it is done here.
        mState->proxies.Remove(id);
        throw;
    }
}

void JniJavaBridge::SetMessageReceiver(MessageReceiver receiver) {
    // An empty function is stored as null, which SendMessage takes as a sign to drop messages. A
    // call already running keeps the receiver it loaded.
    mState->receiver.store(receiver ? std::make_shared<const MessageReceiver>(std::move(receiver)) : nullptr);
}

ThreadAttachment JniJavaBridge::AttachCurrentThread() {
    if (!mState->alive.load(std::memory_order_acquire)) {
        throw Framework::InvalidOperationException("The Java VM of this bridge is gone.");
    }
    JNIEnv* env = nullptr;
    JavaVM* vm = mState->vm;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    // Attached already, so the result undoes nothing and the existing attachment survives it.
    if (status == JNI_OK) return {};
    if (status != JNI_EDETACHED || vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        throw Framework::FrameworkException("Cannot attach this thread to the Java VM.");
    }
    // The attachment shares the state rather than the bridge, so it may outlive the bridge.
    std::shared_ptr<State> state = mState;
    return ThreadAttachment([state] {
        // DetachCurrentThread acts on whichever thread runs it, so the attachment has to end on
        // the thread that took it.
        if (state->alive.load(std::memory_order_acquire)) state->vm->DetachCurrentThread();
    });
}

}  // namespace Java
