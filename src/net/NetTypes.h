#pragma once

namespace Framework::Net {

// Registers the networking library's types by their full names, after the
// engine host's: the HTTP manager with its interface, its handle and
// request description, the HTTP component with its authored fields and the
// two transports, the network manager with its interface and the net
// component. Once per process; later calls do nothing.
void RegisterNetTypes();

}  // namespace Framework::Net
