/*
 * Compares and hashes messages by walking their descriptors through reflection, so a message type
 * needs no code of its own. Equals and Hash go through the declared fields in the same order and
 * split them into maps, lists, submessages and single values; ValueEquals and ValueHash handle one
 * value and call back into Equals and Hash for a nested message. Retained undeclared fields come
 * last, put into a common order by Canonical. The two sides must change together: messages that
 * Equals accepts as the same have to hash the same, or a hash container would miss them.
 */
#include "chat/schema/MessageEquality.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Lumenbay::Chat::Schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

// The old seed is mixed into its own replacement, so the order of calls counts. The added constant
// makes a zero count as well: seed 0 combined with value 0 becomes the constant instead of staying
// 0. The sum may wrap, which is well defined for unsigned types.
void Combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// ---- one value of a field (singular, or element `index` of a list) --------

bool ValueEquals(const Message& a, const Message& b, const FieldDescriptor& f, int index) {
    // `index` matters for repeated fields alone and must then lie within both lists; callers pass
    // -1 for a singular field. Both messages must be of the type that declares `f`, which Equals
    // establishes before it gets here.
    const Reflection& ra = *a.GetReflection();
    const Reflection& rb = *b.GetReflection();
    const bool list = f.is_repeated();
    switch (f.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            return list ? ra.GetRepeatedInt32(a, &f, index) == rb.GetRepeatedInt32(b, &f, index)
                        : ra.GetInt32(a, &f) == rb.GetInt32(b, &f);
        case FieldDescriptor::CPPTYPE_INT64:
            return list ? ra.GetRepeatedInt64(a, &f, index) == rb.GetRepeatedInt64(b, &f, index)
                        : ra.GetInt64(a, &f) == rb.GetInt64(b, &f);
        case FieldDescriptor::CPPTYPE_UINT32:
            return list ? ra.GetRepeatedUInt32(a, &f, index) == rb.GetRepeatedUInt32(b, &f, index)
                        : ra.GetUInt32(a, &f) == rb.GetUInt32(b, &f);
        case FieldDescriptor::CPPTYPE_UINT64:
            return list ? ra.GetRepeatedUInt64(a, &f, index) == rb.GetRepeatedUInt64(b, &f, index)
                        : ra.GetUInt64(a, &f) == rb.GetUInt64(b, &f);
        // Plain floating-point comparison: 0.0 equals -0.0, while NaN equals nothing, so two
        // separate messages with NaN in the same field are unequal.
        case FieldDescriptor::CPPTYPE_DOUBLE:
            return list ? ra.GetRepeatedDouble(a, &f, index) == rb.GetRepeatedDouble(b, &f, index)
                        : ra.GetDouble(a, &f) == rb.GetDouble(b, &f);
        case FieldDescriptor::CPPTYPE_FLOAT:
            return list ? ra.GetRepeatedFloat(a, &f, index) == rb.GetRepeatedFloat(b, &f, index)
                        : ra.GetFloat(a, &f) == rb.GetFloat(b, &f);
        case FieldDescriptor::CPPTYPE_BOOL:
            return list ? ra.GetRepeatedBool(a, &f, index) == rb.GetRepeatedBool(b, &f, index)
                        : ra.GetBool(a, &f) == rb.GetBool(b, &f);
        case FieldDescriptor::CPPTYPE_ENUM:
            // Open enumerations: compare the numbers, declared or not.
            return list ? ra.GetRepeatedEnumValue(a, &f, index) == rb.GetRepeatedEnumValue(b, &f, index)
                        : ra.GetEnumValue(a, &f) == rb.GetEnumValue(b, &f);
        case FieldDescriptor::CPPTYPE_STRING: {
            // Reflection may return the stored string or fill the given buffer and return that.
            // Each side has its own buffer, because with a shared one the second read could
            // overwrite the first and a string would be compared with itself.
            std::string sa;
            std::string sb;
            return list ? ra.GetRepeatedStringReference(a, &f, index, &sa) ==
                              rb.GetRepeatedStringReference(b, &f, index, &sb)
                        : ra.GetStringReference(a, &f, &sa) == rb.GetStringReference(b, &f, &sb);
        }
        // An absent submessage reads as the empty default instance, so presence cannot be seen
        // here; Equals settles it before the call.
        case FieldDescriptor::CPPTYPE_MESSAGE:
            return list ? Equals(ra.GetRepeatedMessage(a, &f, index), rb.GetRepeatedMessage(b, &f, index))
                        : Equals(ra.GetMessage(a, &f), rb.GetMessage(b, &f));
    }
    return false;
}

