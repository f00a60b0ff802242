/*
 * Turns text into a JSON tree and back, and moves text to and from files, for the templates in
 * JsonHelper.h. Loading runs ReadTextFile, Parse, then Read; saving runs Write, Dump, then
 * WriteTextFile. Bad text and mismatched values both surface as FormatException.
 */
#include "chat/common/codec/JsonHelper.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Lumenbay::Chat::Common::Codec::detail {

namespace {
constexpr int kMaxDepth = 64;
}  // namespace

void Mismatch(std::string_view expected, const Json& value) {
    throw Framework::FormatException("Expected " + std::string(expected) + " but found " +
                                     std::string(value.type_name()) + ".");
}

Json Parse(std::string_view text) {
    try {
        // The callback sees the parse events as they come, so text nested too deeply stops while
        // being read; this also bounds how deep Read recurses.
        return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw Framework::FormatException("JSON nested deeper than 64 levels.");
            return true;
        });
    } catch (const Json::exception& e) {
        throw Framework::FormatException(e.what());
    }
}

std::string Dump(const Json& json, bool prettyPrint) {
    // Indent -1 gives one line; replace swaps invalid UTF-8 for U+FFFD where the default would
    // throw.
    return json.dump(prettyPrint ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

std::string ReadTextFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Framework::FileNotFoundException("File not found at path: " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Framework::FileNotFoundException("File not found at path: " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTextFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes, so a late write error is in the stream state before the test below.
    out.close();
    if (!out) throw Framework::Exception("Could not write " + path.string());
}

}  // namespace Lumenbay::Chat::Common::Codec::detail
