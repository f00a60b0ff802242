/*
 * Checks that ReadWholeFile returns a file's exact content as text or as a byte vector, and no
 * value plus an error code when it cannot. Temporary files supply the ordinary cases, and a file
 * under /proc supplies one whose reported size is of no use.
 */
#include "framework/io/ReadWholeFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace Framework::IO {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

TEST(ReadWholeFileTest, ReadsEveryByteAsTextAndAsBytes) {
    Testing::TempFolder folder;
    // Larger than one read, with zero bytes and bytes above 0x7F.
    std::string large(100'000, '\0');
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    for (char& c : large) c = static_cast<char>(random());
    // The length 6 keeps what follows the zero byte. The empty file must give an empty value, not
    // a missing one.
    const std::string cases[] = {std::string("a\0b\xFF\r\n", 6), large, ""};
    for (const std::string& content : cases) {
        SCOPED_TRACE(content.size());
        const fs::path file = folder.Write("file", content);
        // Starting from an error shows that a successful read clears it.
        std::error_code error = std::make_error_code(std::errc::io_error);

        const auto text = ReadWholeFile(file, error);
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(error);
        EXPECT_EQ(*text, content);
        EXPECT_EQ(ReadWholeFile<Bytes>(file), Bytes(content.begin(), content.end()));
    }
}

TEST(ReadWholeFileTest, AFileThatReportsNoSizeIsReadToItsEnd) {
    const fs::path file = "/proc/self/cmdline";
    // The file reports size 0 but has content, so a reader that trusted the size would return
    // nothing.
    ASSERT_EQ(fs::file_size(file), 0u);
    const auto text = ReadWholeFile(file);
    ASSERT_TRUE(text.has_value());
    // This ties the test to the name of the test program, which must contain this text.
    EXPECT_NE(text->find("corvel_framework_tests"), std::string::npos);
}

TEST(ReadWholeFileTest, WhatCannotBeReadIsNoneWithTheReason) {
    Testing::TempFolder folder;
    fs::create_directory(folder / "folder");
    const struct {
        const char* name;
        fs::path file;
        std::errc reason;
    } cases[] = {
        {"a missing file", folder / "missing", std::errc::no_such_file_or_directory},
        {"a file in a missing folder", folder / "missing/file", std::errc::no_such_file_or_directory},
        {"a folder", folder / "folder", std::errc::is_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        EXPECT_FALSE(ReadWholeFile(c.file, error).has_value());
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(ReadWholeFile<Bytes>(c.file, error).has_value());
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
}  // namespace Framework::IO
