// The generated descriptors against the hand-written table of the schema
// (table/*.schema): names, numbers, types, labels, presence, maps, enum
// values, imports and declaration order.

#include "chat/schema/Protobuf.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

struct TableField {
    int number = 0;
    std::string name, type, presence;
};
struct TableMessage {
    std::string name;
    std::vector<TableField> fields;
};
struct TableEnum {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
};
struct TableFile {
    std::string name;
    std::vector<std::string> imports;
    std::vector<TableMessage> messages;
    std::vector<TableEnum> enums;
};

TableFile ReadTable(const std::filesystem::path& path) {
    std::ifstream in(path);
    TableFile file;
    std::string line;
    enum { None, InMessage, InEnum } section = None;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "file") {
            words >> file.name;
        } else if (first == "import") {
            file.imports.emplace_back();
            words >> file.imports.back();
        } else if (first == "message") {
            file.messages.emplace_back();
            words >> file.messages.back().name;
            section = InMessage;
        } else if (first == "enum") {
            file.enums.emplace_back();
            words >> file.enums.back().name;
            section = InEnum;
        } else if (section == InMessage) {
            TableField field;
            field.number = std::stoi(first);
            words >> field.name >> field.type >> field.presence;
            file.messages.back().fields.push_back(field);
        } else if (section == InEnum) {
            int number = 0;
            words >> number;
            file.enums.back().values.emplace_back(first, number);
        } else {
            ADD_FAILURE() << path << ": stray line " << line;
        }
    }
    return file;
}

std::filesystem::path TableDir() { return std::filesystem::path(CORVEL_SCHEMA_TEST_DIR) / "table"; }

