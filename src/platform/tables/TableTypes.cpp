/*
 * Keeps, for each table type, the two functions that build it, and turns JSON text into the tree
 * that one of them takes. Registration and lookup share one mutex; the constructor itself runs
 * after the lock is released. A JSON table goes through ParseJson first, then Construct.
 */
#include "platform/tables/TableTypes.h"

#include "framework/base/Exceptions.h"

#include <mutex>
#include <unordered_map>

namespace Tables {
namespace {

struct Constructors {
    TableTypes::FromBytes fromBytes;
    TableTypes::FromJson fromJson;
};

std::mutex gMutex;
std::unordered_map<const Framework::Type*, Constructors>& Registry() {
    static std::unordered_map<const Framework::Type*, Constructors> registry;
    return registry;
}

const Constructors& Find(const Framework::Type& type) {
    std::lock_guard lock(gMutex);
    auto found = Registry().find(&type);
    if (found == Registry().end()) {
        throw Framework::ArgumentException("Type '" + type.FullName() + "' is no configuration table.");
    }
    // Stays valid after unlocking: map nodes keep their place when the map grows, and nothing
    // erases them.
    return found->second;
}

}  // namespace

void TableTypes::Add(const Framework::Type& type, FromBytes fromBytes, FromJson fromJson) {
    std::lock_guard lock(gMutex);
    // A type registered twice keeps the later pair.
    Registry()[&type] = Constructors{std::move(fromBytes), std::move(fromJson)};
}

Framework::SharedObject TableTypes::Construct(const Framework::Type& type, ByteBuf& buf) {
    return Find(type).fromBytes(buf);
}

Framework::SharedObject TableTypes::Construct(const Framework::Type& type, const nlohmann::json& root) {
    return Find(type).fromJson(root);
}

nlohmann::json TableTypes::ParseJson(std::string_view text) {
    if (text.size() > MaxJsonBytes) throw Framework::FormatException("Table text is too large.");
    bool tooDeep = false;
    auto result = nlohmann::json::parse(
        text,
        [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > MaxJsonDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    // Values the callback refuses are dropped without a parse error, so without this test a
    // cut-down tree would pass as the table.
    if (tooDeep) throw Framework::FormatException("Table text is nested too deeply.");
    if (result.is_discarded()) throw Framework::FormatException("Table text is no valid JSON.");
    return result;
}

}  // namespace Tables