std::size_t ValueHash(const Message& m, const FieldDescriptor& f, int index) {
    // Has to read values exactly as ValueEquals does, case for case; enumerations, for instance,
    // go in by number so that undeclared ones work too.
    const Reflection& r = *m.GetReflection();
    const bool list = f.is_repeated();
    switch (f.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            return std::hash<std::int32_t>{}(list ? r.GetRepeatedInt32(m, &f, index) : r.GetInt32(m, &f));
        case FieldDescriptor::CPPTYPE_INT64:
            return std::hash<std::int64_t>{}(list ? r.GetRepeatedInt64(m, &f, index) : r.GetInt64(m, &f));
        case FieldDescriptor::CPPTYPE_UINT32:
            return std::hash<std::uint32_t>{}(list ? r.GetRepeatedUInt32(m, &f, index) : r.GetUInt32(m, &f));
        case FieldDescriptor::CPPTYPE_UINT64:
            return std::hash<std::uint64_t>{}(list ? r.GetRepeatedUInt64(m, &f, index) : r.GetUInt64(m, &f));
        // std::hash gives 0.0 and -0.0 the same result, as keys that compare equal require, so
        // lists holding one or the other still hash alike.
        case FieldDescriptor::CPPTYPE_DOUBLE:
            return std::hash<double>{}(list ? r.GetRepeatedDouble(m, &f, index) : r.GetDouble(m, &f));
        case FieldDescriptor::CPPTYPE_FLOAT:
            return std::hash<float>{}(list ? r.GetRepeatedFloat(m, &f, index) : r.GetFloat(m, &f));
        case FieldDescriptor::CPPTYPE_BOOL:
            return std::hash<bool>{}(list ? r.GetRepeatedBool(m, &f, index) : r.GetBool(m, &f));
        case FieldDescriptor::CPPTYPE_ENUM:
            return std::hash<int>{}(list ? r.GetRepeatedEnumValue(m, &f, index) : r.GetEnumValue(m, &f));
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            return std::hash<std::string>{}(list ? r.GetRepeatedStringReference(m, &f, index, &scratch)
                                                 : r.GetStringReference(m, &f, &scratch));
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            return Hash(list ? r.GetRepeatedMessage(m, &f, index) : r.GetMessage(m, &f));
    }
    return 0;
}

