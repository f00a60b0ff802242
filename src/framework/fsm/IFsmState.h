/*
 * The view of a state that does not depend on its machine's owner type.
 */
#pragma once

namespace Framework::Fsm {

class IFsmState {
public:
    virtual ~IFsmState() = default;
    virtual bool IsRunning() const = 0;
};

}  // namespace Framework::Fsm
