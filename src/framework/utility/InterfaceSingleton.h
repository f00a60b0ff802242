#pragma once

#include <atomic>
#include <type_traits>

namespace Framework::Utility {

// One process-wide instance per interface type, held without owning it: the
// installer keeps the object alive until it clears the slot.
template <class T>
class InterfaceSingleton {
public:
    InterfaceSingleton() = delete;

    // Atomic so that a reader off the main thread never sees a torn value.
    static inline std::atomic<T*> Instance{nullptr};
};

// T is named by the caller, never deduced, so that an implementation is
// stored under its interface and not under its own type.
template <class T>
void SetInterfaceSingleton(std::type_identity_t<T>* instance) noexcept {
    InterfaceSingleton<T>::Instance.store(instance, std::memory_order_release);
}

// None when never set or cleared.
template <class T>
T* GetInterfaceSingleton() noexcept {
    return InterfaceSingleton<T>::Instance.load(std::memory_order_acquire);
}

template <class T>
void ClearInterfaceSingleton() noexcept {
    InterfaceSingleton<T>::Instance.store(nullptr, std::memory_order_release);
}

}  // namespace Framework::Utility
