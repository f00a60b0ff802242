// A generated table read from outside bytes: a table or FormatException,
// never a read past the end.
#include "engine/config/ItemTable.h"
#include "framework/base/Exceptions.h"
#include "platform/tables/ByteBuf.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Tables::ByteBuf buf(std::span(data, size));
    try {
        ConfigTest::ItemTable table(buf);
    } catch (const Framework::FormatException&) {
    }
    buf.Dispose();
    return 0;
}
