/*
 * Holds the reads that must handle both sources and the end of data. Each method takes the memory
 * path when the reader was built over a MemoryStream, and otherwise reads the istream and checks
 * badbit to tell a failed stream from one that ran out. ReadByte and ReadExactly raise when bytes
 * are missing, while ReadBytes and Read return what there was.
 */
#include "framework/io/BinaryReader.h"

#include "framework/io/EndOfStreamException.h"

#include <ios>

namespace Framework::IO {

std::uint8_t BinaryReader::ReadByte() {
    if (mMemory) {
        const std::uint8_t* byte = mMemory->TakeBytes(1);
        if (byte == nullptr) throw EndOfStreamException();
        return *byte;
    }
    const auto value = mStream->get();
    // get() yields an int, so the byte 0xFF arrives as 255 and stays distinct from eof.
    if (value == std::istream::traits_type::eof()) {
        if (mStream->bad()) throw std::ios_base::failure("The stream failed while reading.");
        throw EndOfStreamException();
    }
    return static_cast<std::uint8_t>(value);
}

void BinaryReader::ReadExactly(std::uint8_t* target, std::size_t count) {
    if (mMemory) {
        const std::uint8_t* bytes = mMemory->TakeBytes(count);
        if (bytes == nullptr) throw EndOfStreamException();
        std::memcpy(target, bytes, count);
        return;
    }
    // Over an istream a short read has already consumed bytes and written them to the target when
    // it raises.
    mStream->read(reinterpret_cast<char*>(target), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(mStream->gcount()) != count) {
        if (mStream->bad()) throw std::ios_base::failure("The stream failed while reading.");
        throw EndOfStreamException();
    }
}

std::vector<std::uint8_t> BinaryReader::ReadBytes(std::size_t count) {
    if (mMemory) {
        const auto remaining = mMemory->Remaining();
        // With 3 bytes left and a count of 10, this takes 3.
        const std::size_t take = std::min(count, remaining.size());
        std::vector<std::uint8_t> bytes(remaining.begin(), remaining.begin() + static_cast<std::ptrdiff_t>(take));
        mMemory->TakeBytes(take);
        return bytes;
    }
    std::vector<std::uint8_t> bytes(count);
    bytes.resize(Read(bytes));
    return bytes;
}

std::size_t BinaryReader::Read(std::span<std::uint8_t> buffer) {
    if (mMemory) return mMemory->Read(buffer);
    mStream->read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (mStream->bad()) throw std::ios_base::failure("The stream failed while reading.");
    const auto got = static_cast<std::size_t>(mStream->gcount());
    // A short read sets failbit and eofbit; with failbit left on, a later seek back on the stream
    // would fail.
    if (got < buffer.size()) mStream->clear(mStream->rdstate() & ~(std::ios_base::failbit | std::ios_base::eofbit));
    return got;
}

}  // namespace Framework::IO
