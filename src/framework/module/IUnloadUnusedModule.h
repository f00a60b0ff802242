#pragma once

namespace Framework {

// A manager that can drop what nobody uses any more.
class IUnloadUnusedModule {
public:
    virtual ~IUnloadUnusedModule() = default;
    virtual void ReleaseUnused() = 0;
};

}  // namespace Framework
