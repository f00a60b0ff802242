/*
 * Keeps a process-wide shader registry keyed by name, in a function-local static map that is built
 * on first use.
 */
#include "platform/engine/asset/Material.h"

#include <map>

namespace Engine {

namespace {

std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& Shaders() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;
    return shaders;
}

}  // namespace

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : it->second;
}

void Shader::Remove(std::string_view name) {
    if (auto it = Shaders().find(name); it != Shaders().end()) Shaders().erase(it);
}

void Shader::Add(std::shared_ptr<const Shader> shader) {
    // std::move only casts here, so Name() is read before the assignment empties the pointer.
    if (shader) Shaders()[shader->Name()] = std::move(shader);
}

}  // namespace Engine
