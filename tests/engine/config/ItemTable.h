/*
 * Gives the table config tests a small table that can be built from a binary buffer or from parsed
 * JSON. Both constructors append to the same rows in stored order, so a test can check the result
 * without knowing which form was loaded.
 */
#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Object.h"
#include "platform/tables/ByteBuf.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ConfigTest {

// A generated table as the table runtime makes them: rows read in the
// constructor, from either stored form.
class ItemTable : public Framework::Object {
public:
    struct Row {
        std::int32_t id;
        std::string name;
        float price;
        bool stackable;
    };

    explicit ItemTable(Tables::ByteBuf& buf) {
        const std::uint32_t count = buf.ReadSize(13);
        for (std::uint32_t i = 0; i < count; ++i) {
            Row row;
            // The reads name no field, so their order is the format: swapping two of them misreads
            // the values that follow.
            row.id = buf.ReadInt();
            row.name = buf.ReadString();
            row.price = buf.ReadFloat();
            row.stackable = buf.ReadBool();
            rows.push_back(std::move(row));
        }
    }
    explicit ItemTable(const nlohmann::json& root) {
        // Looping over a JSON object would walk its member values, so the shape is checked first.
        // A missing field or wrong type then throws from at() or get().
        if (!root.is_array()) throw Framework::FormatException("The item table is no list.");
        for (const auto& item : root) {
            rows.push_back(Row{item.at("id").get<std::int32_t>(), item.at("name").get<std::string>(),
                               item.at("price").get<float>(), item.at("stackable").get<bool>()});
        }
    }

    std::vector<Row> rows;
};

}  // namespace ConfigTest
