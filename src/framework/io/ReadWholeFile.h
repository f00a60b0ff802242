#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Framework::IO {

template <class Buffer>
concept WholeFileBuffer = std::same_as<Buffer, std::string> || std::same_as<Buffer, std::vector<std::uint8_t>>;

// The whole of `file`, read to its end, so that files which report no size
// (those of /proc) come in full. None when it cannot be opened or read, with
// the reason in `error`: std::errc::no_such_file_or_directory when it does
// not exist. An empty file is an empty buffer.
template <WholeFileBuffer Buffer = std::string>
std::optional<Buffer> ReadWholeFile(const std::filesystem::path& file, std::error_code& error);

template <WholeFileBuffer Buffer = std::string>
std::optional<Buffer> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code ignored;
    return ReadWholeFile<Buffer>(file, ignored);
}

}  // namespace Framework::IO
