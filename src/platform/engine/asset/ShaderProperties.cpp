/*
 * Hands out process-wide property ids and turns them back into names, with one lock over both
 * tables. An id is the name's position in the list, and names are never removed, so ids stay
 * valid. Material's id setters look up the name and store under it.
 */
#include "platform/engine/asset/Material.h"

#include <deque>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct PropertyNames {
    std::mutex lock;
    std::map<std::string, int, std::less<>> ids;
    std::deque<std::string> names;  // by id
};

PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& table = Names();
    std::lock_guard guard(table.lock);
    if (auto it = table.ids.find(name); it != table.ids.end()) return it->second;
    // Taken before the append: with three names known, the new one gets 3.
    const int id = static_cast<int>(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

std::string Shader::PropertyName(int id) {
    PropertyNames& table = Names();
    std::lock_guard guard(table.lock);
    if (id < 0 || static_cast<std::size_t>(id) >= table.names.size()) return {};
    // The returned copy is made while the lock is still held.
    return table.names[static_cast<std::size_t>(id)];
}

void Material::SetTexture(int id, std::shared_ptr<const Texture2D> value) {
    SetTexture(Shader::PropertyName(id), std::move(value));
}

void Material::SetVector(int id, Vector4 value) { SetVector(Shader::PropertyName(id), value); }

void Material::EnableKeyword(std::string_view keyword) {
    // Looking first avoids building a string for a keyword already on.
    if (!IsKeywordEnabled(keyword)) mKeywords.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    if (auto it = mKeywords.find(keyword); it != mKeywords.end()) mKeywords.erase(it);
}

}  // namespace Engine
