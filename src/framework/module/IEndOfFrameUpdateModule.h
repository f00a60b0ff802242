#pragma once

namespace Framework {

// A manager ticked at the end of the frame.
class IEndOfFrameUpdateModule {
public:
    virtual ~IEndOfFrameUpdateModule() = default;
    virtual void EndOfFrameUpdate(float elapseSeconds, float realElapseSeconds) = 0;
};

}  // namespace Framework