std::vector<std::filesystem::path> TablePaths() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TableDir())) {
        if (entry.path().extension() == ".schema") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string ScalarName(const FieldDescriptor& field) {
    switch (field.type()) {
        case FieldDescriptor::TYPE_INT32: return "int32";
        case FieldDescriptor::TYPE_INT64: return "int64";
        case FieldDescriptor::TYPE_BOOL: return "bool";
        case FieldDescriptor::TYPE_STRING: return "string";
        case FieldDescriptor::TYPE_BYTES: return "bytes";
        case FieldDescriptor::TYPE_ENUM: return field.enum_type()->name();
        case FieldDescriptor::TYPE_MESSAGE: return field.message_type()->name();
        // None of these occurs in the schema.
        default: return std::string("unexpected ") + field.type_name();
    }
}

std::string TypeName(const FieldDescriptor& field) {
    if (!field.is_map()) return ScalarName(field);
    const Descriptor& entry = *field.message_type();
    return "map<" + ScalarName(*entry.map_key()) + "," + ScalarName(*entry.map_value()) + ">";
}

std::string PresenceName(const FieldDescriptor& field) {
    if (field.is_map()) return "map";
    if (field.is_repeated()) return field.is_packed() ? "packed" : "repeated";
    return field.has_optional_keyword() ? "optional" : "implicit";
}

void ExpectMapEntry(const FieldDescriptor& field) {
    const Descriptor& entry = *field.message_type();
    std::string expected = field.name() + "Entry";
    expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
    EXPECT_EQ(entry.name(), expected);
    EXPECT_EQ(entry.containing_type(), field.containing_type()) << "entry types are nested in their message";
    EXPECT_TRUE(entry.options().map_entry());
    ASSERT_EQ(entry.field_count(), 2);
    EXPECT_EQ(entry.field(0)->name(), "key");
    EXPECT_EQ(entry.field(0)->number(), 1);
    EXPECT_EQ(entry.field(1)->name(), "value");
    EXPECT_EQ(entry.field(1)->number(), 2);
}

void ExpectMessage(const TableMessage& table, const Descriptor& message) {
    SCOPED_TRACE(message.full_name());
    ASSERT_EQ(message.field_count(), static_cast<int>(table.fields.size()));
    int maps = 0;
    for (int i = 0; i < message.field_count(); ++i) {
        const FieldDescriptor& field = *message.field(i);
        const TableField& row = table.fields[static_cast<std::size_t>(i)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(field.name(), row.name);
        EXPECT_EQ(field.number(), row.number);
        EXPECT_EQ(TypeName(field), row.type);
        EXPECT_EQ(PresenceName(field), row.presence);
        EXPECT_EQ(field.real_containing_oneof(), nullptr) << "the schema has no oneof";
        if (field.is_map()) {
            ++maps;
            ExpectMapEntry(field);
        }
    }
    EXPECT_EQ(message.nested_type_count(), maps) << "map entries are the only nested types";
    EXPECT_EQ(message.enum_type_count(), 0);
}

void ExpectEnum(const TableEnum& table, const EnumDescriptor& type) {
    SCOPED_TRACE(type.full_name());
    ASSERT_EQ(type.value_count(), static_cast<int>(table.values.size()));
    for (int i = 0; i < type.value_count(); ++i) {
        EXPECT_EQ(type.value(i)->name(), table.values[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(type.value(i)->number(), table.values[static_cast<std::size_t>(i)].second);
    }
}

TEST(SchemaTableTest, GeneratedDescriptorsMatchTheTable) {
    const auto paths = TablePaths();
    ASSERT_FALSE(paths.empty());
    int messages = 0;
    int enums = 0;
    int mapEntries = 0;
    for (const auto& path : paths) {
        const TableFile table = ReadTable(path);
        SCOPED_TRACE(table.name);
        EXPECT_EQ(path.stem().string() + ".proto", table.name);
        // Found by name in the process's pool: the file is linked in and has
        // registered itself.
        const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(table.name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->package(), "protobuf");
        EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
        ASSERT_EQ(file->dependency_count(), static_cast<int>(table.imports.size()));
        for (int i = 0; i < file->dependency_count(); ++i) {
            EXPECT_EQ(file->dependency(i)->name(), table.imports[static_cast<std::size_t>(i)]);
        }
        ASSERT_EQ(file->message_type_count(), static_cast<int>(table.messages.size()));
        for (int i = 0; i < file->message_type_count(); ++i) {
            const Descriptor& message = *file->message_type(i);
            ASSERT_EQ(message.name(), table.messages[static_cast<std::size_t>(i)].name) << "declaration order";
            ExpectMessage(table.messages[static_cast<std::size_t>(i)], message);
            mapEntries += message.nested_type_count();
        }
        ASSERT_EQ(file->enum_type_count(), static_cast<int>(table.enums.size()));
        for (int i = 0; i < file->enum_type_count(); ++i) {
            ASSERT_EQ(file->enum_type(i)->name(), table.enums[static_cast<std::size_t>(i)].name);
            ExpectEnum(table.enums[static_cast<std::size_t>(i)], *file->enum_type(i));
        }
        messages += file->message_type_count();
        enums += file->enum_type_count();
    }
    EXPECT_EQ(paths.size(), 11u);
    EXPECT_EQ(messages, 206);
    EXPECT_EQ(enums, 6);
    EXPECT_EQ(mapEntries, 19);
}

// The eleven files as the schema lists them, apart from the per-file tables:
// a file and its table could agree on a wrong import.
TEST(SchemaTableTest, TheElevenFilesHaveTheirImportsMessagesAndEnumerations) {
    struct Row {
        const char* file;
        std::vector<std::string> imports;
        int messages;
        std::vector<std::string> enums;
    };
    const Row rows[] = {
        {"channel.proto", {"user.proto", "common.proto", "chat-message.proto"}, 40,
         {"ReservedChannelType", "GroupStatusType"}},
        {"chat-message.proto", {"user.proto", "common.proto"}, 61, {"MessageType", "ReportReason"}},
        {"common.proto", {}, 1, {"CommonOpCode"}},
        {"emoji_reply.proto", {"common.proto"}, 10, {}},
        {"extra.proto", {}, 13, {}},
        {"login.proto", {"common.proto"}, 2, {}},
        {"misc.proto", {}, 6, {}},
        {"msg-wrapper.proto", {}, 1, {"GlobalConst"}},
        {"relation.proto", {"common.proto", "chat-message.proto"}, 29, {}},
        {"user.proto", {"common.proto"}, 17, {}},
        {"vote.proto", {"common.proto", "user.proto"}, 26, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(row.file);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> imports;
        for (int i = 0; i < file->dependency_count(); ++i) imports.push_back(file->dependency(i)->name());
        EXPECT_EQ(imports, row.imports);
        EXPECT_EQ(file->public_dependency_count(), 0);
        EXPECT_EQ(file->weak_dependency_count(), 0);
        EXPECT_EQ(file->message_type_count(), row.messages);
        std::vector<std::string> enums;
        for (int i = 0; i < file->enum_type_count(); ++i) enums.push_back(file->enum_type(i)->name());
        EXPECT_EQ(enums, row.enums);
        EXPECT_EQ(file->service_count(), 0);
        EXPECT_EQ(file->extension_count(), 0);
    }
}

TEST(SchemaTableTest, EveryProtoFileHasATableAndNoMore) {
    std::set<std::string> protos;
    for (const auto& entry : std::filesystem::directory_iterator(CORVEL_SCHEMA_SOURCE_DIR)) {
        if (entry.path().extension() == ".proto") protos.insert(entry.path().filename().string());
    }
    std::set<std::string> tables;
    for (const auto& path : TablePaths()) tables.insert(path.stem().string() + ".proto");
    EXPECT_EQ(protos, tables);
}

TEST(SchemaTableTest, TypeNamesAreUniqueAcrossThePackage) {
    std::map<std::string, std::string> owner;
    for (const auto& path : TablePaths()) {
        const TableFile table = ReadTable(path);
        for (const auto& message : table.messages) {
            EXPECT_TRUE(owner.emplace(message.name, table.name).second) << message.name;
        }
        for (const auto& type : table.enums) EXPECT_TRUE(owner.emplace(type.name, table.name).second) << type.name;
    }
    // Bare names resolve through the package, as the envelope names them.
    for (const auto& [name, file] : owner) {
        const auto* pool = DescriptorPool::generated_pool();
        const bool found = pool->FindMessageTypeByName("protobuf." + name) != nullptr ||
                           pool->FindEnumTypeByName("protobuf." + name) != nullptr;
        EXPECT_TRUE(found) << name << " of " << file;
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema
