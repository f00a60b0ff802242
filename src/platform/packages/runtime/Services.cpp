/*
 * Holds one source root for the whole process and joins package names to it, with both steps under
 * one lock; the description file is not checked for existence.
 */
#include "platform/packages/runtime/Services.h"

#include <mutex>

namespace Packages {
namespace {

std::mutex gMutex;
std::filesystem::path gSourceRoot;

}  // namespace

void EditorSimulateModeHelper::SetSourceRoot(std::filesystem::path folder) {
    std::lock_guard lock(gMutex);
    gSourceRoot = std::move(folder);
}

std::filesystem::path EditorSimulateModeHelper::SimulateBuild(std::string_view packageName) {
    std::lock_guard lock(gMutex);
    return gSourceRoot / std::string(packageName) / "description.json";
}

}  // namespace Packages
