#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/base/Delegate.h"
#include "framework/base/Type.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Framework {

// The process-wide registry of managers: creates each by its interface, keeps
// them in priority order, hands the frame's ticks to the modules of each role
// and shuts them down in reverse order. Main thread only, except that the six
// events may be subscribed to from any thread.
class FrameworkManager {
public:
    // The manager implementing T ("Ns.IFooManager" is implemented by
    // "Ns.FooManager", searched in every loaded code module), created and
    // initialised on first request; none when that class does not implement T.
    template <class T>
    static T* CreateManager();
    static FrameworkModule* CreateManager(const Type& moduleType);

    // The created manager implementing T, or none. T must be a "Framework."
    // interface; the class is looked up in the core's own code module only.
    template <class T>
    static T* GetManager();
    static FrameworkModule* GetManager(const Type& moduleType);

    static void InitDone();
    static void Update(float elapseSeconds, float realElapseSeconds, int frameCount);
    static void LateUpdate(float elapseSeconds, float realElapseSeconds);
    static void FixedUpdate(float elapseSeconds, float realElapseSeconds);
    static void EndOfFrameUpdate(float elapseSeconds, float realElapseSeconds);
    static void ReleaseUnused();
    static void Shutdown();

    static bool IsValid();
    // Counts the shutdowns so far: what a holder got from GetManager belongs
    // to the generation it was got in and is gone in any later one.
    static std::uint64_t Generation();
    static void SetIsValid(bool value);

    static MulticastDelegate<void()>& PreShutdownEvent();
    static MulticastDelegate<void()>& PostShutdownEvent();
    static MulticastDelegate<void()>& ReleaseUnusedEvent();
    static MulticastDelegate<void(float, float)>& UpdateEvent();
    static MulticastDelegate<void(float, float)>& LateUpdateEvent();
    static MulticastDelegate<void(float, float)>& FixedUpdateEvent();

    // "Framework.Event.IEventManager" -> "Framework.Event.EventManager".
    static std::string ModuleTypeName(std::string_view interfaceFullName);

private:
    static FrameworkModule* CreateManagerFor(std::string_view interfaceFullName, bool isInterface);
    static FrameworkModule* GetManagerFor(std::string_view interfaceFullName, bool isInterface);
};

namespace detail {
template <class T>
concept HasFullName = requires { { T::FullName } -> std::convertible_to<std::string_view>; };

// A manager interface: polymorphic and not one of the registry's classes.
template <class T>
inline constexpr bool IsManagerInterface = std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>;

template <class T>
std::string_view ManagerInterfaceName() {
    if constexpr (IsManagerInterface<T> && HasFullName<T>) return T::FullName;
    else return TypeOf<T>().FullName();
}
}  // namespace detail

template <class T>
T* FrameworkManager::CreateManager() {
    return dynamic_cast<T*>(CreateManagerFor(detail::ManagerInterfaceName<T>(), detail::IsManagerInterface<T>));
}

template <class T>
T* FrameworkManager::GetManager() {
    return dynamic_cast<T*>(GetManagerFor(detail::ManagerInterfaceName<T>(), detail::IsManagerInterface<T>));
}

}  // namespace Framework
