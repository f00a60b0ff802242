#pragma once

#include "framework/io/Stream.h"
#include "platform/packages/ByteSource.h"

#include <memory>
#include <mutex>

namespace Packages {

// Bundle bytes read through a seekable stream; the stream's one position is
// kept behind a lock.
class StreamSource final : public ByteSource {
public:
    StreamSource(std::shared_ptr<Framework::IO::Stream> stream, std::string name);
    ~StreamSource() override;
    std::uint64_t Size() const override { return mSize; }
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const std::string& Name() const override { return mName; }

private:
    std::shared_ptr<Framework::IO::Stream> mStream;
    std::string mName;
    std::uint64_t mSize = 0;
    mutable std::mutex mMutex;
};

}  // namespace Packages
