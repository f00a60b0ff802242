/*
 * Turns an error code into a fixed name by testing it against known codes in turn; the first match
 * wins, and a code that matches none gets the general name at the end.
 */
#include "platform/net/SocketError.h"

#include <boost/asio/error.hpp>

namespace Sockets {

std::string SocketErrorName(const boost::system::error_code& error) {
    namespace e = boost::asio::error;
    if (!error) return "Success";
    if (error == e::eof) return "Shutdown";
    if (error == e::connection_refused) return "ConnectionRefused";
    if (error == e::timed_out) return "TimedOut";
    if (error == e::connection_reset) return "ConnectionReset";
    if (error == e::operation_aborted) return "OperationAborted";
    if (error == e::host_not_found) return "HostNotFound";
    if (error == e::host_not_found_try_again) return "TryAgain";
    if (error == e::network_unreachable) return "NetworkUnreachable";
    if (error == e::host_unreachable) return "HostUnreachable";
    if (error == e::address_family_not_supported) return "AddressFamilyNotSupported";
    // This one is compared with a portable error condition rather than an Asio code, so the
    // system's own code matches through its category's mapping.
    if (error == boost::system::errc::address_not_available) return "AddressNotAvailable";
    if (error == e::not_connected) return "NotConnected";
    if (error == e::connection_aborted) return "ConnectionAborted";
    return "SocketError";
}

}  // namespace Sockets
