#pragma once

#include "engine/components/EngineFrameworkComponent.h"

#include <optional>
#include <string>
#include <vector>

namespace EngineFramework {

// Creates the flow manager and, once the registry is valid, the authored
// flows, and starts the first flow: exactly once, in the first frame in which
// both the component has started and the registry is valid.
class FlowComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;

    // None when nothing is authored, which starts no flows.
    const std::optional<std::vector<std::string>>& FlowTypeNames() const noexcept { return mFlowTypeNames; }
    void SetFlowTypeNames(std::optional<std::vector<std::string>> names) { mFlowTypeNames = std::move(names); }
    const std::string& StartFlowTypeName() const noexcept { return mStartFlowTypeName; }
    void SetStartFlowTypeName(std::string name) { mStartFlowTypeName = std::move(name); }

    static void Register();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Creates the flows in list order (a type that is no flow gives none,
    // which the flow manager refuses) and starts the first flow. A name that
    // names no type raises ArgumentException.
    void DoInitFlows();

    std::optional<std::vector<std::string>> mFlowTypeNames;
    std::string mStartFlowTypeName;
    bool _needCheckFrameworkManagerIsDone = false;
};

}  // namespace EngineFramework
