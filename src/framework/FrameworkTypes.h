#pragma once

namespace Framework {

// Registers the kernel's types and every manager of the framework library in
// the core's code module. Idempotent. Each manager is registered with its
// interfaces as bases, so that the registry finds and checks it by name:
//   RegisterType<Event::EventManager, FrameworkModule, Event::IEventManager,
//                IUpdateModule>("Framework.Event.EventManager");
void RegisterFrameworkTypes();

}  // namespace Framework
