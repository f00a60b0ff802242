#pragma once

#include <string>
#include <vector>

namespace Engine {

// The engine's quality levels: a list of named levels and the index of the
// one in use. Main thread only.
class QualitySettings {
public:
    static const std::vector<std::string>& Names();
    static int LevelCount();

    static int GetQualityLevel();
    // Raises ArgumentOutOfRangeException for an index outside the levels.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // Whether the last level change applied the expensive changes too
    // (anti-aliasing and the like, which cost a hitch).
    static bool ExpensiveChangesApplied();

    // The most detailed level-of-detail level used (0 = all) and the bias
    // of the level-of-detail distances.
    static int MaximumLODLevel();
    static void SetMaximumLODLevel(int level);
    static float LodBias();
    static void SetLodBias(float bias);

    // The levels a build ships with; `current` must index one of them (0 for
    // a build without levels).
    static void Configure(std::vector<std::string> names, int current);
    // Back to the default levels.
    static void Reset();
};

}  // namespace Engine
