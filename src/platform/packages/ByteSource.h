#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Packages {

// Random-access bytes a bundle is read from. Reads may come from several
// threads at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset`; raises Framework::FormatException naming
    // the source when the bytes are not there.
    virtual void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    virtual const std::string& Name() const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(std::span<const std::uint8_t> bytes, std::string name);
    std::uint64_t Size() const override { return mBytes.size(); }
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const std::string& Name() const override { return mName; }

private:
    std::span<const std::uint8_t> mBytes;  // not owned
    std::string mName;
};

// A file read from a byte offset on: what lies before the offset is not
// part of the source.
class FileSource final : public ByteSource {
public:
    // Raises Framework::FormatException when the file cannot be opened or is
    // shorter than `offset`.
    explicit FileSource(const std::filesystem::path& file, std::uint64_t offset = 0);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return mSize; }
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const std::string& Name() const override { return mName; }

private:
    int mFd = -1;
    std::uint64_t mOffset = 0;
    std::uint64_t mSize = 0;
    std::string mName;
};

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);

}  // namespace Packages
