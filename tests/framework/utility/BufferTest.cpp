/*
 * Checks the big-endian stream integers, the little-endian 64-bit conversion and the raw-deflate
 * decompression of Buffer. Larger compressed inputs are not stored here: a Python process makes
 * them, and a second one evaluates the same expression to give the plain bytes to compare with.
 * Both seed their generator alike, which is what makes random data comparable between the two
 * runs. The output cap is a setting shared by the whole process, so the fixture puts it back after
 * each test.
 */
#include "framework/utility/Buffer.h"

#include "framework/base/Exceptions.h"
#include "framework/io/EndOfStreamException.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Framework::Utility {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs /usr/bin/python3 with a program that writes bytes to stdout.
Bytes Python(const std::string& program) {
    // The program stands between single quotes, so it must not contain one itself. The Python
    // literals passed in use double quotes for that reason.
    const std::string command = "/usr/bin/python3 -c '" + program + "'";
    const auto result = Testing::RunCommand(command);
    // A fatal assertion cannot be used in a function that returns a value. After a failed run the
    // test is marked and goes on with whatever output there was.
    EXPECT_EQ(result.status, 0) << command;
    return BytesOf(result.output);
}

// The data, as Python's expression `dataExpr` gives it, compressed the way
// `compressExpr` says ("raw", "zlib" or "gzip").
Bytes PythonCompress(const std::string& dataExpr, const std::string& form) {
    // Negative window bits make zlib leave out its header and checksum, which gives a raw stream,
    // and flush() writes the final block. Any form other than "raw" and "zlib" is taken as gzip.
    const std::string compress =
        form == "raw"    ? "c = zlib.compressobj(9, zlib.DEFLATED, -15); out = c.compress(data) + c.flush()"
        : form == "zlib" ? "out = zlib.compress(data)"
                         : "out = gzip.compress(data)";
    // The seed has to be set before the data expression is evaluated, or random.randbytes would
    // differ from what PythonData returns.
    return Python("import sys, zlib, gzip, random; random.seed(7); data = " + dataExpr + "; " + compress +
                  "; sys.stdout.buffer.write(out)");
}

Bytes PythonData(const std::string& dataExpr) {
    return Python("import sys, random; random.seed(7); data = " + dataExpr + "; sys.stdout.buffer.write(data)");
}

class BufferTest : public ::testing::Test {
protected:
    // Without this, a cap lowered by one test would make later decompressions return none.
    void TearDown() override { Buffer::SetMaxDecompressedSize(std::size_t{64} << 20); }
};

TEST_F(BufferTest, IntegersAreBigEndianOnStreams) {
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // One reader serves all three reads, so each must consume exactly its own width: 01 02 is 1 *
    // 256 + 2 = 258, the next four bytes are 258 again, and 7f is left.
    std::istringstream in(std::string("\x01\x02\x00\x00\x01\x02\x7f", 7));
    IO::BinaryReader reader(in);
    EXPECT_EQ(Buffer::ReadUInt16(reader), 258);
    EXPECT_EQ(Buffer::ReadUInt32(reader), 258u);
    EXPECT_EQ(Buffer::ReadByte(reader), 0x7f);

    std::ostringstream out;
    IO::BinaryWriter writer(out);
    Buffer::WriteUInt32(writer, 258);
    Buffer::WriteUInt16(writer, 0xABCD);
    EXPECT_EQ(out.str(), std::string("\x00\x00\x01\x02\xab\xcd", 6));
}

