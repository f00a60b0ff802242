#pragma once

// Byte fixtures for the schema tests: messages against hand-written hex.

#include "chat/schema/MessageEquality.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/MessageText.h"
#include "chat/schema/Protobuf.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Lumenbay::Chat::Schema::Testing {

// "0a 02 08 01" (any white space, or none) to bytes.
inline std::string Hex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not hex: " + std::string(text));
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | nibble));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd hex: " + std::string(text));
    return bytes;
}

// Bytes as "0a 02 08 01".
inline std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[c >> 4]);
        text.push_back(kDigits[c & 15]);
    }
    return text;
}

// Serialization with map entries ordered by key, so that a fixture can list
// several entries; the order carries no meaning on the wire.
inline std::string Deterministic(const google::protobuf::Message& message) {
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return out;
}

struct WireCase {
    std::string name;
    std::shared_ptr<const google::protobuf::Message> message;
    std::string hex;
};

template <class M>
WireCase Case(std::string name, std::string hex, std::function<void(M&)> fill) {
    auto message = std::make_shared<M>();
    fill(*message);
    return {std::move(name), std::move(message), std::move(hex)};
}

// Encoding the message gives the bytes; decoding the bytes gives the same
// fields with the same presence (a present optional field at its default is
// written, so re-encoding shows presence).
inline void ExpectBothWays(const WireCase& c) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Hex(c.hex);
    EXPECT_EQ(ToHex(Deterministic(*c.message)), ToHex(bytes)) << "encoding";
    EXPECT_EQ(c.message->ByteSizeLong(), bytes.size()) << "size";
    std::unique_ptr<google::protobuf::Message> decoded(c.message->New());
    ASSERT_NO_THROW(Lumenbay::Chat::Schema::ParseInto(*decoded, bytes));
    EXPECT_TRUE(Lumenbay::Chat::Schema::Equals(*decoded, *c.message)) << Lumenbay::Chat::Schema::ToText(*decoded);
    EXPECT_EQ(ToHex(Deterministic(*decoded)), ToHex(bytes)) << "presence after decoding";
}

// Decoding `hex` gives `expected`, and encoding it again gives `canonical`
// (the form our encoder writes for input written another way).
template <class M>
void ExpectDecodes(std::string_view hex, const M& expected, std::string_view canonical) {
    M decoded;
    ASSERT_NO_THROW(Lumenbay::Chat::Schema::ParseInto(decoded, Hex(hex))) << hex;
    EXPECT_TRUE(Lumenbay::Chat::Schema::Equals(decoded, expected))
        << Lumenbay::Chat::Schema::ToText(decoded) << " vs " << Lumenbay::Chat::Schema::ToText(expected);
    EXPECT_EQ(ToHex(Deterministic(decoded)), ToHex(Hex(canonical)));
}

// Numbers that the type does not declare: reading `input` keeps them as
// undeclared fields, and writing puts them after the declared ones, in the
// order they came.
struct UndeclaredCase {
    std::string name;
    const google::protobuf::Message* prototype;
    std::string input;
    std::string written;
};

template <class M>
UndeclaredCase Undeclared(std::string name, std::string input, std::string written) {
    return {std::move(name), &M::default_instance(), std::move(input), std::move(written)};
}

inline void ExpectKeptAsUndeclared(const UndeclaredCase& c) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<google::protobuf::Message> message(c.prototype->New());
    Lumenbay::Chat::Schema::ParseInto(*message, Hex(c.input));
    EXPECT_EQ(ToHex(message->SerializeAsString()), ToHex(Hex(c.written)));
    EXPECT_FALSE(message->GetReflection()->GetUnknownFields(*message).empty());
}

}  // namespace Lumenbay::Chat::Schema::Testing

namespace protobuf {

// GoogleTest prints generated messages in their text form.
template <class M>
    requires std::derived_from<M, google::protobuf::Message>
void PrintTo(const M& message, std::ostream* out) {
    *out << Lumenbay::Chat::Schema::ToText(message);
}

}  // namespace protobuf
