#pragma once

namespace Framework {

// A manager ticked in the frame's update.
class IUpdateModule {
public:
    virtual ~IUpdateModule() = default;
    virtual void Update(float elapseSeconds, float realElapseSeconds, int frameCount) = 0;
};

}  // namespace Framework
