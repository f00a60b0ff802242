#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace Framework::IO {

// Writes `bytes` to a complete temporary file beside `file`, flushes it to
// the disk and renames it over `file`, so a crash leaves either the old or
// the new file, never a part of one. The folder is made when missing.
// `beforeReplace` runs between the two steps. Raises FrameworkException
// naming the step and the reason when any step fails.
// Writes every byte of `bytes` to the open file `fd`, going on after partial
// writes and interruptions. Raises FrameworkException naming `path` and the
// reason.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path);

void ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                 const std::function<void()>& beforeReplace = {});

}  // namespace Framework::IO
