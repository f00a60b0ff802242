/*
 * Plain records with no logic of their own, which a connection fills in as its connect, receive
 * and send proceed.
 */
#pragma once

#include "framework/io/MemoryStream.h"
#include "net/buffer/StreamBuffer.h"
#include "net/tcp/ReadMode.h"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace Framework::Net {

// The records a TCP connection keeps with its connect, receive and send.
struct UserTokenConnect {
    std::int64_t Session = 0;
    std::function<void(const std::string& remoteEndpoint, const boost::system::error_code& error)> Handler;
};

struct UserTokenRead {
    StreamBuffer* Buffer = nullptr;
    ReadMode Mode = ReadMode::AtLeast;
    std::int32_t ModeCount = 0;
    std::function<void(std::int32_t count, const boost::system::error_code& error)> Handler;
};

struct UserTokenWrite {
    static constexpr std::size_t kSendStreamCapacity = 65536;

    // Length of the laid-out frames with their headers; unlike the stream's position, it stays
    // fixed while the send advances.
    std::int32_t OriginLength = 0;
    IO::MemoryStream SendStream{kSendStreamCapacity};
    std::function<void(std::int32_t count, const boost::system::error_code& error)> Handler;
};

}  // namespace Framework::Net
