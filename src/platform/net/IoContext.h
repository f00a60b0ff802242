#pragma once

#include <boost/asio/io_context.hpp>

namespace Sockets {

// The process's one I/O context, run by one I/O thread that starts on first
// use and is joined at exit. Every socket of the network stand-ins lives on
// it, so their completions never run concurrently with one another.
boost::asio::io_context& IoContext();

// Whether the calling thread is the I/O thread.
bool OnIoThread() noexcept;

}  // namespace Sockets
