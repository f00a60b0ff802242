#pragma once

#include <boost/system/error_code.hpp>

#include <string>

namespace Sockets {

// The platform's name of a socket error: "Success" for none, "Shutdown"
// for an orderly close by the peer, "SocketError" for a code the list does
// not name.
std::string SocketErrorName(const boost::system::error_code& error);

}  // namespace Sockets