// A singular scalar, string or bytes field at its default reads the same
// whether it is present or not.
bool IsDefault(const Message& m, const FieldDescriptor& f) {
    // Tests the value read against zero, not presence or a declared default. Hash stays consistent
    // even for a field whose declared default is 5: absent or set to 5, it reads 5 and is hashed
    // both times.
    const Reflection& r = *m.GetReflection();
    switch (f.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: return r.GetInt32(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_INT64: return r.GetInt64(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_UINT32: return r.GetUInt32(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_UINT64: return r.GetUInt64(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_DOUBLE: return r.GetDouble(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_FLOAT: return r.GetFloat(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_BOOL: return !r.GetBool(m, &f);
        case FieldDescriptor::CPPTYPE_ENUM: return r.GetEnumValue(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            return r.GetStringReference(m, &f, &scratch).empty();
        }
        // A present but empty submessage is not skipped, since Equals tells it from an absent one.
        // Skipping the absent one also ends the recursion: in a type that contains itself, the
        // default instance would lead to itself again and again.
        case FieldDescriptor::CPPTYPE_MESSAGE: return !r.HasField(m, &f);
    }
    return true;
}

// ---- maps ------------------------------------------------------------------

using MapKey = std::tuple<std::int64_t, std::uint64_t, std::string>;

// Each kind of key fills one slot and leaves the others zero or empty: int32 -3 gives {-3, 0, ""},
// uint64 7 gives {0, 7, ""}. Unsigned keys have their own slot because large uint64 values do not
// fit an int64. The keys of one map share a type, so different kinds never meet in a comparison.
MapKey KeyOf(const Message& entry, const FieldDescriptor& key) {
    const Reflection& r = *entry.GetReflection();
    switch (key.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: return {r.GetInt32(entry, &key), 0, {}};
        case FieldDescriptor::CPPTYPE_INT64: return {r.GetInt64(entry, &key), 0, {}};
        case FieldDescriptor::CPPTYPE_UINT32: return {0, r.GetUInt32(entry, &key), {}};
        case FieldDescriptor::CPPTYPE_UINT64: return {0, r.GetUInt64(entry, &key), {}};
        case FieldDescriptor::CPPTYPE_BOOL: return {r.GetBool(entry, &key) ? 1 : 0, 0, {}};
        case FieldDescriptor::CPPTYPE_STRING: return {0, 0, r.GetString(entry, &key)};
        // Protobuf allows only integer, bool and string map keys, so no other kind is expected.
        default: return {};
    }
}

// The pointers refer to entries inside `m`, so the result is valid only while `m` lives and is not
// modified.
std::vector<std::pair<MapKey, const Message*>> SortedEntries(const Message& m, const FieldDescriptor& f) {
    const Reflection& r = *m.GetReflection();
    const FieldDescriptor& key = *f.message_type()->map_key();
    std::vector<std::pair<MapKey, const Message*>> entries;
    const int size = r.FieldSize(m, &f);
    entries.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const Message& entry = r.GetRepeatedMessage(m, &f, i);
        entries.emplace_back(KeyOf(entry, key), &entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return entries;
}

// Sorting both sides by key lets one pass compare them pairwise: {b:2, a:1} and {a:1, b:2} both
// become a, b.
bool MapEquals(const Message& a, const Message& b, const FieldDescriptor& f) {
    const auto ea = SortedEntries(a, f);
    const auto eb = SortedEntries(b, f);
    if (ea.size() != eb.size()) return false;
    // An entry's message value reads as an empty message when absent, so
    // values are compared by content only.
    const FieldDescriptor& value = *f.message_type()->map_value();
    for (std::size_t i = 0; i < ea.size(); ++i) {
        // With equal sizes, the first differing key at the same position already proves that the
        // key sets differ.
        if (ea[i].first != eb[i].first) return false;
        if (!ValueEquals(*ea[i].second, *eb[i].second, value, -1)) return false;
    }
    return true;
}

std::size_t MapHash(const Message& m, const FieldDescriptor& f) {
    const Reflection& r = *m.GetReflection();
    const FieldDescriptor& key = *f.message_type()->map_key();
    const FieldDescriptor& value = *f.message_type()->map_value();
    std::size_t sum = 0;  // a sum does not depend on the order of the entries
    for (int i = 0, size = r.FieldSize(m, &f); i < size; ++i) {
        const Message& entry = r.GetRepeatedMessage(m, &f, i);
        // The key seeds the entry's hash and the value is mixed in afterwards, so {1:2} and {2:1}
        // normally differ. Defaults are not skipped inside an entry, because {1:0} is not an empty
        // map. Overflow of the sum only wraps and keeps it independent of order.
        std::size_t h = ValueHash(entry, key, -1);
        Combine(h, ValueHash(entry, value, -1));
        sum += h;
    }
    return sum;
}

// ---- undeclared fields -----------------------------------------------------

// Arrival order within one field number, ascending numbers across them.
std::vector<std::tuple<int, int, std::string>> Canonical(const UnknownFieldSet& set) {
    // Every value becomes a string beside its number and wire type. The type is needed to tell
    // values apart: varint 5 and fixed32 5 both turn into "5".
    std::vector<std::tuple<int, int, std::string>> fields;
    fields.reserve(static_cast<std::size_t>(set.field_count()));
    for (int i = 0; i < set.field_count(); ++i) {
        const UnknownField& field = set.field(i);
        std::string value;
        switch (field.type()) {
            case UnknownField::TYPE_VARINT: value = std::to_string(field.varint()); break;
            case UnknownField::TYPE_FIXED32: value = std::to_string(field.fixed32()); break;
            case UnknownField::TYPE_FIXED64: value = std::to_string(field.fixed64()); break;
            case UnknownField::TYPE_LENGTH_DELIMITED: value = field.length_delimited(); break;
            // A group is compared by its serialized content, so the order of fields inside it
            // counts.
            case UnknownField::TYPE_GROUP: field.group().SerializeToString(&value); break;
        }
        fields.emplace_back(field.number(), static_cast<int>(field.type()), std::move(value));
    }
    // The sort must be stable and look at the number alone. Numbers 9, 7, 9 become 7, 9, 9 with
    // both nines still in arrival order, which matters because they may be elements of an unknown
    // list.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& x, const auto& y) { return std::get<0>(x) < std::get<0>(y); });
    return fields;
}

}  // namespace

bool Equals(const Message& a, const Message& b) {
    // Saves the walk, and also makes a message holding NaN equal to itself, which the field
    // comparison would deny.
    if (&a == &b) return true;
    const Descriptor* type = a.GetDescriptor();
    // Descriptors are compared by address. The loop below depends on this check, since it reads
    // both messages through the fields of one type.
    if (type != b.GetDescriptor()) return false;
    const Reflection& ra = *a.GetReflection();
    const Reflection& rb = *b.GetReflection();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor& f = *type->field(i);
        if (f.is_map()) {
            if (!MapEquals(a, b, f)) return false;
        } else if (f.is_repeated()) {
            const int size = ra.FieldSize(a, &f);
            // Checked before the elements, as the loop would otherwise index past the end of a
            // shorter list in `b`.
            if (size != rb.FieldSize(b, &f)) return false;
            for (int k = 0; k < size; ++k) {
                if (!ValueEquals(a, b, f, k)) return false;
            }
        } else if (f.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            // Absent and present-but-empty submessages differ here, unlike scalars, which are
            // compared by value without asking for presence.
            const bool has = ra.HasField(a, &f);
            if (has != rb.HasField(b, &f)) return false;
            if (has && !ValueEquals(a, b, f, -1)) return false;
        } else if (!ValueEquals(a, b, f, -1)) {
            return false;
        }
    }
    const UnknownFieldSet& ua = ra.GetUnknownFields(a);
    const UnknownFieldSet& ub = rb.GetUnknownFields(b);
    // Spares building two vectors in the common case of no undeclared fields.
    if (ua.empty() && ub.empty()) return true;
    return Canonical(ua) == Canonical(ub);
}

std::size_t Hash(const Message& message) {
    const Descriptor* type = message.GetDescriptor();
    const Reflection& r = *message.GetReflection();
    // Starting from the type name keeps empty messages of different types apart, at the top level
    // and when nested.
    std::size_t seed = std::hash<std::string>{}(type->full_name());
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor& f = *type->field(i);
        if (f.is_map()) {
            if (r.FieldSize(message, &f) == 0) continue;
            // The field number goes in before the value, so that 5 in field 1 and 5 in field 2
            // lead to different seeds.
            Combine(seed, static_cast<std::size_t>(f.number()));
            Combine(seed, MapHash(message, f));
        } else if (f.is_repeated()) {
            const int size = r.FieldSize(message, &f);
            if (size == 0) continue;
            Combine(seed, static_cast<std::size_t>(f.number()));
            // Elements at their default are combined too: [0] and [] are unequal lists. Chaining
            // them through the seed makes [1, 2] and [2, 1] differ.
            for (int k = 0; k < size; ++k) Combine(seed, ValueHash(message, f, k));
        } else if (!IsDefault(message, f)) {
            Combine(seed, static_cast<std::size_t>(f.number()));
            Combine(seed, ValueHash(message, f, -1));
        }
    }
    const UnknownFieldSet& unknown = r.GetUnknownFields(message);
    // Goes through the same canonical order as Equals, so undeclared fields that arrived in
    // another order across numbers do not change the hash.
    for (const auto& [number, wire, value] : Canonical(unknown)) {
        Combine(seed, static_cast<std::size_t>(number));
        Combine(seed, static_cast<std::size_t>(wire));
        Combine(seed, std::hash<std::string>{}(value));
    }
    return seed;
}

}  // namespace Lumenbay::Chat::Schema
