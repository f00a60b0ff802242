/*
 * Stores the quality levels, the chosen one and the detail settings in one shared state without a
 * lock. Changing the level or the list of names goes through a range check first, so a rejected
 * call leaves the state as it was.
 */
#include "platform/engine/services/display/QualitySettings.h"

#include "framework/base/Exceptions.h"

#include <fmt/format.h>

namespace Engine {
namespace {

struct QualityState {
    std::vector<std::string> names{"Low", "Medium", "High", "Ultra"};
    int current = 0;
    bool expensiveApplied = false;
    int maximumLODLevel = 0;
    float lodBias = 1;
};

QualityState& State() {
    static QualityState state;
    return state;
}

void CheckIndex(int index, int count) {
    // With four names, 3 passes and 4 throws "Quality level 4 is outside 0 to 3."
    if (index < 0 || index >= count)
        throw Framework::ArgumentOutOfRangeException(
            fmt::format("Quality level {} is outside 0 to {}.", index, count - 1));
}

}  // namespace

const std::vector<std::string>& QualitySettings::Names() { return State().names; }
int QualitySettings::LevelCount() { return static_cast<int>(State().names.size()); }
int QualitySettings::GetQualityLevel() { return State().current; }
bool QualitySettings::ExpensiveChangesApplied() { return State().expensiveApplied; }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    auto& s = State();
    CheckIndex(index, LevelCount());
    s.current = index;
    s.expensiveApplied = applyExpensiveChanges;
}

int QualitySettings::MaximumLODLevel() { return State().maximumLODLevel; }
void QualitySettings::SetMaximumLODLevel(int level) { State().maximumLODLevel = level; }
float QualitySettings::LodBias() { return State().lodBias; }
void QualitySettings::SetLodBias(float bias) { State().lodBias = bias; }

void QualitySettings::Configure(std::vector<std::string> names, int current) {
    // No names with level 0 is accepted and leaves zero levels, after which SetQualityLevel throws
    // for any index.
    if (!names.empty() || current != 0) CheckIndex(current, static_cast<int>(names.size()));
    // Replaces the whole state, so the detail settings return to level 0 and bias 1 too.
    State() = QualityState{std::move(names), current, false, 0, 1};
}

void QualitySettings::Reset() { State() = QualityState{}; }

}  // namespace Engine
