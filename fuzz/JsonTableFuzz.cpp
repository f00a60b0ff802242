// A table text from outside: parsed within the size and depth caps, then
// read into a generated table; only format and JSON errors may come out.
#include "engine/config/ItemTable.h"
#include "framework/base/Exceptions.h"
#include "platform/tables/TableTypes.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ConfigTest::ItemTable table(Tables::TableTypes::ParseJson(text));
    } catch (const Framework::FormatException&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
