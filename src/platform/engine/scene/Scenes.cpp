/*
 * Forwards scene requests to the World, which holds the sources, the queue of operations and the
 * loaded scenes. Scenes are passed on by handle and handed back as Scene values. The folder source
 * and the two scene events are the only parts built here.
 */
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/scene/SceneEvents.h"

#include "platform/engine/World.h"

#include "framework/io/PathInFolder.h"
#include "framework/io/ReadWholeFile.h"

namespace Engine {

Scene SceneOperation::GetScene() const {
    // Handle 0 stands for no scene yet, the state of a load that hasn't read its scene.
    return mSceneHandle ? World::Get().SceneByHandle(mSceneHandle) : Scene();
}

void Scenes::AddSource(SceneSource source) {
    // An empty function is dropped here, since calling one throws std::bad_function_call.
    if (source) World::Get().AddSceneSource(std::move(source));
}

SceneSource Scenes::FolderSource(std::filesystem::path folder) {
    // The closure owns its copy of the folder, so the source can outlive the caller's path.
    return [folder = std::move(folder)](std::string_view name) -> std::optional<std::string> {
        // Its last part is the file's stem: without one, "" would name ".json".
        if (name.empty() || name.back() == '/') return std::nullopt;
        // "levels/one" becomes "<folder>/levels/one.json"; no path back means the name isn't
        // allowed, which counts as not found.
        const auto file = Framework::IO::PathInFolder(folder, std::string(name) + ".json");
        if (!file) return std::nullopt;
        return Framework::IO::ReadWholeFile(*file);
    };
}

void Scenes::LoadScene(std::string_view name, LoadSceneMode mode) { World::Get().LoadSceneNow(name, mode); }

std::shared_ptr<SceneOperation> Scenes::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    // The handle is 0 because a load has no scene until it has been read.
    return World::Get().QueueSceneOperation(SceneOperation::Kind::Load, std::string(name), mode, 0);
}

std::shared_ptr<SceneOperation> Scenes::UnloadSceneAsync(const Scene& scene) {
    return World::Get().QueueSceneOperation(SceneOperation::Kind::Unload, scene.Name(), LoadSceneMode::Additive,
                                            scene.Handle());
}

Framework::MulticastDelegate<void(Scene, Scene)>& SceneEvents::ActiveSceneChanged() {
    // Created on first use, so code that subscribes during static initialisation finds it ready.
    static Framework::MulticastDelegate<void(Scene, Scene)> event;
    return event;
}

Framework::MulticastDelegate<void(Scene)>& SceneEvents::SceneUnloaded() {
    static Framework::MulticastDelegate<void(Scene)> event;
    return event;
}

Scene Scenes::GetActiveScene() { return World::SceneOf(World::Get().ActiveScene()); }

bool Scenes::SetActiveScene(const Scene& scene) { return World::Get().SetActiveScene(scene.Handle()); }

std::vector<Scene> Scenes::LoadedScenes() {
    std::vector<Scene> scenes;
    for (SceneData* scene : World::Get().LoadedScenes()) scenes.push_back(World::SceneOf(*scene));
    return scenes;
}

Scene Scenes::GetSceneByName(std::string_view name) {
    for (SceneData* scene : World::Get().LoadedScenes()) {
        if (scene->name == name) return World::SceneOf(*scene);
    }
    return {};
}

}  // namespace Engine
