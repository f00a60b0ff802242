/*
 * Copies a serialized message field by field, replacing ill-formed UTF-8 in its declared strings.
 * A replacement can change a string's size, so the lengths of the enclosing messages are written
 * anew from the inside out. Run starts a Walker whose Message method rewrites strings and
 * submessages and leaves other values to Skip; both move one shared position through the input.
 */
#include "chat/schema/WireRepair.h"

#include "framework/base/Utf.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

namespace Lumenbay::Chat::Schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// The generated parser's own limit on nested messages.
constexpr int kMaxDepth = 100;

enum WireType : std::uint32_t { kVarint = 0, kFixed64 = 1, kDelimited = 2, kStartGroup = 3, kEndGroup = 4, kFixed32 = 5 };

// Returned in an optional where empty means success, so `if (auto failure = ...)` enters on an
// error.
struct Failure {
    std::string text;
};

// Good for one pass, as mPos is never reset. No read goes beyond the `end` of the innermost
// message, so mPos <= end holds and `end - mPos` cannot underflow.
class Walker {
public:
    explicit Walker(std::string_view input) : mInput(input) {}

    // Rewrites the fields of one message that spans the input from mPos to
    // `end`; `group` is the field number of the group being read, or 0.
    std::optional<Failure> Message(const Descriptor* type, std::size_t end, std::string& out, int depth,
                                   std::uint32_t group = 0) {
        // The outermost message has depth 0, so depth 100 is accepted and 101 refused. This also
        // bounds the recursion for groups.
        if (depth > kMaxDepth) return Failure{fmt::format("messages nested deeper than {}", kMaxDepth)};
        while (mPos < end) {
            const std::size_t fieldStart = mPos;
            std::uint64_t tag = 0;
            if (!Varint(end, tag)) return Failure{fmt::format("truncated tag at byte {}", fieldStart)};
            // The low three bits are the wire type: tag 0x0A gives number 1 and type 2. The range
            // check below makes the later narrowing casts lossless and keeps 0 free to mean "no
            // group".
            const auto number = tag >> 3;
            const auto wire = static_cast<std::uint32_t>(tag & 7);
            if (number == 0 || number > FieldDescriptor::kMaxNumber) {
                return Failure{fmt::format("invalid field number {} at byte {}", number, fieldStart)};
            }
            if (wire == kEndGroup) {
                if (group != 0 && number == group) {
                    out.append(mInput.substr(fieldStart, mPos - fieldStart));
                    return std::nullopt;
                }
                return Failure{fmt::format("unexpected end of group at byte {}", fieldStart)};
            }
            const FieldDescriptor* field =
                type == nullptr ? nullptr : type->FindFieldByNumber(static_cast<int>(number));
            // Bytes fields are copied untouched because they may hold any data. Map entries count
            // as messages, so their strings are repaired too.
            if (wire == kDelimited && field != nullptr && IsRewritten(*field)) {
                std::uint64_t length = 0;
                if (!Varint(end, length)) return Failure{fmt::format("truncated length at byte {}", fieldStart)};
                // Compared with the space left, since mPos + length could wrap for a huge length.
                if (length > end - mPos) {
                    return Failure{fmt::format("length {} at byte {} runs past the end", length, fieldStart)};
                }
                const std::size_t valueEnd = mPos + static_cast<std::size_t>(length);
                std::string value;
                if (field->type() == FieldDescriptor::TYPE_STRING) {
                    value = Framework::SanitizeUtf8(mInput.substr(mPos, valueEnd - mPos));
                    mPos = valueEnd;
                } else if (auto failure = Message(field->message_type(), valueEnd, value, depth + 1)) {
                    return failure;
                }
                // The length comes from the rewritten value: 0A 01 FF becomes 0A 03 EF BF BD, and
                // an enclosing length of 3 becomes 5.
                AppendVarint(out, tag);
                AppendVarint(out, value.size());
                out.append(value);
                continue;
            }
            if (auto failure = Skip(wire, number, fieldStart, end, depth)) return failure;
            out.append(mInput.substr(fieldStart, mPos - fieldStart));
        }
        if (group != 0) return Failure{fmt::format("group {} is never closed", group)};
        return std::nullopt;
    }

private:
    static bool IsRewritten(const FieldDescriptor& field) {
        return field.type() == FieldDescriptor::TYPE_STRING || field.type() == FieldDescriptor::TYPE_MESSAGE;
    }

    // Low seven bits first, with the high bit set while more follow: 300 becomes AC 02.
    static void AppendVarint(std::string& out, std::uint64_t value) {
        while (value >= 0x80) {
            out.push_back(static_cast<char>((value & 0x7F) | 0x80));
            value >>= 7;
        }
        out.push_back(static_cast<char>(value));
    }

    // Fails when the input ends early or a tenth byte still asks for more. AC 02 reads as 44 + (2
    // << 7) = 300.
    bool Varint(std::size_t end, std::uint64_t& value) {
        value = 0;
        for (int i = 0; i < 10 && mPos < end; ++i) {
            const auto byte = static_cast<std::uint8_t>(mInput[mPos++]);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }

    // Moves mPos just past the value and writes nothing; Message then copies the whole field, tag
    // included.
    std::optional<Failure> Skip(std::uint32_t wire, std::uint64_t number, std::size_t start, std::size_t end,
                                int depth) {
        switch (wire) {
            case kVarint: {
                std::uint64_t ignored = 0;
                if (!Varint(end, ignored)) return Failure{fmt::format("truncated varint at byte {}", start)};
                return std::nullopt;
            }
            case kFixed64:
            case kFixed32: {
                const std::size_t width = wire == kFixed64 ? 8 : 4;
                if (end - mPos < width) return Failure{fmt::format("truncated fixed value at byte {}", start)};
                mPos += width;
                return std::nullopt;
            }
            case kDelimited: {
                std::uint64_t length = 0;
                if (!Varint(end, length)) return Failure{fmt::format("truncated length at byte {}", start)};
                if (length > end - mPos) {
                    return Failure{fmt::format("length {} at byte {} runs past the end", length, start)};
                }
                mPos += static_cast<std::size_t>(length);
                return std::nullopt;
            }
            case kStartGroup: {
                // Undeclared groups are kept as they are; walk them only to
                // find where they end.
                std::string ignored;
                // A group has no length, so the enclosing end is its limit and the matching end
                // tag stops the walk.
                return Message(nullptr, end, ignored, depth + 1, static_cast<std::uint32_t>(number));
            }
            default:
                return Failure{fmt::format("invalid wire type {} at byte {}", wire, start)};
        }
    }

    std::string_view mInput;
    std::size_t mPos = 0;
};

}  // namespace

WireRepair WireRepair::Run(const Descriptor& type, std::string_view input) {
    WireRepair result;
    Walker walker(input);
    std::string out;
    out.reserve(input.size());
    if (auto failure = walker.Message(&type, input.size(), out, 0)) {
        result.outcome = Outcome::Malformed;
        result.error = std::move(failure->text);
        return result;
    }
    // Nothing was replaced, so `bytes` stays unset and the caller can tell that another parse
    // would not help.
    if (out == input) return result;
    result.outcome = Outcome::Repaired;
    result.bytes = std::move(out);
    return result;
}

}  // namespace Lumenbay::Chat::Schema
