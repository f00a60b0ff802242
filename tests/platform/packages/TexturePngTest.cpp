/*
 * Checks Texture2D::DecodePng by comparing its pixels with reference bytes that come from outside
 * the decoder. One test lets ffmpeg both write the PNG and decode it to raw RGBA, another has a
 * python script write PNGs together with the RGBA bytes they stand for. The last test feeds input
 * that must be refused and reads the text of the FormatException. Each test that needs files works
 * in its own temporary folder, and the second argument of DecodePng is the name that error
 * messages start with.
 */
#include "platform/engine/asset/Texture2D.h"

#include "framework/base/Exceptions.h"
#include "platform/packages/ByteSource.h"

#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

namespace {

using Framework::Testing::RunCommand;

// The result is pasted into a shell command line, where single quotes keep spaces and dollar signs
// literal. The path itself must hold no single quote.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Decoded pixels against ffmpeg's own decoding of PNGs that ffmpeg wrote,
// one per colour type.
TEST(TexturePng, PixelsEqualFfmpegRgbaOutput) {
    // GTEST_SKIP returns from the test body, so without ffmpeg none of the commands below run and
    // the test counts as skipped, not failed.
    if (RunCommand("command -v ffmpeg >/dev/null 2>&1").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
    Testing::TempFolder folder;
    for (const char* format : {"rgba", "rgb24", "gray", "pal8"}) {
        SCOPED_TRACE(format);
        const auto png = folder / (std::string(format) + ".png");
        // testsrc2 is a picture ffmpeg generates itself, so no image has to be stored with the
        // tests. The trailing 2>&1 puts ffmpeg's error text into made.output, which the next
        // assertion prints.
        const auto made = RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=36x22:rate=1 -frames:v 1 -pix_fmt " +
                                     std::string(format) + " " + Quote(png) + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
        // Here standard error is not merged: the output is the raw pixel data, and a single line
        // of text in it would shift every byte after it.
        const auto reference = RunCommand("ffmpeg -v error -i " + Quote(png) + " -f rawvideo -pix_fmt rgba -");
        ASSERT_EQ(reference.status, 0);
        const auto texture = Engine::Texture2D::DecodePng(Packages::ReadFileBytes(png), format);
        EXPECT_EQ(texture->Width(), 36u);
        EXPECT_EQ(texture->Height(), 22u);
        // This must stay a fatal assertion ahead of std::equal, which takes its length from the
        // texture alone and would read past a shorter reference. Both sides should hold 36 * 22 *
        // 4 = 3168 bytes, whatever the colour type of the file.
        ASSERT_EQ(texture->Pixels().size(), reference.output.size());
        EXPECT_TRUE(std::equal(texture->Pixels().begin(), texture->Pixels().end(),
                               reinterpret_cast<const std::uint8_t*>(reference.output.data())));
    }
}

// The same with PNGs that python writes (unfiltered rows), so the check runs
// where ffmpeg is missing too: grey, RGB, palette with transparency, RGBA.
TEST(TexturePng, PixelsEqualPythonsForEveryColourType) {
    Testing::TempFolder folder;
    // Each image is 5 x 3 with 8 bits per sample, and the zero byte before each row says that it
    // is unfiltered. The palette has three colours but only two alpha values, which covers the
    // rule that entries beyond the tRNS chunk are opaque: index 1 gives (200, 100, 0, 128), index
    // 2 gives (0, 255, 128, 255). The expected RGBA bytes keep colour and alpha separate, so a
    // decoder that premultiplied would fail.
    const auto script = folder.Write("png.py", R"(import struct, sys, zlib
w, h = 5, 3
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
def png(colour, rows, extra=b''):
    raw = b''.join(b'\x00' + bytes(r) for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colour, 0, 0, 0)) + extra +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
out = sys.argv[1]
grey = [[(x * 50 + y * 10) % 256 for x in range(w)] for y in range(h)]
rgb = [[v for x in range(w) for v in (x * 40, y * 80, 255 - x * 40)] for y in range(h)]
rgba = [[v for x in range(w) for v in (x * 40, y * 80, 9, 255 - y * 100)] for y in range(h)]
palette = [(10, 20, 30), (200, 100, 0), (0, 255, 128)]
alpha = [255, 128]
idx = [[(x + y) % 3 for x in range(w)] for y in range(h)]
open(out + '/grey.png', 'wb').write(png(0, grey))
open(out + '/rgb.png', 'wb').write(png(2, rgb))
open(out + '/rgba.png', 'wb').write(png(6, rgba))
open(out + '/palette.png', 'wb').write(png(3, idx, chunk(b'PLTE', bytes(v for c in palette for v in c)) + chunk(b'tRNS', bytes(alpha))))
def expand(rows, f): return bytes(v for r in rows for v in f(r))
open(out + '/grey.rgba', 'wb').write(bytes(v for r in grey for g in r for v in (g, g, g, 255)))
open(out + '/rgb.rgba', 'wb').write(bytes(v for r in rgb for i in range(w) for v in (r[3*i], r[3*i+1], r[3*i+2], 255)))
open(out + '/rgba.rgba', 'wb').write(bytes(v for r in rgba for v in r))
open(out + '/palette.rgba', 'wb').write(bytes(v for r in idx for i in r for v in palette[i] + ((alpha[i] if i < len(alpha) else 255),)))
)");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + Quote(script) + " " + Quote(folder.Path())).status, 0);
    for (const char* name : {"grey", "rgb", "rgba", "palette"}) {
        const auto texture = Engine::Texture2D::DecodePng(Packages::ReadFileBytes(folder / (std::string(name) + ".png")), name);
        // Comparing whole vectors also catches a wrong size, so width and height need no check of
        // their own.
        EXPECT_EQ(texture->Pixels(), Packages::ReadFileBytes(folder / (std::string(name) + ".rgba"))) << name;
    }
}

// Builds just the start of a PNG: signature, IHDR length and type, then the size as big-endian
// 32-bit values. 16385 becomes 0, 0, 0x40, 0x01. No image data follows, so the result can serve
// only for tests that expect a refusal.
std::vector<std::uint8_t> Header(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour, methods, a CRC left wrong
    return png;
}

TEST(TexturePng, CapsAndDamageAreRefusedNamingTheImage) {
    using Framework::FormatException;
    using Framework::Testing::MessageOf;
    // Four bytes are fewer than the eight of a PNG signature, so this covers input that is too
    // short as well as input of another format.
    const std::vector<std::uint8_t> notPng = {'G', 'I', 'F', '8'};
    EXPECT_NE(MessageOf<FormatException>([&] { Engine::Texture2D::DecodePng(notPng, "UI/x"); }).find("UI/x: not a PNG image"),
              std::string::npos);
    // The caps as the image's header states its size (a CRC that libpng does
    // not check first would not matter here: the size is refused on its own).
    for (auto [w, h] : {std::pair{16385u, 1u}, std::pair{1u, 16385u}, std::pair{16384u, 16384u}}) {
        // Two pairs exceed 16384 on one side only. The third stays at 16384 on both sides but
        // comes to 268,435,456 pixels, 1 GiB at four bytes each.
        const auto message = MessageOf<FormatException>([&] { Engine::Texture2D::DecodePng(Header(w, h), "big"); });
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the image name; the reason after it is left open.
        EXPECT_EQ(message.rfind("big: ", 0), 0u) << message;
    }
}

}  // namespace
