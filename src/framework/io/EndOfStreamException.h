#pragma once

#include "framework/base/Exceptions.h"

namespace Framework::IO {

// A read asked for more bytes than the stream had left.
class EndOfStreamException : public Exception {
public:
    EndOfStreamException() : Exception("Unable to read beyond the end of the stream.") {}
    const char* TypeName() const noexcept override { return "System.IO.EndOfStreamException"; }
};

}  // namespace Framework::IO
