#pragma once

namespace Framework {

// A manager ticked in the frame's late update.
class ILateUpdateModule {
public:
    virtual ~ILateUpdateModule() = default;
    virtual void LateUpdate(float elapseSeconds, float realElapseSeconds) = 0;
};

}  // namespace Framework
