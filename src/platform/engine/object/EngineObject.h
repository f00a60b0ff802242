#pragma once

#include "framework/base/Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

// Root of everything the engine owns and tracks by instance id: scene
// objects and their components. Ids are unique within the process and never
// reused. Objects are made and destroyed by the engine only.
class EngineObject : public Framework::Object {
public:
    ~EngineObject() override;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    std::int32_t InstanceId() const noexcept { return mInstanceId; }
    virtual const std::string& Name() const { return mName; }
    virtual void SetName(std::string name) { mName = std::move(name); }
    // True once destruction was asked for. The object goes at the end of
    // the frame; weak references read as none once it has gone.
    bool IsDestroyed() const noexcept { return mDestroyRequested; }

protected:
    EngineObject();

private:
    friend class World;
    template <class T>
    friend class WeakRef;

    struct Lifetime {
        std::atomic<bool> alive{true};
    };

    std::int32_t mInstanceId;
    std::string mName;
    bool mDestroyRequested = false;
    std::shared_ptr<Lifetime> mLifetime;
};

// A reference that reads as none once its object has been destroyed.
// Main thread only, like the objects.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object)  // NOLINT(google-explicit-constructor)
        : mObject(object),
          mLifetime(object ? static_cast<const EngineObject*>(object)->mLifetime : nullptr),
          mId(object ? static_cast<const EngineObject*>(object)->InstanceId() : 0) {}
    WeakRef(T& object) : WeakRef(&object) {}  // NOLINT(google-explicit-constructor)
    template <class U>
        requires std::is_convertible_v<U*, T*>
    WeakRef(const WeakRef<U>& other) : WeakRef(static_cast<T*>(other.Get())) {}  // NOLINT

    T* Get() const noexcept { return mLifetime && mLifetime->alive.load(std::memory_order_relaxed) ? mObject : nullptr; }
    T* operator->() const noexcept { return Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    // The id of the object referred to, alive or not; 0 for none.
    std::int32_t InstanceId() const noexcept { return mId; }

    friend bool operator==(const WeakRef& a, const WeakRef& b) noexcept { return a.mLifetime == b.mLifetime; }

private:
    T* mObject = nullptr;
    std::shared_ptr<const EngineObject::Lifetime> mLifetime;
    std::int32_t mId = 0;
};

}  // namespace Engine

// By instance id, so handles of one object meet in hashed containers.
template <class T>
struct std::hash<Engine::WeakRef<T>> {
    std::size_t operator()(const Engine::WeakRef<T>& ref) const noexcept {
        return std::hash<std::int32_t>{}(ref.InstanceId());
    }
};
