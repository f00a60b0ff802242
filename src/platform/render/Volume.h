#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine::Rendering {

// A value of a volume component that a profile may override.
class VolumeParameterBase {
public:
    virtual ~VolumeParameterBase() = default;
    bool overrideState = false;

    // Takes the other's value (a parameter of the same type).
    virtual void SetValueFrom(const VolumeParameterBase& other) = 0;
    // Moves toward the other's value by `t` (0..1).
    virtual void Interp(const VolumeParameterBase& to, float t) = 0;
};

template <class T>
class VolumeParameter : public VolumeParameterBase {
public:
    T value{};

    VolumeParameter() = default;
    explicit VolumeParameter(T initial, bool overridden = false) : value(std::move(initial)) {
        overrideState = overridden;
    }
    void Override(T v) {
        overrideState = true;
        value = std::move(v);
    }

    void SetValueFrom(const VolumeParameterBase& other) override {
        value = static_cast<const VolumeParameter&>(other).value;
    }
    // Numbers, vectors and colours blend; anything else switches once t > 0.
    void Interp(const VolumeParameterBase& to, float t) override {
        const T& target = static_cast<const VolumeParameter&>(to).value;
        if constexpr (std::is_floating_point_v<T>) {
            value = value + (target - value) * t;
        } else if constexpr (std::is_same_v<T, Vector2>) {
            value = value + (target - value) * t;
        } else if constexpr (std::is_same_v<T, Color>) {
            value = Color{value.r + (target.r - value.r) * t, value.g + (target.g - value.g) * t,
                          value.b + (target.b - value.b) * t, value.a + (target.a - value.a) * t};
        } else {
            if (t > 0) value = target;
        }
    }
};

// A set of parameters blended across volumes. A component switched off
// (`active` false) in a profile contributes nothing.
class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;
    VolumeComponent& operator=(const VolumeComponent&) = delete;

    bool active = true;
    const std::vector<VolumeParameterBase*>& parameters() const noexcept { return mParameters; }

protected:
    VolumeComponent() = default;
    // Derived components list their parameters once, in declaration order.
    template <class... P>
    void Parameters(P&... parameters) {
        (mParameters.push_back(&parameters), ...);
    }

private:
    std::vector<VolumeParameterBase*> mParameters;
};

// Components by type, as authored.
class VolumeProfile {
public:
    template <class T>
    T& Add(bool overrides = false) {
        auto component = std::make_unique<T>();
        if (overrides) {
            for (VolumeParameterBase* parameter : component->parameters()) parameter->overrideState = true;
        }
        T& added = *component;
        mComponents.push_back(std::move(component));
        return added;
    }
    template <class T>
    T* TryGet() const {
        for (const auto& component : mComponents) {
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<VolumeComponent>>& components() const noexcept { return mComponents; }

private:
    std::vector<std::unique_ptr<VolumeComponent>> mComponents;
};

// A global volume: its profile applies to every camera, lower priorities
// first, by its weight.
class Volume : public Behaviour {
public:
    const std::shared_ptr<VolumeProfile>& SharedProfile() const noexcept { return mProfile; }
    void SetSharedProfile(std::shared_ptr<VolumeProfile> profile) { mProfile = std::move(profile); }
    float Priority() const noexcept { return mPriority; }
    void SetPriority(float value) noexcept { mPriority = value; }
    float Weight() const noexcept { return mWeight; }
    void SetWeight(float value) noexcept { mWeight = value; }

private:
    std::shared_ptr<VolumeProfile> mProfile;
    float mPriority = 0;
    float mWeight = 1;
};

// One camera's blended values: one component of every registered type.
class VolumeStack {
public:
    template <class T>
    T* GetComponent() const {
        auto it = mEntries.find(std::type_index(typeid(T)));
        return it == mEntries.end() ? nullptr : static_cast<T*>(it->second.live.get());
    }

private:
    friend class VolumeManager;
    struct Entry {
        std::unique_ptr<VolumeComponent> defaults;
        std::unique_ptr<VolumeComponent> live;
    };
    std::map<std::type_index, Entry> mEntries;
};

class VolumeManager {
public:
    template <class T>
    static void RegisterComponentType() {
        RegisterFactory(std::type_index(typeid(T)), [] { return std::unique_ptr<VolumeComponent>(new T()); });
    }

    // The camera's stack, made on first use.
    static VolumeStack& StackFor(const Camera& camera);
    // Resets the stack's parameters to their defaults (plain fields stay)
    // and blends the active volumes over them.
    static void Update(VolumeStack& stack);
    // Forgets every stack; registered types stay.
    static void Reset();

private:
    static void RegisterFactory(std::type_index type, std::function<std::unique_ptr<VolumeComponent>()> factory);
};

}  // namespace Engine::Rendering
