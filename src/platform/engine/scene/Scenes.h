#pragma once

#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/SceneOperation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The text of the scene description of a name, or none when the source has
// no such scene.
using SceneSource = std::function<std::optional<std::string>(std::string_view name)>;

// Loading and unloading of scenes from their descriptions (SceneReader).
// Every load and unload is carried out at the end of a frame, after the
// deferred destructions; the engine runs the load-time hooks of the stage
// before scene loads before it reads its first scene.
class Scenes {
public:
    // Sources are asked in the order they were added; Engine::Reset
    // forgets them.
    static void AddSource(SceneSource source);
    // "<folder>/<name>.json". Names whose parts, split at '/', include an
    // empty one, "." or "..", and names that a link leads out of the folder
    // are not found.
    static SceneSource FolderSource(std::filesystem::path folder);

    // Reads the scene now and makes it live at the end of this frame.
    // Raises ArgumentException for an unknown name and FormatException for
    // a malformed description.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Failures (an unknown name, a malformed description) complete the
    // operation with an error, also written to the console.
    static std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Fails for a scene that is not loaded and for the last loaded scene.
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(const Scene& scene);

    // Where new objects go; a single load makes its scene the active one.
    static Scene GetActiveScene();
    // False for a scene that is not loaded.
    static bool SetActiveScene(const Scene& scene);
    // In load order; kept objects are in none of them.
    static std::vector<Scene> LoadedScenes();
    // The first loaded scene of that name; invalid when none.
    static Scene GetSceneByName(std::string_view name);
};

}  // namespace Engine
