/*
 * Checks the byte layout, end-of-data behaviour and buffer handling of the binary reader, the
 * binary writer and the memory stream. Values go through a BinaryWriter into a stream, and the
 * resulting bytes are compared as hex text with a fixed string or with what Python packs for the
 * same values. Writing and reading a MemoryStream share one position, so a test rewinds it before
 * reading back what it wrote. The layout checks run /usr/bin/python3 through a shell.
 */
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/EndOfStreamException.h"
#include "framework/io/MemoryStream.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Framework::IO {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const auto b : bytes) {
        // The high half of the byte goes first, so 0x0A becomes "0a", the same form that Python's
        // hex() gives.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The layout Python's struct module gives for the same values.
std::string PythonPack(const std::string& format, const std::string& values) {
    // Both arguments are pasted into a double-quoted shell string, so they must hold no quotes and
    // nothing the shell expands. sys.stdout.write adds no newline, which would break the
    // comparison with Hex.
    const auto result = Testing::RunCommand("/usr/bin/python3 -c \"import struct,sys; sys.stdout.write(struct.pack('" +
                                            format + "', " + values + ").hex())\"");
    EXPECT_EQ(result.status, 0);
    return result.output;
}

TEST(BinaryStreamsTest, PrimitivesMatchPythonLittleEndianLayout) {
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.Write(std::int64_t{-2});
    writer.Write(std::int64_t{0x0102030405060708});
    writer.Write(std::uint32_t{0xDEADBEEF});
    writer.Write(std::int16_t{-300});
    writer.Write(std::uint8_t{7});
    writer.Write(true);
    writer.Write(1.5f);
    writer.Write(-0.25);
    // The "<" asks for little-endian order without padding, so the eight values take
    // 8+8+4+2+1+1+4+8 = 36 bytes.
    EXPECT_EQ(Hex(stream.Bytes()),
              PythonPack("<qqIhB?fd", "-2, 0x0102030405060708, 0xDEADBEEF, -300, 7, True, 1.5, -0.25"));

    stream.SetPosition(0);
    BinaryReader reader(stream);
    EXPECT_EQ(reader.ReadInt64(), -2);
    EXPECT_EQ(reader.ReadInt64(), 0x0102030405060708);
    EXPECT_EQ(reader.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.ReadInt16(), -300);
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadSingle(), 1.5f);
    EXPECT_EQ(reader.ReadDouble(), -0.25);
    EXPECT_THROW(reader.ReadByte(), EndOfStreamException);
}

TEST(BinaryStreamsTest, StdStreamsGiveTheSameBytesAsMemoryStreams) {
    std::ostringstream out;
    BinaryWriter writer(out);
    writer.Write(std::uint64_t{0x8000000000000001});
    writer.Write(std::span<const std::uint8_t>(std::vector<std::uint8_t>{1, 2, 3}));
    const std::string text = out.str();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(Hex(bytes), PythonPack("<Q3B", "0x8000000000000001, 1, 2, 3"));

    std::istringstream in(text);
    BinaryReader reader(in);
    EXPECT_EQ(reader.ReadUInt64(), 0x8000000000000001u);
    // Ten bytes are asked for and three are left: ReadBytes returns those three, while a
    // fixed-size read such as ReadInt32 throws.
    EXPECT_EQ(reader.ReadBytes(10), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THROW(reader.ReadInt32(), EndOfStreamException);
}

TEST(BinaryStreamsTest, AShortReadRaisesAndKeepsThePosition) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    MemoryStream view(bytes);
    BinaryReader reader(view);
    EXPECT_THROW(reader.ReadInt32(), EndOfStreamException);
    // The failed read took nothing, so the next one starts at byte 0 and combines 1 and 2 into
    // 0x0201.
    EXPECT_EQ(view.Position(), 0);
    EXPECT_EQ(reader.ReadUInt16(), 0x0201);
    EXPECT_EQ(reader.ReadBytes(5), (std::vector<std::uint8_t>{3}));
    EXPECT_TRUE(reader.ReadBytes(5).empty());
}

TEST(BinaryStreamsTest, AViewReadsTheCallersBytesAndRefusesWrites) {
    std::vector<std::uint8_t> bytes{4, 0, 0, 0};
    MemoryStream view(bytes);
    // The view points at the vector's own storage, so the vector must outlive it and must not
    // reallocate meanwhile.
    EXPECT_EQ(view.Bytes().data(), bytes.data());
    EXPECT_FALSE(view.CanWrite());
    BinaryWriter writer(view);
    EXPECT_THROW(writer.Write(std::uint8_t{1}), NotSupportedException);
    EXPECT_THROW(view.SetLength(0), NotSupportedException);
    EXPECT_EQ(BinaryReader(view).ReadInt32(), 4);
}

TEST(BinaryStreamsTest, ResetKeepsTheCapacityForTheNextMessage) {
    MemoryStream stream(64);
    BinaryWriter writer(stream);
    // 40 values of 4 bytes make 160, more than the initial 64, so Reset is tested on a buffer that
    // has already grown.
    for (int i = 0; i < 40; ++i) writer.Write(std::int32_t{i});
    const auto* storage = stream.Bytes().data();
    const auto capacity = stream.Capacity();
    stream.Reset();
    EXPECT_EQ(stream.Length(), 0);
    writer.Write(std::int32_t{1});
    EXPECT_EQ(stream.Bytes().data(), storage);
    EXPECT_EQ(stream.Capacity(), capacity);
    EXPECT_EQ(stream.Length(), 4);
}

TEST(BinaryStreamsTest, SeekingAndOverwritingInPlace) {
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.Write(std::uint16_t{0});
    writer.Write(std::uint32_t{0x11223344});
    stream.SetPosition(0);
    writer.Write(std::uint16_t{0xBEEF});
    EXPECT_EQ(stream.Length(), 6);
    EXPECT_EQ(Hex(stream.Bytes()), "efbe44332211");
    // Two back from the end of 6 bytes is 4; seven back would be -1, before the start, and throws.
    EXPECT_EQ(stream.Seek(-2, SeekOrigin::End), 4);
    EXPECT_THROW(stream.Seek(-7, SeekOrigin::End), ArgumentException);
    // A position past the end is allowed. Writing at 8 fills bytes 6 and 7 with zeros and makes
    // the length 9.
    stream.SetPosition(8);
    writer.Write(std::uint8_t{9});
    EXPECT_EQ(Hex(stream.Bytes()), "efbe44332211000009");
    stream.SetLength(2);
    // Cutting the stream to 2 bytes pulls the position back from 9 to the new end.
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_EQ(Hex(stream.Bytes()), "efbe");
}

}  // namespace
}  // namespace Framework::IO
