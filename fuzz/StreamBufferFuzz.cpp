// Random operations on a StreamBuffer beside a std::deque holding what the
// unread bytes should be: every operation either matches the model or
// raises IndexOutOfRangeException and changes nothing.
#include "framework/base/Exceptions.h"
#include "net/buffer/StreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

using Framework::Net::StreamBuffer;

// Aborting, unlike throwing, cannot be mistaken for a refused operation by the catch in the main
// loop.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Holds after each operation, refused or not: the read index lies between 0 and the write
// position, and the writable room ends inside the storage. The four-iterator std::equal also fails
// on different lengths.
void Same(const StreamBuffer& buffer, const std::deque<std::uint8_t>& model) {
    Check(buffer.Count() == static_cast<std::int32_t>(model.size()));
    Check(0 <= buffer.Index() && buffer.Index() <= buffer.WritePos());
    Check(static_cast<std::size_t>(buffer.WritePos() + buffer.WriteAbleSize()) <= buffer.Data().size());
    const auto unread = buffer.AsSpan();
    Check(std::equal(unread.begin(), unread.end(), model.begin(), model.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    // Gives 0 once the input is used up, so an operation cut short by the end still completes with
    // zero bytes.
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    const int reserve = next() % 16;
    StreamBuffer buffer(next() % 64, reserve);
    std::deque<std::uint8_t> model;
    while (at < size) {
        const std::uint8_t op = next() % 9;
        const int n = next();
        const int before = buffer.Count();
        int index = buffer.Index();
        // The cases call the buffer first and touch the model last. A refusal therefore skips the
        // model update, and a call accepted against the rules is caught by the Check that follows
        // it.
        try {
            switch (op) {
            case 0: {  // a block of n bytes
                // Up to 255 * 37 = 9435 bytes, far above the initial size of at most 63, so the
                // buffer has to grow.
                std::vector<std::uint8_t> block(static_cast<std::size_t>(n) * 37);
                for (auto& b : block) b = next();
                buffer.Write(block);
                model.insert(model.end(), block.begin(), block.end());
                break;
            }
            case 1:
                // The multiplication repeats n in all four bytes, 0xAB giving 0xABABABAB, so this
                // case does not depend on byte order. It is done unsigned because large n would
                // overflow a signed int.
                buffer.Write(static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 0x01010101u));
                for (int i = 0; i < 4; ++i) model.push_back(static_cast<std::uint8_t>(n));
                break;
            case 2: {
                const auto value = buffer.ReadUInt16();
                // The low byte comes first: unread bytes 0x34 0x12 must read as 0x1234.
                Check(before >= 2 && value == (model[0] | model[1] << 8));
                model.erase(model.begin(), model.begin() + 2);
                break;
            }
            case 3: {
                const auto value = buffer.ReadUInt64();
                Check(before >= 8);
                for (int i = 0; i < 8; ++i) Check(static_cast<std::uint8_t>(value >> (8 * i)) == model[i]);
                model.erase(model.begin(), model.begin() + 8);
                break;
            }
            case 4: {
                // Ranges from -16 to 239, so negative and oversized amounts are tried as well.
                const int offset = n - 16;
                buffer.Consume(offset);
                Check(offset >= 0 && offset <= before);
                model.erase(model.begin(), model.begin() + offset);
                break;
            }
            case 5: {
                std::vector<std::uint8_t> out(static_cast<std::size_t>(n % 32));
                // Lengths run from -4 to 35 and offsets from -2 to 5 against a target of 0 to 31
                // bytes, which mixes valid ranges with ones that must be refused.
                const int len = next() % 40 - 4;
                const int from = next() % 8 - 2;
                buffer.Read(out, from, len);
                Check(len >= 0 && len <= before && from >= 0);
                for (int i = 0; i < len; ++i) Check(out[static_cast<std::size_t>(from + i)] == model[static_cast<std::size_t>(i)]);
                model.erase(model.begin(), model.begin() + len);
                break;
            }
            case 6: {  // bytes written in place, then committed
                const int want = n % 48;
                buffer.Prepare(want);
                Check(buffer.WriteAbleSize() >= want);
                Check(buffer.Count() == before);
                // Growing may move the unread bytes to the front; a refused
                // commit after it must leave them where they now are.
                index = buffer.Index();
                // Commits up to two bytes less than was asked for. With want at 0 this can be -1
                // or -2, which the buffer must refuse.
                const int commit = want - static_cast<int>(next() % 3);
                for (int i = 0; i < std::max(commit, 0); ++i) {
                    buffer.Data()[static_cast<std::size_t>(buffer.WritePos() + i)] = static_cast<std::uint8_t>(i);
                }
                buffer.Commit(commit);
                Check(commit >= 0);
                for (int i = 0; i < commit; ++i) model.push_back(static_cast<std::uint8_t>(i));
                break;
            }
            case 7:
                // n * 257 puts n in both bytes, and 255 * 257 = 65535 still fits. The write needs
                // two free bytes before the read index, hence the check on the index taken
                // beforehand.
                buffer.WriteFront(static_cast<std::uint16_t>(n * 257));
                Check(index >= 2);
                model.push_front(static_cast<std::uint8_t>(n));
                model.push_front(static_cast<std::uint8_t>(n));
                break;
            case 8:
                buffer.Clear();
                model.clear();
                Check(buffer.Index() == reserve);
                break;
            }
        } catch (const Framework::IndexOutOfRangeException&) {
            // Count and index must be as before the call; Same then compares the bytes with the
            // untouched model.
            Check(buffer.Count() == before && buffer.Index() == index);
        }
        Same(buffer, model);
    }
    return 0;
}
