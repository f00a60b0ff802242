#pragma once

namespace Framework::Asset {

// Marks the types that decrypt bundles; the asset helper creates them by type.
class IDecryptionHelper {
public:
    virtual ~IDecryptionHelper() = default;
};

}  // namespace Framework::Asset
