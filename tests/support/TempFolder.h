/*
 * Gives a test its own folder on disk and small helpers to write and read files there. The guard
 * creates the folder, Write fills it, and the destructor deletes the tree, so paths taken from it
 * must not be used after the guard is gone.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace Testing {

// A fresh folder under the temporary folder, removed with everything in it
// when the guard goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvel-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real name afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(mPath, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other guard still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return mPath / relative; }

    // Writes `content` to `relative`, making its folders.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view content) const {
        const auto file = mPath / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the content is flushed
        // before the path is returned. An existing file is replaced.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path mPath;
};

// A file that cannot be opened yields an empty string, just like an empty file.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace Testing
