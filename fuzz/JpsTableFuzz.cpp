// The jump-point table reader over arbitrary bytes, as the bindings hand
// them on: a length in the header no larger than the bytes.
#include "platform/native/brackwater/Brackwater.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t width = 1 + data[0] % 16;
    const int32_t height = 1 + data[1] % 16;
    std::vector<uint8_t> map(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = (i * 7 + data[0]) % 5 == 0;
    std::vector<int8_t> table(data + 2, data + size);
    if (table.size() < BRACKWATER_TABLE_MIN_SIZE) return 0;
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(table[BRACKWATER_TABLE_LENGTH_OFFSET + i]);
    if (length > table.size()) return 0;
    const uint64_t handle = JPS_CreateMapBinary(map.data(), width, height, table.data());
    if (handle != 0) {
        JPS_FindPathFull_Release(JPS_FindFullPath(handle, 0, 0, static_cast<int16_t>(width - 1),
                                                  static_cast<int16_t>(height - 1)));
        JPS_DeleteMap(handle);
    }
    return 0;
}