TEST_F(BufferTest, ReadingPastTheEndRaisesEndOfStream) {
    struct Case {
        const char* name;
        std::string bytes;
        void (*read)(IO::BinaryReader&);
    };
    const Case cases[] = {
        {"byte of nothing", "", [](IO::BinaryReader& r) { Buffer::ReadByte(r); }},
        {"uint16 of one byte", "\x01", [](IO::BinaryReader& r) { Buffer::ReadUInt16(r); }},
        {"uint32 of three bytes", "\x01\x02\x03", [](IO::BinaryReader& r) { Buffer::ReadUInt32(r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        IO::BinaryReader reader(in);
        try {
            c.read(reader);
            ADD_FAILURE() << "no exception";
        } catch (const IO::EndOfStreamException& e) {
            EXPECT_STREQ(e.what(), "Unable to read beyond the end of the stream.");
        }
    }
}

TEST_F(BufferTest, U64RoundTripsLittleEndian) {
    EXPECT_EQ(Buffer::CovertU64ToLEBytesArray(1), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Buffer::CovertBytesArrayToU64(Buffer::CovertU64ToLEBytesArray(1)), 1u);
    const std::uint64_t value = 0x0102030405060708;
    EXPECT_EQ(Buffer::CovertU64ToLEBytesArray(value), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // Bytes beyond the eighth are ignored.
    EXPECT_EQ(Buffer::CovertBytesArrayToU64(Bytes{8, 7, 6, 5, 4, 3, 2, 1, 0xff}), value);
    // Parentheses make seven zero bytes, one fewer than the conversion needs.
    EXPECT_THROW(Buffer::CovertBytesArrayToU64(Bytes(7)), ArgumentOutOfRangeException);
}

TEST_F(BufferTest, InflatesRawDeflateMadeByZlib) {
    // From Python's zlib with negative window bits: a stored block and a
    // fixed-Huffman block.
    EXPECT_EQ(Buffer::DecompressData(Bytes{0x01, 0x0c, 0x00, 0xf3, 0xff, 0x73, 0x74, 0x6f, 0x72, 0x65, 0x64, 0x20,
                                           0x62, 0x6c, 0x6f, 0x63, 0x6b}),
              BytesOf("stored block"));
    EXPECT_EQ(Buffer::DecompressData(Bytes{0xf3, 0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0xc8, 0x40, 0xa1, 0x8a, 0x12,
                                           0xcb, 0x15, 0x52, 0x52, 0xd3, 0x72, 0x12, 0x4b, 0x52, 0x15, 0x01}),
              BytesOf("Hello, hello, hello, raw deflate!"));

    // Larger streams with many blocks, both compressible and not.
    for (const std::string data : {"b\"\".join(b\"line %d of the log\\n\" % i for i in range(50000))",
                                   "random.randbytes(300000)", "b\"\""}) {
        SCOPED_TRACE(data);
        const Bytes compressed = PythonCompress(data, "raw");
        // Even b"" compresses to a stream with a final block, so empty output here means that the
        // Python run failed.
        ASSERT_FALSE(compressed.empty());
        // For b"" the result must be an optional that holds zero bytes. An optional without a
        // value does not compare equal to an empty vector.
        EXPECT_EQ(Buffer::DecompressData(compressed), PythonData(data));
    }
}

TEST_F(BufferTest, InputThatIsNotACompleteRawStreamGivesNone) {
    const std::string text = "b\"some text that compresses, some text that compresses\"";
    const Bytes raw = PythonCompress(text, "raw");
    // A constant seed gives the same noise in each run, so the outcome of that case cannot vary.
    std::mt19937 random(11);
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());

    struct Case {
        const char* name;
        Bytes input;
    };
    // The wrapped inputs begin with header bytes that a raw inflater takes for block data. The
    // shortened one lacks its last three bytes, so it breaks off before the stream ends, and the
    // part decoded until then must not be returned.
    const Case cases[] = {
        {"zlib-wrapped", PythonCompress(text, "zlib")},
        {"gzip-wrapped", PythonCompress(text, "gzip")},
        {"random bytes", noise},
        {"empty", {}},
        {"cut short", Bytes(raw.begin(), raw.end() - 3)},
        {"reserved block type", Bytes{0x07, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Buffer::DecompressData(c.input), std::nullopt);
    }
}

TEST_F(BufferTest, OutputCapHolds) {
    // 4 MiB of zeros compress to a few kilobytes.
    const Bytes bomb = PythonCompress("bytes(4 << 20)", "raw");
    // Makes sure that the input is small, below 16384 bytes, so that only the size of the output
    // can reach the cap.
    ASSERT_LT(bomb.size(), 16u << 10);
    EXPECT_EQ(Buffer::MaxDecompressedSize(), std::size_t{64} << 20);

    // The cap is inclusive: 4194304 bytes of output fail under a cap of 4194303 and pass under one
    // of 4194304.
    Buffer::SetMaxDecompressedSize((std::size_t{4} << 20) - 1);
    EXPECT_EQ(Buffer::DecompressData(bomb), std::nullopt);
    Buffer::SetMaxDecompressedSize(std::size_t{4} << 20);
    const auto exact = Buffer::DecompressData(bomb);
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->size(), std::size_t{4} << 20);
}

}  // namespace
}  // namespace Framework::Utility
