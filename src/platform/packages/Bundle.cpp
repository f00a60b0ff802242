/*
 * Packs named assets into one bundle and reads them back. On the writing side, Add compresses and
 * checksums each entry and keeps it in memory, and Finish lays out header, index and payloads in
 * one buffer. On the reading side, the constructor checks the header and the whole index before it
 * touches a payload, then sorts the entries by name so that Find can search them by halves. Read
 * fetches an entry's stored bytes, inflates them if needed and compares the checksum last.
 */
#include "platform/packages/Bundle.h"

#include "framework/base/Exceptions.h"
#include "platform/packages/Digest.h"
#include "platform/packages/Names.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Packages {
namespace {

constexpr char kMagic[4] = {'C', 'V', 'P', 'K'};
// u16 name length, u8 kind, u8 compression, 3 x u64, u32
constexpr std::size_t kEntryFixedSize = 2 + 1 + 1 + 8 + 8 + 8 + 4;

[[noreturn]] void Fail(std::string_view place, const std::string& what) {
    throw Framework::FormatException(std::string(place) + ": " + what);
}

// Writes little-endian values into a buffer sized beforehand.
class Writer {
public:
    // The size must cover everything put later: Put and PutBytes advance without a bounds check
    // and the buffer never grows.
    explicit Writer(std::size_t size) : mBytes(size) {}
    template <typename T>
    void Put(T value) {
        // Shifting instead of copying memory gives the same bytes on any host: 0x0102 as a u16
        // becomes 02 01.
        for (std::size_t i = 0; i < sizeof(T); ++i) mBytes[mPos++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void PutBytes(const void* data, std::size_t count) {
        // An empty vector may hand over a null pointer, which memcpy must not get even for a count
        // of zero.
        if (count == 0) return;
        std::memcpy(mBytes.data() + mPos, data, count);
        mPos += count;
    }
    std::vector<std::uint8_t> Take() { return std::move(mBytes); }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mPos = 0;
};

// A bounded cursor over the index bytes.
class Cursor {
public:
    // Keeps a view of the bytes, so they must outlive the cursor; the place is copied.
    Cursor(std::span<const std::uint8_t> bytes, std::string_view place) : mBytes(bytes), mPlace(place) {}

    template <typename T>
    T Get(std::string_view field) {
        Need(sizeof(T), field);
        T value = 0;
        // The inner cast widens the byte to T before the shift, since a byte promoted to int could
        // not be shifted by 32 or more for a u64.
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(mBytes[mPos + i]) << (8 * i));
        mPos += sizeof(T);
        return value;
    }
    // The view points into the index bytes; a caller that keeps the text must copy it.
    std::string_view Text(std::size_t length, std::string_view field) {
        Need(length, field);
        std::string_view text(reinterpret_cast<const char*>(mBytes.data() + mPos), length);
        mPos += length;
        return text;
    }
    // Cannot wrap below zero, because Need runs before each advance of mPos.
    std::size_t Left() const noexcept { return mBytes.size() - mPos; }

private:
    void Need(std::size_t count, std::string_view field) const {
        // Comparing with what is left, rather than adding count to mPos, keeps a huge count from
        // overflowing the sum.
        if (count > Left()) Fail(mPlace, std::string(field) + ": index ends early");
    }
    std::span<const std::uint8_t> mBytes;
    std::string mPlace;
    std::size_t mPos = 0;
};

}  // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> bytes) {
    z_stream stream{};
    // Negative window bits select raw DEFLATE without header or trailer; Inflate has to use the
    // same form.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    // deflateBound gives the worst case, so a single call with Z_FINISH can take all the input and
    // finish the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Tested only after deflateEnd, so the stream's memory is released on failure too.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> stored, std::uint64_t size, std::string_view place) {
    // Checked first, so that adding one to the size below cannot overflow.
    if (size > kMaxEntrySize) Fail(place, "inflated size " + std::to_string(size) + " over the cap");
    // The output grows as bytes arrive: a small entry claiming a huge size
    // costs no more memory than it really inflates to. One byte past the
    // announced size shows a stream that inflates to more.
    const std::uint64_t limit = size + 1;
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) throw std::bad_alloc();
    stream.next_in = const_cast<Bytef*>(stored.data());
    stream.avail_in = static_cast<uInt>(stored.size());
    int rc = Z_OK;
    // For a size of 100000 the limit is 100001: the buffer starts at 65536 bytes and then grows to
    // 100001, not 131072. A size of 0 still gets one byte of room, enough to reach the end marker
    // of an empty stream.
    while (rc == Z_OK && stream.total_out < limit) {
        if (stream.total_out == out.size()) {
            const std::uint64_t grown = std::max<std::uint64_t>(std::uint64_t{64} << 10, out.size() * 2);
            out.resize(static_cast<std::size_t>(std::min(limit, grown)));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    // The totals are copied and the stream ended before the checks, because Fail throws and would
    // otherwise leave zlib's memory behind.
    const auto produced = stream.total_out;
    const auto consumed = stream.total_in;
    inflateEnd(&stream);
    // Catches damaged data, input that stops early, and a stream still running when the output
    // reached the limit.
    if (rc != Z_STREAM_END) Fail(place, "corrupt or overlong compressed data");
    out.resize(static_cast<std::size_t>(produced));
    // Still needed after a proper end: the stream may finish short of the size, or exactly on the
    // one extra byte.
    if (produced != size) Fail(place, "inflates to " + std::to_string(produced) + " bytes, not " + std::to_string(size));
    // Inflation stops at the end marker, so extra stored bytes show up only in this count.
    if (consumed != stored.size()) Fail(place, "trailing bytes after the compressed data");
    return out;
}

// The checks come before any change to mEntries, so a refused entry leaves the writer as it was.
void BundleWriter::Add(std::string name, AssetKind kind, std::span<const std::uint8_t> bytes) {
    CheckName(name, "bundle entry");
    if (bytes.size() > kMaxEntrySize) Fail(name, "over the entry size cap");
    for (const auto& e : mEntries) {
        if (e.entry.name == name) Fail(name, "entry added twice");
    }
    if (mEntries.size() >= kMaxBundleEntries) Fail(name, "too many entries");
    Pending p;
    p.entry.name = std::move(name);
    p.entry.kind = kind;
    p.entry.size = bytes.size();
    // Taken over the original bytes, not the deflated ones, because the reader checks after
    // inflating.
    p.entry.crc32 = Crc32(bytes);
    auto deflated = Deflate(bytes);
    // A tie stays stored, which spares the reader the inflating. Empty input is always stored, as
    // nothing is smaller than zero bytes.
    if (deflated.size() < bytes.size()) {
        p.entry.compression = Compression::Deflate;
        p.stored = std::move(deflated);
    } else {
        p.stored.assign(bytes.begin(), bytes.end());
    }
    // The offset stays 0 here; it depends on the size of the complete index, so Finish works it
    // out.
    p.entry.storedSize = p.stored.size();
    mEntries.push_back(std::move(p));
}

// Sizes everything first, then writes. One entry named "a" with 10 stored bytes has an index of 32
// + 1 = 33 bytes, so its payload starts at 16 + 33 = 49 and the bundle is 59 bytes long. The
// entries are left unchanged, so more can be added and Finish called again.
std::vector<std::uint8_t> BundleWriter::Finish() const {
    std::uint64_t indexSize = 0;
    std::uint64_t payloadSize = 0;
    for (const auto& p : mEntries) {
        indexSize += kEntryFixedSize + p.entry.name.size();
        payloadSize += p.stored.size();
    }
    Writer out(static_cast<std::size_t>(kBundleHeaderSize + indexSize + payloadSize));
    out.PutBytes(kMagic, sizeof kMagic);
    out.Put<std::uint16_t>(kBundleVersion);
    out.Put<std::uint16_t>(0);
    out.Put<std::uint32_t>(static_cast<std::uint32_t>(mEntries.size()));
    out.Put<std::uint32_t>(static_cast<std::uint32_t>(indexSize));
    std::uint64_t offset = kBundleHeaderSize + indexSize;
    for (const auto& p : mEntries) {
        out.Put<std::uint16_t>(static_cast<std::uint16_t>(p.entry.name.size()));
        out.PutBytes(p.entry.name.data(), p.entry.name.size());
        out.Put<std::uint8_t>(static_cast<std::uint8_t>(p.entry.kind));
        out.Put<std::uint8_t>(static_cast<std::uint8_t>(p.entry.compression));
        out.Put<std::uint64_t>(offset);
        out.Put<std::uint64_t>(p.entry.storedSize);
        out.Put<std::uint64_t>(p.entry.size);
        out.Put<std::uint32_t>(p.entry.crc32);
        offset += p.entry.storedSize;
    }
    // Must follow the same order as the index loop, or the offsets written there would point at
    // other payloads.
    for (const auto& p : mEntries) out.PutBytes(p.stored.data(), p.stored.size());
    return out.Take();
}

BundleReader::BundleReader(std::shared_ptr<const ByteSource> source) : mSource(std::move(source)) {
    const std::string& place = mSource->Name();
    const std::uint64_t total = mSource->Size();
    if (total < kBundleHeaderSize) Fail(place, "header: " + std::to_string(total) + " bytes, too short for a bundle");
    std::uint8_t header[kBundleHeaderSize];
    mSource->ReadAt(0, header);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) Fail(place, "header: not a bundle");
    Cursor head(std::span<const std::uint8_t>(header).subspan(4), place);
    const auto version = head.Get<std::uint16_t>("header.version");
    if (version != kBundleVersion) Fail(place, "header.version: " + std::to_string(version) + " is not supported");
    if (head.Get<std::uint16_t>("header.flags") != 0) Fail(place, "header.flags: unknown flags");
    const auto count = head.Get<std::uint32_t>("header.count");
    const auto indexSize = head.Get<std::uint32_t>("header.indexSize");
    if (count > kMaxBundleEntries) Fail(place, "header.count: " + std::to_string(count) + " entries over the cap");
    // The total is at least the header size by now, so the subtraction cannot wrap. This also
    // bounds the index buffer by the real size of the source.
    if (indexSize > total - kBundleHeaderSize) Fail(place, "header.indexSize: the index runs past the end");
    // Ties the count to the index before reserving memory for it: 2 entries need at least 64
    // bytes, and 0 entries need an index of exactly 0.
    if (indexSize < std::uint64_t{count} * kEntryFixedSize ||
        indexSize > std::uint64_t{count} * (kEntryFixedSize + kMaxNameLength)) {
        Fail(place, "header.indexSize: " + std::to_string(indexSize) + " does not fit " + std::to_string(count) + " entries");
    }
    std::vector<std::uint8_t> index(indexSize);
    mSource->ReadAt(kBundleHeaderSize, index);
    Cursor cursor(index, place);
    const std::uint64_t payloadStart = kBundleHeaderSize + indexSize;
    mEntries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string at = place + ": entries[" + std::to_string(i) + "]";
        BundleEntry e;
        const auto nameLength = cursor.Get<std::uint16_t>("name length");
        if (nameLength > kMaxNameLength) Fail(at, "name of " + std::to_string(nameLength) + " bytes over the cap");
        e.name = std::string(cursor.Text(nameLength, "name"));
        CheckName(e.name, at + ".name");
        const auto kind = AssetKindFromNumber(cursor.Get<std::uint8_t>("kind"));
        if (!kind) Fail(at, "kind: unknown");
        e.kind = *kind;
        const auto compression = cursor.Get<std::uint8_t>("compression");
        // Checked before the cast, so the enum holds only its two named values.
        if (compression > 1) Fail(at, "compression: unknown");
        e.compression = static_cast<Compression>(compression);
        e.offset = cursor.Get<std::uint64_t>("offset");
        e.storedSize = cursor.Get<std::uint64_t>("stored size");
        e.size = cursor.Get<std::uint64_t>("size");
        e.crc32 = cursor.Get<std::uint32_t>("crc32");
        if (e.storedSize > kMaxEntrySize || e.size > kMaxEntrySize) Fail(at, "size over the cap");
        // Read returns stored entries without going through Inflate, so their size has to be
        // settled here.
        if (e.compression == Compression::Stored && e.storedSize != e.size) Fail(at, "stored size differs from size");
        // The order matters: once the offset is known not to pass the total, the subtraction
        // cannot wrap. An empty entry may sit exactly at the end.
        if (e.offset < payloadStart || e.offset > total || e.storedSize > total - e.offset) {
            Fail(at, "offset " + std::to_string(e.offset) + " and size " + std::to_string(e.storedSize) +
                         " lie outside the bundle");
        }
        mEntries.push_back(std::move(e));
    }
    if (cursor.Left() != 0) Fail(place, "index: " + std::to_string(cursor.Left()) + " bytes left over");
    // Find relies on this order. Entries therefore lists names in sorted order, not in the order
    // of the index.
    std::sort(mEntries.begin(), mEntries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // Sorting puts equal names side by side, so comparing neighbours finds any repeat.
    for (std::size_t i = 1; i < mEntries.size(); ++i) {
        if (mEntries[i].name == mEntries[i - 1].name) Fail(place, "entry \"" + mEntries[i].name + "\" listed twice");
    }
}

// The pointer refers into mEntries and is valid only while the reader lives.
const BundleEntry* BundleReader::Find(std::string_view name) const noexcept {
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), name,
                               [](const BundleEntry& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not less than the one asked for, which may be a different
    // name or the end.
    return it != mEntries.end() && it->name == name ? &*it : nullptr;
}

// The entry should come from this reader, since its offset and sizes are used as checked at
// opening. Only local buffers are written, which lets reads run side by side.
std::vector<std::uint8_t> BundleReader::Read(const BundleEntry& entry) const {
    const std::string place = mSource->Name() + ": " + entry.name;
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(entry.storedSize));
    mSource->ReadAt(entry.offset, stored);
    std::vector<std::uint8_t> bytes =
        entry.compression == Compression::Deflate ? Inflate(stored, entry.size, place) : std::move(stored);
    if (Crc32(bytes) != entry.crc32) Fail(place, "CRC-32 mismatch");
    return bytes;
}

std::vector<std::uint8_t> BundleReader::Read(std::string_view name) const {
    const BundleEntry* entry = Find(name);
    if (entry == nullptr) Fail(mSource->Name(), "no entry \"" + std::string(name) + "\"");
    return Read(*entry);
}

}  // namespace Packages
